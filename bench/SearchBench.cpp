// Search in files over the Free Pascal sources (Debian's fpc-source), beside
// `grep -F -c` on the very same files: the source files the search looks into, searched for
// "begin" with and without case, one thread each. The counters "lines" (matching lines) and
// "files" (files with a hit) must agree between the search and grep. Also one large file,
// whole lines against one long line; and the results of a hit on a line of 5 MB (a minified
// file's) against those of a short line, from the search to the expanded results drawn.
//
// QB_SEARCH_TREE overrides the searched folder (default /usr/share/fpcsrc).

#include "TreeViewDetailDelegate.h"
#include "TreeViewItemData.h"
#include "uFileTypeHelper.h"
#include "uSearchOptions.h"
#include "uSearchTask.h"
#include "uTextSearch.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString SearchedText = QStringLiteral("begin");

QString SearchTree()
{
    return qEnvironmentVariable("QB_SEARCH_TREE", QStringLiteral("/usr/share/fpcsrc"));
}

struct TSearchCorpus {
    QString Root; // with a trailing "/"
    QStringList Files; // the files the search looks into, in the walk's order
};

// Read once, before the first benchmark runs.
const TSearchCorpus &Corpus()
{
    static const TSearchCorpus corpus = [] {
        TSearchCorpus result;
        const QString root = SearchTree();
        if (!QFileInfo(root).isDir())
            return result;
        result.Root = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        QDirIterator walk(result.Root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (TFileTypeHelper::FileType(path) == TFileType::ftScript)
                result.Files << path;
        }
        return result;
    }();
    return corpus;
}

void Report(benchmark::State &state, long long lines, long long files)
{
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["files"] = static_cast<double>(files);
    state.counters["searched"] = static_cast<double>(Corpus().Files.size());
}

// The files' text searched as the search task does it, without the walk and the result items.
void BM_TextSearch(benchmark::State &state, Qt::CaseSensitivity cs)
{
    const TTextSearch search(SearchedText, cs);
    const std::atomic<bool> cancel{false};
    long long lines = 0, files = 0;
    for (auto _ : state) {
        lines = files = 0;
        for (const QString &path : Corpus().Files) {
            TSearchHits hits;
            if (search.SearchFile(path, cancel, hits) && hits.Count > 0) {
                lines += hits.Count;
                ++files;
            }
        }
    }
    Report(state, lines, files);
}
BENCHMARK_CAPTURE(BM_TextSearch, IgnoreCase, Qt::CaseInsensitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextSearch, MatchCase, Qt::CaseSensitive)->Unit(benchmark::kMillisecond)->UseRealTime();

// One file of 64 MB, in lines of 100 bytes or as a single line (as a minified source is): a
// line longer than a read must not be scanned again with every read.
void BM_LongLine(benchmark::State &state)
{
    constexpr qsizetype Size = qsizetype(64) << 20;
    const bool oneLine = state.range(0) != 0;
    const QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/long.js");
    {
        QFile file(path);
        const QByteArray line = QByteArray(99, 'x') + (oneLine ? 'x' : '\n');
        if (!file.open(QIODevice::WriteOnly) || file.write(line.repeated(Size / line.size()) + "begin\n") < 0) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    const TTextSearch search(SearchedText, Qt::CaseInsensitive);
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        TSearchHits hits;
        if (!search.SearchFile(path, cancel, hits) || hits.Count != 1) {
            state.SkipWithError("the text was not found once");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * Size);
}
BENCHMARK(BM_LongLine)->ArgName("oneLine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder holding one file whose one line, of the given length, ends in the text searched for,
// and a result tree drawn as the search tab's.
class TLineResults {
public:
    explicit TLineResults(qsizetype lineLength)
    {
        QFile file(FDir.path() + QStringLiteral("/min.js"));
        FWritten = file.open(QIODevice::WriteOnly) &&
                   file.write(QByteArray(lineLength - SearchedText.size(), 'x') + SearchedText.toLatin1() + "\n") > 0;
        FTree.setHeaderHidden(true);
        FTree.setItemDelegate(new TTreeViewDetailDelegate(&FTree));
        FTree.resize(300, 600);
        FTree.setAttribute(Qt::WA_DontShowOnScreen);
        FTree.show();
    }

    bool Written() const { return FWritten; }

    // The search, its result items attached to the tree and expanded; false without a hit.
    bool Search()
    {
        TSearchTask task(TSearchOptions{}, SearchedText, FDir.path() + QLatin1Char('/'));
        task.Execute();
        FTree.clear();
        FTree.addTopLevelItems(task.ResultRoot().takeChildren());
        FTree.expandAll();
        return FTree.topLevelItemCount() == 1 && FTree.topLevelItem(0)->childCount() == 1;
    }

    void Draw() { FTree.render(&FImage); }

    // What the result of the line keeps and shows of it.
    qsizetype Shown() const { return FTree.topLevelItem(0)->child(0)->text(0).size(); }

private:
    QTemporaryDir FDir;
    bool FWritten = false;
    QTreeWidget FTree;
    QImage FImage{300, 600, QImage::Format_ARGB32_Premultiplied};
};

// What the user waits for: the search, and its results attached, expanded and drawn.
void BM_LineResults(benchmark::State &state)
{
    TLineResults results(state.range(0));
    if (!results.Written()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        if (!results.Search()) {
            state.SkipWithError("the line was not found");
            return;
        }
        results.Draw();
    }
    state.counters["shown"] = static_cast<double>(results.Shown());
}
BENCHMARK(BM_LineResults)->ArgName("line")->Arg(80)->Arg(5000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every repaint of the expanded results.
void BM_LineResultsRepaint(benchmark::State &state)
{
    TLineResults results(state.range(0));
    if (!results.Written() || !results.Search()) {
        state.SkipWithError("the line was not found");
        return;
    }
    for (auto _ : state)
        results.Draw();
    state.counters["shown"] = static_cast<double>(results.Shown());
}
BENCHMARK(BM_LineResultsRepaint)->ArgName("line")->Arg(80)->Arg(5000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Matching lines counted on the file items below a result node.
long long ResultLines(const QTreeWidgetItem &node)
{
    long long lines = ItemStyleLookup(node) == QLatin1String(TreeViewItemDetailStyle) ? ItemTag(node) : 0;
    for (int i = 0; i < node.childCount(); ++i)
        lines += ResultLines(*node.child(i));
    return lines;
}

// A whole search in files as the user starts it: the walk, the selection and the result items.
void BM_SearchTask(benchmark::State &state)
{
    long long lines = 0, files = 0;
    for (auto _ : state) {
        TSearchTask task(TSearchOptions{}, SearchedText, Corpus().Root);
        task.Execute();
        lines = ResultLines(task.ResultRoot());
        files = task.TotalFiles();
    }
    Report(state, lines, files);
}
BENCHMARK(BM_SearchTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// grep over the same files; its "path:count" lines are summed.
void BM_Grep(benchmark::State &state, bool ignoreCase)
{
    QStringList arguments{QStringLiteral("-F"), QStringLiteral("-c")};
    if (ignoreCase)
        arguments << QStringLiteral("-i");
    arguments << QStringLiteral("-e") << SearchedText << QStringLiteral("--") << Corpus().Files;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    long long lines = 0, files = 0;
    for (auto _ : state) {
        QProcess grep;
        grep.setProcessEnvironment(environment);
        grep.start(QStringLiteral("grep"), arguments);
        if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError("grep did not run");
            return;
        }
        const QByteArray output = grep.readAllStandardOutput();
        lines = files = 0;
        for (const QByteArray &line : output.split('\n')) {
            const long long count = line.mid(line.lastIndexOf(':') + 1).toLongLong();
            lines += count;
            files += count > 0 ? 1 : 0;
        }
    }
    Report(state, lines, files);
}
BENCHMARK_CAPTURE(BM_Grep, IgnoreCase, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Grep, MatchCase, false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The result tree is drawn without a screen unless one is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (Corpus().Files.isEmpty()) {
        std::printf("SearchBench skipped: no source files in %s (install Debian's fpc-source with "
                    "`bash scripts/deps.sh --bench`, or point QB_SEARCH_TREE at a folder of sources)\n",
                    qPrintable(SearchTree()));
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
