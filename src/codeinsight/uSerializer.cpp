#include "uSerializer.h"

#include "PasParser.Text.h"
#include "uCacheFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ci {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// Length of the well-formed UTF-8 sequence at text[i] (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0 when it is malformed. The code point is stored in codePoint.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t &codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// The length of the well-formed prefix of the text. Runs of ASCII, most of any source or cache
// file, are passed over eight bytes at once.
std::size_t WellFormedPrefix(std::string_view text)
{
    std::size_t i = 0;
    char32_t codePoint;
    while (i < text.size()) {
        std::uint64_t block;
        if (text.size() - i >= sizeof block) {
            std::memcpy(&block, text.data() + i, sizeof block);
            if ((block & 0x8080808080808080ULL) == 0) {
                i += sizeof block;
                continue;
            }
        }
        const std::size_t length = Utf8SequenceAt(text, i, codePoint);
        if (length == 0)
            break;
        i += length;
    }
    return i;
}

// Well-formed text is returned unchanged; every malformed byte becomes U+FFFD.
std::string SanitizeUtf8(std::string text)
{
    std::size_t i = WellFormedPrefix(text);
    if (i == text.size())
        return text;
    char32_t codePoint;
    std::string clean(text, 0, i);
    while (i < text.size()) {
        const std::size_t length = Utf8SequenceAt(text, i, codePoint);
        if (length == 0) {
            clean += kReplacement;
            ++i;
        } else {
            clean.append(text, i, length);
            i += length;
        }
    }
    return clean;
}

// CR LF, LF and a lone CR each end a line; every line, the last one included, ends with LF.
std::string JoinLines(std::string text)
{
    if (text.find('\r') == std::string::npos) {
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        return text;
    }
    std::string joined;
    joined.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            joined += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            joined += c;
        }
    }
    if (!joined.empty() && joined.back() != '\n')
        joined += '\n';
    return joined;
}

std::string DecodeText(std::string_view bytes)
{
    pas::TextEncoding encoding;
    const std::size_t mark = pas::DetectByteOrderMark(bytes, encoding);
    bytes.remove_prefix(mark);
    if (encoding == pas::TextEncoding::Utf8)
        return SanitizeUtf8(std::string(bytes));
    return pas::Utf16ToUtf8(pas::DecodeBytes(bytes, encoding));
}

// Reads a whole regular file; false for anything else. Opening without blocking keeps a named
// pipe from stopping the caller.
bool ReadRegularFile(const std::string &fileName, std::string &bytes)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[1 << 16];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                ok = false;
                break;
            }
            if (count == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return ok;
}

[[noreturn]] void ThrowWriteError(const std::string &what, const std::string &fileName, int error)
{
    throw ECacheError("Cannot write \"" + fileName + "\": " + what + ": " + std::strerror(error));
}

void WriteAll(int fd, std::string_view text, const std::string &fileName)
{
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            ThrowWriteError("write", fileName, count < 0 ? errno : EIO);
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Removes the temporary file unless the write got through to the rename.
class TTempFile {
public:
    explicit TTempFile(std::string name) : FName(std::move(name)) {}
    ~TTempFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        if (!FKept)
            ::unlink(FName.c_str());
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    std::string &Name() { return FName; }
    int &Fd() { return FFd; }
    void Keep() { FKept = true; }

private:
    std::string FName;
    int FFd = -1;
    bool FKept = false;
};

TFileStamp StampOf(const struct stat &AStat)
{
    return {static_cast<std::uint64_t>(AStat.st_dev), static_cast<std::uint64_t>(AStat.st_ino),
            static_cast<std::int64_t>(AStat.st_size), static_cast<std::int64_t>(AStat.st_mtim.tv_sec),
            static_cast<std::int64_t>(AStat.st_mtim.tv_nsec)};
}

bool WriteWhole(std::string_view text, const std::string &fileName, TFileStamp *written, TReplaceOnly *only)
{
    std::string pattern = fileName + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        ThrowWriteError("cannot create a temporary file", fileName, errno);
    TTempFile temp(std::move(pattern));
    temp.Fd() = fd;
    // A replaced file keeps its permissions; a new one gets the usual ones, and so does one put in
    // place of a link: what a link points to lends the cache nothing, set-user-ID or execute bits
    // least of all.
    struct stat old {};
    const bool replacesFile = ::lstat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacesFile ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0)
        ThrowWriteError("chmod", fileName, errno);
    // No fsync: it would cost milliseconds per file when all units are written at close, and
    // the rename alone already keeps a failed or interrupted write from showing; what a system
    // crash might cost is a cache file, which is rebuilt from its source.
    WriteAll(fd, text, fileName);
    struct stat done {};
    if (written != nullptr && ::fstat(fd, &done) != 0)
        ThrowWriteError("stat", fileName, errno);
    temp.Fd() = -1;
    if (::close(fd) != 0)
        ThrowWriteError("close", fileName, errno);
    // Looked at as late as can be: what is left between this look and the rename is a moment,
    // not the time the text took to write.
    if (only != nullptr && FileStamp(fileName) != only->standing) {
        only->superseded = true;
        return false;
    }
    if (::rename(temp.Name().c_str(), fileName.c_str()) != 0)
        ThrowWriteError("rename", fileName, errno);
    temp.Keep();
    if (written != nullptr)
        *written = StampOf(done);
    return true;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

struct TSearch {
    std::string_view name;
    std::string_view pattern;
    fs::path found;
};

// Files of the folder first, then its subfolders, each in name order. False when the folder
// cannot be listed.
bool SearchFolder(const fs::path &folder, TSearch &search)
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (!ListFolder(folder.string(), files, folders))
        return false;
    for (const std::string &file : files) {
        if (MatchesPattern(file, search.pattern) && SameNameIgnoringCase(FileUnitName(file), search.name)) {
            search.found = folder / file;
            return true;
        }
    }
    for (const std::string &sub : folders) {
        SearchFolder(folder / sub, search);
        if (!search.found.empty())
            return true;
    }
    return true;
}

} // namespace

bool ListFolder(const std::string &AFolder, std::vector<std::string> &AFiles, std::vector<std::string> &AFolders)
{
    std::error_code ec;
    fs::directory_iterator it(AFolder, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        const fs::directory_entry &entry = *it;
        std::error_code entryError;
        if (entry.is_symlink(entryError)) {
            if (entry.is_regular_file(entryError))
                AFiles.push_back(entry.path().filename().string());
        } else if (entry.is_directory(entryError)) {
            AFolders.push_back(entry.path().filename().string());
        } else if (entry.is_regular_file(entryError)) {
            AFiles.push_back(entry.path().filename().string());
        }
    }
    if (ec)
        return false;
    std::sort(AFiles.begin(), AFiles.end());
    std::sort(AFolders.begin(), AFolders.end());
    return true;
}

std::string_view FileUnitName(std::string_view AFileName)
{
    const auto dot = AFileName.rfind('.');
    return dot == std::string_view::npos ? AFileName : AFileName.substr(0, dot);
}

TDateTime FileWriteTime(const std::string &AFileName)
{
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(AFileName, ec);
    if (ec)
        return MinDateTime();
    return time_point_cast<microseconds>(file_clock::to_sys(time));
}

bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match with one backtrack point: linear enough for file names.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool IsValidUtf8(std::string_view text)
{
    return WellFormedPrefix(text) == text.size();
}

TDateTime MinDateTime()
{
    return TDateTime(sys_days(year(100) / January / 1));
}

bool IsValidUnitName(std::string_view name)
{
    if (name.empty() || name.size() > MaxUnitNameLength)
        return false;
    bool partStart = true;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '.') {
            if (partStart)
                return false;
            partStart = true;
            ++i;
            continue;
        }
        // Set even where the sequence is malformed: `allowed` is worked out before length is tested.
        char32_t codePoint = 0;
        const std::size_t length = Utf8SequenceAt(name, i, codePoint);
        const bool allowed = codePoint < 0x80 ? (IsAsciiLetter(c) || c == '_' || (!partStart && IsAsciiDigit(c)))
                                              : codePoint >= 0xA0;
        if (length == 0 || !allowed)
            return false;
        partStart = false;
        i += length;
    }
    return !partStart;
}

std::string TSerializer::UnitFileName(std::string_view folder, std::string_view unitName)
{
    if (!IsValidUnitName(unitName))
        throw ECacheError("\"" + SanitizeUtf8(std::string(unitName.substr(0, MaxUnitNameLength))) +
                          "\" is not a unit name that can name a cache file");
    std::string fileName(folder);
    if (!fileName.empty() && fileName.back() != '/')
        fileName += '/';
    fileName += unitName;
    return fileName;
}

std::string TSerializer::CacheFileName(std::string_view folder, std::string_view unitName) const
{
    return UnitFileName(folder, unitName) + "." + Extension();
}

std::optional<TFileStamp> FileStamp(const std::string &AFileName)
{
    struct stat found {};
    // A link is stamped as itself while what is read through it may change: it has no stamp.
    if (::lstat(AFileName.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return StampOf(found);
}

std::optional<TFileStamp> FileStampThroughLinks(const std::string &AFileName)
{
    struct stat found {};
    if (::stat(AFileName.c_str(), &found) != 0 || !S_ISREG(found.st_mode))
        return std::nullopt;
    return StampOf(found);
}

std::string TSerializer::MarshalToFile(const TUnit &Value, const std::string &AFileName, TFileStamp *AWritten,
                                       TReplaceOnly *AOnly) const
{
    // The name is checked although the caller built the path from it: a unit that could not be
    // found again by its file name is not written at all.
    if (!IsValidUnitName(Value.Name()))
        throw ECacheError("Cannot write a cache file for the unit name \"" +
                          SanitizeUtf8(Value.Name().substr(0, MaxUnitNameLength)) + "\"");
    std::string text = Marshal(Value);
    const std::string fileName = AFileName + "." + Extension();
    if (!TSerializerUtils::SaveString(text, fileName, AWritten, AOnly) && !(AOnly && AOnly->superseded))
        throw ECacheError("Cannot write \"" + fileName + "\": its folder cannot be made");
    return text;
}

std::unique_ptr<TUnit> TSerializer::UnMarshalFromFile(const std::string &AFileName) const
{
    std::string text;
    if (!TSerializerUtils::LoadString(AFileName, text))
        return nullptr;
    return UnMarshal(text);
}

bool TSerializerUtils::FindFIle(const std::vector<std::string> &APathList, std::string_view AName,
                                std::string_view SearchPattern, std::string &outName, TDateTime &AWriteDate)
{
    outName.clear();
    AWriteDate = MinDateTime();
    for (const std::string &folder : APathList) {
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec))
            continue;
        TSearch search{AName, SearchPattern, {}};
        if (!SearchFolder(folder, search))
            throw ECacheError("Cannot list the folder \"" + folder + "\"");
        if (!search.found.empty()) {
            outName = search.found.string();
            AWriteDate = FileWriteTime(search.found.string());
            return true;
        }
    }
    return false;
}

bool TSerializerUtils::LoadString(const std::string &AFileName, std::string &AString)
{
    if (AFileName.empty())
        return false;
    try {
        std::string bytes;
        if (!ReadRegularFile(AFileName, bytes))
            return false;
        AString = JoinLines(DecodeText(bytes));
        return true;
    } catch (...) {
        return false;
    }
}

bool TSerializerUtils::SaveString(std::string_view AString, const std::string &AFileName, TFileStamp *AWritten,
                                  TReplaceOnly *AOnly)
{
    if (AFileName.empty())
        return false;
    const fs::path folder = fs::path(AFileName).parent_path();
    if (!folder.empty() && !MakeCacheFolder(folder.string()))
        return false;
    return WriteWhole(AString, AFileName, AWritten, AOnly);
}

} // namespace ci
