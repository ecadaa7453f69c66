#pragma once
// The code-completion engine: turns Pascal text into units of the unit model, keeps every unit
// it knows together with the type index and the identifier scope, follows the unit being edited
// and the routine under the caret, loads used units in the background and answers completion
// queries.
//
// Threads. Live parses (several may overlap), the background worker and the GUI thread's
// queries share the engine. One mutex guards its state, and it is held only to read that state
// or to commit results prepared outside it: parsing, XML, JSON and file access never happen
// under it, and nothing waits for the GUI thread while holding it. Every parse takes a
// generation number when it starts; a newer parse always wins over an older one that finishes
// later, for the current unit, the unit list and the cache file alike. What the worker loads from
// the files it finds ranks below all else: it never stands over a unit that a text brought, not
// even one whose parse began before the load. A cache file read back while this run knows it as
// it stands is as new as the step that last wrote or read it; one it does not know ranks below
// every parse under way when it is read. What this run writes to a file after it was read stands
// over what the read brought: the read's unit is never added over it. Units are shared, so a
// unit that is replaced stays valid while a query, the current routine or a caller still uses it.
// Destroying the engine stops the parses under way and the worker, and waits for every call in
// flight.
//
// Documents. A text may come with the name of the document it belongs to. The engine remembers
// the unit name that each document's newest text carries, which units only that document's texts
// brought in, and which cache files those texts created. Once the document's text carries another
// name, what it alone brought in under an older name goes: such a name is only a step on the way
// to the name being typed.

#include "PasParser.Cancel.h"
#include "uCacheFolder.h"
#include "uHelper.SvStringTrie.h"
#include "uSearchFolders.h"
#include "uSerializer.h"
#include "uThread.h"
#include "uUnit.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ci {

using TStringList = std::vector<std::string>;

// The entries of the last query that resolved a dotted expression, kept for parameter-hint
// mode: while the mode is on, they are the parameter lists handed out again.
struct TPrevList {
    bool FIsParams = false;
    TStringList FList;

    // Leaving the mode drops the kept entries.
    void SetIsParams(bool Value);
    // A new list holding a copy of the entries; the caller owns it.
    std::unique_ptr<TStringList> GetList() const;
};

// The source file a unit is made from (read from it, or from an editor's text that stands for
// it), as it stood when the unit's text was taken. A unit whose source has changed since is
// older than that source: written to the cache after it, it would pass for the newer one.
// Without a path the unit stands for no file.
struct TSourceFile {
    std::string path;
    std::optional<TFileStamp> stamp;

    // The file as it stands now.
    static TSourceFile Now(std::string APath);
    // Another file than the one the unit was made from stands at the path now: a newer source.
    // A source that is gone leaves nothing newer.
    bool Superseded() const;
};

// What LoadUnits does with the files it finds: only utJson loads them.
enum class TUsesType : std::uint8_t { utPas, utJson };

// With AFilter, replaces AResult by the entries of AList whose head (the entry trimmed of
// blanks and control characters, cut to the prefix's length) passes the edit-distance test
// against the prefix with a maximum of 2. AList and AResult may be the same list.
void FilterList(bool AFilter, const TStringList &AList, std::string_view APrefix, TStringList &AResult);

class TCodeCompleteInfo {
public:
    using TUnitRef = std::shared_ptr<const TUnit>;
    using TMethodRef = std::shared_ptr<const TMethod>;

    // The log keeps this many of its newest lines.
    static constexpr std::size_t MaxLogLines = 10000;

    // The bridge reaches the GUI thread for the worker; null runs its calls inline.
    explicit TCodeCompleteInfo(std::shared_ptr<TGuiBridge> ABridge = nullptr);
    ~TCodeCompleteInfo();
    TCodeCompleteInfo(const TCodeCompleteInfo &) = delete;
    TCodeCompleteInfo &operator=(const TCodeCompleteInfo &) = delete;

    // Parsing. The text (UTF-8) or the file is parsed with APlatform as conditional symbol, or
    // the current platform when it is empty. True when a unit was built. A syntax error raises
    // the parser's exception and changes nothing; so does a platform that IsKnownPlatform
    // refuses (std::invalid_argument). Call on a thread with a large stack.
    // ASource names the document the text comes from, or nothing. When a text of a source carries
    // another unit name than that source's earlier text, the unit that only that source's text
    // brought in under the old name leaves the unit list and the indexes, and the cache file that
    // the text created for it is removed, as long as it is still the very file written; a unit or
    // a cache file that came from anywhere else stays, and so does a file that another process
    // sharing the folder wrote in its place since.
    // AFile is the file the text stands for, as it stood when the text was taken.
    // ABuilt, when given, receives the unit built from the text, unless a newer text of the
    // document carries another name by then (the unit then stands nowhere): a caller that follows
    // several documents can make each one's unit current again later.
    bool ParseFromText(std::string_view AText, bool AIsCurrent, std::string_view APlatform = {},
                       std::string_view ASource = {}, const TSourceFile &AFile = {}, TUnitRef *ABuilt = nullptr);
    bool ParseFromFile(const std::string &AFileName, bool AIsCurrent, std::string_view APlatform = {});
    // Syntax-tree XML to unit: the cache file is written (a failure is logged), the unit
    // becomes current when AIsCurrent and is added to the unit list.
    bool Parse(std::string_view AXml, bool AIsCurrent);
    // For shut-down, when nobody will read what the parses bring: every parse under way (the
    // live parses' and the worker's) stops soon, and every later one at once, raising
    // pas::EParseCancelled; a stopped parse commits nothing, writes no cache file and logs
    // nothing. Everything else, SaveUnits among it, works on. There is no way back.
    void StopParsing();

    // The unit list. Unit names match ignoring the case of ASCII letters, as Pascal's do.
    // Add puts a unit into the list and the type index, or in place of the listed unit of its
    // name; its index, or -1 for null.
    int Add(TUnitRef AUnit);
    bool FindUnit(std::string_view AName, int &AIndex) const;
    // When a unit of the same name is listed, AUnit takes its place (indexes brought up to
    // date) and AIndex is its slot.
    bool FindUnit(const TUnitRef &AUnit, int &AIndex);
    // The units of AValues, in AValues order, whose name one of AUses names.
    static std::vector<TUnitRef> GetFoundUnits(const std::vector<TUnitRef> &AValues, const TStringList &AUses);
    // The names of AUses, in order and with repeats, that name no listed unit.
    TStringList CreateMissUsesList(const TStringList &AUses) const;
    // Hands the used units of the unit that are not listed to the worker.
    void LoadMissUses(const TUnit &AUnit);

    // Cache files. LoadUnit reads one file and adds its unit (the index, or -1 when the file
    // yields none); a text that is no cache file raises ECacheError. A file as this run last
    // wrote or read it holds the unit of that step and is as new as that step: it does not stand
    // over a newer unit listed since, and while that unit lives it is the one added. A file this
    // run does not know, read while a parse is under way, is older than what that parse brings.
    // Where this run writes the file between the read and the add, what the file holds then is
    // added in place of what was read.
    int LoadUnit(const std::string &AFileName);
    void LoadUnits();
    void LoadUnits(const std::string &APath, const std::string &AFindName, TUsesType AUsesType);
    // Writes the cache file of every listed unit, but for a file that holds its unit as it is
    // already (this run wrote or read it, and nothing has replaced it since), for a file that
    // another process sharing the cache wrote after this run last read or wrote it: that one is
    // newer than anything this run holds of its unit, and for a unit whose source file changed
    // after the unit was made: the newer source is parsed when the unit is next loaded.
    void SaveUnits();
    // The base folder, which ends in one "/", and for a non-empty ASub: ASub, "/", the platform
    // and "/". The cache folder is GetPath("Cache"). Unless set, the base folder is "quillborn"
    // in the user's cache folder (DefaultCacheBaseFolder); an empty folder sets that again.
    std::string GetPath(std::string_view ASub) const;
    std::string BaseFolder() const;
    void SetBaseFolder(std::string AFolder);

    // The routine whose body holds the position (X = caret column from 0, Y = line from 1)
    // becomes the current routine; null outside every routine or without a current unit.
    TMethodRef FindMethod(const TPoint &APos);

    // Completion query (see uCodeCompleteInfo.Query.cpp). True when AValue receives a new list
    // with at least one entry; otherwise AValue is null.
    bool TryGetValue(std::string_view S, std::unique_ptr<TStringList> &AValue, bool AOnlyPublic, bool AParams);

    // The worker's step for one used unit: parse its source or read its cache file, whichever
    // is newer. What it loads ranks below every unit anything else brings, but for a cache file
    // this run knows as it stands (as LoadUnit). Never raises: a failure is one log line and
    // False.
    bool LoadUsesItem(const std::string &AName);

    // Properties; every read is a copy taken under the guard.
    std::vector<TUnitRef> UnitList() const;
    TUnitRef CurrentUnit() const;
    void SetCurrentUnit(TUnitRef Value);
    TMethodRef CurrentMethod() const;
    void SetCurrentMethod(TMethodRef Value);
    TStringList PathList() const;
    // A changed path queues the units that were not found again.
    void SetPathList(TStringList Value);
    // One folder per line.
    void SetPathListText(std::string_view AText);
    TSerializerType SerializerType() const;
    void SetSerializerType(TSerializerType Value);
    TStringList Log() const;
    TLifeThread<std::string> &ThreadLoad() { return *FThread; }
    const TSearchFolders &SearchFolders() const { return FSearchFolders; }
    std::string CurrentPlatform() const;
    // A name that IsKnownPlatform refuses raises std::invalid_argument and changes nothing.
    void SetCurrentPlatform(std::string Value);
    // The platform names of the editor's platform menu, and "none", the name shown before one
    // is chosen. Only these become a conditional symbol and the name of a cache folder.
    static bool IsKnownPlatform(std::string_view AName);
    TPrevList PrevList() const;
    // PrevList.SetIsParams on the engine's kept list.
    void SetIsParams(bool Value);
    // The keys of the identifier scope (upper case, in index order) and the first scope entry
    // under a name: what an undotted query and the walk see.
    TStringList VariableNames() const;
    bool FindVariable(std::string_view AName, TVar &AValue) const;
    // Where a unit comes from, and the steps by which it enters the engine: a parse writes the
    // unit's cache file and then adds the unit; a cache file's read reads it and then adds it.
    // Text stands for ParseFromText and Parse, SourceFile for ParseFromFile and the worker's
    // parse alike.
    enum class TOrigin : std::uint8_t { Text, SourceFile, CacheFile };
    enum class TStep : std::uint8_t { Write, Read, Add };
    // Called on the step's thread just before the step, outside every guard, with the unit's name
    // (for a read: the name asked for, or the file's name without extension): what a thread is
    // doing for a unit can be seen, or held, from outside. Set while no parse or load is under
    // way.
    void SetOnStep(std::function<void(TOrigin, TStep, const std::string &AUnit)> AOnStep);
    // How many documents and cache files the engine keeps records of, for diagnostics.
    struct TRecordCounts {
        std::size_t documents = 0;
        std::size_t cacheFiles = 0;
        bool operator==(const TRecordCounts &) const = default;
    };
    TRecordCounts RecordCounts() const;

private:
    using TScope = TSvStringTrieList<TVar>;
    using TTypeIndex = TSvStringTrieList<const TUnit *>;

    // A unit ready to be committed: what the indexes need is computed before the guard is taken.
    struct TPreparedUnit {
        TUnitRef unit;
        std::uint64_t generation = 0;
        std::vector<TUnit::TTypePair> pairs;
        std::vector<TUnitItem> publicItems;
        // The document whose text the unit was parsed from; empty for any other unit.
        std::string source;
        TSourceFile from;
        // Read from a cache file, not parsed.
        bool fromCacheFile = false;
    };
    struct TListedUnit {
        TUnitRef unit;
        std::uint64_t generation = 0;
        std::vector<TUnit::TTypePair> pairs;
        // The document whose texts alone brought the unit's name in; empty once anything else
        // (a file, another document, a caller) listed a unit of that name too.
        std::string source;
        TSourceFile from;
        bool fromCacheFile = false;
    };
    // What a document's texts did: the unit name its newest parse carries, and the cache files
    // its texts may have created (each file's TCacheFile says whether it still stands as such).
    // The record goes once nothing refers to it: no parse of the document's texts is under way,
    // no listed unit is the document's alone, and no cache file stands as its texts created it.
    struct TTextSource {
        std::string unit;
        std::uint64_t generation = 0;
        std::set<std::string> files;
        std::size_t parses = 0;
    };
    // What the identifier scope is built from (full rebuild).
    struct TScopeInputs {
        TUnitRef unit;
        TMethodRef method;
        std::vector<TUnitRef> used;
        bool operator==(const TScopeInputs &) const = default;
    };
    struct TCacheFile {
        std::mutex lock;
        std::uint64_t generation = 0;
        // The document whose texts created the file as it stands, empty when the file was there
        // before them or anything else wrote it; the unit name it was last written for, and the
        // file written, extension included.
        std::string source;
        std::string unit;
        std::string path;
        // The stamp of the file as this run last wrote or read it, and the unit it held then:
        // while the file at the path has that stamp, it is the one this record tells about, and
        // it holds that unit.
        std::optional<TFileStamp> stamp;
        std::weak_ptr<const TUnit> held;
        // How many times this run wrote the file: a read that finds the count changed when its unit
        // is to be added read something older than what the file holds by then.
        std::uint64_t writes = 0;
        // The file that stood when a write of this run's over it last failed, older than the unit
        // that was to replace it: the close may still write over that one.
        std::string failedPath;
        std::optional<TFileStamp> failedOver;
    };
    // A parse writes its unit over whatever stands; the close writes only over what this run
    // knows to be older: no file, a link, or the file as this run last read or wrote it, or
    // failed to write over it.
    enum class TOverwrite : std::uint8_t { Anything, OnlyKnown };
    class TCall;
    class TParseUnderWay;
    class TSourceParse;
    class TCacheFileRef;

    // A step's generation tells how new the unit it brings is: a newer unit stands over an older
    // one, in the unit list and in the cache file alike. The worker's loads only fill in units
    // from the files it finds, which are older than anything else brings of a unit, a text in the
    // editor above all: they rank below every other step, whenever they began, and among
    // themselves by when they began. A read of a cache file as this run wrote or read it takes
    // the generation of the step that did.
    static constexpr std::uint64_t kAboveTheWorker = std::uint64_t{1} << 63;
    // Steps take even numbers, so that a read can rank just below a parse under way.
    std::uint64_t NextGeneration() { return kAboveTheWorker | (FGeneration.fetch_add(2) + 2); }
    std::uint64_t NextWorkerGeneration() { return FGeneration.fetch_add(2) + 2; }
    // A read of a cache file that this run does not know as it stands, which would rank as
    // AGeneration, ranks below every parse under way (other than the worker's): what an earlier
    // run left is older than what this run's parses bring, whenever they began.
    std::uint64_t BelowParsesUnderWay(std::uint64_t AGeneration) const;
    // ParseFromFile with the generation taken and the platform checked.
    bool ParseFile(const std::string &AFileName, bool AIsCurrent, const std::string &APlatform,
                   std::uint64_t AGeneration);
    static TPreparedUnit Prepare(TUnitRef AUnit, std::uint64_t AGeneration);
    bool ParseXml(std::string AXml, bool AIsCurrent, std::uint64_t AGeneration, TOrigin AOrigin,
                  const std::string &ASource = {}, TSourceFile AFrom = {}, TUnitRef *ABuilt = nullptr);
    void OnStep(TOrigin AOrigin, TStep AStep, const std::string &AUnit) const;
    int AddPrepared(TPreparedUnit &AUnit);
    // Makes the unit current with a full scope rebuild; AAlso is added in the same commit. A
    // unit older than the current one is not made current (AAlso is still added).
    int MakeCurrent(const TUnitRef &AUnit, std::uint64_t AGeneration, TPreparedUnit *AAlso);
    // Writes the unit's cache file unless a newer parse has written it, the file holds this very
    // unit already (this run wrote or read it, and it was not replaced since), the document's
    // newest text (ASource, when given) carries another name, or AOverwrite leaves the file that
    // stands; raises as the serializer does.
    void WriteCache(const TUnitRef &AUnit, std::uint64_t AGeneration, const std::string &ACacheFolder,
                    const std::shared_ptr<const TSerializer> &ASerializer, const std::string &ASource = {},
                    TOverwrite AOverwrite = TOverwrite::Anything);
    // The units and the cache files that the document's texts alone brought in under another
    // name than its newest text carries leave the engine, the current unit and its file aside;
    // the worker may load those names again.
    void DropOlderNames(const std::string &ASource);
    // AKept names the units of the document that stay under another name (the current unit):
    // their files stay too.
    void RemoveOlderCacheFiles(const std::string &ASource, const std::vector<std::string> &AFiles,
                               const TStringList &AKept);
    // The cache file no longer stands as the document's texts created it (ASource, which may be
    // empty, is its new source): the document's record lets go of it. Under the file's lock.
    void DisownCacheFile(TCacheFile &AFile, const std::string &AFileName, const std::string &ASource);
    // The file a write of this run failed to replace is not the one standing any more, or the
    // record tells of no file. Under the file's lock.
    static void ForgetFailedWrite(TCacheFile &AFile);
    bool LoadUsesItemOrThrow(const std::string &AName, std::string &ASourceName);
    // What a read of a cache file brings: the unit (null when the file yields none), how new it is,
    // the document whose texts alone wrote the file, and the file's count of writes at the read.
    struct TCacheRead {
        TUnitRef unit;
        std::uint64_t generation = 0;
        std::string source;
        std::uint64_t writes = 0;
    };
    // Reads the file, or takes the unit it holds as this run wrote or read it, and brings the
    // file's record up to date. Under the file's lock; ARecordName is the name it is filed under.
    TCacheRead ReadCacheFileLocked(TCacheFile &AFile, const std::string &AFileName, const std::string &ARecordName,
                                   const TSerializer &ASerializer, std::uint64_t AGeneration);
    // A text's unit that was not added, because a newer text of its document carries another name
    // already, while the cache file holds what the text wrote: a unit read from that file before
    // gives way to it; otherwise the file ranks below the worker, as the file of a unit that left
    // with its name does.
    void SettleDroppedText(TPreparedUnit &AUnit, const std::string &ACacheFolder);
    // The cache file, while it holds what the step of that generation wrote or read, ranks below
    // whatever the worker loads from now on.
    void RankBelowTheWorker(const std::string &AFileName, std::uint64_t AGeneration);
    // LoadUnit of a file found for the named unit: a file that holds a unit of another name
    // raises ECacheError and adds nothing. An empty name takes any unit. AGeneration is the
    // step's, for a file this run does not know as it stands. AFrom is the unit's source file as
    // it stood when the cache file was chosen over it.
    int LoadUnit(const std::string &AFileName, std::string_view AUnitName, std::uint64_t AGeneration,
                 TSourceFile AFrom = {});

    // Under the guard (FLock held).
    int AddLocked(const TPreparedUnit &AUnit, std::vector<TUnitRef> &AReleased);
    // Takes a listed unit out of the type index, and out of the scope when it is in scope there.
    void ReleaseLocked(TListedUnit &AListed, bool AInScope, std::vector<TUnitRef> &AReleased);
    // The document's newest parse so far carries the name of a parse of this generation, or
    // this one is the newest: true when the parse's unit may still be written and listed.
    bool ClaimLocked(const std::string &ASource, const std::string &AUnit, std::uint64_t AGeneration);
    // A newer text of the unit's document carries another name.
    bool StaleLocked(const TPreparedUnit &AUnit) const;
    // The document's record goes when nothing refers to it any more.
    void ReleaseSourceLocked(const std::string &ASource);
    int FindSlotLocked(std::string_view AName) const;
    TStringList CreateMissUsesListLocked(const TStringList &AUses) const;
    TScopeInputs ScopeInputsLocked(const TUnitRef &AUnit) const;
    bool UsesLocked(const TUnit &AUser, std::string_view AName) const;
    void RefreshVariablesLocked(const TMethod *AOld, const TMethod *ANew);
    const TUnit *FindTypeLocked(std::string_view AKey) const;
    // The type a type's own scope entry stands for, looked up among the types nested in
    // AEnclosing and then among those of the unit level.
    const TUnit *FindDeclaredTypeLocked(const TUnitItem &AEntry, const std::vector<const TUnit *> &AEnclosing) const;
    // The helpers of the type filed under the class name whose scope entries are in scope.
    std::vector<const TUnit *> HelpersInScopeLocked(const std::string &AClassName) const;
    std::string CacheFolderLocked() const;
    void AppendLogLocked(std::string ALine);
    void AppendLog(std::string ALine);

    static std::unique_ptr<TScope> BuildScope(const TScopeInputs &AInputs);

    mutable std::mutex FLock;
    std::condition_variable FIdle;
    TPrevList FPrevList;
    std::string FPlatform;
    std::shared_ptr<const TSerializer> FSerializer;
    TSerializerType FSerializerType = TSerializerType::stJDO;
    TStringList FPathList;
    std::deque<std::string> FLog;
    std::vector<TListedUnit> FUnitList;
    // Upper-cased unit name to its slot in FUnitList.
    std::unordered_map<std::string, std::size_t> FUnitSlots;
    TUnitRef FCurrentUnit;
    std::uint64_t FCurrentGeneration = 0;
    TMethodRef FCurrentMethod;
    std::unique_ptr<TTypeIndex> FSvStringTrie;
    std::unique_ptr<TScope> FVariablesTrie;
    std::string FBaseFolder;
    std::atomic<std::uint64_t> FGeneration{0};
    // The generations of the parses under way, the worker's aside.
    std::multiset<std::uint64_t> FParsesUnderWay;
    // Set by StopParsing and destruction; every parse looks at it.
    pas::TCancelFlag FParsingStopped{false};
    // Calls in flight, and whether destruction has begun (no new call enters then).
    std::size_t FActiveCalls = 0;
    bool FStopping = false;

    // Document name to what its texts did.
    std::map<std::string, TTextSource, std::less<>> FTextSources;

    // A record is filed under the file's name without the serializer's extension; it goes once
    // it tells of no file and nobody uses it.
    mutable std::mutex FCacheFilesLock;
    std::map<std::string, std::shared_ptr<TCacheFile>> FCacheFiles;

    // The search folders and the cache folder, each listed once per load.
    TSearchFolders FSearchFolders;

    std::function<void(TOrigin, TStep, const std::string &)> FOnStep;

    // Last, so that it is built when everything it uses exists; the destructor ends it first.
    std::unique_ptr<TLifeThread<std::string>> FThread;
};

} // namespace ci
