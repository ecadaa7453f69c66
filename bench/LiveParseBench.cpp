// What the live parse's once-a-second tick costs the GUI thread, in the real main window: the
// tick over an unchanged 20 MB document (a Pascal unit, and a plain text), the tick right after
// a key in a 5 MB unit (the text is read and handed to a background parse), and, for scale, the
// two ways of reading a 5 MB text from the editor: line by line and in one piece.

#include "CodeEditor.h"
#include "Prompter.h"
#include "uCodeCompleteInfo.h"
#include "uMain.h"
#include "uMemoFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <stdexcept>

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
    Window(const QString &name, const QByteArray &bytes)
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
        FWindow->ParseTimer->stop();
        FWindow->CodeInfo().SetBaseFolder((FHome.path() + "/bin").toStdString());
        FWindow->show();
        QApplication::processEvents();
        // The first tick reads the text; the parse it starts ends before anything is measured.
        Tick();
        Settle();
    }
    ~Window() { FWindow.reset(); }

    TfrmMain &Main() const { return *FWindow; }
    TCodeEditor &Editor() const { return *FWindow->MemoFrame2->TMSFMXMemo1; }
    void Tick() const { FWindow->ParseTimerTimer(); }
    void Settle() const
    {
        FWindow->TaskPool().waitForDone();
        QApplication::processEvents();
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    // The window's warnings about what the display-less platform cannot do would bury the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
