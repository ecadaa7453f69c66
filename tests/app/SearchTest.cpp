#include "MainWindowFixture.h"

#include "TreeViewItemData.h"
#include "uFileTypeHelper.h"
#include "uFilesTree.h"
#include "uSearchOptions.h"
#include "uSearchTask.h"
#include "uTreeeUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSemaphore>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <sys/stat.h>

namespace {

QString Dump(const QTreeWidgetItem *item, int depth = 0);

// The items below a node as indented lines, siblings in name order (the walk's order is the
// file system's): "name" for folder nodes, "name [hits]" for file items, "#index text" for
// line items.
QString DumpChildren(const QTreeWidgetItem *parent, int depth = 0)
{
    QStringList children;
    for (int i = 0; i < parent->childCount(); ++i)
        children << Dump(parent->child(i), depth);
    children.sort();
    return children.join(QString());
}

QString Dump(const QTreeWidgetItem *item, int depth)
{
    QString line = QString(depth * 2, QLatin1Char(' '));
    if (ItemStyleLookup(*item) == QLatin1String(TreeViewItemDetailStyle))
        line += QStringLiteral("%1 [%2]").arg(item->text(0)).arg(ItemTag(*item));
    else if (ItemTag(*item) == 1)
        line += QStringLiteral("#%1 %2").arg(ItemTagFloat(*item)).arg(item->text(0));
    else
        line += item->text(0);
    return line + QLatin1Char('\n') + DumpChildren(item, depth + 1);
}

// Runs the event loop until the condition holds; false when it never does within a generous
// bound (a hang, not a slow machine).
template <class TCondition>
bool WaitFor(TCondition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

class SearchFolder {
public:
    QTemporaryDir Dir;

    QString Path(const QString &name = QString()) const
    {
        return name.isEmpty() ? Dir.path() : Dir.path() + QLatin1Char('/') + name;
    }

    QString Make(const QString &name, const QByteArray &bytes) const
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
};

// A text in UTF-16 behind its byte-order mark.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    return QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + QByteArray(encoder.encode(text));
}

// Whether `shown` is what a listed line shows of `line`, whose first hit starts at `hit` and is
// `length` long: the line itself when it is short enough; otherwise a part of it no longer than
// MaxSearchLineLength that starts a little before the hit (or at the line's start) and holds as
// much of the hit as fits, each side marked where the line goes on beyond the part.
::testing::AssertionResult ShowsLine(const QString &shown, const QString &line, qsizetype hit, qsizetype length)
{
    const auto differs = [&](const char *why) {
        return ::testing::AssertionFailure() << why << ": shows " << shown.size() << " units \""
                                             << shown.left(80).toStdString() << (shown.size() > 80 ? "..." : "")
                                             << "\" of a line of " << line.size() << " with its hit at " << hit;
    };
    if (line.size() <= MaxSearchLineLength)
        return shown == line ? ::testing::AssertionSuccess() : differs("not the whole line");
    const bool markBefore = shown.startsWith(QChar(SearchLineCutMark));
    const bool markAfter = shown.size() > 1 && shown.endsWith(QChar(SearchLineCutMark));
    const QString part = shown.mid(markBefore ? 1 : 0, shown.size() - (markBefore ? 1 : 0) - (markAfter ? 1 : 0));
    if (part.size() > MaxSearchLineLength)
        return differs("too long");
    if (!part.isValidUtf16())
        return differs("cut inside a character");
    // Where the part stands in the line: it starts at most a lead before the hit.
    qsizetype at = -1;
    for (qsizetype from = std::max<qsizetype>(0, hit - SearchLineLead); from <= hit && at < 0; ++from)
        if (from + part.size() <= line.size() && QStringView(line).sliced(from, part.size()) == part)
            at = from;
    if (at < 0)
        return differs("not the line's text from a little before the hit");
    // A surrogate pair is never split, which may cost the part one unit at each end.
    if (hit - at < std::min(hit, SearchLineLead - 1))
        return differs("too little before the hit");
    const qsizetype reach = std::max<qsizetype>(0, hit - SearchLineLead) + MaxSearchLineLength - 1;
    if (at + part.size() < std::min(line.size(), reach))
        return differs("shorter than it may be");
    if (at + part.size() < std::min(hit + length, reach))
        return differs("the hit is not shown whole");
    if (markBefore != (at > 0) || markAfter != (at + part.size() < line.size()))
        return differs("not marked where it is cut");
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------
// The tree builder.

struct TBuildLog {
    QStringList Dirs;
    QStringList Files;
};

std::unique_ptr<TTreeUtils> LoggingBuilder(TBuildLog &log, QTreeWidgetItem &root)
{
    return TTreeUtils::GetTreeUtils(
        {},
        [&log](const QString &name, const QString &key, QTreeWidgetItem *parent) {
            log.Dirs << name + QLatin1Char('|') + key;
            return new QTreeWidgetItem(parent, {name});
        },
        [&log, &root](const QString &name, const QString &path, int index, QTreeWidgetItem *parent) {
            log.Files << QStringLiteral("%1|%2|%3|%4")
                             .arg(name, path)
                             .arg(index)
                             .arg(parent == &root ? QStringLiteral("<root>") : parent->text(0));
        });
}

TEST(TreeUtilsTest, EachFolderKeyIsMadeOnceAndAbsoluteKeysAreFullPaths)
{
    QTreeWidgetItem root;
    TBuildLog log;
    auto builder = LoggingBuilder(log, root);
    builder->BuildTreeFromFiles(&root, {"/Users/a/src/x.pas", "/Users/a/src/y.pas", "/Users/a/b/z.pas", "top.pas"});
    EXPECT_EQ(log.Dirs, QStringList({"Users|/Users", "a|/Users/a", "src|/Users/a/src", "b|/Users/a/b"}));
    EXPECT_EQ(log.Files, QStringList({"x.pas|/Users/a/src/x.pas|0|src", "y.pas|/Users/a/src/y.pas|1|src",
                                      "z.pas|/Users/a/b/z.pas|2|b", "top.pas|top.pas|3|<root>"}));
    EXPECT_EQ(DumpChildren(&root), "Users\n  a\n    b\n    src\n");
}

TEST(TreeUtilsTest, ANameEndingInADelimiterMakesFolderNodesOnly)
{
    QTreeWidgetItem root;
    TBuildLog log;
    auto builder = LoggingBuilder(log, root);
    builder->BuildTreeFromFiles(&root, {"dir/", "dir/sub/a.txt", "b.txt"});
    EXPECT_EQ(log.Dirs, QStringList({"dir|dir", "sub|dir/sub"}));
    EXPECT_EQ(log.Files, QStringList({"a.txt|dir/sub/a.txt|1|sub", "b.txt|b.txt|2|<root>"}));
}

TEST(TreeUtilsTest, AStopEndsTheBuildAtOnceAndTheNextBuildStartsAfresh)
{
    QTreeWidgetItem root;
    QStringList files;
    std::unique_ptr<TTreeUtils> builder;
    builder = TTreeUtils::GetTreeUtils(
        {"a/x.pas", "b/y.pas", "c/z.pas"},
        [](const QString &name, const QString &, QTreeWidgetItem *parent) { return new QTreeWidgetItem(parent, {name}); },
        [&](const QString &name, const QString &, int, QTreeWidgetItem *) {
            files << name;
            builder->Cancel();
        });
    builder->BuildTreeFromFiles(&root);
    EXPECT_EQ(files, QStringList({"x.pas"}));
    EXPECT_EQ(root.childCount(), 1) << "no folder of a later path after the stop";
    EXPECT_TRUE(builder->Stopped());

    builder->BuildTreeFromFiles(&root, {"d/w.pas"});
    EXPECT_EQ(files, QStringList({"x.pas", "w.pas"}));

    auto noFileProc = TTreeUtils::GetTreeUtils(
        {"a/x.pas"}, [](const QString &, const QString &, QTreeWidgetItem *parent) { return parent; }, {});
    EXPECT_TRUE(noFileProc->Stopped());
}

// ---------------------------------------------------------------------------------------
// Options.

TEST(SearchOptionsTest, OptionListsAreCutAtSemicolonsKeepingEmptyPieces)
{
    const struct {
        const char *Text;
        QStringList Items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"*.pas", {"*.pas"}},
        {"*.pas;*.inc", {"*.pas", "*.inc"}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a", ""}},
        {" a ; b ", {"a ", " b"}},
    };
    for (const auto &c : cases) {
        QStringList list{"old"};
        TSearchOptions::SetOptionsList(QString::fromUtf8(c.Text), list);
        EXPECT_EQ(list, c.Items) << c.Text;
    }
}

TEST(SearchOptionsTest, MasksMatchWildcardsInTheCaseAsked)
{
    const struct {
        const char *Name;
        const char *Pattern;
        bool CaseSensitive;
        bool Matches;
    } cases[] = {
        {"unit1.pas", "*.pas", false, true},  {"UNIT1.PAS", "*.pas", false, true},
        {"UNIT1.PAS", "*.pas", true, false},  {"unit1.pas", "unit?.pas", true, true},
        {"unit12.pas", "unit?.pas", true, false}, {"a.pas.bak", "*.pas", false, false},
        {"abcabd", "*abd", true, true},       {"x.inc", "", false, false},
        {"Ünit.pas", "ü*", false, true},       {"anything", "*", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.Name), QString::fromUtf8(c.Pattern),
                                 c.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
                  c.Matches)
            << c.Name << " " << c.Pattern;

    TSearchOptions options;
    EXPECT_TRUE(options.IsMathFileName("whatever.txt")) << "no masks: every name";
    TSearchOptions::SetOptionsList("*.pas;*.inc", options.FFilesPatternList);
    EXPECT_TRUE(options.IsMathFileName("a.inc"));
    EXPECT_FALSE(options.IsMathFileName("a.dpr"));
}

TEST(SearchOptionsTest, FolderNamesAreExcludedAtAnyDepthAndExcludingWins)
{
    const struct {
        const char *Folder;
        const char *Include;
        const char *Exclude;
        bool CaseSensitive;
        bool Searched;
    } cases[] = {
        {"/home/p/src", "", "__history;__recovery", false, true},
        {"/home/p/src/__history", "", "__history;__recovery", false, false},
        {"/home/p/__Recovery/deep/er", "", "__history;__recovery", false, false},
        {"/home/p/__Recovery/deep/er", "", "__history;__recovery", true, true},
        {"/__history/p", "", "__history;__recovery", false, false}, // above the searched folder
        {"/home/p/src/x", "src", "", false, true},
        {"/home/p/lib", "src", "", false, false},
        {"/home/p/SRC", "src", "", true, false},
        {"/home/p/src/__history", "src", "__history", false, false},
        // A trailing ";" leaves an empty item, which no folder name matches.
        {"/home/p/lib", "src;", "", false, false},
        {"/home/p/lib", "", "__history;", false, true},
    };
    for (const auto &c : cases) {
        TSearchOptions options;
        options.FCaseSensitive = c.CaseSensitive;
        TSearchOptions::SetOptionsList(QString::fromUtf8(c.Include), options.FIncludeDirList);
        TSearchOptions::SetOptionsList(QString::fromUtf8(c.Exclude), options.FExcludeDirlist);
        EXPECT_EQ(options.IsFolderSearched(QString::fromUtf8(c.Folder)), c.Searched)
            << c.Folder << " include " << c.Include << " exclude " << c.Exclude;
    }
}

// ---------------------------------------------------------------------------------------
// The search task, run on the test's own thread.

class SearchTaskTest : public ::testing::Test {
protected:
    SearchFolder Folder;
    TSearchOptions Options;
    int Ends = 0;
    std::vector<int> Progress;

    std::unique_ptr<TSearchTask> Run(const QString &text)
    {
        auto task = std::make_unique<TSearchTask>(Options, text, Folder.Path() + QLatin1Char('/'));
        task->OnEnd = [this] { ++Ends; };
        task->OnProgress = [this](int value) { Progress.push_back(value); };
        task->Execute();
        return task;
    }

    static QStringList Names(const TSearchTask &task)
    {
        QStringList names;
        for (const QString &path : task.SearchFiles())
            names << QFileInfo(path).fileName();
        names.sort();
        return names;
    }
};

TEST_F(SearchTaskTest, OnlySourceFilesThatContainTheTextAreSelected)
{
    for (const char *name : {"a.pas", "b.png", "c.zip", "d.exe", "e.xyz", "Makefile", ".gitignore", "f.TXT"})
        Folder.Make(name, "program begin end.");
    Folder.Make("g.pas", "nothing here");
    auto task = Run("begin");
    EXPECT_EQ(Names(*task), QStringList({".gitignore", "a.pas", "f.TXT"}));
    EXPECT_EQ(task->TotalFiles(), 3);
    EXPECT_EQ(Ends, 1);
}

TEST_F(SearchTaskTest, CaseSensitivityDecidesWhichLinesMatch)
{
    Folder.Make("a.pas", "begin\nBEGIN\nBegin\nend");
    auto insensitive = Run("begin");
    EXPECT_EQ(DumpChildren(&insensitive->ResultRoot()), "a.pas [3]\n  #0 begin\n  #1 BEGIN\n  #2 Begin\n");

    Options.FCaseSensitive = true;
    auto sensitive = Run("Begin");
    EXPECT_EQ(DumpChildren(&sensitive->ResultRoot()), "a.pas [1]\n  #2 Begin\n");
}

// Letters are folded one by one, so a match is as long as the text searched for: "ß" is not
// "ss". The counts are those of `grep -i -F -c` on the same file in a UTF-8 locale.
TEST_F(SearchTaskTest, CaseIsIgnoredLetterByLetterAsGrepDoes)
{
    Folder.Make("fold.txt", "class TFoo\n"
                            "STRASSE\n"
                            "Stra\u00DFe\n"
                            "strasse\n"
                            "\u017Ftra\u00DFe\n"
                            "\u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2\n"
                            "\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3\n"
                            "\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3\n"
                            "begin BEGIN\n"
                            "\u00C4rger \u00E4rger\n");
    struct Case {
        const char *Text;
        int Hits; // 0: the file is not listed
    };
    const Case cases[] = {
        {"\u00DF", 2},
        {"SS", 3},
        {"S", 5}, // "\u017F" folds to "s"
        {"strasse", 2},
        {"STRA\u00DFE", 2},
        {"\u017F", 5},
        {"\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2", 3},
        {"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3", 3},
        {"bEgIn", 1},
        {"\u00E4RGER", 1},
        {"ss\u00DF", 0},
    };
    for (const Case &c : cases) {
        auto task = Run(QString::fromUtf8(c.Text));
        const QTreeWidgetItem &root = task->ResultRoot();
        EXPECT_EQ(root.childCount() == 0 ? 0 : ItemTag(*root.child(0)), c.Hits) << c.Text;
    }

    // The Kelvin sign folds to "k" in Unicode, though not in grep's tables.
    Folder.Make("fold.txt", "300 \u212A\nok\n");
    auto kelvin = Run("K");
    EXPECT_EQ(DumpChildren(&kelvin->ResultRoot()), "fold.txt [2]\n  #0 300 \u212A\n  #1 ok\n");
}

TEST_F(SearchTaskTest, AFileWithManyHitsListsItsFirstTenAndCountsThemAll)
{
    QByteArray text;
    QStringList expectedLines;
    for (int i = 0; i < 30; ++i) {
        const bool hit = i % 6 != 5;
        text += (hit ? "x := hit" : "other") + QByteArray::number(i) + "\n";
        if (hit && expectedLines.size() < 10)
            expectedLines << QStringLiteral("%1 x := hit%1").arg(i);
    }
    Folder.Make("many.pas", text);
    auto task = Run("HIT");
    ASSERT_EQ(task->ResultRoot().childCount(), 1);
    const QTreeWidgetItem *file = task->ResultRoot().child(0);
    EXPECT_EQ(file->text(0), "many.pas");
    EXPECT_EQ(ItemTagString(*file), Folder.Path("many.pas"));
    EXPECT_EQ(ItemTagFloat(*file), 123);
    EXPECT_EQ(ItemTag(*file), 25);
    EXPECT_EQ(ItemStyleLookup(*file), "TreeViewItemDetailStyle");
    EXPECT_TRUE(file->data(0, TreeViewItemRole::DetailVisible).toBool());
    EXPECT_EQ(file->data(0, TreeViewItemRole::DetailWidth).toInt(), 30);
    EXPECT_EQ(file->data(0, TreeViewItemRole::DetailLabel).toString(), "25");
    QStringList lines;
    for (int i = 0; i < file->childCount(); ++i) {
        const QTreeWidgetItem *line = file->child(i);
        EXPECT_EQ(ItemTag(*line), 1);
        EXPECT_EQ(ItemTagString(*line), line->text(0));
        lines << QStringLiteral("%1 %2").arg(ItemTagFloat(*line)).arg(line->text(0));
    }
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(SearchTaskTest, LinesAreCountedAcrossLineEndsEncodingsAndReadChunks)
{
    Folder.Make("crlf.pas", "one\r\ntwo\r\nhit\r\n");
    Folder.Make("cr.pas", "one\rtwo\rthree\rhit");
    QByteArray utf16("\xFF\xFE", 2);
    for (const char16_t c : u"one\nhit \u00FC") // ends in its terminating zero: drop it
        if (c != 0)
            utf16.append(reinterpret_cast<const char *>(&c), 2);
    Folder.Make("wide.txt", utf16);
    // A CR LF split between two reads of the file is still one line end, and lines are
    // counted on through the reads.
    constexpr int ReadSize = 4 << 20;
    Folder.Make("long.pas", QByteArray(ReadSize - 1, 'a') + "\r\nhit");
    constexpr int LongLines = ReadSize / 100 + 1;
    Folder.Make("lines.pas", (QByteArray(99, 'x') + "\n").repeated(LongLines) + "hit\n");
    Folder.Make("latin.pas", "caf\xE9 hit\n");
    Folder.Make("bom.pas", "\xEF\xBB\xBFhit\n");
    // UTF-16 whose first read ends between the two halves of a character, or on a half that has
    // no partner, which the editor refuses.
    const QString upToTheRead(ReadSize / 2 - 2, QLatin1Char('a'));
    Folder.Make("pair.txt", Utf16(upToTheRead + QStringLiteral(u"\U0001F600\nhit"), false));
    Folder.Make("lonehigh.txt", Utf16(upToTheRead + QChar(0xD83D) + QStringLiteral("b\nhit"), false));
    Folder.Make("lonelow.txt", Utf16(upToTheRead + QLatin1Char('b') + QChar(0xDE00) + QStringLiteral("\nhit"), true));
    auto task = Run("hit");
    EXPECT_EQ(DumpChildren(&task->ResultRoot()).toStdString(), QStringLiteral("bom.pas [1]\n  #0 hit\n"
                                                                "cr.pas [1]\n  #3 hit\n"
                                                                "crlf.pas [1]\n  #2 hit\n"
                                                                "latin.pas [1]\n  #0 caf\u00E9 hit\n"
                                                                "lines.pas [1]\n  #%1 hit\n"
                                                                "long.pas [1]\n  #1 hit\n"
                                                                "pair.txt [1]\n  #1 hit\n"
                                                                "wide.txt [1]\n  #1 hit \u00FC\n")
                                                     .arg(LongLines)
                                                     .toStdString());
}

// Each file is read as the editor opens it: by its byte-order mark, else as UTF-8 when all of it
// is UTF-8, else as 8-bit text; a file the editor refuses to open has no hits.
TEST_F(SearchTaskTest, EachFileIsReadAsTheEditorReadsIt)
{
    const QString text = QStringLiteral(u"unit U;\n// Stra\u00DFe caf\u00E9\nend.\n");
    const QByteArray utf8 = text.toUtf8();
    const QString asText = QStringLiteral(u"// Stra\u00DFe caf\u00E9");
    // The same line once a byte elsewhere in the file is no UTF-8: every byte is a character.
    const QString as8Bit = QString::fromLatin1("// Stra\xC3\x9F" "e caf\xC3\xA9");
    QByteArray broken = utf8;
    broken.insert(broken.indexOf("end."), "x \xFF y\n");
    struct File {
        const char *Name;
        QByteArray Bytes;
        QString Line; // the second line as the editor shows it; empty: the editor refuses the file
    };
    const File files[] = {
        {"utf8.pas", utf8, asText},
        {"latin.pas", text.toLatin1(), asText},
        {"bom8.pas", "\xEF\xBB\xBF" + utf8, asText},
        {"le.pas", Utf16(text, false), asText},
        {"be.pas", Utf16(text, true), asText},
        {"broken.pas", broken, as8Bit},
        {"cut.pas", utf8 + "\xE2\x82", as8Bit}, // ends inside a character
        {"bomcut.pas", "\xEF\xBB\xBF" + utf8 + "\xE2\x82", {}},
        {"odd16.pas", Utf16(text, false) + "x", {}},
        {"lone16.pas", Utf16(text + QChar(0xDC00), true), {}}, // a half of a character without its partner
    };
    for (const File &f : files)
        Folder.Make(QString::fromLatin1(f.Name), f.Bytes);

    const QStringList asTextFiles{"be.pas", "bom8.pas", "latin.pas", "le.pas", "utf8.pas"};
    const struct {
        const char16_t *Text;
        bool CaseSensitive;
        QStringList Files; // in name order
    } cases[] = {
        {u"stra\u00DFe", false, asTextFiles},
        {u"STRA\u1E9EE", false, asTextFiles}, // the capital sharp s folds to "ß"
        {u"Stra\u00DFe", true, asTextFiles},
        {u"stra\u00DFe", true, {}},
        {u"STRASSE", false, {}},
        {u"CAF\u00C9", false, asTextFiles},
        {u"\u00E3", false, {"broken.pas", "cut.pas"}},
        {u"caf", true, {"be.pas", "bom8.pas", "broken.pas", "cut.pas", "latin.pas", "le.pas", "utf8.pas"}},
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf16(c.Text);
        SCOPED_TRACE(pattern.toStdString() + (c.CaseSensitive ? " (case sensitive)" : ""));
        QString expected;
        for (const QString &name : c.Files)
            for (const File &f : files)
                if (name == QLatin1String(f.Name))
                    expected += name + QStringLiteral(" [1]\n  #1 ") + f.Line + QLatin1Char('\n');
        Options.FCaseSensitive = c.CaseSensitive;
        auto task = Run(pattern);
        EXPECT_EQ(DumpChildren(&task->ResultRoot()).toStdString(), expected.toStdString());
    }
}

// Whatever the bytes, the search lists the lines of the very text the editor's decoder makes of
// them, and finds nothing in a file that the decoder refuses.
TEST_F(SearchTaskTest, TheLinesListedAreThoseOfTheDecodedDocument)
{
    const QByteArray pieces[] = {
        "\xC3\xA9", "\xC0\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xED\xA0\x80",
        "\xEF\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\x80", "\xBF", "\xFE", "\xFF", "\xE2\x82", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF",
    };
    QList<QByteArray> files;
    for (const QByteArray &piece : pieces)
        for (const char *mark : {"", "\xEF\xBB\xBF"}) {
            files << mark + piece + "x\n" + "x" << mark + QByteArray("x\nx") + piece + "x\n"
                  << mark + QByteArray("x\nx") + piece;
        }
    const QByteArray wide = Utf16(QStringLiteral("x\nx"), false);
    files << wide + "\x00\xD8" + QByteArray("x\0", 2) << wide + "x" << Utf16(QStringLiteral(u"\uFEFFx"), true)
          << QByteArray("\xFF\xFE\x00\x00x\0", 6);
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        Folder.Make("case.pas", bytes);
        TDecodedText decoded;
        QString error;
        QString expected;
        if (DecodeDocument(bytes, decoded, error)) {
            const QStringList lines = decoded.Text.split(QLatin1Char('\n'));
            int hits = 0;
            QString listed;
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].contains(QLatin1Char('x'))) {
                    ++hits;
                    listed += QStringLiteral("  #%1 ").arg(i) + lines[i] + QLatin1Char('\n');
                }
            if (hits > 0)
                expected = QStringLiteral("case.pas [%1]\n").arg(hits) + listed;
        }
        auto task = Run(QStringLiteral("x"));
        const QString found = DumpChildren(&task->ResultRoot());
        EXPECT_TRUE(found == expected) << "found:\n" << found.toStdString() << "expected:\n" << expected.toStdString();
    }
}

// 8-bit letters are compared as the characters they are, also where their case partner lies
// outside 8-bit text; a character that 8-bit text cannot hold matches none of its bytes, not
// even the one another 8-bit code page gives it.
TEST_F(SearchTaskTest, EightBitTextFoldsItsLettersAsUnicodeDoes)
{
    Folder.Make("fold.pas", "// \xC9T\xC9 \xFF 5\xB5m \x80\x8C\n");
    const QString line = QStringLiteral(u"// \u00C9T\u00C9 \u00FF 5\u00B5m \u0080\u008C");
    const struct {
        const char16_t *Pattern;
        bool Found;
    } cases[] = {{u"\u00E9t\u00E9", true}, {u"\u0178", true}, {u"5\u039CM", true}, {u"\u00FF 5", true},
                 {u"\u20AC", false}, {u"\u0153", false}, {u"\u0100", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.Pattern).toStdString());
        auto task = Run(QString::fromUtf16(c.Pattern));
        EXPECT_EQ(DumpChildren(&task->ResultRoot()).toStdString(),
                  c.Found ? (QStringLiteral("fold.pas [1]\n  #0 ") + line + QLatin1Char('\n')).toStdString() : "");
    }
}

// A file longer than one read is judged whole: a byte that is no UTF-8 near its end makes all
// of it 8-bit text, and a mark's text cut short at its end makes the editor refuse it, while a
// character split between two reads is still one UTF-8 character.
TEST_F(SearchTaskTest, AFileLongerThanOneReadIsJudgedWhole)
{
    constexpr int ReadSize = 4 << 20;
    const QByteArray filler = (QByteArray(99, 'x') + "\n").repeated(ReadSize / 100 + 10);
    const QByteArray first = QStringLiteral(u"// Stra\u00DFe\n").toUtf8();
    Folder.Make("valid.pas", first + filler + first);
    Folder.Make("late8bit.pas", first + filler + "\xFF\n");
    Folder.Make("latecut.pas", "\xEF\xBB\xBF" + first + filler + "\xC3");
    Folder.Make("lateodd.pas", Utf16(QString::fromUtf8(first + filler), false) + "x");
    const int lastLine = ReadSize / 100 + 11;
    // The first byte of "\u00DF" is the last of the first read.
    const int splitLine = (ReadSize - 8) / 100 + 1;
    Folder.Make("split.pas", filler.first((splitLine - 1) * 100) + QByteArray((ReadSize - 8) % 100 - 1, 'x') + "\n" +
                                 first + filler);
    const QString split = QStringLiteral(u"split.pas [1]\n  #%1 // Stra\u00DFe\n").arg(splitLine);

    auto exact = Run(QStringLiteral(u"stra\u00DFe"));
    EXPECT_EQ(DumpChildren(&exact->ResultRoot()).toStdString(),
              (split + QStringLiteral(u"valid.pas [2]\n  #0 // Stra\u00DFe\n  #%1 // Stra\u00DFe\n").arg(lastLine))
                  .toStdString());

    auto prefix = Run(QStringLiteral("stra"));
    EXPECT_EQ(DumpChildren(&prefix->ResultRoot()).toStdString(),
              (QStringLiteral("late8bit.pas [1]\n  #0 ") + QString::fromLatin1("// Stra\xC3\x9F" "e\n") + split +
               QStringLiteral(u"valid.pas [2]\n  #0 // Stra\u00DFe\n  #%1 // Stra\u00DFe\n").arg(lastLine))
                  .toStdString());
}

// Wherever a read of a file ends (in a line end, between the halves of a CR LF, or within a
// line longer than a read), the search counts and lists the lines of the text the editor shows:
// in UTF-8, in 8-bit text found out only at the file's end, and in UTF-16; for an ASCII text and
// for one that only a decoded text can match ("\u017F" matches "s").
TEST_F(SearchTaskTest, LinesAreThoseOfTheDecodedDocumentWhereverAReadEnds)
{
    constexpr qsizetype ReadSize = 4 << 20;
    // What stands on each side of the first and the second end of a read; "~" stretches its side
    // over a whole read with no line end in it.
    struct Split {
        const char *Before;
        const char *After;
    };
    const Split splits[][2] = {
        {{"s\r", "\n"}, {"\r", "s\n"}},
        {{"s\n", "\rs"}, {"\r", "\r\ns"}},
        {{"\rs~", "s"}, {"s~", "s\r\n"}},
    };
    // Also the first line of a UTF-8 file holds "\u017F", which folds to "s".
    const QString first = QStringLiteral(u"x\u00E9 \u017F\n");
    for (const auto &pair : splits)
        for (const char *encoding : {"UTF-8", "8-bit", "UTF-16 LE"}) {
            const bool wide = QByteArrayView(encoding) == "UTF-16 LE";
            const qsizetype unit = wide ? 2 : 1;
            // Where the reads end in the ASCII text after the first line.
            const qsizetype head = wide ? Utf16(first, false).size() : first.toUtf8().size();
            const qsizetype ends[] = {(ReadSize - head) / unit, (2 * ReadSize - head) / unit};
            QByteArray layout = (QByteArray(99, 'a') + "\n").repeated(ends[1] / 100 + 20);
            for (int k = 0; k < 2; ++k) {
                QByteArray before = pair[k].Before, after = pair[k].After;
                const qsizetype from = before.endsWith('~') ? ends[k] - ReadSize / unit + 1 : ends[k] - before.size();
                const qsizetype to = after.endsWith('~') ? ends[k] + ReadSize / unit : ends[k] + after.size();
                layout.replace(from, to - from, QByteArray(to - from, 'a'));
                before.replace('~', 'a');
                after.replace('~', 'a');
                layout.replace(ends[k] - before.size(), before.size(), before);
                layout.replace(ends[k], after.size(), after);
            }
            QByteArray bytes;
            if (wide)
                bytes = Utf16(first + QString::fromLatin1(layout), false);
            else
                bytes = first.toUtf8() + layout + (QByteArrayView(encoding) == "8-bit" ? "\xE9" : "");
            const QString path = Folder.Make("reads.pas", bytes);
            TDecodedText decoded;
            QString error;
            ASSERT_TRUE(DecodeDocument(bytes, decoded, error));
            // The lines the editor shows.
            const QStringList lines = decoded.Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            for (const char16_t *text : {u"S", u"\u017F"}) {
                const QString pattern = QString::fromUtf16(text);
                SCOPED_TRACE(std::string(encoding) + " " + pair[0].Before + "|" + pair[0].After + " " +
                             pattern.toStdString());
                TSearchHits expected;
                for (qsizetype i = 0; i < lines.size(); ++i)
                    if (lines[i].contains(pattern, Qt::CaseInsensitive) && ++expected.Count <= MaxSearchLines)
                        expected.Lines.push_back({static_cast<int>(i), lines[i]});
                TSearchHits hits;
                const std::atomic<bool> cancel{false};
                EXPECT_TRUE(TTextSearch(pattern, Qt::CaseInsensitive).SearchFile(path, cancel, hits));
                EXPECT_EQ(hits.Count, expected.Count);
                ASSERT_EQ(hits.Lines.size(), expected.Lines.size());
                for (std::size_t i = 0; i < hits.Lines.size(); ++i) {
                    const QString &line = expected.Lines[i].Text;
                    EXPECT_EQ(hits.Lines[i].Index, expected.Lines[i].Index);
                    EXPECT_TRUE(ShowsLine(hits.Lines[i].Text, line, line.indexOf(pattern, 0, Qt::CaseInsensitive),
                                          pattern.size()));
                }
            }
        }
}

// A line far longer than a result can show (a minified file's one line) keeps only its part around
// the first hit, in every way a file is read and searched, cut between characters and marked
// where it is cut; a line short enough is kept whole, however many bytes its characters take.
TEST_F(SearchTaskTest, AVeryLongLineKeepsOnlyItsPartAroundTheHit)
{
    constexpr int Long = 1 << 20;
    const auto repeated = [](const char16_t *text, qsizetype count) { return QString::fromUtf16(text).repeated(count); };
    const struct {
        const char *Name;
        QByteArray Bytes;
        const char16_t *Pattern;
        int Line;
    } cases[] = {
        {"end.js", QByteArray(5000000, 'x') + "needle", u"needle", 0},
        {"start.js", "needle" + QByteArray(5000000, 'x'), u"NEEDLE", 0},
        {"middle.js", "// first\n" + QByteArray(Long, 'x') + "needle" + QByteArray(Long, 'y') + "needle\n", u"needle", 1},
        // The bytes taken around the hit end inside a character of three, and of four bytes.
        {"wide.js", (repeated(u"\u20AC", Long) + "needle" + repeated(u"\U0001F600", Long)).toUtf8(), u"needle", 0},
        // Found in the decoded text, the part ending within a pair of surrogates on both sides.
        {"pairs.js", (repeated(u"\U0001F600", Long) + QStringLiteral(u"x\u00E9t\u00E9") + repeated(u"\U0001F600", Long)).toUtf8(),
         u"\u00C9T\u00C9", 0},
        {"pairs16.txt", Utf16(repeated(u"\U0001F600", Long) + "xneedle" + repeated(u"\U0001F600", Long), false),
         u"needle", 0},
        // 8-bit text, whose bytes after the hit look like the middle of UTF-8 characters.
        {"latin.js", QByteArray(Long, '\xE9') + "needle" + QByteArray(Long, '\xA0'), u"needle", 0},
        // Three bytes a character: the longest line kept whole, and one character more.
        {"fits.js", (repeated(u"\u20AC", MaxSearchLineLength - 6) + "needle").toUtf8(), u"needle", 0},
        {"over.js", (repeated(u"\u20AC", MaxSearchLineLength - 5) + "needle").toUtf8(), u"needle", 0},
        {"over8.js", QByteArray(3 * MaxSearchLineLength - 5, 'x') + "needle", u"needle", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString pattern = QString::fromUtf16(c.Pattern);
        const QString path = Folder.Make(QString::fromLatin1(c.Name), c.Bytes);
        TSearchHits hits;
        const std::atomic<bool> cancel{false};
        ASSERT_TRUE(TTextSearch(pattern, Qt::CaseInsensitive).SearchFile(path, cancel, hits));
        EXPECT_EQ(hits.Count, 1);
        ASSERT_EQ(hits.Lines.size(), 1u);
        EXPECT_EQ(hits.Lines[0].Index, c.Line);
        TDecodedText decoded;
        QString error;
        ASSERT_TRUE(DecodeDocument(c.Bytes, decoded, error));
        const QString line = decoded.Text.split(QLatin1Char('\n')).at(c.Line);
        const QString &shown = hits.Lines[0].Text;
        EXPECT_TRUE(ShowsLine(shown, line, line.indexOf(pattern, 0, Qt::CaseInsensitive), pattern.size()));
        // What the result keeps is no more than what it shows.
        EXPECT_LE(shown.capacity(), MaxSearchLineLength + 2);
    }
}

TEST_F(SearchTaskTest, FilesRightInTheFolderAreTopLevelAndSubfoldersNest)
{
    Folder.Make("a.pas", "hit");
    Folder.Make("sub/b.pas", "hit");
    Folder.Make("sub/deeper/c.pas", "hit");
    Folder.Make("sub/deeper/d.pas", "miss");
    Folder.Make("other/e.pas", "miss");
    auto task = Run("hit");
    EXPECT_EQ(DumpChildren(&task->ResultRoot()), "a.pas [1]\n  #0 hit\n"
                                                 "sub\n  b.pas [1]\n    #0 hit\n"
                                                 "  deeper\n    c.pas [1]\n      #0 hit\n");
    EXPECT_EQ(Progress, std::vector<int>({33, 66, 100}));
    // Folder nodes are the folder tree's items, with neither a path nor a file.
    for (int i = 0; i < task->ResultRoot().childCount(); ++i) {
        const QTreeWidgetItem *node = task->ResultRoot().child(i);
        if (node->text(0) != "sub")
            continue;
        ASSERT_EQ(node->type(), TreeViewItemPath::Type);
        EXPECT_TRUE(static_cast<const TreeViewItemPath *>(node)->FPath.isEmpty());
        EXPECT_TRUE(ItemTagString(*node).isEmpty());
    }
}

TEST_F(SearchTaskTest, MasksAndFoldersNarrowTheSearch)
{
    Folder.Make("src/a.pas", "hit");
    Folder.Make("src/b.inc", "hit");
    Folder.Make("src/c.dpr", "hit");
    Folder.Make("src/__history/d.pas", "hit");
    Folder.Make("lib/e.pas", "hit");
    TSearchOptions::SetOptionsList("*.pas;*.inc", Options.FFilesPatternList);
    TSearchOptions::SetOptionsList("src", Options.FIncludeDirList);
    TSearchOptions::SetOptionsList("__history;__recovery", Options.FExcludeDirlist);
    EXPECT_EQ(Names(*Run("hit")), QStringList({"a.pas", "b.inc"}));
}

TEST_F(SearchTaskTest, OnlyRegularFilesAreReadAndFolderLinksAreNotFollowed)
{
    Folder.Make("real/x.pas", "hit");
    ASSERT_TRUE(QFile::link(Folder.Path("real"), Folder.Path("linked")));
    ASSERT_TRUE(QFile::link(Folder.Path("real/x.pas"), Folder.Path("alias.pas")));
    // Reading a pipe would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Folder.Path("pipe.pas")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Folder.Path("pipe.pas"), Folder.Path("pipelink.pas")));
    auto task = Run("hit");
    QStringList found = task->SearchFiles();
    found.sort();
    EXPECT_EQ(found, QStringList({Folder.Path("alias.pas"), Folder.Path("real/x.pas")}));
}

TEST_F(SearchTaskTest, ACancelledSearchBuildsNothingAndStillEnds)
{
    Folder.Make("a.pas", "hit");
    auto task = std::make_unique<TSearchTask>(Options, "HIT", Folder.Path() + QLatin1Char('/'));
    task->OnEnd = [this] { ++Ends; };
    task->Cancel();
    task->Execute();
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(task->SearchFiles().isEmpty());
    EXPECT_EQ(task->ResultRoot().childCount(), 0);
    EXPECT_FALSE(task->Running());
}

// ---------------------------------------------------------------------------------------
// The search part of the tree, on a tree view of its own.

TEST(FilesTreeSearchTest, ANewSearchReplacesTheResultsAndADestroyedTreeDropsItsTasksHandOvers)
{
    SearchFolder folder;
    folder.Make("a.pas", "alpha");
    folder.Make("b.pas", "beta");
    QThreadPool pool;
    QTreeWidget view;
    {
        TFilesTreeSearch search(&view);
        search.SetTaskPool(&pool);
        search.TaskEnumDirSearch("  alpha ", folder.Path());
        EXPECT_TRUE(search.SearchRunning());
        EXPECT_EQ(search.SearchString(), "alpha");
        EXPECT_EQ(view.property("TagString").toString(), "alpha");
        EXPECT_EQ(search.DirName(), folder.Path() + "/");
        search.TaskEnumDirSearch("beta", folder.Path());
        ASSERT_TRUE(WaitFor([&] { return !search.SearchRunning(); }));
        EXPECT_EQ(DumpChildren(view.invisibleRootItem()), "a.pas [1]\n  #0 alpha\n");

        search.TaskEnumDirSearch("beta", folder.Path());
        ASSERT_TRUE(WaitFor([&] { return !search.SearchRunning(); }));
        EXPECT_EQ(DumpChildren(view.invisibleRootItem()), "b.pas [1]\n  #0 beta\n");

        search.TaskEnumDirSearch("alpha", folder.Path());
        pool.waitForDone();
    }
    // The last search's end arrives after its tree is gone: nothing happens.
    QCoreApplication::processEvents();
    EXPECT_EQ(DumpChildren(view.invisibleRootItem()), "");
}

TEST(FilesTreeSearchTest, OptionTextsAndLineItems)
{
    QTreeWidget view;
    TFilesTreeSearch search(&view);
    search.SetFilesPattern("*.pas;*.inc");
    search.SetIncludeFolders("src");
    search.SetExcludeFolders("__history;__recovery");
    search.SetRtlPathes("/rtl;/lib");
    EXPECT_EQ(search.GetFilesPattern(), "*.pas,*.inc");
    EXPECT_EQ(search.GetIncludeFolders(), "src");
    EXPECT_EQ(search.GetExcludeFolders(), "__history,__recovery");
    EXPECT_EQ(search.GetRtlPathes(), "/rtl,/lib");
    EXPECT_TRUE(search.IsDirExcludes("__HISTORY"));
    EXPECT_FALSE(search.IsDirIncludes("lib"));
    search.ClearSearchOptions();
    EXPECT_EQ(search.GetFilesPattern() + search.GetIncludeFolders() + search.GetExcludeFolders(), "");
    EXPECT_EQ(search.GetRtlPathes(), "/rtl,/lib");
    EXPECT_TRUE(search.IsDirIncludes("lib"));

    search.SetCaseSensitive(true);
    search.SetSearchString("Begin");
    EXPECT_EQ(search.SearchString(), "Begin");

    QTreeWidgetItem *line = search.AddSearchLine("7", "  x := 1;", nullptr);
    EXPECT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(line->text(0), "  x := 1;");
    EXPECT_EQ(ItemTagString(*line), "  x := 1;");
    EXPECT_EQ(ItemTagFloat(*line), 7);
    EXPECT_EQ(ItemTag(*line), 1);

    // A line item has no badge; a count above ten shows one on any item.
    TFilesTreeSearch::TreeViewItemApplyStyleLookup(*line);
    EXPECT_FALSE(line->data(0, TreeViewItemRole::DetailVisible).toBool());
    line->setData(0, TreeViewItemRole::Tag, 100);
    TFilesTreeSearch::TreeViewItemApplyStyleLookup(*line);
    EXPECT_TRUE(line->data(0, TreeViewItemRole::DetailVisible).toBool());
    EXPECT_EQ(line->data(0, TreeViewItemRole::DetailWidth).toInt(), 35);
}

// ---------------------------------------------------------------------------------------
// The search tab of the main window.

class SearchWindowTest : public MainWindowFixture {
protected:
    SearchFolder Project;

    // Starts with a file of the project open, which makes its folder the active one.
    TfrmMain &StartIn(const QString &openedFile)
    {
        return Start({Project.Path(openedFile)});
    }

    void Search(const QString &text)
    {
        Window->edFindInFiles->setText(text);
        QTest::keyClick(Window->edFindInFiles, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([this] { return !Window->SearchTree().SearchRunning(); }));
    }

    QString Results() const { return DumpChildren(Window->TreeView2->invisibleRootItem()); }

    QTreeWidgetItem *FindItem(const QString &text) const
    {
        const auto found = Window->TreeView2->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    void Click(QTreeWidgetItem *item) const
    {
        ASSERT_NE(item, nullptr);
        QTreeWidget *tree = Window->TreeView2;
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
};

TEST_F(SearchWindowTest, EnterSearchesTheProjectFolderWithTheOptionsOfTheControls)
{
    Project.Make("main.pas", "program main;\nbegin\nend.");
    Project.Make("sub/deeper/unit1.pas", "unit unit1;\nimplementation\nBEGIN\nend.");
    Project.Make("sub/notes.txt", "Begin here");
    Project.Make("__history/main.pas.~1~.pas", "begin");
    Project.Make("logo.png", "begin");
    TfrmMain &w = StartIn("main.pas");
    EXPECT_TRUE(w.actSearchInFiles->isEnabled());
    EXPECT_EQ(w.actSearchInFiles->shortcut(), QKeySequence("Ctrl+Alt+S"));

    Search("begin");
    EXPECT_EQ(Results(), "main.pas [1]\n  #1 begin\n"
                         "sub\n  deeper\n    unit1.pas [1]\n      #2 BEGIN\n"
                         "  notes.txt [1]\n    #0 Begin here\n");
    EXPECT_EQ(w.TreeView2->property("TagString").toString(), "begin");
    EXPECT_TRUE(w.SearchProgressBar->isHidden());
    EXPECT_EQ(w.SearchProgressBar->value(), 0);

    w.chkCaseSensitive->setChecked(true);
    w.edFileNameMask->setText(" *.pas ");
    w.edFoldersExclude->setText("deeper");
    Search("begin");
    EXPECT_EQ(Results(), "__history\n  main.pas.~1~.pas [1]\n    #0 begin\n"
                         "main.pas [1]\n  #1 begin\n");
}

TEST_F(SearchWindowTest, ASharpSIsNoDoubleS)
{
    Project.Make("main.pas", "type TClass = class end;\n// Stra\u00DFe\n// STRASSE\n");
    TfrmMain &w = StartIn("main.pas");
    ASSERT_FALSE(w.chkCaseSensitive->isChecked());
    Search("\u00DF");
    EXPECT_EQ(Results().toStdString(), "main.pas [1]\n  #1 // Stra\u00DFe\n");
    Search("ss");
    EXPECT_EQ(Results().toStdString(), "main.pas [2]\n  #0 type TClass = class end;\n  #2 // STRASSE\n");
}

// A hit lists its line as the editor shows it, and opening it selects the hit there, whatever
// the file's encoding.
TEST_F(SearchWindowTest, AHitOpensWhereTheEditorShowsItInEveryEncoding)
{
    Project.Make("latin.pas", "unit L;\n// Gr\xFC\xDF" "e an die Stra\xDF" "e\n");
    Project.Make("wide.pas", Utf16(QStringLiteral(u"unit W;\n\n  S := 'stra\u00DFe';\n"), true));
    Project.Make("start.pas", "nothing");
    TfrmMain &w = StartIn("start.pas");
    Search(QStringLiteral(u"STRA\u00DFE"));
    EXPECT_EQ(Results().toStdString(), QStringLiteral(u"latin.pas [1]\n  #1 // Gr\u00FC\u00DFe an die Stra\u00DFe\n"
                                                      u"wide.pas [1]\n  #2   S := 'stra\u00DFe';\n")
                                           .toStdString());
    TMemoFrame *pane = w.SelectedFrame();
    TCodeEditor *editor = pane->TMSFMXMemo1;
    const struct {
        const char16_t *Item;
        const char *File;
        int Line;
        const char16_t *Selected;
    } cases[] = {{u"// Gr\u00FC\u00DFe an die Stra\u00DFe", "latin.pas", 1, u"Stra\u00DFe"},
                 {u"  S := 'stra\u00DFe';", "wide.pas", 2, u"stra\u00DFe"}};
    for (const auto &c : cases) {
        const QString item = QString::fromUtf16(c.Item);
        SCOPED_TRACE(item.toStdString());
        Click(FindItem(item));
        EXPECT_EQ(QFileInfo(pane->FPredFileName).fileName().toStdString(), c.File);
        EXPECT_EQ(editor->Line(c.Line).toStdString(), item.toStdString());
        int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        EXPECT_EQ(lineFrom, c.Line);
        EXPECT_EQ(editor->selectedText().toStdString(), QString::fromUtf16(c.Selected).toStdString());
    }
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
}

TEST_F(SearchWindowTest, AClickOnAResultOpensItsFileAtItsLine)
{
    QByteArray text;
    for (int i = 0; i < 20; ++i)
        text += i == 0 || i == 11 ? "needle " + QByteArray::number(i) + "\n" : "hay\n";
    Project.Make("lines.pas", text);
    Project.Make("once.pas", "hay\nhay\nneedle\n");
    Project.Make("sub/deep.pas", "needle");
    Project.Make("start.pas", "nothing");
    TfrmMain &w = StartIn("start.pas");
    Search("Needle");
    TMemoFrame *pane = w.SelectedFrame();

    Click(FindItem("needle 0"));
    EXPECT_EQ(pane->FPredFileName, Project.Path("lines.pas"));
    EXPECT_EQ(pane->TMSFMXMemo1->CaretY(), 0);
    EXPECT_EQ(pane->edFindText->text(), "Needle");

    Click(FindItem("needle 11"));
    EXPECT_EQ(pane->TMSFMXMemo1->CaretY(), 11);

    // A file with a single matching line carries the tag 1, as line items do; it still opens
    // itself, at the top, from where the find goes on to the first match.
    Click(FindItem("once.pas"));
    EXPECT_EQ(pane->FPredFileName, Project.Path("once.pas"));
    EXPECT_EQ(pane->TMSFMXMemo1->CaretY(), 2);

    Click(FindItem("sub"));
    EXPECT_EQ(pane->FPredFileName, Project.Path("once.pas")) << "a folder node opens nothing";
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
}

TEST_F(SearchWindowTest, TheFirstClickOnAResultFindsTheTextAndMovesTheCaretToIt)
{
    Project.Make("start.pas", "nothing");
    Project.Make("lines.pas", "hay\nhay\n  the whole text\nhay\nwhole again\n");
    Project.Make("other.pas", "x\nWHOLE\n");
    TfrmMain &w = StartIn("start.pas");
    Search("whole");
    TMemoFrame *pane = w.SelectedFrame();
    TCodeEditor *editor = pane->TMSFMXMemo1;
    ASSERT_TRUE(pane->pnlMemoFind->isHidden());
    ASSERT_EQ(pane->edFindText->text(), "");

    // Each click, the first included, shows the find bar with the text, selects the match at
    // the clicked line and shows the caret there.
    struct Case {
        const char *Item;
        const char *File;
        int Line, From, To;
    };
    const Case cases[] = {{"  the whole text", "lines.pas", 2, 6, 11},
                          {"whole again", "lines.pas", 4, 0, 5},
                          {"WHOLE", "other.pas", 1, 0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Item);
        Click(FindItem(QString::fromLatin1(c.Item)));
        EXPECT_EQ(QFileInfo(pane->FPredFileName).fileName().toStdString(), c.File);
        EXPECT_FALSE(pane->pnlMemoFind->isHidden());
        EXPECT_EQ(pane->edFindText->text().toStdString(), "whole");
        int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        EXPECT_EQ(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({c.Line, c.From, c.Line, c.To}));
        EXPECT_EQ(editor->CaretY(), c.Line);
        EXPECT_EQ(editor->CaretX(), c.To);
        EXPECT_EQ(w.lbCaretPos->text().toStdString(),
                  QStringLiteral("Ln %1, Col %2").arg(c.Line + 1).arg(c.To + 1).toStdString());
    }
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
}

// A minified file's one line of five million characters: its result shows the end of the line
// where the match is, cut and marked before it, and holds no more than it shows; a click opens
// the file and selects that match.
TEST_F(SearchWindowTest, AHitOnAVeryLongLineShowsItsPartAroundTheMatchAndOpensAtIt)
{
    constexpr int Long = 5000000;
    Project.Make("min.js", "/* built */\n" + QByteArray(Long, 'x') + "needle\n");
    Project.Make("start.pas", "nothing");
    TfrmMain &w = StartIn("start.pas");
    Search("needle");
    w.actExpandAllSearch->trigger();
    const QTreeWidgetItem *file = FindItem("min.js");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->childCount(), 1);
    QTreeWidgetItem *hit = file->child(0);
    EXPECT_EQ(ItemTagFloat(*hit), 1);
    const QString shown = hit->text(0);
    EXPECT_LE(shown.size(), MaxSearchLineLength + 1);
    EXPECT_TRUE(shown.startsWith(QChar(SearchLineCutMark))) << shown.left(80).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("xxxxneedle"))) << shown.right(80).toStdString();
    EXPECT_LE(ItemTagString(*hit).size(), MaxSearchLineLength + 1);

    Click(hit);
    TMemoFrame *pane = w.SelectedFrame();
    EXPECT_EQ(pane->FPredFileName.toStdString(), Project.Path("min.js").toStdString());
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    pane->TMSFMXMemo1->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    EXPECT_EQ(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({1, Long, 1, Long + 6}));
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
}

// A result whose file went away since the search, became a folder, or now holds what the editor
// refuses to open: the click says so, and the pane keeps its document where it was, with no find.
TEST_F(SearchWindowTest, AResultWhoseFileCannotBeOpenedSaysSoAndLeavesThePaneAsItWas)
{
    const QByteArray startText = "no match on this line\nneedle here\n";
    Project.Make("start.pas", startText);
    for (const char *name : {"deleted.pas", "folder.pas", "refused.pas"})
        Project.Make(QString::fromLatin1(name), "hay\nneedle\n");
    TfrmMain &w = StartIn("start.pas");
    Search("needle");
    ASSERT_TRUE(QFile::remove(Project.Path("deleted.pas")));
    ASSERT_TRUE(QFile::remove(Project.Path("folder.pas")));
    ASSERT_TRUE(QDir().mkdir(Project.Path("folder.pas")));
    // Marked as UTF-8, and it is not.
    Project.Make("refused.pas", "\xEF\xBB\xBFhay\nneedle \xFF\n");

    TMemoFrame *pane = w.SelectedFrame();
    TCodeEditor *editor = pane->TMSFMXMemo1;
    editor->SetCaret(3, 0);
    const struct {
        const char *File;
        const char *Message; // "%1": the file's path
    } cases[] = {
        {"deleted.pas", "File doesn't exists: %1"},
        {"folder.pas", "File doesn't exists: %1"},
        {"refused.pas", "Error: Open file: "},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *file = FindItem(QString::fromLatin1(c.File));
        ASSERT_NE(file, nullptr) << c.File;
        ASSERT_EQ(file->childCount(), 1) << c.File;
        // The file's item stands for the file at its top, its line item for the file at that line.
        for (QTreeWidgetItem *item : {file, file->child(0)}) {
            SCOPED_TRACE(std::string(c.File) + (item == file ? " (file)" : " (line)"));
            Prompter.Messages.clear();
            Click(item);
            QString message = QString::fromLatin1(c.Message);
            message.replace(QStringLiteral("%1"), Project.Path(c.File));
            EXPECT_EQ(Prompter.Messages.size(), 1) << Prompter.Messages.join('\n').toStdString();
            EXPECT_TRUE(!Prompter.Messages.isEmpty() && Prompter.Messages[0].startsWith(message))
                << "expected: " << message.toStdString();
            EXPECT_EQ(w.SelectedFrame(), pane);
            EXPECT_EQ(pane->FPredFileName.toStdString(), Project.Path("start.pas").toStdString());
            EXPECT_EQ(editor->Text().toUtf8(), startText);
            EXPECT_EQ(QList<int>({editor->CaretX(), editor->CaretY()}), QList<int>({3, 0}));
            EXPECT_FALSE(editor->hasSelectedText());
            EXPECT_TRUE(pane->pnlMemoFind->isHidden());
            EXPECT_EQ(pane->edFindText->text(), "");
        }
    }
}

TEST_F(SearchWindowTest, ASearchIsRefusedWhileOneRunsAndRefreshRepeatsItWithTheOptionsNow)
{
    Project.Make("a.pas", "alpha beta");
    Project.Make("b.inc", "alpha");
    TfrmMain &w = StartIn("a.pas");
    w.edFindInFiles->setText("alpha");
    w.actSearchInFiles->trigger();
    ASSERT_TRUE(w.SearchTree().SearchRunning());
    w.edFindInFiles->setText("beta");
    w.actSearchInFiles->trigger();
    ASSERT_TRUE(WaitFor([&] { return !w.SearchTree().SearchRunning(); }));
    EXPECT_EQ(w.TreeView2->property("TagString").toString(), "alpha");
    EXPECT_EQ(Results(), "a.pas [1]\n  #0 alpha beta\n"
                         "b.inc [1]\n  #0 alpha\n");

    w.edFileNameMask->setText("*.inc");
    w.edFindInFiles->setText("alpha");
    w.actSearchRefresh->trigger();
    ASSERT_TRUE(WaitFor([&] { return !w.SearchTree().SearchRunning(); }));
    EXPECT_EQ(Results(), "b.inc [1]\n  #0 alpha\n");

    // Nothing to search for: the results stay.
    w.edFindInFiles->setText("   ");
    w.actSearchInFiles->trigger();
    EXPECT_FALSE(w.SearchTree().SearchRunning());
    EXPECT_EQ(Results(), "b.inc [1]\n  #0 alpha\n");
}

TEST_F(SearchWindowTest, ClearStopsARunningSearchAndRemovesItsResultsButKeepsFinishedOnes)
{
    for (int i = 0; i < 50; ++i)
        Project.Make(QStringLiteral("dir%1/file%1.pas").arg(i), "hit");
    TfrmMain &w = StartIn("dir0/file0.pas");
    w.edFindInFiles->setText("hit");
    w.actSearchInFiles->trigger();
    ASSERT_TRUE(w.SearchTree().SearchRunning());
    w.actClearSearch->trigger();
    EXPECT_EQ(w.edFindInFiles->text(), "");
    ASSERT_TRUE(WaitFor([&] { return !w.SearchTree().SearchRunning(); }));
    EXPECT_EQ(w.TreeView2->topLevelItemCount(), 0);

    Search("hit");
    // The project folder is dir0; only its file is found.
    EXPECT_EQ(Results(), "file0.pas [1]\n  #0 hit\n");
    w.actClearSearch->trigger();
    EXPECT_EQ(w.edFindInFiles->text(), "");
    EXPECT_EQ(Results(), "file0.pas [1]\n  #0 hit\n");
}

TEST_F(SearchWindowTest, ExpandAllOpensEveryNode)
{
    Project.Make("a/b/c.pas", "hit");
    Project.Make("start.pas", "");
    TfrmMain &w = StartIn("start.pas");
    Search("hit");
    QTreeWidgetItem *a = w.TreeView2->topLevelItem(0);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isExpanded());
    w.actExpandAllSearch->trigger();
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(a->child(0)->isExpanded());
    EXPECT_TRUE(a->child(0)->child(0)->isExpanded());
}

TEST_F(SearchWindowTest, TheDotsToggleTheOptionsBelowTheSearchPanelAndASearchHidesThem)
{
    Project.Make("a.pas", "");
    TfrmMain &w = StartIn("a.pas");
    w.actSwitchToSearch->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w.pnlSearchOption->isHidden());

    QTest::mouseClick(w.Label3, Qt::LeftButton);
    EXPECT_FALSE(w.pnlSearchOption->isHidden());
    EXPECT_EQ(w.pnlSearchOption->y(), w.pnlSearch->y() + w.pnlSearch->height());
    EXPECT_EQ(w.pnlSearchOption->x(), 0);
    EXPECT_EQ(w.pnlSearchOption->width(), w.SearchLayout->width());

    // The sidebar grows: the shown panel follows its width.
    w.TabControl1->resize(w.TabControl1->width() + 60, w.TabControl1->height());
    QApplication::processEvents();
    EXPECT_EQ(w.pnlSearchOption->width(), w.SearchLayout->width());

    QTest::mouseClick(w.Label3, Qt::LeftButton);
    EXPECT_TRUE(w.pnlSearchOption->isHidden());

    QTest::mouseClick(w.Label3, Qt::LeftButton);
    w.edFindInFiles->clear();
    w.actSearchInFiles->trigger();
    EXPECT_TRUE(w.pnlSearchOption->isHidden());
}

// The window's base class frees the widgets after the window's own part is gone; what they
// are sent meanwhile must not reach the window.
TEST_F(SearchWindowTest, TheDotsAndThePageSizeNoLongerMoveTheOptionsOnceTheWindowIsGone)
{
    Project.Make("a.pas", "");
    TfrmMain &w = StartIn("a.pas");
    w.actSwitchToSearch->trigger();
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    ASSERT_FALSE(w.pnlSearchOption->isHidden());
    const QPointer<QLabel> dots(w.Label3);
    const QPointer<QWidget> page(w.SearchLayout);
    const QPointer<QFrame> options(w.pnlSearchOption);
    // Freed first of the window's children, while every other widget is still there.
    auto *first = new QWidget(&w);
    first->lower();
    bool probed = false;
    QObject::connect(first, &QObject::destroyed, [&] {
        probed = true;
        ASSERT_TRUE(dots && page && options);
        const int width = options->width();
        // The window is hidden by now, so the resize is only told when sent.
        const QSize before = page->size();
        page->resize(before.width() + 40, before.height());
        QResizeEvent resize(page->size(), before);
        QCoreApplication::sendEvent(page, &resize);
        EXPECT_EQ(options->width(), width);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), dots->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dots, &release);
        EXPECT_FALSE(options->isHidden());
    });
    Window.reset();
    EXPECT_TRUE(probed);
}

TEST_F(SearchWindowTest, TheOptionFieldsSpanThePanelSoTheirValuesShowWhole)
{
    Project.Make("a.pas", "");
    TfrmMain &w = StartIn("a.pas");
    w.actSwitchToSearch->trigger();
    w.edFileNameMask->setText("*.pas;*.inc;*.dpr;*.lpr");
    w.edFoldersInclude->setText("source;packages;rtl");
    w.edFoldersExclude->setText("__history;__recovery");
    w.edPathToRtl->setText("/usr/share/fpcsrc/rtl");
    QTest::mouseClick(w.Label3, Qt::LeftButton);
    QApplication::processEvents();
    const QRect inside = w.pnlSearchOption->contentsRect();
    for (QLineEdit *field : {w.edFileNameMask, w.edFoldersInclude, w.edFoldersExclude, w.edPathToRtl}) {
        SCOPED_TRACE(field->objectName().toStdString());
        const QRect box = field->geometry();
        EXPECT_LE(box.left() - inside.left(), 8);
        EXPECT_LE(inside.right() - box.right(), 8);
        EXPECT_LE(box.bottom(), inside.bottom());
        EXPECT_LT(field->fontMetrics().horizontalAdvance(field->text()), field->width() - 12);
    }
    // Each caption stays whole, above its field.
    for (QLineEdit *field : {w.edFileNameMask, w.edFoldersExclude}) {
        auto *caption = qobject_cast<QLabel *>(w.pnlSearchOption->findChild<QFormLayout *>()->labelForField(field));
        ASSERT_NE(caption, nullptr);
        EXPECT_LE(caption->geometry().bottom(), field->geometry().top());
        EXPECT_GE(caption->width(), caption->sizeHint().width());
    }
}

TEST_F(SearchWindowTest, SwitchToSearchShowsTheSearchPage)
{
    Project.Make("a.pas", "hit");
    TfrmMain &w = StartIn("a.pas");
    w.actToggleSideBar->trigger();
    ASSERT_TRUE(w.TabControl1->isHidden());
    w.edFindInFiles->setText("old");
    w.actSwitchToSearch->trigger();
    EXPECT_FALSE(w.TabControl1->isHidden());
    EXPECT_EQ(w.TabControl1->currentWidget(), w.TabItem2);
    EXPECT_EQ(w.edFindInFiles->text(), "");

    // While a search runs the box keeps its text. Every thread of the pool is held, so the
    // search cannot end before the switch looks at it. The search ends once one thread is
    // free, while other holders may still be waking: they share the gate, so it outlives them.
    QThreadPool &pool = w.TaskPool();
    auto gate = std::make_shared<QSemaphore>();
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool.start([gate] { gate->acquire(); });
    w.edFindInFiles->setText("hit");
    w.actSearchInFiles->trigger();
    w.actSwitchToSearch->trigger();
    EXPECT_EQ(w.edFindInFiles->text(), "hit");
    gate->release(threads);
    ASSERT_TRUE(WaitFor([&] { return !w.SearchTree().SearchRunning(); }));
    EXPECT_TRUE(Prompter.FileRequests.empty());
}

TEST_F(SearchWindowTest, TheWindowClosesWhileASearchRuns)
{
    for (int i = 0; i < 200; ++i)
        Project.Make(QStringLiteral("f%1.pas").arg(i), "hit\nhit\n");
    TfrmMain &w = StartIn("f0.pas");
    w.edFindInFiles->setText("hit");
    w.actSearchInFiles->trigger();
    ASSERT_TRUE(w.SearchTree().SearchRunning());
    QTreeWidget *results = w.TreeView2;
    QPointer<QTreeWidget> guard(results);
    Window.reset();
    EXPECT_TRUE(guard.isNull());
    // Whatever the task handed over after the window went is dropped.
    QCoreApplication::processEvents();
}

} // namespace
