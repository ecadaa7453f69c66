// Loading the used units of a unit over a big source tree, as with a whole framework's sources
// as the library folder: about 8,700 files in about 630 folders, of which 60 units form the
// used-unit closure and sit deep in the tree under lower-case file names. The edited unit also
// uses units the tree does not hold. A warm load (every unit has its cache file) is what each
// start of the editor or of pascomplete pays; a cold one parses the closure.

#include "UnitLibrary.h"

#include "uCodeCompleteInfo.h"

#include "PasParser.Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kTopFolders = 30;
constexpr int kSubFolders = 20;
constexpr int kFilesPerFolder = 14;
constexpr int kClosure = 60;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class BigTree {
public:
    static BigTree &Get()
    {
        static BigTree tree;
        return tree;
    }
    ~BigTree()
    {
        std::error_code ec;
        fs::remove_all(FRoot, ec);
    }

    std::unique_ptr<ci::TCodeCompleteInfo> Engine() const
    {
        auto engine = std::make_unique<ci::TCodeCompleteInfo>();
        engine->SetBaseFolder((FRoot / "bin").string());
        engine->SetPathList({(FRoot / "tree").string(), (FRoot / "src").string()});
        return engine;
    }
    void ForgetCache() const
    {
        std::error_code ec;
        fs::remove_all(FRoot / "bin", ec);
    }
    int Files() const { return FFiles; }

private:
    BigTree()
    {
        std::string pattern = (fs::temp_directory_path() / "qb-tree-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FRoot = pattern;
        fs::create_directories(FRoot / "src");
        int unit = 0;
        for (int top = 0; top < kTopFolders; ++top)
            for (int sub = 0; sub < kSubFolders; ++sub) {
                const fs::path folder = FRoot / "tree" / ("pkg" + std::to_string(top)) / "src" / ("part" + std::to_string(sub));
                fs::create_directories(folder);
                for (int file = 0; file < kFilesPerFolder; ++file) {
                    const std::string name = "f" + std::to_string(top) + "_" + std::to_string(sub) + "_" + std::to_string(file);
                    const char *extension = file % 3 == 0 ? ".pas" : (file % 3 == 1 ? ".inc" : ".pp");
                    std::ofstream(folder / (name + extension)) << "unit " << name << "; interface implementation end.\n";
                    ++FFiles;
                }
                // The closure is spread over the tree, one unit in every seventh folder.
                if ((top * kSubFolders + sub) % 7 == 3 && unit < kClosure) {
                    const std::string name = qbbench::LibraryUnitName(unit);
                    std::ofstream(folder / (Lower(name) + ".pas")) << qbbench::LibraryUnit(unit, kClosure);
                    ++unit;
                    ++FFiles;
                }
            }
        if (unit < kClosure)
            throw std::runtime_error("the tree has too few folders for the closure");
        // A real library's folders have not changed in the last moments; a folder that changed
        // within the file system's clock tick is listed again at every name not found.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }

    fs::path FRoot;
    int FFiles = 0;
};

const std::string MainUnit = "unit Main;\ninterface\nuses SysUtils, Classes, " + qbbench::LibraryUnitName(0) +
                             ", Windows, Messages;\nimplementation\nend.\n";

void Load(benchmark::State &state, bool warm)
{
    BigTree &tree = BigTree::Get();
    std::size_t units = 0;
    std::size_t listings = 0;
    for (auto _ : state) {
        if (!warm)
            tree.ForgetCache();
        else if (!fs::exists(tree.Engine()->GetPath("Cache"))) {
            auto filler = tree.Engine();
            pas::RunWithLargeStack([&] { filler->ParseFromText(MainUnit, true); });
            filler->ThreadLoad().WaitIdle(std::chrono::hours(1));
        }
        const TClock::time_point start = TClock::now();
        auto engine = tree.Engine();
        pas::RunWithLargeStack([&] { engine->ParseFromText(MainUnit, true); });
        if (!engine->ThreadLoad().WaitIdle(std::chrono::hours(1)))
            throw std::runtime_error("loading did not end");
        state.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        units = engine->UnitList().size();
        listings = engine->SearchFolders().Listings();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["units"] = static_cast<double>(units);
    state.counters["files"] = static_cast<double>(tree.Files());
    state.counters["listings"] = static_cast<double>(listings);
}

void BM_LoadBigTreeWarm(benchmark::State &state)
{
    Load(state, true);
}
BENCHMARK(BM_LoadBigTreeWarm)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_LoadBigTreeCold(benchmark::State &state)
{
    Load(state, false);
}
BENCHMARK(BM_LoadBigTreeCold)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
