// Peak memory of a parse per byte of source: what pasparse --check holds (text, syntax tree,
// unformatted XML) and what the engine holds on its way from a file to a unit model (the same,
// then the XML document). Each parse runs in a child process of its own, whose peak resident
// size the kernel reports; the peak of the same child on an empty unit is taken off, so the
// figure is the parse's own. Inputs: a 1 MB operator chain, which nests one level per
// operator, and a real 1 MB unit repeated 1, 4, 16 and 64 times, whose figure stays flat as
// the input grows.
//
// Free Pascal's parser (fcl-passrc, syntax tree only) is measured the same way on the real unit
// and its copies, net of its own empty-unit peak, when QB_PASSRC_PROGRAM names its benchmark
// program (bench/run.sh builds it when fpc is there); otherwise the comparison is named as
// skipped. It is not run on the chain, whose nesting crashes it.

#include "ProcessMemory.h"
#include "uHelper.SyntaxNode.h"
#include "uUnit.h"

#include "PasParser.Builder.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qbbench::PeakKiB;
using qbbench::ReadAll;

constexpr std::string_view kChildFlag = "--measure-parse";
constexpr const char *kPeerVariable = "QB_PASSRC_PROGRAM";
constexpr std::size_t kChainBytes = 1u << 20;
// The exit code of a peer process that could not be traced.
constexpr int kNotTraced = 126;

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
    std::string error;
};

ChildRun Failed(std::string error)
{
    return {false, 0, 0, std::move(error)};
}

ChildRun RunChild(Path path, const fs::path &file, const fs::path &report)
{
    const qbbench::ChildRun child = qbbench::RunSelf({std::string(kChildFlag), PathName(path), file.string()}, report);
    if (!child.ok)
        return Failed("the parse in the child process failed");
    return {true, std::stol(child.output), child.seconds, {}};
}

// The peer program, from the environment; empty when it is not named.
std::optional<fs::path> PeerProgram()
{
    const char *named = std::getenv(kPeerVariable);
    if (named == nullptr || *named == '\0')
        return std::nullopt;
    return fs::path(named);
}

// Waits for a traced child, through signals that interrupt the wait.
bool WaitFor(pid_t pid, int &status)
{
    for (;;) {
        if (waitpid(pid, &status, 0) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// ptrace reads its data argument as a pointer-sized word.
void *PtraceData(long value)
{
    return reinterpret_cast<void *>(value);
}

// The peer parses the one file of a list under ptrace, which stops it as it exits while its
// memory is still there to read: it cannot report its own peak, and the size the kernel gives
// the parent once it has ended starts from the peak of the process that spawned it.
ChildRun RunPeer(const fs::path &program, const fs::path &file, const fs::path &list, const fs::path &report)
{
    std::ofstream(list) << fs::absolute(file).string() << '\n';
    std::string name = program.string();
    std::string listName = list.string();
    std::vector<char *> argv{name.data(), listName.data(), nullptr};
    const int out = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return Failed("cannot write " + report.string());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::dup2(out, 1) < 0)
            ::_exit(kNotTraced);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid < 0)
        return Failed("cannot start " + name);
    int status = 0;
    long peak = -1;
    // The first stop is at the new program's start.
    if (!WaitFor(pid, status))
        return Failed("lost " + name);
    if (WIFSTOPPED(status)) {
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PtraceData(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (WaitFor(pid, status) && WIFSTOPPED(status)) {
            int deliver = WSTOPSIG(status);
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                peak = PeakKiB(std::to_string(pid));
                deliver = 0;
            }
            ::ptrace(PTRACE_CONT, pid, nullptr, PtraceData(deliver));
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (WIFSTOPPED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return Failed("lost " + name);
    }
    if (WIFSIGNALED(status))
        return Failed(name + " ended by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) == kNotTraced)
        return Failed("ptrace refused: the peer's peak cannot be read");
    if (WEXITSTATUS(status) != 0)
        return Failed(name + " ended with exit code " + std::to_string(WEXITSTATUS(status)));
    if (ReadAll(report).find(" ok=1 ") == std::string::npos)
        return Failed("fcl-passrc did not parse " + file.filename().string());
    if (peak < 0)
        return Failed("no peak read for " + name);
    return {true, peak, elapsed.count(), {}};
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
    fs::path List() const { return FDir / "list.txt"; }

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

// One parser run on a file in a process of its own.
using Runner = std::function<ChildRun(const fs::path &file)>;

Runner Ours(Path path)
{
    return [path](const fs::path &file) { return RunChild(path, file, SharedInputs().Report()); };
}

Runner Peer(const fs::path &program)
{
    return [program](const fs::path &file) {
        return RunPeer(program, file, SharedInputs().List(), SharedInputs().Report());
    };
}

// The same parser's run on the empty unit is its baseline.
void Measure(benchmark::State &state, const Runner &runner, const fs::path &file)
{
    const ChildRun empty = runner(SharedInputs().Empty());
    ChildRun run;
    for (auto _ : state) {
        run = runner(file);
        state.SetIterationTime(run.seconds);
    }
    if (!empty.ok || !run.ok) {
        state.SkipWithError((empty.ok ? run.error : empty.error).c_str());
        return;
    }
    const double sourceBytes = static_cast<double>(fs::file_size(file));
    state.counters["source MB"] = sourceBytes / 1e6;
    state.counters["peak MB"] = static_cast<double>(run.peakKiB) * 1024.0 / 1e6;
    state.counters["bytes/byte"] = static_cast<double>(run.peakKiB - empty.peakKiB) * 1024.0 / sourceBytes;
}

void Add(const std::string &name, std::function<void(benchmark::State &)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Each input's rows stand together: ours by both paths, then the peer's.
void Register(const std::optional<fs::path> &peer)
{
    for (const Path path : {Path::Check, Path::Engine})
        Add(std::string("BM_ParsePeak/chain/") + PathName(path),
            [path](benchmark::State &state) { Measure(state, Ours(path), SharedInputs().Chain()); });
    for (const int times : {1, 4, 16, 64}) {
        std::vector<std::pair<std::string, Runner>> runners{{PathName(Path::Check), Ours(Path::Check)},
                                                            {PathName(Path::Engine), Ours(Path::Engine)}};
        if (peer)
            runners.emplace_back("fcl-passrc", Peer(*peer));
        for (auto &[runnerName, runner] : runners)
            Add("BM_ParsePeak/real-unit-x" + std::to_string(times) + "/" + runnerName,
                [times, runner](benchmark::State &state) {
                    const std::optional<fs::path> file = SharedInputs().Repeated(times);
                    if (!file) {
                        state.SkipWithError("no googledfareporting.pp: install fpc-source "
                                            "with `bash scripts/deps.sh --bench`");
                        return;
                    }
                    Measure(state, runner, *file);
                });
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && argv[1] == kChildFlag)
        return ParseInChild(argv[2], argv[3]);
    const std::optional<fs::path> peer = PeerProgram();
    Register(peer);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // bench/run.sh names every comparison that ends in "; skipped" on its last line.
    if (!peer)
        std::printf("ParseMemoryBench/fcl-passrc: no %s (bench/run.sh builds Free Pascal's parser benchmark "
                    "program when fpc and its source are there); skipped\n",
                    kPeerVariable);
    return 0;
}
