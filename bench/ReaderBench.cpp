// Units per second from Pascal source to unit model (parse, syntax-tree XML, XPath reading) and
// from cache file to unit model, on one large generated Delphi-style unit and on a set of real
// units from the corpus. Reading a unit from its cache file is meant to be at least ten times
// faster than parsing its source.

#include "Corpus.h"

#include "PasParser.Thread.h"
#include "uHelper.SyntaxNode.h"
#include "uSerializerJDO.h"
#include "uUnit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using namespace ci;

constexpr std::string_view kPlatform = "MSWINDOWS";
// Real units taken from the corpus: enough for a stable figure, few enough for a quick setup.
constexpr std::size_t kRealUnits = 400;

// A unit shaped like a large hand-written Delphi unit: classes with visibility blocks, fields,
// properties and methods, records, enumerations, and method bodies with locals and nested
// routines.
std::string GeneratedUnit(int classes)
{
    std::string interface = "unit Bench.Generated;\n\ninterface\n\nuses System.SysUtils, System.Classes;\n\n"
                            "const\n  Limit = 100;\n  Title: string = 'Generated';\n\ntype\n";
    std::string implementation = "implementation\n\nuses System.Math;\n\n";
    for (int c = 0; c < classes; ++c) {
        const std::string n = std::to_string(c);
        interface += "  TKind" + n + " = (k" + n + "A, k" + n + "B, k" + n + "C);\n";
        interface += "  TPoint" + n + " = record\n    X, Y: Integer;\n    function Length: Double;\n  end;\n";
        interface += "  PPoint" + n + " = ^TPoint" + n + ";\n";
        interface += "  TItem" + n + " = class(TPersistent)\n  private\n    FName: string;\n    FCount: Integer;\n"
                     "    FKind: TKind" + n + ";\n    procedure SetName(const Value: string);\n"
                     "  protected\n    procedure Changed; virtual;\n  public\n"
                     "    constructor Create(AOwner: TComponent; const AName: string);\n"
                     "    destructor Destroy; override;\n    class function Default: TItem" + n + ";\n"
                     "    function IndexOf(const S: string; Start: Integer = 0): Integer;\n"
                     "    property Name: string read FName write SetName;\n"
                     "    property Count: Integer read FCount;\n  published\n"
                     "    property Kind: TKind" + n + " read FKind write FKind;\n  end;\n\n";
        for (const char *method : {"SetName(const Value: string)", "Changed"}) {
            implementation += "procedure TItem" + n + "." + method + ";\nvar\n  I, J: Integer;\n  S: string;\n"
                              "  procedure Local(A: Integer);\n  begin\n    J := A * 2;\n  end;\nbegin\n"
                              "  for I := 0 to FCount - 1 do\n  begin\n    Local(I);\n"
                              "    if J > Limit then\n      S := IntToStr(J) + ' items'\n    else\n"
                              "      S := Format('%d of %d', [I, J]);\n  end;\n  FName := S;\nend;\n\n";
        }
        implementation += "constructor TItem" + n + ".Create(AOwner: TComponent; const AName: string);\n"
                          "begin\n  inherited Create;\n  FName := AName;\n  FCount := 0;\nend;\n\n"
                          "destructor TItem" + n + ".Destroy;\nbegin\n  FName := '';\n  inherited;\nend;\n\n"
                          "class function TItem" + n + ".Default: TItem" + n + ";\nbegin\n"
                          "  Result := TItem" + n + ".Create(nil, 'default');\nend;\n\n"
                          "function TItem" + n + ".IndexOf(const S: string; Start: Integer): Integer;\n"
                          "var\n  I: Integer;\nbegin\n  Result := -1;\n  for I := Start to FCount - 1 do\n"
                          "    if SameText(S, FName) then\n      Exit(I);\nend;\n\n"
                          "function TPoint" + n + ".Length: Double;\nbegin\n  Result := Sqrt(X * X + Y * Y);\nend;\n\n";
    }
    interface += "\nvar\n  Items: TList;\n\nfunction Find(const AName: string): TObject;\n\n";
    implementation += "function Find(const AName: string): TObject;\nbegin\n  Result := nil;\nend;\n\nend.\n";
    return interface + implementation;
}

struct TSource {
    std::string text;
    std::string xml;
    std::string cacheFile;
};

// A private folder for the cache files, removed at exit.
class TCacheFolder {
public:
    TCacheFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-reader-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            FPath = pattern;
    }
    ~TCacheFolder()
    {
        std::error_code ec;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, ec);
    }
    TCacheFolder(const TCacheFolder &) = delete;
    TCacheFolder &operator=(const TCacheFolder &) = delete;
    const std::string &Path() const { return FPath; }

private:
    std::string FPath;
};

const TCacheFolder &CacheFolder()
{
    static const TCacheFolder folder;
    return folder;
}

// Parses the text once and writes its cache file; false when it gives no unit, or one whose
// name an earlier source took.
bool Prepare(TSource &source)
{
    static std::set<std::string> names;
    std::unique_ptr<TUnit> unit;
    try {
        pas::RunWithLargeStack([&] {
            source.xml = TSyntaxNodeHelper::ParseText(std::string_view(source.text), kPlatform);
            unit = TUnit::LoadFromASTXml(source.xml);
        });
    } catch (const std::exception &) {
        return false;
    }
    if (!unit || !IsValidUnitName(unit->Name()) || !names.insert(unit->Name()).second)
        return false;
    const TSerializerJDO serializer;
    const std::string base = TSerializer::UnitFileName(CacheFolder().Path(), unit->Name());
    serializer.MarshalToFile(*unit, base);
    source.cacheFile = base + "." + serializer.Extension();
    return true;
}

const std::vector<TSource> &Generated()
{
    static const std::vector<TSource> sources = [] {
        std::vector<TSource> list(1);
        list[0].text = GeneratedUnit(200);
        if (!Prepare(list[0]))
            list.clear();
        return list;
    }();
    return sources;
}

const std::vector<TSource> &RealUnits()
{
    static const std::vector<TSource> sources = [] {
        std::vector<TSource> list;
        for (const qbbench::SourceFile &file : qbbench::SharedCorpus().files) {
            if (list.size() == kRealUnits)
                break;
            TSource source{pas::Utf16ToUtf8(file.text), {}, {}};
            if (Prepare(source))
                list.push_back(std::move(source));
        }
        return list;
    }();
    return sources;
}

using TSet = const std::vector<TSource> &(*)();

bool Usable(benchmark::State &state, const std::vector<TSource> &sources)
{
    if (sources.empty()) {
        state.SkipWithError(qbbench::SharedCorpus().empty() ? qbbench::SharedCorpus().MissingMessage().c_str()
                                                            : "no source gave a unit");
        return false;
    }
    return true;
}

void Report(benchmark::State &state, const std::vector<TSource> &sources)
{
    std::size_t bytes = 0;
    for (const TSource &source : sources)
        bytes += source.text.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["units/s"] = benchmark::Counter(static_cast<double>(state.iterations() * sources.size()),
                                                   benchmark::Counter::kIsRate);
    state.counters["units"] = static_cast<double>(sources.size());
}

// Source text to unit: the whole reader.
void BM_SourceToUnit(benchmark::State &state, TSet set)
{
    const auto &sources = set();
    if (!Usable(state, sources))
        return;
    for (auto _ : state)
        pas::RunWithLargeStack([&] {
            for (const TSource &source : sources)
                benchmark::DoNotOptimize(
                    TUnit::LoadFromASTXml(TSyntaxNodeHelper::ParseText(std::string_view(source.text), kPlatform)));
        });
    Report(state, sources);
}

// The parser's part: source text to syntax-tree XML.
void BM_SourceToXml(benchmark::State &state, TSet set)
{
    const auto &sources = set();
    if (!Usable(state, sources))
        return;
    for (auto _ : state)
        pas::RunWithLargeStack([&] {
            for (const TSource &source : sources)
                benchmark::DoNotOptimize(TSyntaxNodeHelper::ParseText(std::string_view(source.text), kPlatform));
        });
    Report(state, sources);
}

// The reader's part: XML document, XPath queries and model.
void BM_XmlToUnit(benchmark::State &state, TSet set)
{
    const auto &sources = set();
    if (!Usable(state, sources))
        return;
    for (auto _ : state)
        for (const TSource &source : sources)
            benchmark::DoNotOptimize(TUnit::LoadFromASTXml(source.xml));
    Report(state, sources);
}

// Cache file to unit, the file read included.
void BM_CacheFileToUnit(benchmark::State &state, TSet set)
{
    const auto &sources = set();
    if (!Usable(state, sources))
        return;
    const TSerializerJDO serializer;
    for (auto _ : state)
        for (const TSource &source : sources)
            benchmark::DoNotOptimize(serializer.UnMarshalFromFile(source.cacheFile));
    Report(state, sources);
}

// Unit to cache file, as the engine writes it after every parse.
void BM_UnitToCacheFile(benchmark::State &state, TSet set)
{
    const auto &sources = set();
    if (!Usable(state, sources))
        return;
    const TSerializerJDO serializer;
    std::vector<std::unique_ptr<TUnit>> units;
    for (const TSource &source : sources)
        units.push_back(serializer.UnMarshalFromFile(source.cacheFile));
    for (auto _ : state)
        for (const auto &unit : units)
            benchmark::DoNotOptimize(
                serializer.MarshalToFile(*unit, TSerializer::UnitFileName(CacheFolder().Path(), unit->Name())));
    Report(state, sources);
}

// Types nested inside each other, read and filed as the engine files them (every type under its
// full name). The names together grow with the square of the depth; the time should too, and
// no faster.
void BM_NestedTypesToIndex(benchmark::State &state)
{
    const auto depth = static_cast<int>(state.range(0));
    std::string xml = R"(<UNIT name="U"><INTERFACE>)";
    for (int i = 0; i < depth; ++i)
        xml += R"(<TYPESECTION><TYPEDECL name="TNested)" + std::to_string(i) + R"("><TYPE type="class">)";
    for (int i = 0; i < depth; ++i)
        xml += "</TYPE></TYPEDECL></TYPESECTION>";
    xml += "</INTERFACE></UNIT>";
    std::size_t names = 0;
    for (auto _ : state)
        pas::RunWithLargeStack([&] {
            const std::unique_ptr<TUnit> unit = TUnit::LoadFromASTXml(xml);
            names = unit->ToList(true).size();
        });
    state.counters["types"] = static_cast<double>(names);
}

BENCHMARK(BM_NestedTypesToIndex)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(BM_SourceToUnit, Generated, Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SourceToXml, Generated, Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_XmlToUnit, Generated, Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CacheFileToUnit, Generated, Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_UnitToCacheFile, Generated, Generated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SourceToUnit, RealUnits, RealUnits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SourceToXml, RealUnits, RealUnits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_XmlToUnit, RealUnits, RealUnits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CacheFileToUnit, RealUnits, RealUnits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_UnitToCacheFile, RealUnits, RealUnits)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
