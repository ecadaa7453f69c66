// What the live parse's once-a-second tick costs the GUI thread, in the real main window: the
// tick over an unchanged 20 MB document (a Pascal unit, and a plain text), the tick right after
// a key in a 5 MB unit (the text is read and handed to a background parse), and, for scale, the
// two ways of reading a 5 MB text from the editor: line by line and in one piece.
//
// And what typing in a large unit costs in memory (BM_TypingMemory): a generated unit of
// QB_LIVE_PARSE_MB megabytes (15 by default; the figures that matter are for 50) is opened in
// the real window with its real parse timer; once its parse has shown its outcome, one letter
// is typed into a routine name every 1.2 s for 18 s, and then the window is left alone until
// its parses are done. The scenario runs in a child process of its own; it reports the peak
// resident size after opening (the window and one parse), the peak while typing and until the
// parses end, and the resident size once they have. The goal is a typing peak within twice the
// opening one. A child whose resident size passes QB_LIVE_PARSE_CAP_MB (10000 by default) stops
// at once, so that a runaway does not take the machine's memory; its figures are then marked.
//
// And what typing a unit's name costs (BM_TypedUnitNameMemory): the same generated unit, of
// QB_UNIT_NAME_MB megabytes (20 by default), is opened the same way; then ten letters are typed
// into its name, before the ";" of "unit BigUnit;", one every 1.5 s, and the window is left
// alone until it is idle. It reports the resident size after opening and once idle after the
// letters, their ratio (the goal is at most 1.5), and the cache files left in the cache folder:
// each name the text carried for a while must not keep a model and a cache file of its own.
//
// And what closing the window costs with a 20 MB unit opened, parsed and not edited
// (BM_CloseAfterOpen20MB): only the destruction of the window is timed, and "cache file
// rewritten" tells whether it wrote the unit's cache file again although the file held the unit.
//
// And what a click into the pane of a 20 MB unit costs the GUI thread once another pane's unit
// was parsed last (BM_SwitchToThePaneOfA20MBUnit): the pane's unit becomes the current one again.

#include "CodeEditor.h"
#include "ProcessMemory.h"
#include "Prompter.h"
#include "uCodeCompleteInfo.h"
#include "uMain.h"
#include "uMemoFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Says No to every question and shows nothing.
class TQuietPrompter final : public TPrompter {
public:
    TModalResult MessageDlg(const QString &, TMsgDlgType, TMsgDlgButtons) override { return TModalResult::No; }
    void ShowMessage(const QString &) override {}
    TFileDialogResult OpenFileDialog(const TFileDialogRequest &) override { return {}; }
    TFileDialogResult SaveFileDialog(const TFileDialogRequest &) override { return {}; }
    QString SelectDirectory(const QString &, const QString &) override { return {}; }
};

// Routines until the text has the size. A unit with a broken head makes its parse stop at once:
// what an idle tick costs does not depend on what the text holds, and the parse of 20 MB would
// only take the machine's memory.
QByteArray PascalUnit(qsizetype size, bool brokenHead = false)
{
    QByteArray text = brokenHead ? "unit big;\ninterface\n) \nimplementation\n" : "unit big;\ninterface\nimplementation\n";
    for (int i = 0; text.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "procedure P" + n + "(A: Integer; const S: string);\nvar\n  X, Y: Integer;\nbegin\n  X := A + " + n +
                ";\n  Y := X * 2;\n  if X > Y then\n    X := Y\n  else\n    Y := Length(S) + X;\nend;\n\n";
    }
    return text + "end.\n";
}

// A main window in a home folder of its own, showing one file in its current pane, with the
// parse timer stopped so that the benchmark runs the ticks.
class Window {
public:
    enum class Ticks { ByHand, ByTimer };

    Window(const QString &name, const QByteArray &bytes, Ticks ticks = Ticks::ByHand)
    {
        if (!FHome.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("HOME", FHome.path().toUtf8());
        const QString file = FHome.path() + "/" + name;
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the document");
        out.close();
        FWindow = std::make_unique<TfrmMain>(FPrompter, QStringList{file});
        if (ticks == Ticks::ByHand)
            FWindow->ParseTimer->stop();
        FWindow->CodeInfo().SetBaseFolder((FHome.path() + "/bin").toStdString());
        FWindow->show();
        QApplication::processEvents();
        if (ticks == Ticks::ByTimer)
            return;
        // The first tick reads the text; the parse it starts ends before anything is measured.
        Tick();
        Settle();
    }
    ~Window() { FWindow.reset(); }
    // Destroys the window as closing the editor does.
    void Close() { FWindow.reset(); }

    TfrmMain &Main() const { return *FWindow; }
    TCodeEditor &Editor() const { return *FWindow->MemoFrame2->TMSFMXMemo1; }
    void Tick() const { FWindow->ParseTimerTimer(); }
    // Until no parse runs: the end of one may start the parse of a text changed meanwhile.
    void Settle() const
    {
        do {
            FWindow->TaskPool().waitForDone();
            QApplication::processEvents();
        } while (FWindow->ParseRunning());
    }

private:
    QTemporaryDir FHome;
    TQuietPrompter FPrompter;
    std::unique_ptr<TfrmMain> FWindow;
};

void IdleTick(benchmark::State &state, const QString &name, const QByteArray &bytes)
{
    Window window(name, bytes);
    const std::size_t reads = window.Main().ParseTextReads();
    for (auto _ : state)
        window.Tick();
    if (window.Main().ParseTextReads() != reads)
        state.SkipWithError("an unchanged text was read");
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["syntax_pascal"] = window.Main().lbStyleSetting->text() == QLatin1String("Pascal");
}

void BM_IdleTickPascal20MB(benchmark::State &state)
{
    IdleTick(state, QStringLiteral("big.pas"), PascalUnit(20'000'000, true));
}
BENCHMARK(BM_IdleTickPascal20MB)->Unit(benchmark::kMicrosecond);

void BM_IdleTickPlainText20MB(benchmark::State &state)
{
    QByteArray text;
    while (text.size() < 20'000'000)
        text += "The quick brown fox jumps over the lazy dog, again and again and again.\n";
    IdleTick(state, QStringLiteral("big.txt"), text);
}
BENCHMARK(BM_IdleTickPlainText20MB)->Unit(benchmark::kMicrosecond);

// Each iteration types one character into a routine body, then times the tick alone; the
// background parse it starts ends before the next key.
void BM_TickAfterAKey5MB(benchmark::State &state)
{
    const QByteArray bytes = PascalUnit(5'000'000);
    Window window(QStringLiteral("unit5.pas"), bytes);
    TCodeEditor &editor = window.Editor();
    const std::size_t reads = window.Main().ParseTextReads();
    for (auto _ : state) {
        state.PauseTiming();
        editor.insertAt(QStringLiteral(" "), 8, 0);
        state.ResumeTiming();
        window.Tick();
        state.PauseTiming();
        window.Settle();
        state.ResumeTiming();
    }
    if (window.Main().ParseTextReads() != reads + state.iterations())
        state.SkipWithError("a changed text was not read");
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_TickAfterAKey5MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadLineByLine5MB(benchmark::State &state)
{
    TCodeEditor editor;
    editor.LoadUtf8Text(PascalUnit(5'000'000));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.LinesText());
}
BENCHMARK(BM_ReadLineByLine5MB)->Unit(benchmark::kMillisecond);

void BM_ReadInOnePiece5MB(benchmark::State &state)
{
    TCodeEditor editor;
    editor.LoadUtf8Text(PascalUnit(5'000'000));
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.LinesUtf8());
}
BENCHMARK(BM_ReadInOnePiece5MB)->Unit(benchmark::kMillisecond);

// What closing the window costs while the live parse of a large unit runs: the unit's text is
// changed, one tick hands it to a background parse, and the window is destroyed at once. Only
// the destruction is timed; the opening parse of the same unit ended before.
void BM_CloseDuringParse5MB(benchmark::State &state)
{
    const QByteArray bytes = PascalUnit(5'000'000);
    for (auto _ : state) {
        Window window(QStringLiteral("unit5.pas"), bytes);
        window.Editor().insertAt(QStringLiteral(" "), 8, 0);
        window.Tick();
        if (!window.Main().ParseRunning())
            state.SkipWithError("no parse was running at close");
        QElapsedTimer clock;
        clock.start();
        window.Close();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_CloseDuringParse5MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The part of closing that writes the cache files of the known units, here only the large unit
// parsed at opening; its file holds it as it is already, which the close has to find out.
void BM_SaveUnitsAtClose5MB(benchmark::State &state)
{
    const QByteArray bytes = PascalUnit(5'000'000);
    Window window(QStringLiteral("unit5.pas"), bytes);
    for (auto _ : state)
        window.Main().CodeInfo().SaveUnits();
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_SaveUnitsAtClose5MB)->Iterations(3)->Unit(benchmark::kMillisecond);

// What closing the window costs with a large unit open and nothing edited: the unit is opened
// and its parse ends, then the window is destroyed, which is timed alone. Its cache file already
// holds the unit as it is; "cache file rewritten" says whether the close wrote it again anyway.
void BM_CloseAfterOpen20MB(benchmark::State &state)
{
    const QByteArray bytes = PascalUnit(20'000'000);
    double rewritten = 0;
    for (auto _ : state) {
        Window window(QStringLiteral("unit20.pas"), bytes);
        if (!window.Main().lblCompile->text().startsWith(QLatin1String("Success")))
            state.SkipWithError("the unit was not parsed at opening");
        const std::string cacheFile = window.Main().CodeInfo().GetPath("Cache") + "big.JDO";
        struct stat before {};
        if (::stat(cacheFile.c_str(), &before) != 0)
            state.SkipWithError("the unit has no cache file");
        QElapsedTimer clock;
        clock.start();
        window.Close();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        // A whole-file write puts a new file in place of the old one.
        struct stat after {};
        if (::stat(cacheFile.c_str(), &after) != 0)
            state.SkipWithError("the close left no cache file");
        rewritten += after.st_ino != before.st_ino || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                     after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["cache file rewritten"] = rewritten / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CloseAfterOpen20MB)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- memory while typing in a large unit ----------------------------------------------------

constexpr std::string_view kTypingChildFlag = "--typing-memory";
constexpr int kTypingIntervalMs = 1200;
constexpr int kTypingMs = 18000;
// Without background work for this long the window counts as idle: the parses are done, and
// the memory they freed is handed back.
constexpr int kQuietMs = 4000;
constexpr int kGiveUpMs = 30 * 60 * 1000;

long EnvNumber(const char *name, long fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const long number = value.toLong(&ok);
    return ok && number > 0 ? number : fallback;
}

// The unit the user types in: a uses clause, then a declaration in the interface and a body in
// the implementation for every routine, until the text has the size. Every text typed into a
// routine name stays valid. Line gives the line (from 0) of the middle routine's body heading
// and Column the column right after its name.
struct TypedUnit {
    QByteArray Text;
    int Routines = 0;
    int Line = 0;
    int Column = 0;
};

TypedUnit LargeUnit(qsizetype size)
{
    QByteArray declarations;
    QByteArray bodies;
    TypedUnit unit;
    for (; declarations.size() + bodies.size() < size; ++unit.Routines) {
        const QByteArray n = QByteArray::number(unit.Routines);
        const QByteArray heading = "procedure P" + n + "(A: Integer; const S: string);\n";
        declarations += heading;
        bodies += heading + "var\n  X, Y: Integer;\nbegin\n  X := A + " + n +
                  ";\n  Y := X * 2;\n  if X > Y then\n    X := Y\n  else\n    Y := Length(S) + X;\n"
                  "  case X of\n    0: Y := 1;\n    1: Y := 2;\n  end;\n  while X < Y do\n    Inc(X);\nend;\n\n";
    }
    const QByteArray head = "unit BigUnit;\ninterface\nuses SysUtils;\n";
    unit.Text = head + declarations + "implementation\n";
    // The middle routine's body: its heading is the first line of its block.
    const int middle = unit.Routines / 2;
    const QByteArray heading = "procedure P" + QByteArray::number(middle) + "(";
    const qsizetype at = bodies.indexOf(heading);
    unit.Line = static_cast<int>(unit.Text.count('\n') + bodies.left(at).count('\n'));
    unit.Column = static_cast<int>(heading.size()) - 1;
    unit.Text += bodies + "end.\n";
    return unit;
}

// The child's figures, written as "name=value" lines.
using Report = std::map<std::string, double>;

void WriteReport(const Report &report)
{
    for (const auto &[key, value] : report)
        std::printf("%s=%.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

// Runs the event loop until the condition holds or the time is up; true when it held. Every
// few milliseconds the resident size is checked against the cap, and a process past it ends
// at once, its figures written.
bool RunUntil(const std::function<bool()> &done, int timeoutMs, long capKiB, Report &report)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (qbbench::ResidentKiB() > capKiB) {
            report["capped"] = 1;
            report["typing peak KiB"] = static_cast<double>(qbbench::PeakKiB());
            report["after typing KiB"] = static_cast<double>(qbbench::ResidentKiB());
            WriteReport(report);
            std::_Exit(0);
        }
        ::usleep(5000);
    }
    return true;
}

bool WaitQuiet(const QThreadPool &pool, long capKiB, Report &report)
{
    QElapsedTimer quiet;
    quiet.start();
    return RunUntil(
        [&] {
            if (pool.activeThreadCount() != 0)
                quiet.restart();
            return quiet.elapsed() >= kQuietMs;
        },
        kGiveUpMs, capKiB, report);
}

int ParseLogLines(const TfrmMain &window)
{
    int count = 0;
    for (const std::string &line : window.CodeInfo().Log())
        if (line.starts_with("TSyntaxNode.Parse Time(mc) : "))
            ++count;
    return count;
}

// Opened: the first parse has shown its outcome, and the window is idle. The outcome is shown
// when the parse's end reaches the window, after its task is done.
bool WaitOpened(TfrmMain &main, long capKiB, Report &report)
{
    QThreadPool &pool = main.TaskPool();
    QElapsedTimer clock;
    clock.start();
    if (!RunUntil(
            [&] {
                return !main.lblCompile->text().isEmpty() && !main.ParseRunning() && pool.activeThreadCount() == 0;
            },
            kGiveUpMs, capKiB, report))
        return false;
    report["open seconds"] = static_cast<double>(clock.elapsed()) / 1000.0;
    if (!main.lblCompile->text().startsWith(QLatin1String("Success")))
        return false;
    return WaitQuiet(pool, capKiB, report);
}

// The child's scenario; its report goes to standard output.
int TypingInChild(qsizetype size, long capKiB)
{
    const TypedUnit unit = LargeUnit(size);
    Report report;
    report["MB"] = static_cast<double>(unit.Text.size()) / 1e6;
    report["routines"] = unit.Routines;
    Window window(QStringLiteral("BigUnit.pas"), unit.Text, Window::Ticks::ByTimer);
    TfrmMain &main = window.Main();
    QThreadPool &pool = main.TaskPool();
    if (!WaitOpened(main, capKiB, report))
        return 1;
    report["open peak KiB"] = static_cast<double>(qbbench::PeakKiB());
    report["open KiB"] = static_cast<double>(qbbench::ResidentKiB());
    if (!qbbench::ResetPeak())
        return 1;
    const int parsesBefore = ParseLogLines(main);

    // Typing: a letter at the end of the routine's name, the caret after it, as a key would.
    TCodeEditor &editor = window.Editor();
    int typed = 0;
    QTimer keys;
    keys.setInterval(kTypingIntervalMs);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        editor.insertAt(QString(QLatin1Char(static_cast<char>('a' + typed % 26))), unit.Line, unit.Column + typed);
        ++typed;
        editor.SetCaret(unit.Column + typed, unit.Line);
        report["letters"] = typed;
    });
    keys.start();
    RunUntil([&] { return typed >= kTypingMs / kTypingIntervalMs; }, 2 * kTypingMs, capKiB, report);
    keys.stop();

    // Left alone until the window is idle.
    if (!WaitQuiet(pool, capKiB, report))
        return 1;
    report["typing peak KiB"] = static_cast<double>(qbbench::PeakKiB());
    report["after typing KiB"] = static_cast<double>(qbbench::ResidentKiB());
    report["parses while typing"] = ParseLogLines(main) - parsesBefore;
    report["capped"] = 0;
    WriteReport(report);
    return 0;
}

Report ParseReport(const std::string &text)
{
    Report report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            report[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    return report;
}

// Runs a scenario of this program in a child process, one per iteration, on a unit of the
// given size: the child's report, or nothing when it failed (the benchmark then says so).
std::optional<Report> RunScenario(benchmark::State &state, std::string_view flag, long megabytes, long capMB)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        state.SkipWithError("no temporary folder");
        return std::nullopt;
    }
    const std::filesystem::path reportFile = (folder.path() + "/report.txt").toStdString();
    qbbench::ChildRun run;
    for (auto _ : state) {
        run = qbbench::RunSelf({std::string(flag), std::to_string(megabytes * 1'000'000), std::to_string(capMB * 1024)},
                               reportFile);
        state.SetIterationTime(run.seconds);
    }
    if (!run.ok) {
        state.SkipWithError("the scenario in the child process failed");
        return std::nullopt;
    }
    return ParseReport(run.output);
}

void BM_TypingMemory(benchmark::State &state)
{
    const long capMB = EnvNumber("QB_LIVE_PARSE_CAP_MB", 10000);
    std::optional<Report> ran = RunScenario(state, kTypingChildFlag, EnvNumber("QB_LIVE_PARSE_MB", 15), capMB);
    if (!ran)
        return;
    Report &report = *ran;
    const auto mb = [&](const char *key) { return report[key] * 1024.0 / 1e6; };
    state.counters["MB"] = report["MB"];
    state.counters["open peak MB"] = mb("open peak KiB");
    state.counters["typing peak MB"] = mb("typing peak KiB");
    state.counters["after typing MB"] = mb("after typing KiB");
    state.counters["open MB"] = mb("open KiB");
    state.counters["typing/open peak"] = report["typing peak KiB"] / report["open peak KiB"];
    state.counters["goal"] = 2.0;
    state.counters["parses"] = report["parses while typing"];
    state.counters["letters"] = report["letters"];
    state.counters["open s"] = report["open seconds"];
    if (report["capped"] != 0)
        state.SetLabel("stopped at the cap of " + std::to_string(capMB) + " MB");
}
BENCHMARK(BM_TypingMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- memory while typing a large unit's name ------------------------------------------------

constexpr std::string_view kUnitNameChildFlag = "--unit-name-memory";
constexpr int kNameLetters = 10;
constexpr int kNameIntervalMs = 1500;

int CacheFilesIn(const QString &folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

// The child's scenario; its report goes to standard output.
int UnitNameInChild(qsizetype size, long capKiB)
{
    const TypedUnit unit = LargeUnit(size);
    Report report;
    report["MB"] = static_cast<double>(unit.Text.size()) / 1e6;
    Window window(QStringLiteral("BigUnit.pas"), unit.Text, Window::Ticks::ByTimer);
    TfrmMain &main = window.Main();
    QThreadPool &pool = main.TaskPool();
    if (!WaitOpened(main, capKiB, report))
        return 1;
    report["open KiB"] = static_cast<double>(qbbench::ResidentKiB());
    const int parsesBefore = ParseLogLines(main);

    // The letters go in before the ";" of the first line, "unit BigUnit;", the caret after each.
    const int column = static_cast<int>(unit.Text.indexOf(';'));
    TCodeEditor &editor = window.Editor();
    int typed = 0;
    QTimer keys;
    keys.setInterval(kNameIntervalMs);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        editor.insertAt(QString(QLatin1Char(static_cast<char>('A' + typed))), 0, column + typed);
        ++typed;
        editor.SetCaret(column + typed, 0);
    });
    keys.start();
    RunUntil([&] { return typed >= kNameLetters; }, 2 * kNameLetters * kNameIntervalMs, capKiB, report);
    keys.stop();
    report["letters"] = typed;

    if (!WaitQuiet(pool, capKiB, report))
        return 1;
    report["idle KiB"] = static_cast<double>(qbbench::ResidentKiB());
    report["parses while typing"] = ParseLogLines(main) - parsesBefore;
    report["cache files"] = CacheFilesIn(QString::fromStdString(main.CodeInfo().GetPath("Cache")));
    report["listed units"] = static_cast<double>(main.CodeInfo().UnitList().size());
    report["capped"] = 0;
    WriteReport(report);
    return 0;
}

void BM_TypedUnitNameMemory(benchmark::State &state)
{
    const long capMB = EnvNumber("QB_LIVE_PARSE_CAP_MB", 10000);
    std::optional<Report> ran = RunScenario(state, kUnitNameChildFlag, EnvNumber("QB_UNIT_NAME_MB", 20), capMB);
    if (!ran)
        return;
    Report &report = *ran;
    const auto mb = [&](const char *key) { return report[key] * 1024.0 / 1e6; };
    state.counters["MB"] = report["MB"];
    state.counters["open MB"] = mb("open KiB");
    state.counters["idle MB"] = mb("idle KiB");
    state.counters["idle/open"] = report["idle KiB"] / report["open KiB"];
    state.counters["goal"] = 1.5;
    state.counters["cache files"] = report["cache files"];
    state.counters["units"] = report["listed units"];
    state.counters["letters"] = report["letters"];
    state.counters["parses"] = report["parses while typing"];
    if (report["capped"] != 0)
        state.SetLabel("stopped at the cap of " + std::to_string(capMB) + " MB");
}
BENCHMARK(BM_TypedUnitNameMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- switching to the pane of a large unit -------------------------------------------------

// What making the pane of a large unit current costs the GUI thread: the typed unit of 20 MB,
// whose interface declares every routine, is opened and parsed in pane 2; pane 1 shows a small
// unit, parsed last. Each iteration clicks into pane 2 (timed), whose unit becomes the engine's
// current one again, its scope built anew, and then back into pane 1. "big unit current" tells
// whether the engine held pane 2's unit after the click.
void BM_SwitchToThePaneOfA20MBUnit(benchmark::State &state)
{
    const QByteArray bytes = LargeUnit(20'000'000).Text;
    Window window(QStringLiteral("BigUnit.pas"), bytes);
    TfrmMain &main = window.Main();
    const QString small = QFileInfo(main.MemoFrame2->FPredFileName).absolutePath() + "/small.pas";
    QFile out(small);
    if (!out.open(QIODevice::WriteOnly) || out.write("unit small;\ninterface\nimplementation\nend.\n") < 0)
        state.SkipWithError("cannot write the small unit");
    out.close();
    main.actSplitEditorExecute(2);
    main.LoadFrameFromFile(small, main.MemoFrame1, 0, false);
    window.Tick();
    window.Settle();
    double answered = 0;
    for (auto _ : state) {
        main.TMSFMXMemo1MouseUp(main.MemoFrame2->TMSFMXMemo1);
        state.PauseTiming();
        const auto unit = main.CodeInfo().CurrentUnit();
        answered += unit && unit->Name() == "BigUnit";
        main.TMSFMXMemo1MouseUp(main.MemoFrame1->TMSFMXMemo1);
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["big unit current"] = answered / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SwitchToThePaneOfA20MBUnit)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_CACHE_HOME");
    // The window's warnings about what the display-less platform cannot do would bury the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    if (argc == 4 && argv[1] == kTypingChildFlag)
        return TypingInChild(std::stoll(argv[2]), std::stol(argv[3]));
    if (argc == 4 && argv[1] == kUnitNameChildFlag)
        return UnitNameInChild(std::stoll(argv[2]), std::stol(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
