// The completion engine over a generated library of 1,000 Delphi-style units: the latency of a
// dotted member query and of an undotted query (median and 99th percentile of single calls, as
// the GUI thread sees them), and the time to load the used-unit closure of a unit from the
// sources (cold) and from the cache (warm).

#include "UnitLibrary.h"

#include "uCodeCompleteInfo.h"

#include "PasParser.Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kLibrarySize = 1000;
constexpr int kMainUses = 50;

// The library, written once per run into a temporary folder that is removed at exit.
class Workspace {
public:
    static Workspace &Get()
    {
        static Workspace workspace;
        return workspace;
    }
    ~Workspace()
    {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    fs::path Library() const { return FRoot / "lib"; }
    fs::path Base() const { return FRoot / "bin"; }
    fs::path Sources() const { return FRoot / "src"; }

    std::unique_ptr<ci::TCodeCompleteInfo> Engine() const
    {
        auto engine = std::make_unique<ci::TCodeCompleteInfo>();
        engine->SetBaseFolder(Base().string());
        engine->SetPathList({Library().string(), Sources().string()});
        return engine;
    }

private:
    Workspace()
    {
        std::string pattern = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FRoot = pattern;
        qbbench::WriteLibrary(Library(), kLibrarySize);
        fs::create_directories(Sources());
    }

    fs::path FRoot;
};

std::string MainUnit(int uses)
{
    std::string text = "unit Main;\ninterface\nuses\n  ";
    for (int i = 0; i < uses; ++i)
        text += (i == 0 ? "" : ", ") + qbbench::LibraryUnitName(i);
    return text + ";\n"
                  "type\n"
                  "  TForm = class\n"
                  "  public\n"
                  "    Root: TItem0;\n"
                  "    List: TItemList5;\n"
                  "    procedure Paint;\n"
                  "  end;\n"
                  "var\n"
                  "  Form: TForm;\n"
                  "implementation\n"
                  "procedure TForm.Paint;\n"
                  "var\n"
                  "  Local: TItem3;\n"
                  "begin\n"
                  "end;\n"
                  "end.\n";
}

void ParseAndLoad(ci::TCodeCompleteInfo &engine, const std::string &text)
{
    pas::RunWithLargeStack([&] { engine.ParseFromText(text, true); });
    if (!engine.ThreadLoad().WaitIdle(std::chrono::hours(1)))
        throw std::runtime_error("loading did not end");
}

// Loads the closure of a unit that uses only the first library unit: all 1,000 units.
void LoadClosure(benchmark::State &state, bool warm)
{
    Workspace &workspace = Workspace::Get();
    const std::string main = MainUnit(1);
    std::size_t units = 0;
    for (auto _ : state) {
        std::error_code ec;
        if (!warm) {
            fs::remove_all(workspace.Base(), ec);
        } else if (!fs::exists(workspace.Base() / "Cache")) {
            auto filler = workspace.Engine();
            ParseAndLoad(*filler, main);
        }
        auto engine = workspace.Engine();
        const TClock::time_point start = TClock::now();
        ParseAndLoad(*engine, main);
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        units = engine->UnitList().size();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["units"] = static_cast<double>(units);
}

void BM_LoadClosureCold(benchmark::State &state)
{
    LoadClosure(state, false);
}
BENCHMARK(BM_LoadClosureCold)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_LoadClosureWarm(benchmark::State &state)
{
    LoadClosure(state, true);
}
BENCHMARK(BM_LoadClosureWarm)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// One engine with the library loaded and the caret in a routine of the edited unit.
ci::TCodeCompleteInfo &QueryEngine()
{
    static std::unique_ptr<ci::TCodeCompleteInfo> engine = [] {
        auto made = Workspace::Get().Engine();
        ParseAndLoad(*made, MainUnit(kMainUses));
        made->FindMethod({1, 19});
        return made;
    }();
    return *engine;
}

// Each call is timed on its own, so that the percentiles are those of single queries.
void Query(benchmark::State &state, const char *expression)
{
    ci::TCodeCompleteInfo &engine = QueryEngine();
    std::vector<double> micros;
    std::size_t entries = 0;
    for (auto _ : state) {
        std::unique_ptr<ci::TStringList> list;
        const TClock::time_point start = TClock::now();
        const bool found = engine.TryGetValue(expression, list, true, false);
        micros.push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
        if (!found)
            state.SkipWithError("the query found nothing");
        entries = list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["scope"] = static_cast<double>(engine.VariableNames().size());
}

void BM_QueryDotted(benchmark::State &state)
{
    Query(state, "Form.Root.Owner.Origin.");
}
BENCHMARK(BM_QueryDotted);

void BM_QueryDottedPrefix(benchmark::State &state)
{
    Query(state, "Local.Owner.Ind");
}
BENCHMARK(BM_QueryDottedPrefix);

void BM_QueryUndotted(benchmark::State &state)
{
    // Three letters: every scope name's head goes through the edit distance.
    Query(state, "Get");
}
BENCHMARK(BM_QueryUndotted);

void BM_QueryUndottedShort(benchmark::State &state)
{
    Query(state, "Re");
}
BENCHMARK(BM_QueryUndottedShort);

} // namespace

BENCHMARK_MAIN();
