// Peak memory of a parse per byte of source: what pasparse --check holds (text, syntax tree,
// unformatted XML) and what the engine holds on its way from a file to a unit model (the same,
// then the XML document). Each parse runs in a child process of its own, whose peak resident
// size the kernel reports; the peak of the same child on an empty unit is taken off, so the
// figure is the parse's own. Inputs: a 1 MB operator chain, which nests one level per
// operator, and a real 1 MB unit repeated 1, 4, 16 and 64 times, whose figure stays flat as
// the input grows. The Free Pascal parser's figure stands beside ours as a fixed reference.

#include "ProcessMemory.h"
#include "uHelper.SyntaxNode.h"
#include "uUnit.h"

#include "PasParser.Builder.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qbbench::PeakKiB;
using qbbench::ReadAll;

constexpr std::string_view kChildFlag = "--measure-parse";
// Bytes the Free Pascal parser holds per byte of source on a unit built from real routines.
constexpr double kPeerBytesPerByte = 24.0;
constexpr std::size_t kChainBytes = 1u << 20;

enum class Path { Check, Engine };

const char *PathName(Path path)
{
    return path == Path::Check ? "check" : "engine";
}

// What runs in the child: the parse, then its peak on standard output. Returns the exit
// status.
int ParseInChild(std::string_view mode, const std::string &file)
{
    bool done = false;
    pas::RunWithLargeStack([&] {
        if (mode == PathName(Path::Engine)) {
            std::string xml = ci::TSyntaxNodeHelper::ParseFile(file, "MSWINDOWS");
            done = ci::TUnit::LoadFromOwnedASTXml(std::move(xml)) != nullptr;
            return;
        }
        const std::string bytes = ReadAll(file);
        pas::TPasSyntaxTreeBuilder builder;
        builder.AddDefine(u"MSWINDOWS");
        builder.InitDefinesDefinedByCompiler();
        const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(std::string_view(bytes));
        done = !pas::TSyntaxTreeWriter::ToXMLUtf8(*root, false).empty();
    });
    if (!done)
        return 1;
    std::printf("%ld\n", PeakKiB());
    return 0;
}

struct ChildRun {
    bool ok = false;
    long peakKiB = 0;
    double seconds = 0;
};

ChildRun RunChild(Path path, const fs::path &file, const fs::path &report)
{
    const qbbench::ChildRun child = qbbench::RunSelf({std::string(kChildFlag), PathName(path), file.string()}, report);
    if (!child.ok)
        return {};
    return {true, std::stol(child.output), child.seconds};
}

// The inputs, written once into a folder of the process's own that goes with it.
class Inputs {
public:
    Inputs() : FDir(fs::temp_directory_path() / ("qb-parse-memory-" + std::to_string(::getpid())))
    {
        fs::create_directories(FDir);
    }
    ~Inputs()
    {
        std::error_code ec;
        fs::remove_all(FDir, ec);
    }
    Inputs(const Inputs &) = delete;
    Inputs &operator=(const Inputs &) = delete;

    fs::path Report() const { return FDir / "peak.txt"; }

    fs::path Empty()
    {
        return Once("empty.pas", [] { return std::string("unit Empty;\ninterface\nimplementation\nend.\n"); });
    }

    fs::path Chain()
    {
        return Once("chain.pas", [] {
            std::string text = "unit Chain;\ninterface\nimplementation\nprocedure P;\nvar a, x: Integer;\nbegin\n  x := a";
            while (text.size() < kChainBytes)
                text += "+a";
            return text + ";\nend;\nend.\n";
        });
    }

    // The real unit repeated: its interface declarations, then its routines, each times
    // copies, between its own header and its own ending. Empty when it is not installed.
    std::optional<fs::path> Repeated(int times)
    {
        const std::optional<fs::path> unit = RealUnit();
        if (!unit)
            return std::nullopt;
        return Once("real-x" + std::to_string(times) + ".pas", [&] {
            const std::string text = ReadAll(*unit);
            const std::size_t types = LineStarting(text, "type", 0);
            const std::size_t implementation = LineStarting(text, "implementation", types);
            const std::size_t ending = LineStarting(text, "initialization", implementation);
            std::string out = text.substr(0, types);
            const std::string_view declarations(text.data() + types, implementation - types);
            const std::string_view head(text.data() + implementation, LineEnd(text, implementation) - implementation);
            const std::string_view routines(text.data() + head.size() + implementation,
                                            ending - implementation - head.size());
            for (int i = 0; i < times; ++i)
                out += declarations;
            out += head;
            for (int i = 0; i < times; ++i)
                out += routines;
            return out + text.substr(ending);
        });
    }

    static std::optional<fs::path> RealUnit()
    {
        std::error_code ec;
        for (fs::directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path unit = it->path() / "packages/googleapi/src/googledfareporting.pp";
            if (fs::is_regular_file(unit, ec))
                return unit;
        }
        return std::nullopt;
    }

private:
    template <typename Make> fs::path Once(const std::string &name, Make make)
    {
        for (const fs::path &written : FWritten)
            if (written.filename() == name)
                return written;
        std::ofstream(FDir / name, std::ios::binary) << make();
        return FWritten.emplace_back(FDir / name);
    }

    static std::size_t LineEnd(const std::string &text, std::size_t from)
    {
        const std::size_t end = text.find('\n', from);
        return end == std::string::npos ? text.size() : end + 1;
    }

    // The start of the first line from `from` on that holds just the word, in any case.
    static std::size_t LineStarting(const std::string &text, std::string_view word, std::size_t from)
    {
        for (std::size_t line = from; line < text.size(); line = LineEnd(text, line)) {
            std::string_view content(text.data() + line, LineEnd(text, line) - line);
            while (!content.empty() && std::isspace(static_cast<unsigned char>(content.back())))
                content.remove_suffix(1);
            if (content.size() == word.size() &&
                std::equal(content.begin(), content.end(), word.begin(),
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
                return line;
        }
        return text.size();
    }

    fs::path FDir;
    std::vector<fs::path> FWritten;
};

Inputs &SharedInputs()
{
    static Inputs inputs;
    return inputs;
}

void Measure(benchmark::State &state, Path path, const fs::path &file)
{
    Inputs &inputs = SharedInputs();
    const ChildRun empty = RunChild(path, inputs.Empty(), inputs.Report());
    ChildRun run;
    for (auto _ : state) {
        run = RunChild(path, file, inputs.Report());
        state.SetIterationTime(run.seconds);
    }
    if (!run.ok || !empty.ok) {
        state.SkipWithError("the parse in the child process failed");
        return;
    }
    const double sourceBytes = static_cast<double>(fs::file_size(file));
    state.counters["source MB"] = sourceBytes / 1e6;
    state.counters["peak MB"] = static_cast<double>(run.peakKiB) * 1024.0 / 1e6;
    state.counters["bytes/byte"] = static_cast<double>(run.peakKiB - empty.peakKiB) * 1024.0 / sourceBytes;
    state.counters["fpc bytes/byte"] = kPeerBytesPerByte;
}

void Register()
{
    for (const Path path : {Path::Check, Path::Engine}) {
        benchmark::RegisterBenchmark((std::string("BM_ParsePeak/chain/") + PathName(path)).c_str(),
                                     [path](benchmark::State &state) { Measure(state, path, SharedInputs().Chain()); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const int times : {1, 4, 16, 64}) {
            const std::string name =
                "BM_ParsePeak/real-unit-x" + std::to_string(times) + "/" + PathName(path);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [path, times](benchmark::State &state) {
                                             const std::optional<fs::path> file = SharedInputs().Repeated(times);
                                             if (!file) {
                                                 state.SkipWithError("no googledfareporting.pp: install fpc-source "
                                                                     "with `bash scripts/deps.sh --bench`");
                                                 return;
                                             }
                                             Measure(state, path, *file);
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && argv[1] == kChildFlag)
        return ParseInChild(argv[2], argv[3]);
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
