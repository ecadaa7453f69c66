#pragma once
// Parsed units are kept as files so that a used unit need not be parsed again. This unit holds
// the serializer interface, the naming of cache files and the small file utilities that the
// engine and the syntax-tree reader share.

#include "uUnit.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ci {

// A cache file that cannot be written, a text that is no cache file, or a unit name that cannot
// name a file.
class ECacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TSerializerType : std::uint8_t { stJDO, stJSON };

// Write dates are compared with the earliest date a file can never have, 1 January of the
// year 100; microseconds since the epoch reach that far back, nanoseconds would not.
using TDateTime = std::chrono::sys_time<std::chrono::microseconds>;
TDateTime MinDateTime();

// Text that is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The longest unit name that may name a cache file, in UTF-8 bytes; the extension and the
// temporary suffix still fit in a file name of 255 bytes.
inline constexpr std::size_t MaxUnitNameLength = 200;

// A unit name may become part of a path only when it is a dotted identifier (letters, digits,
// underscores and non-ASCII characters, no empty part, not starting with a digit) in valid
// UTF-8 of bounded length: nothing in it can leave the folder it is put in.
bool IsValidUnitName(std::string_view name);

// File-name match with "*" and "?" wildcards, ASCII letters in either case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The entries of one folder that TSerializerUtils::FindFIle looks at, each list in name order:
// the names of the regular files and of the links to regular files, and of the folders that
// are no links. False when the folder cannot be listed.
bool ListFolder(const std::string &AFolder, std::vector<std::string> &AFiles, std::vector<std::string> &AFolders);
// A file name without its last extension, as FindFIle compares it with a unit name.
std::string_view FileUnitName(std::string_view AFileName);
// A file's last-write time, or MinDateTime when it cannot be read.
TDateTime FileWriteTime(const std::string &AFileName);

// What tells the file at a path from another one put in its place since: a whole-file write
// makes a new file, and a file written in place changes its size or its last-write time.
struct TFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t writeSeconds = 0;
    std::int64_t writeNanoseconds = 0;
    bool operator==(const TFileStamp &) const = default;
};
// The stamp of the regular file at the path; nothing when there is none, or when the path is a
// link or anything else.
std::optional<TFileStamp> FileStamp(const std::string &AFileName);
// The stamp of the regular file the path leads to, links followed (a source file is read
// through its links); nothing when it leads to none.
std::optional<TFileStamp> FileStampThroughLinks(const std::string &AFileName);

// A write that may replace only what stood at the target when it was decided on: the regular
// file of that stamp or, without one, no regular file (nothing, or a link). The target is looked
// at again just before the written file takes its place; when another file stands there by then,
// the written file is dropped, the target left as it is, and superseded set.
struct TReplaceOnly {
    std::optional<TFileStamp> standing;
    bool superseded = false;
};

class TSerializer {
public:
    TSerializer() = default;
    virtual ~TSerializer() = default;
    TSerializer(const TSerializer &) = delete;
    TSerializer &operator=(const TSerializer &) = delete;

    // The unit's cache-file text.
    virtual std::string Marshal(const TUnit &Value) const = 0;
    // Writes the text to AFileName + "." + the extension and returns it; AWritten, when given,
    // receives the stamp of the file written. A unit whose name is not a valid unit name, a
    // folder that cannot be made or a failed write raise ECacheError; a failed write leaves the
    // file as it was. With AOnly the write replaces only the file it names (see TReplaceOnly).
    std::string MarshalToFile(const TUnit &Value, const std::string &AFileName, TFileStamp *AWritten = nullptr,
                              TReplaceOnly *AOnly = nullptr) const;
    // A new unit from the file, or null when the file cannot be read. A text that is no cache
    // file raises ECacheError.
    virtual std::unique_ptr<TUnit> UnMarshalFromFile(const std::string &AFileName) const;
    virtual std::unique_ptr<TUnit> UnMarshal(std::string_view Value) const = 0;
    // "*." and the extension.
    virtual std::string SEARCH_PATTERN() const { return "*." + Extension(); }
    virtual std::string Extension() const = 0;

    // The cache file of a unit without its extension: the folder, then the unit's name as
    // written. A name that is not a valid unit name raises ECacheError.
    static std::string UnitFileName(std::string_view folder, std::string_view unitName);
    // The cache file of a unit, extension included.
    std::string CacheFileName(std::string_view folder, std::string_view unitName) const;
};

class TSerializerUtils {
public:
    TSerializerUtils() = delete;

    // Searches each existing folder of the list in turn, with all folders below it, for a
    // regular file that matches the pattern ("*" and "?" wildcards, ASCII letters in any case)
    // and whose name without extension equals AName ignoring the case of ASCII letters. The
    // first match gives its full name and last-write time. Folders are listed in name order,
    // the files of a folder before its subfolders; links to folders are not followed. A folder
    // of the list that cannot be listed raises ECacheError; a subfolder that cannot be listed
    // is passed over.
    static bool FindFIle(const std::vector<std::string> &APathList, std::string_view AName,
                         std::string_view SearchPattern, std::string &outName, TDateTime &AWriteDate);
    // The text of a regular file as UTF-8 (a byte-order mark selects UTF-8 or UTF-16, else
    // UTF-8 is assumed and malformed bytes become U+FFFD), line breaks turned into LF and an LF
    // after the last line. False when the file cannot be read; never raises.
    static bool LoadString(const std::string &AFileName, std::string &AString);
    // Writes the text as it stands, making missing folders first as MakeCacheFolder does (the
    // user's alone). The text goes to a temporary file beside the target, which then replaces
    // the target in one step. False for an empty name or a folder that cannot be made; a failed
    // write raises ECacheError and leaves an existing file untouched. AWritten, when given,
    // receives the stamp of the file written, taken before it replaces the target: a file put
    // there by another process right after is never taken for it. With AOnly the text replaces
    // only the file AOnly names; when another one stands there, nothing is written and the
    // result is false with AOnly->superseded set. A regular file replaced keeps its mode; a new
    // file, and one put in place of a link, gets the usual one.
    static bool SaveString(std::string_view AString, const std::string &AFileName, TFileStamp *AWritten = nullptr,
                           TReplaceOnly *AOnly = nullptr);
};

} // namespace ci
