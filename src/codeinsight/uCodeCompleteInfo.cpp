#include "uCodeCompleteInfo.h"

#include "uSerializer.h"

#include "uHelper.SyntaxNode.h"
#include "uSerializerJDO.h"
#include "uSerializerJSON.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace ci {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// A full scope rebuild is prepared outside the guard and committed when nothing it was built
// from has changed meanwhile; after this many tries it is done under the guard, so that a steady
// stream of changes cannot keep it from ever landing.
constexpr int kRebuildAttempts = 3;

constexpr std::string_view kSourceExtension = "pas";

constexpr std::string_view kKnownPlatforms[] = {"MSWINDOWS", "ANDROID", "MACOS", "IOS", "none"};

// The platform becomes a folder name below the cache folder: any other name could lead out of it.
const std::string &CheckedPlatform(const std::string &APlatform)
{
    if (!TCodeCompleteInfo::IsKnownPlatform(APlatform)) {
        std::string known;
        for (const std::string_view name : kKnownPlatforms)
            known += (known.empty() ? "" : ", ") + std::string(name);
        throw std::invalid_argument("Unknown platform \"" + APlatform + "\": the platform is one of " + known);
    }
    return APlatform;
}

// A file's last-write time as the loader compares it with a cache file's.
TDateTime StampTime(const TFileStamp &AStamp)
{
    using namespace std::chrono;
    // In microseconds before the two are added: nanoseconds since 1970 overflow in the year 2262.
    return TDateTime(duration_cast<microseconds>(seconds(AStamp.writeSeconds)) +
                     duration_cast<microseconds>(nanoseconds(AStamp.writeNanoseconds)));
}

std::string Milliseconds(TClock::time_point AStart)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - AStart).count());
}

// The time of day in the locale's time format.
std::string TimeOfDay()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, length);
}

std::string ExecutableFolder()
{
    std::error_code ec;
    fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec || folder.empty())
        folder = fs::current_path(ec);
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// Only a user without any home folder has no cache folder; the executable's folder is then the
// one place left.
std::string DefaultBaseFolder()
{
    std::string folder = DefaultCacheBaseFolder();
    return folder.empty() ? ExecutableFolder() : folder;
}

std::string MakePath(const std::string &ABase, std::string_view ASub, const std::string &APlatform)
{
    std::string path = ABase;
    if (path.empty() || path.back() != '/')
        path += '/';
    if (!ASub.empty()) {
        path += ASub;
        path += "/" + APlatform + "/";
    }
    return path;
}

bool SameUnitName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StringTrieKey(a) == StringTrieKey(b);
}

std::unordered_set<std::string> UpperNames(const TStringList &ANames)
{
    std::unordered_set<std::string> names;
    for (const std::string &name : ANames)
        names.insert(StringTrieKey(name));
    return names;
}

// Regular files below the folder that match the pattern, in name order; links to folders are
// not followed and folders that cannot be listed are passed over.
std::vector<std::string> FindFiles(const fs::path &AFolder, std::string_view APattern)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(AFolder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError) && MatchesPattern(it->path().filename().string(), APattern))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The search folders' lookup with a shortcut: a file named exactly after the unit at the top of a
// folder is the one the search would find there first (a name in another case aside), and it
// takes one look instead of the folder's listing.
bool FindUnitFile(TSearchFolders &ASearch, const TStringList &AFolders, const std::string &AName,
                  std::string_view AExtension, std::string &AFileName, TDateTime &AWriteTime)
{
    const std::string pattern = "*." + std::string(AExtension);
    for (const std::string &folder : AFolders) {
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec))
            continue;
        // The name comes from a uses list: only a plain unit name may become part of a path.
        if (IsValidUnitName(AName)) {
            const fs::path direct = fs::path(folder) / (AName + "." + std::string(AExtension));
            const fs::file_time_type time = fs::last_write_time(direct, ec);
            if (!ec && fs::is_regular_file(direct, ec)) {
                AFileName = direct.string();
                AWriteTime = std::chrono::time_point_cast<std::chrono::microseconds>(fs::file_time_type::clock::to_sys(time));
                return true;
            }
        }
        if (ASearch.Find({folder}, AName, pattern, AFileName, AWriteTime))
            return true;
    }
    AFileName.clear();
    AWriteTime = MinDateTime();
    return false;
}

TStringList SplitLines(std::string_view AText)
{
    TStringList lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] != '\n' && AText[i] != '\r')
            continue;
        lines.emplace_back(AText.substr(start, i - start));
        if (AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < AText.size())
        lines.emplace_back(AText.substr(start));
    return lines;
}

enum class TRemoval : std::uint8_t { Removed, NotThere, Another, Failed };

// Removes the file at the path only when it is still the one with the stamp: a file that another
// process put in its place is never removed. The file is moved aside in one step and looked at
// again there, so that one put in place between the look and the removal is not the one
// removed; a file that turns out to be another's goes back, unless a newer one has taken its
// place meanwhile, which would have replaced it all the same.
TRemoval RemoveOwnFile(const std::string &APath, const TFileStamp &AStamp)
{
    const std::optional<TFileStamp> found = FileStamp(APath);
    if (!found) {
        std::error_code ec;
        const bool gone = fs::symlink_status(APath, ec).type() == fs::file_type::not_found;
        return gone ? TRemoval::NotThere : TRemoval::Failed;
    }
    if (*found != AStamp)
        return TRemoval::Another;
    // A name of its own beside the file, so that the move replaces nothing but the placeholder.
    std::string aside = APath + ".XXXXXX";
    const int fd = ::mkstemp(aside.data());
    if (fd < 0)
        return TRemoval::Failed;
    ::close(fd);
    if (::rename(APath.c_str(), aside.c_str()) != 0) {
        ::unlink(aside.c_str());
        // The file was there a moment ago: another process moves it about, and the removal is
        // tried again later rather than the file forgotten.
        return TRemoval::Failed;
    }
    if (FileStamp(aside) == AStamp) {
        ::unlink(aside.c_str());
        return TRemoval::Removed;
    }
    // Another's file, moved aside in the moment between the look and the move: it goes back,
    // but never over a newer file put in its place meanwhile. Where the file system can do
    // neither a rename that replaces nothing nor a link, it is dropped rather than left aside
    // under a name nothing looks for: it is a cache file, rebuilt from its source.
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, APath.c_str(), RENAME_NOREPLACE) == 0)
        return TRemoval::Another;
    // EEXIST: a newer file stands there. Otherwise the file system cannot rename that way, and a
    // link, which replaces nothing either, may do.
    if (errno != EEXIST)
        ::link(aside.c_str(), APath.c_str());
    ::unlink(aside.c_str());
    return TRemoval::Another;
}

} // namespace

TSourceFile TSourceFile::Now(std::string APath)
{
    TSourceFile file{std::move(APath), std::nullopt};
    if (!file.path.empty())
        file.stamp = FileStampThroughLinks(file.path);
    return file;
}

bool TSourceFile::Superseded() const
{
    if (path.empty())
        return false;
    const std::optional<TFileStamp> now = FileStampThroughLinks(path);
    return now && now != stamp;
}

// Counts a call in flight so that destruction waits for it; refused once destruction began.
class TCodeCompleteInfo::TCall {
public:
    explicit TCall(TCodeCompleteInfo &AEngine) : FEngine(AEngine)
    {
        std::lock_guard lock(FEngine.FLock);
        FEntered = !FEngine.FStopping;
        if (FEntered)
            ++FEngine.FActiveCalls;
    }
    ~TCall()
    {
        if (!FEntered)
            return;
        // Notified under the lock: once it is released the destructor may free the engine.
        std::lock_guard lock(FEngine.FLock);
        --FEngine.FActiveCalls;
        FEngine.FIdle.notify_all();
    }
    TCall(const TCall &) = delete;
    TCall &operator=(const TCall &) = delete;

    bool Entered() const { return FEntered; }

private:
    TCodeCompleteInfo &FEngine;
    bool FEntered = false;
};

// A parse under way, other than the worker's, from when it takes its generation until it returns.
// The generation is taken and noted in one step, so that no read comes between the two.
class TCodeCompleteInfo::TParseUnderWay {
public:
    explicit TParseUnderWay(TCodeCompleteInfo &AEngine) : FEngine(AEngine)
    {
        std::lock_guard lock(FEngine.FLock);
        FGeneration = FEngine.NextGeneration();
        FNoted = FEngine.FParsesUnderWay.insert(FGeneration);
    }
    ~TParseUnderWay()
    {
        std::lock_guard lock(FEngine.FLock);
        FEngine.FParsesUnderWay.erase(FNoted);
    }
    TParseUnderWay(const TParseUnderWay &) = delete;
    TParseUnderWay &operator=(const TParseUnderWay &) = delete;

    std::uint64_t Generation() const { return FGeneration; }

private:
    TCodeCompleteInfo &FEngine;
    std::uint64_t FGeneration = 0;
    std::multiset<std::uint64_t>::iterator FNoted;
};

// A parse of a document's text under way: the document's record stays while it runs, so that
// what the parse looks up there, and keeps by address, is not freed under it.
class TCodeCompleteInfo::TSourceParse {
public:
    TSourceParse(TCodeCompleteInfo &AEngine, std::string ASource) : FEngine(AEngine), FSource(std::move(ASource))
    {
        if (FSource.empty())
            return;
        std::lock_guard lock(FEngine.FLock);
        ++FEngine.FTextSources[FSource].parses;
    }
    ~TSourceParse()
    {
        if (FSource.empty())
            return;
        std::lock_guard lock(FEngine.FLock);
        --FEngine.FTextSources.at(FSource).parses;
        FEngine.ReleaseSourceLocked(FSource);
    }
    TSourceParse(const TSourceParse &) = delete;
    TSourceParse &operator=(const TSourceParse &) = delete;

    const std::string &Source() const { return FSource; }

private:
    TCodeCompleteInfo &FEngine;
    std::string FSource;
};

// The record of a cache file, made when there is none, for as long as it is used. The last user
// to let go of a record that tells of no file (neither one read or written nor one a write failed
// to replace) frees it.
class TCodeCompleteInfo::TCacheFileRef {
public:
    TCacheFileRef(TCodeCompleteInfo &AEngine, std::string AFileName) : FEngine(AEngine), FFileName(std::move(AFileName))
    {
        std::lock_guard lock(FEngine.FCacheFilesLock);
        std::shared_ptr<TCacheFile> &file = FEngine.FCacheFiles[FFileName];
        if (!file)
            file = std::make_shared<TCacheFile>();
        FFile = file;
    }
    ~TCacheFileRef()
    {
        FFile.reset();
        std::lock_guard lock(FEngine.FCacheFilesLock);
        const auto found = FEngine.FCacheFiles.find(FFileName);
        // Another user holds it still; new users come only through the lock held here.
        if (found == FEngine.FCacheFiles.end() || found->second.use_count() != 1)
            return;
        // Taken so that what the last user wrote into the record is seen here; nobody else can
        // hold it by now.
        std::unique_lock fileLock(found->second->lock, std::try_to_lock);
        if (!fileLock || !found->second->path.empty() || !found->second->failedPath.empty())
            return;
        fileLock.unlock();
        FEngine.FCacheFiles.erase(found);
    }
    TCacheFileRef(const TCacheFileRef &) = delete;
    TCacheFileRef &operator=(const TCacheFileRef &) = delete;

    TCacheFile *operator->() const { return FFile.get(); }
    TCacheFile &operator*() const { return *FFile; }

private:
    TCodeCompleteInfo &FEngine;
    std::string FFileName;
    std::shared_ptr<TCacheFile> FFile;
};

TCodeCompleteInfo::TCodeCompleteInfo(std::shared_ptr<TGuiBridge> ABridge)
    : FPlatform("MSWINDOWS"), FSvStringTrie(std::make_unique<TTypeIndex>()),
      FVariablesTrie(std::make_unique<TScope>()), FBaseFolder(DefaultBaseFolder())
{
    FPrevList.SetIsParams(false);
    SetSerializerType(TSerializerType::stJSON);
    SetSerializerType(TSerializerType::stJDO);
    FThread = std::make_unique<TLifeThread<std::string>>(
        [this](const std::string &AName) { return LoadUsesItem(AName); }, std::move(ABridge));
}

TCodeCompleteInfo::~TCodeCompleteInfo()
{
    // A parse under way would otherwise be waited for to its end, for a result nobody reads.
    StopParsing();
    {
        std::lock_guard lock(FLock);
        FStopping = true;
    }
    FThread->Terminate();
    {
        std::unique_lock lock(FLock);
        FIdle.wait(lock, [&] { return FActiveCalls == 0; });
    }
    FThread.reset();
}

// --- parsing -------------------------------------------------------------------------------

bool TCodeCompleteInfo::ParseFromText(std::string_view AText, bool AIsCurrent, std::string_view APlatform,
                                      std::string_view ASource, const TSourceFile &AFile, TUnitRef *ABuilt)
{
    TCall call(*this);
    if (!call.Entered())
        return false;
    const TSourceParse source(*this, std::string(ASource));
    const TParseUnderWay parse(*this);
    const std::string platform = APlatform.empty() ? CurrentPlatform() : CheckedPlatform(std::string(APlatform));
    TClock::time_point start = TClock::now();
    std::string xml = TSyntaxNodeHelper::ParseText(AText, platform, &FParsingStopped);
    AppendLog("TSyntaxNode.Parse Time(mc) : " + Milliseconds(start));
    start = TClock::now();
    const bool result =
        ParseXml(std::move(xml), AIsCurrent, parse.Generation(), TOrigin::Text, source.Source(), AFile, ABuilt);
    AppendLog("Info.Parse Time(mc) : " + Milliseconds(start));
    return result;
}

bool TCodeCompleteInfo::ParseFromFile(const std::string &AFileName, bool AIsCurrent, std::string_view APlatform)
{
    TCall call(*this);
    if (!call.Entered())
        return false;
    const TParseUnderWay parse(*this);
    const std::string platform = APlatform.empty() ? CurrentPlatform() : CheckedPlatform(std::string(APlatform));
    return ParseFile(AFileName, AIsCurrent, platform, parse.Generation());
}

bool TCodeCompleteInfo::ParseFile(const std::string &AFileName, bool AIsCurrent, const std::string &APlatform,
                                  std::uint64_t AGeneration)
{
    // Before the file is read: a change while it is parsed makes the unit older than the file.
    TSourceFile from = TSourceFile::Now(AFileName);
    TClock::time_point start = TClock::now();
    std::string xml = TSyntaxNodeHelper::ParseFile(AFileName, APlatform, &FParsingStopped);
    AppendLog("TSyntaxNode.Parse Time(mc) : " + Milliseconds(start));
    start = TClock::now();
    const bool result = ParseXml(std::move(xml), AIsCurrent, AGeneration, TOrigin::SourceFile, {}, std::move(from));
    AppendLog("Info.Parse Time(mc) : " + Milliseconds(start));
    return result;
}

bool TCodeCompleteInfo::Parse(std::string_view AXml, bool AIsCurrent)
{
    TCall call(*this);
    if (!call.Entered())
        return false;
    const TParseUnderWay parse(*this);
    return ParseXml(std::string(AXml), AIsCurrent, parse.Generation(), TOrigin::Text);
}

void TCodeCompleteInfo::StopParsing()
{
    FParsingStopped = true;
}

bool TCodeCompleteInfo::ParseXml(std::string AXml, bool AIsCurrent, std::uint64_t AGeneration, TOrigin AOrigin,
                                 const std::string &ASource, TSourceFile AFrom, TUnitRef *ABuilt)
{
    const TClock::time_point start = TClock::now();
    // Read in place: the text is not copied, and it is gone once the unit is read.
    std::unique_ptr<TUnit> loaded = TUnit::LoadFromOwnedASTXml(std::move(AXml), &FParsingStopped);
    AppendLog("TUnit.LoadFromASTXml Time(mc) : " + Milliseconds(start));
    if (!loaded)
        return false;
    TPreparedUnit prepared = Prepare(std::move(loaded), AGeneration);
    prepared.source = ASource;
    prepared.from = std::move(AFrom);

    OnStep(AOrigin, TStep::Write, prepared.unit->Name());
    // The last moment a stopped parse leaves without a trace, before the document's name is
    // claimed; from here on the cache file is written and the unit committed at little cost.
    pas::CheckCancelled(&FParsingStopped);
    std::string cacheFolder;
    std::shared_ptr<const TSerializer> serializer;
    {
        std::lock_guard lock(FLock);
        // A newer text of the document carries another name already: this name is gone.
        if (!ASource.empty() && !ClaimLocked(ASource, prepared.unit->Name(), AGeneration))
            return true;
        cacheFolder = CacheFolderLocked();
        serializer = FSerializer;
    }
    if (ABuilt != nullptr)
        *ABuilt = prepared.unit;
    // The parse is what the editor waits for; a cache file that cannot be written costs only
    // a later parse of this unit. Nor is one written for a source changed since its text was
    // taken: newer than that source, it would pass for it.
    try {
        if (!prepared.from.Superseded())
            WriteCache(prepared.unit, AGeneration, cacheFolder, serializer, ASource);
    } catch (const std::exception &error) {
        AppendLog(std::string("MarshalToFile Error : ") + error.what());
    }

    OnStep(AOrigin, TStep::Add, prepared.unit->Name());
    int index = -1;
    if (AIsCurrent) {
        index = MakeCurrent(prepared.unit, AGeneration, &prepared);
        // A load begins: what the folders held at the last one is checked before it is used.
        FSearchFolders.Recheck();
        LoadMissUses(*prepared.unit);
    } else {
        index = AddPrepared(prepared);
    }
    if (!ASource.empty()) {
        if (index < 0)
            SettleDroppedText(prepared, cacheFolder);
        DropOlderNames(ASource);
    }
    return true;
}

void TCodeCompleteInfo::SettleDroppedText(TPreparedUnit &AUnit, const std::string &ACacheFolder)
{
    // Declared before the locks so that the unit it releases is freed after them.
    std::vector<TUnitRef> released;
    const TCacheFileRef file(*this, TSerializer::UnitFileName(ACacheFolder, AUnit.unit->Name()));
    std::lock_guard fileLock(file->lock);
    // The text did not write the file, or something wrote it since or removed it.
    if (file->generation != AUnit.generation)
        return;
    {
        std::lock_guard lock(FLock);
        const int index = FindSlotLocked(AUnit.unit->Name());
        // A unit read from the file before the text wrote it is older than what the file holds:
        // the text's unit takes its place, as the unit of no document alone, as it would have had
        // it been added before the newer text came (the name came from elsewhere too, and stays).
        if (index >= 0) {
            const TListedUnit &listed = FUnitList[static_cast<std::size_t>(index)];
            if (listed.fromCacheFile && listed.source != AUnit.source && listed.generation < AUnit.generation) {
                AUnit.source.clear();
                AddLocked(AUnit, released);
                return;
            }
        }
    }
    // Otherwise the text's unit would have left with the name: the file it left behind ranks
    // below whatever the worker loads, whether before or after.
    file->generation = 0;
}

void TCodeCompleteInfo::RankBelowTheWorker(const std::string &AFileName, std::uint64_t AGeneration)
{
    const TCacheFileRef file(*this, AFileName);
    std::lock_guard fileLock(file->lock);
    if (file->generation == AGeneration)
        file->generation = 0;
}

TCodeCompleteInfo::TPreparedUnit TCodeCompleteInfo::Prepare(TUnitRef AUnit, std::uint64_t AGeneration)
{
    TPreparedUnit prepared;
    prepared.generation = AGeneration;
    for (const TUnit::TTypePair &pair : AUnit->ToList(true))
        if (pair.second != nullptr && !pair.first.empty())
            prepared.pairs.push_back(pair);
    prepared.publicItems = AUnit->GetVariables(true, false);
    prepared.unit = std::move(AUnit);
    return prepared;
}

void TCodeCompleteInfo::WriteCache(const TUnitRef &AUnit, std::uint64_t AGeneration, const std::string &ACacheFolder,
                                   const std::shared_ptr<const TSerializer> &ASerializer, const std::string &ASource,
                                   TOverwrite AOverwrite)
{
    const std::string fileName = TSerializer::UnitFileName(ACacheFolder, AUnit->Name());
    const std::string path = fileName + "." + ASerializer->Extension();
    const TCacheFileRef file(*this, fileName);
    std::lock_guard lock(file->lock);
    if (AGeneration < file->generation)
        return;
    // What stands at the path now, looked at once for every decision below.
    const std::optional<TFileStamp> found = FileStamp(path);
    // The file holds this very unit already, as this run wrote or read it: writing it again would
    // put the same text in its place, at the cost of a large unit's whole model.
    if (file->path == path && file->stamp && file->held.lock() == AUnit && found == file->stamp)
        return;
    std::optional<TReplaceOnly> only;
    if (AOverwrite == TOverwrite::OnlyKnown) {
        const bool known = !found || (file->path == path && found == file->stamp) ||
                           (file->failedPath == path && found == file->failedOver);
        // Another process sharing the cache wrote the file after this run last read or wrote it,
        // from a source at least as new as anything this run holds of the unit.
        if (!known)
            return;
        only = TReplaceOnly{found};
    }
    if (!ASource.empty()) {
        std::lock_guard guard(FLock);
        const auto source = FTextSources.find(ASource);
        // The file of a name that the document's text no longer carries would be left behind.
        if (source == FTextSources.end() || source->second.unit != AUnit->Name())
            return;
        // Noted before the write, so that a newer text's clean-up, waiting for this file, finds it.
        source->second.files.insert(fileName);
    }
    // A file that is there already is the document's only when it is the one its texts wrote:
    // another process sharing the folder may have put its own in its place since.
    const bool documents = !found || (!file->source.empty() && file->source == ASource && file->path == path &&
                                      file->stamp == found);
    // Only a file that the document's texts alone wrote is the document's to remove.
    const std::string owner = ASource.empty() || !documents ? std::string() : ASource;
    TFileStamp written;
    try {
        ASerializer->MarshalToFile(*AUnit, fileName, &written, only ? &*only : nullptr);
    } catch (...) {
        // The file stands as it did: the document's record keeps it only if it was its before.
        if (!ASource.empty() && file->source != ASource) {
            std::lock_guard guard(FLock);
            FTextSources.at(ASource).files.erase(fileName);
        }
        // A file this run knows already needs no note.
        const bool known = file->path == path && file->stamp == found;
        if (found && !known && FileStamp(path) == found) {
            file->failedPath = path;
            file->failedOver = found;
        }
        throw;
    }
    ForgetFailedWrite(*file);
    // Another process's file came in the moment it took to write: it stays, and this run knows
    // nothing of it. A close writes for no document, so no document's record was touched.
    if (only && only->superseded)
        return;
    ++file->writes;
    file->generation = AGeneration;
    file->unit = AUnit->Name();
    file->path = path;
    file->stamp = written;
    file->held = AUnit;
    DisownCacheFile(*file, fileName, owner);
    if (!ASource.empty() && owner.empty()) {
        // Noted above for a file that did not become the document's after all.
        std::lock_guard guard(FLock);
        FTextSources.at(ASource).files.erase(fileName);
    }
}

void TCodeCompleteInfo::ForgetFailedWrite(TCacheFile &AFile)
{
    AFile.failedPath.clear();
    AFile.failedOver.reset();
}

void TCodeCompleteInfo::DisownCacheFile(TCacheFile &AFile, const std::string &AFileName, const std::string &ASource)
{
    const std::string previous = std::exchange(AFile.source, ASource);
    if (previous.empty() || previous == ASource)
        return;
    std::lock_guard lock(FLock);
    if (const auto source = FTextSources.find(previous); source != FTextSources.end()) {
        source->second.files.erase(AFileName);
        ReleaseSourceLocked(previous);
    }
}

// --- the unit list --------------------------------------------------------------------------

int TCodeCompleteInfo::Add(TUnitRef AUnit)
{
    TCall call(*this);
    if (!call.Entered() || !AUnit)
        return -1;
    TPreparedUnit prepared = Prepare(std::move(AUnit), NextGeneration());
    return AddPrepared(prepared);
}

int TCodeCompleteInfo::AddPrepared(TPreparedUnit &AUnit)
{
    std::vector<TUnitRef> released;
    int index;
    {
        std::lock_guard lock(FLock);
        index = AddLocked(AUnit, released);
    }
    LoadMissUses(*AUnit.unit);
    return index;
}

int TCodeCompleteInfo::AddLocked(const TPreparedUnit &AUnit, std::vector<TUnitRef> &AReleased)
{
    if (StaleLocked(AUnit))
        return -1;
    const std::string &name = AUnit.unit->Name();
    const bool inScope = FCurrentUnit && FCurrentUnit != AUnit.unit && UsesLocked(*FCurrentUnit, name);
    int index = FindSlotLocked(name);
    if (index >= 0) {
        TListedUnit &listed = FUnitList[static_cast<std::size_t>(index)];
        // The name came from elsewhere too: it is no longer one document's alone. An older unit
        // that loses to the listed one says so only when another document's text brought it.
        const bool shared = listed.source != AUnit.source;
        // A newer parse of this unit is listed already.
        if (listed.unit == AUnit.unit || listed.generation > AUnit.generation) {
            if (shared && !AUnit.source.empty())
                ReleaseSourceLocked(std::exchange(listed.source, std::string()));
            return index;
        }
        ReleaseLocked(listed, inScope, AReleased);
        std::string previous = std::move(listed.source);
        listed = {AUnit.unit, AUnit.generation, AUnit.pairs, shared ? std::string() : AUnit.source, AUnit.from,
                  AUnit.fromCacheFile};
        if (previous != listed.source)
            ReleaseSourceLocked(previous);
    } else {
        index = static_cast<int>(FUnitList.size());
        FUnitSlots.emplace(StringTrieKey(name), FUnitList.size());
        FUnitList.push_back({AUnit.unit, AUnit.generation, AUnit.pairs, AUnit.source, AUnit.from, AUnit.fromCacheFile});
    }
    for (const auto &[key, type] : AUnit.pairs)
        FSvStringTrie->Add(key, type);
    if (inScope)
        FVariablesTrie->AddUnitItem(AUnit.publicItems, ScopeKindOf(*AUnit.unit));
    return index;
}

void TCodeCompleteInfo::ReleaseLocked(TListedUnit &AListed, bool AInScope, std::vector<TUnitRef> &AReleased)
{
    for (const auto &[key, type] : AListed.pairs)
        FSvStringTrie->Remove(key, type);
    if (AInScope)
        FVariablesTrie->RemoveUnitItem(AListed.unit->GetVariables(true, false), ScopeKindOf(*AListed.unit));
    AReleased.push_back(std::move(AListed.unit));
}

bool TCodeCompleteInfo::ClaimLocked(const std::string &ASource, const std::string &AUnit, std::uint64_t AGeneration)
{
    TTextSource &source = FTextSources[ASource];
    if (AGeneration > source.generation) {
        source.unit = AUnit;
        source.generation = AGeneration;
    }
    return SameUnitName(source.unit, AUnit);
}

void TCodeCompleteInfo::ReleaseSourceLocked(const std::string &ASource)
{
    const auto source = FTextSources.find(ASource);
    if (source == FTextSources.end() || source->second.parses != 0 || !source->second.files.empty())
        return;
    if (std::any_of(FUnitList.begin(), FUnitList.end(),
                    [&](const TListedUnit &listed) { return listed.source == ASource; }))
        return;
    FTextSources.erase(source);
}

bool TCodeCompleteInfo::StaleLocked(const TPreparedUnit &AUnit) const
{
    if (AUnit.source.empty())
        return false;
    const auto source = FTextSources.find(AUnit.source);
    return source == FTextSources.end() || !SameUnitName(source->second.unit, AUnit.unit->Name());
}

void TCodeCompleteInfo::DropOlderNames(const std::string &ASource)
{
    // Declared before the lock so that the units are freed after it.
    std::vector<TUnitRef> released;
    TStringList dropped;
    TStringList kept;
    TStringList used;
    std::vector<std::string> files;
    // The cache file each dropped unit was written to, and the unit's generation.
    std::vector<std::pair<std::string, std::uint64_t>> droppedFiles;
    {
        std::lock_guard lock(FLock);
        const auto source = FTextSources.find(ASource);
        if (source == FTextSources.end())
            return;
        for (std::size_t slot = FUnitList.size(); slot-- > 0;) {
            TListedUnit &listed = FUnitList[slot];
            if (listed.source != ASource || SameUnitName(listed.unit->Name(), source->second.unit))
                continue;
            // The current unit stays, with its cache file.
            if (listed.unit == FCurrentUnit) {
                kept.push_back(listed.unit->Name());
                continue;
            }
            const std::string name = listed.unit->Name();
            droppedFiles.emplace_back(TSerializer::UnitFileName(CacheFolderLocked(), name), listed.generation);
            ReleaseLocked(listed, FCurrentUnit && UsesLocked(*FCurrentUnit, name), released);
            FUnitList.erase(FUnitList.begin() + static_cast<std::ptrdiff_t>(slot));
            dropped.push_back(name);
        }
        if (!dropped.empty()) {
            FUnitSlots.clear();
            for (std::size_t slot = 0; slot < FUnitList.size(); ++slot)
                FUnitSlots.emplace(StringTrieKey(FUnitList[slot].unit->Name()), slot);
        }
        // A unit that a listed one uses is loaded again, from the files there are of it now.
        for (const std::string &name : dropped)
            if (std::any_of(FUnitList.begin(), FUnitList.end(),
                            [&](const TListedUnit &listed) { return UsesLocked(*listed.unit, name); }))
                used.push_back(name);
        files.assign(source->second.files.begin(), source->second.files.end());
    }
    // The files go first: a load of a dropped name must not find the text's file of it.
    RemoveOlderCacheFiles(ASource, files, kept);
    // A file that stays under a dropped name (it stood before the document's texts wrote over it,
    // so it is not theirs to remove) holds a unit that no longer stands: whatever the worker
    // loads of the name from now on is newer, and is written over it.
    for (const auto &[fileName, generation] : droppedFiles)
        RankBelowTheWorker(fileName, generation);
    if (!dropped.empty()) {
        // The worker counted a name as loaded while only this document's unit stood for it.
        FThread->Forget(dropped);
        FThread->AddTask(used);
    }
}

void TCodeCompleteInfo::RemoveOlderCacheFiles(const std::string &ASource, const std::vector<std::string> &AFiles,
                                              const TStringList &AKept)
{
    TTextSource *source = nullptr;
    {
        // The document's entry stays while a parse of its text is under way, as the caller's
        // is, and a map's entries stay where they are: it can be kept by address and looked at
        // under the guard.
        std::lock_guard lock(FLock);
        source = &FTextSources.at(ASource);
    }
    for (const std::string &fileName : AFiles) {
        const TCacheFileRef file(*this, fileName);
        // Taken first, so that a write of this file under way ends before it is looked at.
        std::lock_guard fileLock(file->lock);
        bool remove = false;
        {
            std::lock_guard lock(FLock);
            if (file->source != ASource)
                source->files.erase(fileName);
            // A file of the name the document carries stays; so does one of the same name for
            // another platform, and the file of a unit that stays.
            remove = file->source == ASource && file->unit != source->unit &&
                     std::find(AKept.begin(), AKept.end(), file->unit) == AKept.end();
        }
        // A file that cannot be removed now is tried again at the next clean-up.
        if (!remove || !file->stamp || RemoveOwnFile(file->path, *file->stamp) == TRemoval::Failed)
            continue;
        // Removed, or gone, or another's by now: it is no longer the document's either way, and
        // the record tells of no file this run knows, nor how new one is.
        file->source.clear();
        file->path.clear();
        file->unit.clear();
        file->generation = 0;
        file->stamp.reset();
        file->held.reset();
        ForgetFailedWrite(*file);
        std::lock_guard lock(FLock);
        source->files.erase(fileName);
    }
}

int TCodeCompleteInfo::FindSlotLocked(std::string_view AName) const
{
    const auto it = FUnitSlots.find(StringTrieKey(AName));
    return it == FUnitSlots.end() ? -1 : static_cast<int>(it->second);
}

bool TCodeCompleteInfo::FindUnit(std::string_view AName, int &AIndex) const
{
    std::lock_guard lock(FLock);
    AIndex = FindSlotLocked(AName);
    return AIndex >= 0;
}

bool TCodeCompleteInfo::FindUnit(const TUnitRef &AUnit, int &AIndex)
{
    AIndex = -1;
    TCall call(*this);
    if (!call.Entered() || !AUnit)
        return false;
    const TPreparedUnit prepared = Prepare(AUnit, NextGeneration());
    std::vector<TUnitRef> released;
    std::lock_guard lock(FLock);
    if (FindSlotLocked(AUnit->Name()) < 0)
        return false;
    AIndex = AddLocked(prepared, released);
    return true;
}

std::vector<TCodeCompleteInfo::TUnitRef> TCodeCompleteInfo::GetFoundUnits(const std::vector<TUnitRef> &AValues,
                                                                          const TStringList &AUses)
{
    const std::unordered_set<std::string> uses = UpperNames(AUses);
    std::vector<TUnitRef> found;
    for (const TUnitRef &unit : AValues)
        if (unit && uses.contains(StringTrieKey(unit->Name())))
            found.push_back(unit);
    return found;
}

TStringList TCodeCompleteInfo::CreateMissUsesList(const TStringList &AUses) const
{
    std::lock_guard lock(FLock);
    return CreateMissUsesListLocked(AUses);
}

TStringList TCodeCompleteInfo::CreateMissUsesListLocked(const TStringList &AUses) const
{
    TStringList missing;
    for (const std::string &name : AUses)
        if (FindSlotLocked(name) < 0)
            missing.push_back(name);
    return missing;
}

void TCodeCompleteInfo::LoadMissUses(const TUnit &AUnit)
{
    // Queued after the guard is released: the worker's queue has its own lock.
    FThread->AddTask(CreateMissUsesList(AUnit.UsesList()));
}

bool TCodeCompleteInfo::UsesLocked(const TUnit &AUser, std::string_view AName) const
{
    return std::any_of(AUser.UsesList().begin(), AUser.UsesList().end(),
                       [&](const std::string &used) { return SameUnitName(used, AName); });
}

// --- current unit, routine and scope ---------------------------------------------------------

TCodeCompleteInfo::TScopeInputs TCodeCompleteInfo::ScopeInputsLocked(const TUnitRef &AUnit) const
{
    TScopeInputs inputs{AUnit, FCurrentMethod, {}};
    if (!AUnit)
        return inputs;
    // The used units in unit-list order, each once.
    std::vector<std::size_t> slots;
    for (const std::string &name : AUnit->UsesList())
        if (const auto it = FUnitSlots.find(StringTrieKey(name)); it != FUnitSlots.end())
            slots.push_back(it->second);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    for (const std::size_t slot : slots)
        inputs.used.push_back(FUnitList[slot].unit);
    return inputs;
}

std::unique_ptr<TCodeCompleteInfo::TScope> TCodeCompleteInfo::BuildScope(const TScopeInputs &AInputs)
{
    auto scope = std::make_unique<TScope>();
    if (!AInputs.unit)
        return scope;
    scope->LoadFromUnit(AInputs.unit.get(), false);
    scope->LoadFromMethod(AInputs.method.get(), nullptr);
    for (const TUnitRef &unit : AInputs.used)
        scope->LoadFromUnit(unit.get(), true);
    return scope;
}

int TCodeCompleteInfo::MakeCurrent(const TUnitRef &AUnit, std::uint64_t AGeneration, TPreparedUnit *AAlso)
{
    // Declared before the lock so that what they release is freed after it.
    std::unique_ptr<TScope> scope;
    std::vector<TUnitRef> released;
    for (int attempt = 1;; ++attempt) {
        std::unique_lock lock(FLock);
        // A newer text of the unit's document carries another name: this unit is not taken up.
        if (AAlso != nullptr && StaleLocked(*AAlso))
            return -1;
        if (AGeneration > FCurrentGeneration) {
            if (attempt > kRebuildAttempts) {
                scope = BuildScope(ScopeInputsLocked(AUnit));
            } else {
                const TScopeInputs inputs = ScopeInputsLocked(AUnit);
                lock.unlock();
                scope = BuildScope(inputs);
                lock.lock();
                // Units or the routine changed meanwhile: build again from what is there now.
                if (!(ScopeInputsLocked(AUnit) == inputs) || AGeneration < FCurrentGeneration)
                    continue;
            }
            released.push_back(std::move(FCurrentUnit));
            FCurrentUnit = AUnit;
            FCurrentGeneration = AGeneration;
            std::swap(FVariablesTrie, scope);
        }
        // One commit with the current unit, so that no query sees the unit current but unlisted.
        return AAlso != nullptr ? AddLocked(*AAlso, released) : -1;
    }
}

void TCodeCompleteInfo::SetCurrentUnit(TUnitRef Value)
{
    TCall call(*this);
    if (call.Entered())
        MakeCurrent(Value, NextGeneration(), nullptr);
}

void TCodeCompleteInfo::SetCurrentMethod(TMethodRef Value)
{
    TMethodRef old;
    std::lock_guard lock(FLock);
    AppendLogLocked("CurrentMethod : " + (Value ? Value->Name() : std::string("nil")));
    RefreshVariablesLocked(FCurrentMethod.get(), Value.get());
    old = std::move(FCurrentMethod);
    FCurrentMethod = std::move(Value);
}

void TCodeCompleteInfo::RefreshVariablesLocked(const TMethod *AOld, const TMethod *ANew)
{
    // A routine's own declarations follow it whether or not it belongs to a type, as they do in
    // a full rebuild; only a method adds the members of its type.
    if (AOld != nullptr)
        FVariablesTrie->RemoveFromMethod(AOld, FindTypeLocked(AOld->GetParent()));
    if (ANew != nullptr)
        FVariablesTrie->LoadFromMethod(ANew, FindTypeLocked(ANew->GetParent()));
}

TCodeCompleteInfo::TMethodRef TCodeCompleteInfo::FindMethod(const TPoint &APos)
{
    const TUnitRef unit = CurrentUnit();
    if (!unit)
        return nullptr;
    // The unit is never changed once built, so the walk needs no guard.
    const TMethod *found = unit->MethodsDescription(APos);
    TMethodRef method = found != nullptr ? TMethodRef(unit, found) : nullptr;
    SetCurrentMethod(method);
    return method;
}

const TUnit *TCodeCompleteInfo::FindTypeLocked(std::string_view AKey) const
{
    const TUnit *type = nullptr;
    return FSvStringTrie->Find(AKey, type) ? type : nullptr;
}

// --- cache files ----------------------------------------------------------------------------

std::string TCodeCompleteInfo::CacheFolderLocked() const
{
    return MakePath(FBaseFolder, "Cache", FPlatform);
}

int TCodeCompleteInfo::LoadUnit(const std::string &AFileName)
{
    TCall call(*this);
    if (!call.Entered())
        return -1;
    return LoadUnit(AFileName, {}, NextGeneration());
}

TCodeCompleteInfo::TCacheRead TCodeCompleteInfo::ReadCacheFileLocked(TCacheFile &AFile, const std::string &AFileName,
                                                                     const std::string &ARecordName,
                                                                     const TSerializer &ASerializer,
                                                                     std::uint64_t AGeneration)
{
    TCacheRead result;
    result.writes = AFile.writes;
    const std::optional<TFileStamp> before = FileStamp(AFileName);
    // While the unit of the step that last wrote or read the file as it stands lives, the file
    // holds that very unit: adding it again leaves it listed as it is, where a copy would take
    // its place in the list while the unit itself stays current.
    const bool known = before && AFile.path == AFileName && AFile.stamp == before;
    result.unit = known ? AFile.held.lock() : nullptr;
    bool asRecorded = result.unit != nullptr;
    std::string text;
    std::unique_ptr<TUnit> read;
    bool steady = false;
    if (!result.unit) {
        if (TSerializerUtils::LoadString(AFileName, text))
            read = ASerializer.UnMarshal(text);
        // Nothing replaced the file while it was read: what was read is the file with that stamp.
        steady = before && FileStamp(AFileName) == before;
        asRecorded = known && steady;
        if (AFile.path == AFileName && !asRecorded) {
            DisownCacheFile(AFile, ARecordName, {});
            // Gone: the record tells of no file any more.
            if (!before) {
                AFile.path.clear();
                AFile.stamp.reset();
                AFile.held.reset();
                ForgetFailedWrite(AFile);
            }
        }
    }
    // The file as the record tells of it is as new as the step that last wrote or read it,
    // however long ago that step began: read back while a text's parse is under way, a newer
    // generation would let it stand over that text, whichever began first.
    result.generation = asRecorded ? AFile.generation : BelowParsesUnderWay(AGeneration);
    if (asRecorded)
        result.source = AFile.source;
    if (read) {
        result.unit = std::move(read);
        // The file holds the unit read from now on.
        if (steady && (AFile.path.empty() || AFile.path == AFileName)) {
            AFile.path = AFileName;
            AFile.unit = result.unit->Name();
            AFile.stamp = before;
            AFile.generation = result.generation;
            // Held as it is only when the file is, byte for byte, what writing the unit makes (the
            // text read ends in a line feed the file lacks): a file of another form, left by an
            // older version or edited by hand, reads as the same unit but is written at the close
            // as ever.
            const std::string written = ASerializer.Marshal(*result.unit);
            if (static_cast<std::size_t>(before->size) == written.size() && text.size() == written.size() + 1
                && text.compare(0, written.size(), written) == 0)
                AFile.held = result.unit;
            else
                AFile.held.reset();
        }
    }
    return result;
}

std::uint64_t TCodeCompleteInfo::BelowParsesUnderWay(std::uint64_t AGeneration) const
{
    std::lock_guard lock(FLock);
    return FParsesUnderWay.empty() ? AGeneration : std::min(AGeneration, *FParsesUnderWay.begin() - 1);
}

int TCodeCompleteInfo::LoadUnit(const std::string &AFileName, std::string_view AUnitName, std::uint64_t AGeneration,
                                TSourceFile AFrom)
{
    std::shared_ptr<const TSerializer> serializer;
    {
        std::lock_guard lock(FLock);
        serializer = FSerializer;
    }
    // Read under the file's lock, so that its record tells who wrote what is read: a file that
    // only a document's text wrote holds that document's unit, as long as it is the very file
    // written, not one another process put in its place since. The record is filed under the
    // file's name without the serializer's extension.
    const std::string fileName = fs::path(AFileName).replace_extension().string();
    if (FOnStep)
        OnStep(TOrigin::CacheFile, TStep::Read,
               AUnitName.empty() ? fs::path(fileName).filename().string() : std::string(AUnitName));
    const TCacheFileRef file(*this, fileName);
    std::unique_lock fileLock(file->lock);
    TCacheRead read = ReadCacheFileLocked(*file, AFileName, fileName, *serializer, AGeneration);
    fileLock.unlock();
    // A file that holds another unit would put that unit in place of the one asked for, and
    // the one asked for would count as loaded for good.
    const auto checkName = [&](const TCacheRead &ARead) {
        if (ARead.unit && !AUnitName.empty() && !SameUnitName(ARead.unit->Name(), AUnitName))
            throw ECacheError("The cache file \"" + AFileName + "\" holds another unit than \"" +
                              std::string(AUnitName) + "\"");
    };
    const auto prepare = [&](TCacheRead &ARead) {
        TPreparedUnit prepared = Prepare(ARead.unit, ARead.generation);
        prepared.source = std::move(ARead.source);
        prepared.from = AFrom;
        prepared.fromCacheFile = true;
        return prepared;
    };
    checkName(read);
    if (!read.unit)
        return -1;
    TPreparedUnit prepared = prepare(read);
    OnStep(TOrigin::CacheFile, TStep::Add, prepared.unit->Name());
    // Freed on the way out, once both locks are released.
    std::vector<TUnitRef> released;
    int index = -1;
    {
        // Added under the file's lock, so that no write of the file comes between the look at the
        // record and the add.
        fileLock.lock();
        if (file->writes != read.writes) {
            // This run wrote the file after the read: what was read is older than what the file
            // holds now, and would stand over it where the writer's unit is no longer listed (its
            // document dropped the name meanwhile). The read is as if it came now.
            read = ReadCacheFileLocked(*file, AFileName, fileName, *serializer, AGeneration);
            checkName(read);
            if (!read.unit)
                return -1;
            prepared = prepare(read);
        }
        std::lock_guard lock(FLock);
        index = AddLocked(prepared, released);
    }
    fileLock.unlock();
    LoadMissUses(*prepared.unit);
    return index;
}

void TCodeCompleteInfo::LoadUnits()
{
    TCall call(*this);
    if (!call.Entered())
        return;
    const TClock::time_point start = TClock::now();
    std::string folder;
    std::string pattern;
    {
        std::lock_guard lock(FLock);
        folder = CacheFolderLocked();
        pattern = FSerializer->SEARCH_PATTERN();
    }
    LoadUnits(folder, pattern, TUsesType::utJson);
    AppendLog("LoadUnits Time(mc) : " + Milliseconds(start));
}

void TCodeCompleteInfo::LoadUnits(const std::string &APath, const std::string &AFindName, TUsesType AUsesType)
{
    TCall call(*this);
    if (!call.Entered())
        return;
    if (!MakeCacheFolder(APath) || AUsesType != TUsesType::utJson)
        return;
    for (const std::string &file : FindFiles(APath, AFindName)) {
        try {
            LoadUnit(file);
        } catch (const std::exception &) {
            // One unreadable cache file must not keep the others from loading.
        }
    }
}

void TCodeCompleteInfo::SaveUnits()
{
    TCall call(*this);
    if (!call.Entered())
        return;
    const TClock::time_point start = TClock::now();
    std::vector<TListedUnit> units;
    std::string folder;
    std::shared_ptr<const TSerializer> serializer;
    {
        std::lock_guard lock(FLock);
        for (const TListedUnit &listed : FUnitList)
            units.push_back({listed.unit, listed.generation, {}, {}, listed.from});
        folder = CacheFolderLocked();
        serializer = FSerializer;
    }
    for (const TListedUnit &listed : units) {
        // Older than its source now: the cache file would pass for the newer source's. No log
        // line, as nothing failed.
        if (listed.from.Superseded())
            continue;
        try {
            WriteCache(listed.unit, listed.generation, folder, serializer, {}, TOverwrite::OnlyKnown);
        } catch (const std::exception &error) {
            AppendLog(std::string("SaveUnits Error : ") + error.what());
        }
    }
    AppendLog("SaveUnits Time(mc) : " + Milliseconds(start));
}

std::string TCodeCompleteInfo::GetPath(std::string_view ASub) const
{
    std::lock_guard lock(FLock);
    return MakePath(FBaseFolder, ASub, FPlatform);
}

std::string TCodeCompleteInfo::BaseFolder() const
{
    std::lock_guard lock(FLock);
    return FBaseFolder;
}

void TCodeCompleteInfo::SetBaseFolder(std::string AFolder)
{
    if (AFolder.empty())
        AFolder = DefaultBaseFolder();
    else if (AFolder.back() != '/')
        AFolder += '/';
    // One "/" between its parts and at its end, so that no path built on it shows two in a row
    // (a folder given from outside may hold them anywhere).
    AFolder.erase(std::unique(AFolder.begin(), AFolder.end(), [](char a, char b) { return a == '/' && b == '/'; }),
                  AFolder.end());
    std::lock_guard lock(FLock);
    FBaseFolder = std::move(AFolder);
}

// --- the worker's step ----------------------------------------------------------------------

bool TCodeCompleteInfo::LoadUsesItem(const std::string &AName)
{
    TCall call(*this);
    if (!call.Entered())
        return false;
    std::string sourceName;
    try {
        return LoadUsesItemOrThrow(AName, sourceName);
    } catch (const pas::EParseCancelled &) {
        // Stopped for shut-down: no fault of the unit's.
        return false;
    } catch (const std::exception &error) {
        AppendLog(TimeOfDay() + "FName : " + sourceName + " " + error.what());
    } catch (...) {
        AppendLog(TimeOfDay() + "FName : " + sourceName + " unknown error");
    }
    return false;
}

bool TCodeCompleteInfo::LoadUsesItemOrThrow(const std::string &AName, std::string &ASourceName)
{
    TStringList paths;
    std::string platform;
    std::string cacheFolder;
    std::string cacheExtension;
    {
        std::lock_guard lock(FLock);
        paths = FPathList;
        platform = FPlatform;
        cacheFolder = CacheFolderLocked();
        cacheExtension = FSerializer->Extension();
    }
    TDateTime sourceTime;
    const bool haveSource = FindUnitFile(FSearchFolders, paths, AName, kSourceExtension, ASourceName, sourceTime);
    // One look at the source decides between it and the cache file and tells, should the cache
    // file win, which source the unit read from it stands for.
    TSourceFile source;
    if (haveSource) {
        source = TSourceFile::Now(ASourceName);
        if (source.stamp)
            sourceTime = StampTime(*source.stamp);
    }
    std::string cacheName;
    TDateTime cacheTime;
    const bool haveCache = FindUnitFile(FSearchFolders, {cacheFolder}, AName, cacheExtension, cacheName, cacheTime);
    {
        // A stopping engine loads nothing more; the parse below could take a while.
        std::lock_guard lock(FLock);
        if (FStopping)
            return false;
    }
    // What the worker finds of a unit is older than what anything else brings of it, a text in
    // the editor above all, even one whose parse began before this step; only a cache file as
    // this run wrote it is as new as the step that wrote it.
    const std::uint64_t generation = NextWorkerGeneration();
    if (haveSource && sourceTime > cacheTime)
        return ParseFile(ASourceName, false, platform, generation);
    if (!haveCache)
        return false;
    int index;
    if (FindUnit(AName, index))
        return true;
    // A cache file that yields no unit is no load: the source, when there is one, is parsed.
    try {
        if (LoadUnit(cacheName, AName, generation, source) >= 0)
            return true;
    } catch (const std::exception &) {
        if (!haveSource)
            throw;
    }
    if (haveSource)
        return ParseFile(ASourceName, false, platform, generation);
    throw ECacheError("Cannot read the cache file \"" + cacheName + "\"");
}

// --- properties and the log -----------------------------------------------------------------

std::vector<TCodeCompleteInfo::TUnitRef> TCodeCompleteInfo::UnitList() const
{
    std::lock_guard lock(FLock);
    std::vector<TUnitRef> units;
    units.reserve(FUnitList.size());
    for (const TListedUnit &listed : FUnitList)
        units.push_back(listed.unit);
    return units;
}

TCodeCompleteInfo::TUnitRef TCodeCompleteInfo::CurrentUnit() const
{
    std::lock_guard lock(FLock);
    return FCurrentUnit;
}

TCodeCompleteInfo::TMethodRef TCodeCompleteInfo::CurrentMethod() const
{
    std::lock_guard lock(FLock);
    return FCurrentMethod;
}

TStringList TCodeCompleteInfo::PathList() const
{
    std::lock_guard lock(FLock);
    return FPathList;
}

void TCodeCompleteInfo::SetPathList(TStringList Value)
{
    TStringList kept = Value;
    {
        std::lock_guard lock(FLock);
        if (Value == FPathList)
            return;
        FPathList = std::move(Value);
        kept.push_back(CacheFolderLocked());
    }
    FSearchFolders.Keep(kept);
    // A unit that was not found may be in a folder of the new path: it is looked for again.
    FThread->ExecuteFailedTask();
}

void TCodeCompleteInfo::SetPathListText(std::string_view AText)
{
    SetPathList(SplitLines(AText));
}

TSerializerType TCodeCompleteInfo::SerializerType() const
{
    std::lock_guard lock(FLock);
    return FSerializerType;
}

void TCodeCompleteInfo::SetSerializerType(TSerializerType Value)
{
    std::lock_guard lock(FLock);
    if (Value == FSerializerType)
        return;
    FSerializerType = Value;
    if (Value == TSerializerType::stJDO)
        FSerializer = std::make_shared<TSerializerJDO>();
    else
        FSerializer = std::make_shared<TSerializerJSON>();
}

TStringList TCodeCompleteInfo::Log() const
{
    std::lock_guard lock(FLock);
    return TStringList(FLog.begin(), FLog.end());
}

std::string TCodeCompleteInfo::CurrentPlatform() const
{
    std::lock_guard lock(FLock);
    return FPlatform;
}

void TCodeCompleteInfo::SetCurrentPlatform(std::string Value)
{
    CheckedPlatform(Value);
    std::lock_guard lock(FLock);
    FPlatform = std::move(Value);
}

bool TCodeCompleteInfo::IsKnownPlatform(std::string_view AName)
{
    return std::find(std::begin(kKnownPlatforms), std::end(kKnownPlatforms), AName) != std::end(kKnownPlatforms);
}

TPrevList TCodeCompleteInfo::PrevList() const
{
    std::lock_guard lock(FLock);
    return FPrevList;
}

void TCodeCompleteInfo::SetIsParams(bool Value)
{
    std::lock_guard lock(FLock);
    FPrevList.SetIsParams(Value);
}

TStringList TCodeCompleteInfo::VariableNames() const
{
    std::lock_guard lock(FLock);
    TStringList names;
    FVariablesTrie->GetNames(names);
    return names;
}

bool TCodeCompleteInfo::FindVariable(std::string_view AName, TVar &AValue) const
{
    std::lock_guard lock(FLock);
    return FVariablesTrie->Find(AName, AValue);
}

void TCodeCompleteInfo::SetOnStep(std::function<void(TOrigin, TStep, const std::string &)> AOnStep)
{
    FOnStep = std::move(AOnStep);
}

void TCodeCompleteInfo::OnStep(TOrigin AOrigin, TStep AStep, const std::string &AUnit) const
{
    if (FOnStep)
        FOnStep(AOrigin, AStep, AUnit);
}

TCodeCompleteInfo::TRecordCounts TCodeCompleteInfo::RecordCounts() const
{
    TRecordCounts counts;
    {
        std::lock_guard lock(FLock);
        counts.documents = FTextSources.size();
    }
    std::lock_guard lock(FCacheFilesLock);
    counts.cacheFiles = FCacheFiles.size();
    return counts;
}

void TCodeCompleteInfo::AppendLogLocked(std::string ALine)
{
    FLog.push_back(std::move(ALine));
    while (FLog.size() > MaxLogLines)
        FLog.pop_front();
}

void TCodeCompleteInfo::AppendLog(std::string ALine)
{
    std::lock_guard lock(FLock);
    AppendLogLocked(std::move(ALine));
}

} // namespace ci
