// The live parse of the current Pascal pane, the completion popup filled from the engine,
// parameter hints, the routine under the caret and the completion platform, driven through
// the main window's real editors; and the text pieces of completion on their own.
#include "ClickableFrame.h"
#include "CompletionListBox.h"
#include "MainWindowFixture.h"
#include "SyntaxStyler.h"
#include "uMemoHexView.h"
#include "uMonitoring.h"
#include "uCodeCompleteInfo.h"
#include "uConst.h"
#include "uOptions.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

// A unit with a class, a variable of it and one routine body per method. Line 15 is the empty
// line inside TFoo.Bar.
const QByteArray UnitText = "unit u;\n"
                            "interface\n"
                            "type\n"
                            "  TFoo = class\n"
                            "  public\n"
                            "    Count: Integer;\n"
                            "    Name: string;\n"
                            "    procedure Bar(const A: Integer);\n"
                            "    function Baz(X, Y: string): Integer;\n"
                            "  end;\n"
                            "var\n"
                            "  Foo: TFoo;\n"
                            "implementation\n"
                            "procedure TFoo.Bar(const A: Integer);\n"
                            "begin\n"
                            "  \n"
                            "end;\n"
                            "function TFoo.Baz(X, Y: string): Integer;\n"
                            "begin\n"
                            "end;\n"
                            "end.\n";
constexpr int BodyLine = 15;

// The same unit with an illegal expression at line 12, column 5.
const QString ErrorText = "unit e;\ninterface\nimplementation\nprocedure X;\nbegin\n\n\n\n\n\n\n    a := ;\nend;\nend.\n";

bool Matches(const QString &text, const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(text).hasMatch();
}

// A unit whose one routine has a long body, so that parsing it takes a while; the tail closes
// the body.
QString LongUnit(const QString &name, const QString &tail)
{
    QString text = "unit " + name + ";\ninterface\nimplementation\nprocedure X;\nbegin\n";
    for (int i = 0; i < 20000; ++i)
        text += "  a := a + 1;\n";
    return text + tail;
}

// The names of the cache files below a folder, without their extension.
QStringList CacheFileNames(const QString &folder)
{
    QStringList names;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        names << QFileInfo(it.next()).completeBaseName();
    return names;
}

class LiveParseTest : public MainWindowFixture {
protected:
    QString UnitPath;

    // A window whose pane 2 shows the unit as a Pascal document; every parse is started by the
    // test. Used units stay in HOME, and so do the cache files, in the user's cache folder there.
    TfrmMain &StartPascal(const QByteArray &text = UnitText)
    {
        QDir(Home.path()).mkpath("rtl");
        QDir(Home.path()).mkpath("src");
        WriteSettings("[SearchInFiles]\nRTL=" + (Home.path() + "/rtl").toUtf8() + "\n");
        UnitPath = Home.path() + "/src/u.pas";
        WriteFile(UnitPath, text);
        return Start({UnitPath}, TParses::ByTest);
    }

    // The user's cache folder under HOME, which holds the cache folder of every platform.
    QString CacheHome() const { return Home.path() + "/.cache"; }

    static TCodeEditor *Editor(TfrmMain &w) { return w.MemoFrame2->TMSFMXMemo1; }

    // One tick of the parse timer, the parse it starts, and the status update it posts.
    static void Tick(TfrmMain &w)
    {
        w.ParseTimerTimer();
        Settle(w);
    }

    // Every thread of the window's pool held until Release, so that a task started meanwhile
    // waits for it. The holders share the gate, so it outlives them.
    struct TPoolHold {
        std::shared_ptr<QSemaphore> Gate;
        int Threads = 0;
        void Release() const { Gate->release(Threads); }
    };
    static TPoolHold HoldThePool(TfrmMain &w)
    {
        QThreadPool &pool = w.TaskPool();
        TPoolHold hold{std::make_shared<QSemaphore>(), pool.maxThreadCount()};
        for (int i = 0; i < hold.Threads; ++i)
            pool.start([gate = hold.Gate] { gate->acquire(); });
        return hold;
    }

    // Until no parse runs: the end of one may start the parse of a text changed meanwhile.
    static void Settle(TfrmMain &w)
    {
        do {
            w.TaskPool().waitForDone();
            QApplication::processEvents();
        } while (w.ParseRunning());
    }

    // The parse started ends, but what it posts is not delivered yet: to the window it is
    // still running.
    static void EndInBackground(TfrmMain &w) { w.TaskPool().waitForDone(); }

    // Lets the engine's worker load every queued unit; it may hand work to this thread.
    static bool WaitLoaded(TfrmMain &w)
    {
        return QTest::qWaitFor([&w] { return w.CodeInfo().ThreadLoad().WaitIdle(std::chrono::milliseconds(10)); },
                               60000);
    }

    static int ParseCount(const TfrmMain &w)
    {
        int count = 0;
        for (const std::string &line : w.CodeInfo().Log())
            if (line.starts_with("TSyntaxNode.Parse Time(mc) : "))
                ++count;
        return count;
    }

    static QStringList UnitNames(const TfrmMain &w)
    {
        QStringList names;
        for (const ci::TCodeCompleteInfo::TUnitRef &unit : w.CodeInfo().UnitList())
            names << QString::fromStdString(unit->Name());
        return names;
    }

    // The units whose cache files the engine's cache folder holds, in name order.
    static QStringList CacheFileNames(const TfrmMain &w)
    {
        QStringList names = ::CacheFileNames(QString::fromStdString(w.CodeInfo().GetPath("Cache")));
        names.sort();
        return names;
    }

    static QStringList ItemTexts(TCodeEditor *editor)
    {
        QStringList texts;
        if (TCompletionListBox *list = editor->AutoCompletionList())
            for (int i = 0; i < list->count(); ++i)
                texts << list->ListItem(i)->Text();
        return texts;
    }

    // Types at the end of the body line of TFoo.Bar.
    static void TypeInBody(TfrmMain &w, const QString &text)
    {
        TCodeEditor *editor = Editor(w);
        editor->setFocus();
        editor->SetCaret(static_cast<int>(editor->Line(BodyLine).size()), BodyLine);
        QApplication::processEvents();
        Type(w.MemoFrame2, text);
    }

    // Types before the ";" that ends the unit's name on the first line, "unit <name>;".
    static void TypeIntoUnitName(TMemoFrame *frame, const QString &text)
    {
        TCodeEditor *editor = frame->TMSFMXMemo1;
        editor->setFocus();
        editor->SetCaret(static_cast<int>(editor->Line(0).indexOf(';')), 0);
        QApplication::processEvents();
        Type(frame, text);
    }
};

TEST(LiveParsePieces, ClosedBracketGroupsAndBlanksLeaveTheLine)
{
    struct Case {
        const char *Line;
        int X; // -1: the caret at the end of the line
        const char *Result;
    };
    const Case cases[] = {
        {"a.b(x).c", -1, "a.b.c"},
        {"ShowMessage(Format(s, [a]), Obj.", -1, "ShowMessage(Format, Obj."},
        {"Foo(Bar(1),Baz.", -1, "Foo(Bar,Baz."},
        {"Bar(Foo.)", 8, "Bar(Foo."},
        {"Bar(Foo.)", 9, "Bar"},
        {"  x := a(b(c)d)e.  ", -1, "x := ae."},
        {"a)b(c", -1, "a)b(c"},
        {"f(a))", -1, "f)"},
        {"x?y(", -1, "xy("},
        {"\tObj.\x01", -1, "Obj."},
        {"abc", 1, "a"},
        {"abc", 0, ""},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.Line);
        const int x = c.X < 0 ? static_cast<int>(line.size()) : c.X;
        EXPECT_EQ(TfrmMain::RemoveBracketGroups(line, x), QString::fromUtf8(c.Result)) << c.Line << " at " << x;
    }
    QList<qsizetype> found;
    TfrmMain::FillList("a(b(c(", u'(', 2, found);
    EXPECT_EQ(found, QList<qsizetype>({3, 5}));
}

TEST(LiveParsePieces, WordAndTokenAtAColumn)
{
    struct Case {
        const char *Line;
        int X;
        const char *Word;
        const char *Token;
    };
    const Case cases[] = {
        {"x := Self.Memo1.Li", 17, "Self.Memo1.Li", "Li"},
        {"ShowMessage(Format, Obj.", 23, "Obj.", ""},
        {"Foo(a,", 5, "Foo(a", ""},
        {"a ,", 2, "", ""},
        {"x:=Self.Li", 9, "x:=Self.Li", "Li"},
        {"DoIt(", 4, "DoIt(", ""},
        {"s := 'it''s", 10, "s", "s"},
        {"Obj.Run\tNext", 11, "Next", "Next"},
        {"abc def", 1, "abc", "abc"},
        {"abc", 3, "", ""},
        {"", 0, "", ""},
    };
    TCodeEditor editor;
    for (const Case &c : cases) {
        editor.LoadText(QString::fromUtf8(c.Line));
        EXPECT_EQ(editor.WordAtXY(c.X, 0), QString::fromUtf8(c.Word)) << c.Line;
        EXPECT_EQ(editor.TokenAtXY(c.X, 0), QString::fromUtf8(c.Token)) << c.Line;
    }
    EXPECT_EQ(editor.WordAtXY(0, 1), "");
}

TEST(LiveParsePieces, EngineEntriesAreRewrittenAndShownInThreeParts)
{
    struct Case {
        const char *Entry;
        const char *Token;
        const char *Listed;
        const char *Text;
        const char *Detail;
        const char *Kind;
    };
    const Case cases[] = {
        {"Count^:  Integer^var", "Co", "CoCount^:~~Integer^var", "Count", ":  Integer", "var"},
        {"Bar^(const A: Integer);^procedure", "Ba", "BaBar^(const~A:~Integer);^procedure", "Bar",
         "(const A: Integer);", "procedure"},
        {"Items^:  string.string^property", "", "Items^:~~string^property", "Items", ":  string", "property"},
        {"SHOWMESSAGE", "Sh", "ShSHOWMESSAGE", "SHOWMESSAGE", "", ""},
        {"const A: Integer", "", "const~A:~Integer", "const A: Integer", "", ""},
        {"CoCo^^x^y", "Co", "CoCoCo^^x^y", "CoCo", "", "x"},
        {"^^", "", "^^", "", "", ""},
    };
    for (const Case &c : cases) {
        const QStringList listed = TfrmMain::RewriteEntries({QString::fromUtf8(c.Entry)}, c.Token);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0], QString::fromUtf8(c.Listed)) << c.Entry;
        const TfrmMain::TEntryParts parts = TfrmMain::SplitEntry(listed[0], c.Token);
        EXPECT_EQ(parts.Text, QString::fromUtf8(c.Text)) << c.Entry;
        EXPECT_EQ(parts.Detail, QString::fromUtf8(c.Detail)) << c.Entry;
        EXPECT_EQ(parts.Kind, QString::fromUtf8(c.Kind)) << c.Entry;
    }
    EXPECT_EQ(TfrmMain::RewriteEntries({"b", "a", "b"}, "x"), QStringList({"xb", "xa", "xb"}));
}

// The editor control's popup on its own: what its events change.
TEST(CompletionPopup, EventsDecideWhetherItOpensWhatItListsAndWhatItInserts)
{
    TSyntaxStyler styler(SystemStylerDefs()[0]);
    styler.AddAutoCompletionWords({"Alpha", "alpine", "Beta"});
    TCodeEditor editor;
    editor.SetSyntaxStyles(&styler);
    editor.SetAutoCompletionStartToken(".");
    editor.resize(400, 300);
    editor.show();
    editor.setFocus();
    QApplication::processEvents();

    QStringList tokens;
    bool show = false;
    editor.OnBeforeAutoCompletion = [&](TCodeEditor &, const QString &token, bool &shown) {
        tokens << token;
        shown = show;
    };
    QTest::keyClicks(&editor, "x.al");
    EXPECT_FALSE(editor.AutoCompletionShown());
    EXPECT_EQ(tokens, QStringList({""}));
    show = true;
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(editor.AutoCompletionShown());
    EXPECT_EQ(tokens.last(), "al");
    // Its own list: the styler's words that begin with the token, whatever their case.
    QStringList shownItems;
    for (int i = 0; i < editor.AutoCompletionList()->count(); ++i)
        shownItems << editor.AutoCompletionList()->ListItem(i)->Text();
    EXPECT_EQ(shownItems, QStringList({"Alpha", "alpine"}));

    editor.OnGetAutoCompletionList = [](TCodeEditor &, const QString &, QStringList &list) { list = {"one", "two"}; };
    editor.OnAutoCompletionCustomizeItem = [](TCodeEditor &, TCompletionListItem &item) {
        item.SetText(item.Text().toUpper());
    };
    QStringList inserted;
    editor.OnInsertAutoCompletionEntry = [&](TCodeEditor &, QString &entry) {
        inserted << entry;
        entry += "()";
    };
    QTest::keyClicks(&editor, "p");
    ASSERT_TRUE(editor.AutoCompletionShown());
    EXPECT_EQ(editor.AutoCompletionList()->ListItem(1)->Text(), "TWO");
    editor.ChooseAutoCompletionEntry(1);
    EXPECT_EQ(inserted, QStringList({"TWO"}));
    EXPECT_EQ(editor.Text(), "x.TWO()");
    EXPECT_FALSE(editor.AutoCompletionShown());
    // An empty list opens nothing.
    editor.OnGetAutoCompletionList = [](TCodeEditor &, const QString &, QStringList &list) { list.clear(); };
    QTest::keyClicks(&editor, ".");
    EXPECT_FALSE(editor.AutoCompletionShown());
}

TEST_F(LiveParseTest, TheExpressionLeftOfTheCaretAndItsToken)
{
    struct Case {
        const char *Line;
        int X; // -1: the caret at the end of the line
        const char *Expression;
        const char *Token;
    };
    const Case cases[] = {
        {"  x := Self.Memo1.Li", -1, "Self.Memo1.Li", "Li"},
        {"a.b(x).c", -1, "a.b.c", "c"},
        {"Obj.Method(1).Prop.", -1, "Obj.Method.Prop.", ""},
        {"ShowMessage(Format(s, [a]), Obj.", -1, "Obj.", ""},
        {"DoIt(", -1, "DoIt", ""},
        {"x:=Self.Li", -1, "x:=Self.Li", "Li"},
        {"Foo(Bar(1),Baz.", -1, "Baz.", ""},
        {"Foo(a,", -1, "Foo(a", ""},
        {"Bar(Foo.)", 8, "Bar(Foo.", ""},
        {"Foo.Bar(", -1, "Foo.Bar", ""},
        {"   ", -1, "", ""},
    };
    TfrmMain &w = Start();
    TCodeEditor *editor = Editor(w);
    for (const Case &c : cases) {
        const QString line = QString::fromUtf8(c.Line);
        editor->LoadText("first line\n" + line + "\nlast line");
        const int x = c.X < 0 ? static_cast<int>(line.size()) : c.X;
        EXPECT_EQ(w.FindFullToken(*editor, x, 1), QString::fromUtf8(c.Expression)) << c.Line;
        EXPECT_EQ(w.Token(), QString::fromUtf8(c.Token)) << c.Line;
        EXPECT_EQ(w.GetTokenMemo->Text(), w.RemoveBracketGroups(line, x));
    }
}

TEST_F(LiveParseTest, StartsWithNoParseNoHintAndNoPlatform)
{
    TfrmMain &w = Start();
    EXPECT_EQ(w.lblCompile->text(), "");
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "none");
    EXPECT_FALSE(w.OpenParam());
    EXPECT_FALSE(w.Lock());
    EXPECT_EQ(w.BktPos(), QPoint(-1, -1));
    EXPECT_EQ(w.Token(), "");
    EXPECT_TRUE(w.HasCodeList());
    EXPECT_EQ(w.CodeListText(), "");
    EXPECT_EQ(w.ParseTimer->interval(), 1000);
    EXPECT_TRUE(w.ParseTimer->isActive());
    EXPECT_TRUE(w.actChangeCCPlatform->isEnabled());
    EXPECT_TRUE(w.GetTokenMemo->isHidden());
    EXPECT_EQ(w.GetTokenMemo->SyntaxStyles(), nullptr);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->AutoCompletionStartToken(), ".,(");
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->AutoCompletionPopupWidth(), 400);
    QStringList items;
    for (const QAction *item : w.popupCCPlatform->actions())
        items << item->text();
    EXPECT_EQ(items, QStringList({"MSWINDOWS", "ANDROID", "MACOS", "IOS"}));
}

TEST_F(LiveParseTest, TheOutcomeOfEachParseInTheStatusBar)
{
    TfrmMain &w = StartPascal();
    ASSERT_EQ(w.lbStyleSetting->text(), "Pascal");
    Tick(w);
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    ASSERT_TRUE(w.CodeInfo().CurrentUnit());
    EXPECT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
    EXPECT_EQ(w.CodeListText(), Editor(w)->LinesText());

    struct Case {
        QString Text;
        const char *Label;
    };
    const Case cases[] = {
        {ErrorText, "\\[12, 10\\] 'Identifier' expected found ';' Time : \\d+"},
        // A text without a unit heading builds nothing: the parser takes it for a fragment,
        // and the status says where a unit was to begin.
        {"{ nothing }", "\\[2, 1\\] 'Unit' expected found 'end of file' Time : \\d+"},
        {"hello world", "\\[1, 1\\] 'Unit' expected found 'hello' Time : \\d+"},
        {"\n  { a comment }\n  const K = 1;\n", "\\[3, 3\\] 'Unit' expected found 'const' Time : \\d+"},
        // A text that stops where a token is still needed is a syntax error too.
        {"unit e;\ninterface\n", "\\[\\d+, \\d+\\] .*'Implementation' expected.* Time : \\d+"},
        {QString::fromUtf8(UnitText), "Success Time : \\d+"},
    };
    for (const Case &c : cases) {
        Editor(w)->LoadText(c.Text);
        Tick(w);
        EXPECT_TRUE(Matches(w.lblCompile->text(), c.Label)) << w.lblCompile->text().toStdString();
    }
    // The syntax errors left the unit of the last good parse current.
    EXPECT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
}

TEST_F(LiveParseTest, AnUnchangedTextOrAPartOfItIsNotParsedAgain)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_EQ(ParseCount(w), 1);
    Tick(w);
    EXPECT_EQ(ParseCount(w), 1);
    // Deleting the last line leaves a text that the last one holds.
    TCodeEditor *editor = Editor(w);
    const QString text = editor->Text();
    editor->LoadText(text.left(text.lastIndexOf("end.")));
    Tick(w);
    EXPECT_EQ(ParseCount(w), 1);
    editor->LoadText(text + "{ more }\n");
    Tick(w);
    EXPECT_EQ(ParseCount(w), 2);
    // Without a current editor the tick does nothing.
    const QString label = w.lblCompile->text();
    w.ChangeCode(QString());
    EXPECT_EQ(w.CodeListText(), "");
    Settle(w);
    EXPECT_EQ(ParseCount(w), 2);
    EXPECT_EQ(w.lblCompile->text(), label);
}

TEST_F(LiveParseTest, FormFilesAndOtherSyntaxesAreNotParsed)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_EQ(ParseCount(w), 1);
    const QString first = w.lblCompile->text();

    for (const char *name : {"f.dfm", "f.fmx", "q.sql"}) {
        const QString path = Home.path() + "/src/" + name;
        WriteFile(path, UnitText + "{ other }\n");
        w.LoadFrameFromFile(path, w.MemoFrame2, 0, false);
        Tick(w);
        EXPECT_EQ(ParseCount(w), 1) << name;
        EXPECT_EQ(w.CodeListText(), "") << name;
        EXPECT_EQ(w.lblCompile->text(), first) << name;
    }
    // Back to the unchanged Pascal document: its text counts as new.
    w.LoadFrameFromFile(UnitPath, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.lbStyleSetting->text(), "Pascal");
    Tick(w);
    EXPECT_EQ(ParseCount(w), 2);
}

// The tick reads a pane's text only when the pane is parsed and its text changed since the
// tick last read it; a big document of another kind is never read.
TEST_F(LiveParseTest, OnlyAChangedTextOfAParsedPaneIsRead)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_EQ(w.ParseTextReads(), 1u);
    ASSERT_EQ(ParseCount(w), 1);
    Tick(w);
    Tick(w);
    EXPECT_EQ(w.ParseTextReads(), 1u);

    // Moving the caret changes nothing; typing does.
    Editor(w)->SetCaret(2, BodyLine);
    Tick(w);
    EXPECT_EQ(w.ParseTextReads(), 1u);
    TypeInBody(w, "x");
    Tick(w);
    EXPECT_EQ(w.ParseTextReads(), 2u);
    EXPECT_EQ(ParseCount(w), 2);
    EXPECT_EQ(w.CodeListText(), Editor(w)->LinesText());

    for (const char *name : {"big.txt", "f.dfm"}) {
        const QString path = Home.path() + "/src/" + name;
        WriteFile(path, QByteArray(1 << 20, 'a'));
        w.LoadFrameFromFile(path, w.MemoFrame2, 0, false);
        Tick(w);
        Type(w.MemoFrame2, "typed");
        Tick(w);
        EXPECT_EQ(w.ParseTextReads(), 2u) << name;
        EXPECT_EQ(ParseCount(w), 2) << name;
    }
    // Back in the Pascal document, its text counts as new.
    w.LoadFrameFromFile(UnitPath, w.MemoFrame2, 0, false);
    Tick(w);
    EXPECT_EQ(w.ParseTextReads(), 3u);
    EXPECT_EQ(ParseCount(w), 3);
}

// The open completion list delays nothing: the outcome of the text under it is shown, also
// when the text has become valid again while the list stayed open.
TEST_F(LiveParseTest, TheStatusFollowsTheTextWhileThePopupIsOpen)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    TCodeEditor *editor = Editor(w);
    TypeInBody(w, "Foo.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    Tick(w);
    EXPECT_TRUE(Matches(w.lblCompile->text(), "\\[\\d+, \\d+\\] .* Time : \\d+")) << w.lblCompile->text().toStdString();
    Type(w.MemoFrame2, "Count");
    ASSERT_TRUE(editor->AutoCompletionShown());
    ASSERT_EQ(editor->Line(BodyLine), "  Foo.Count");
    Tick(w);
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    // Closing the list changes nothing: the shown outcome is the text's.
    const int parses = ParseCount(w);
    QTest::keyClick(editor, Qt::Key_Escape);
    Tick(w);
    EXPECT_EQ(ParseCount(w), parses);
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
}

// One parse at a time: ticks while it runs start none; once it ends, the newest text alone is
// parsed, and the outcome of the text it replaced is never shown.
TEST_F(LiveParseTest, OneParseAtATimeAndThenTheNewestText)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_EQ(ParseCount(w), 1);
    TCodeEditor *editor = Editor(w);

    editor->LoadText(ErrorText);
    w.ParseTimerTimer();
    EndInBackground(w);
    ASSERT_EQ(w.ParsesStarted(), 2u);
    const std::size_t reads = w.ParseTextReads();
    editor->LoadText("unit skipped;\ninterface\nimplementation\nend.\n");
    w.ParseTimerTimer();
    EndInBackground(w);
    editor->LoadText("unit newest;\ninterface\nimplementation\nend.\n");
    w.ParseTimerTimer();
    EndInBackground(w);
    EXPECT_EQ(w.ParsesStarted(), 2u);
    // The first outcome arrives: it is not the text's, and the newest text is parsed at once.
    QApplication::processEvents();
    EXPECT_FALSE(w.lblCompile->text().contains("'Identifier' expected")) << w.lblCompile->text().toStdString();
    EXPECT_EQ(w.lblCompile->text(), "Parsing...");
    EndInBackground(w);
    EXPECT_EQ(w.ParsesStarted(), 3u);
    EXPECT_EQ(w.ParseTextReads(), reads + 1);
    QApplication::processEvents();
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    EXPECT_EQ(w.CodeInfo().CurrentUnit()->Name(), "newest");
    Tick(w);
    EXPECT_EQ(w.ParsesStarted(), 3u);
    for (const ci::TCodeCompleteInfo::TUnitRef &unit : w.CodeInfo().UnitList())
        EXPECT_NE(unit->Name(), "skipped");

    // Texts handed over while a parse runs wait the same way; only the last is parsed.
    w.ChangeCode(LongUnit("slow", "end;\nend.\n"));
    w.ChangeCode(QString::fromUtf8(UnitText) + "{ one }\n");
    w.ChangeCode(QString::fromUtf8(UnitText) + "{ two }\n");
    Settle(w);
    EXPECT_EQ(w.ParsesStarted(), 5u);
    EXPECT_EQ(w.CodeListText(), QString::fromUtf8(UnitText) + "{ two }\n");
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
}

// A parse that outlasts a tick leaves the outcome of an older text in the status no longer.
TEST_F(LiveParseTest, AParseThatOutlastsATickSaysSo)
{
    TfrmMain &w = StartPascal(ErrorText.toUtf8());
    Tick(w);
    ASSERT_TRUE(w.lblCompile->text().contains("'Identifier' expected")) << w.lblCompile->text().toStdString();
    Editor(w)->LoadText(QString::fromUtf8(UnitText));
    w.ParseTimerTimer();
    EndInBackground(w);
    // To this thread the parse still runs at the next tick.
    w.ParseTimerTimer();
    EXPECT_EQ(w.lblCompile->text(), "Parsing...");
    Settle(w);
    EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    // A parse that ended by the next tick never shows it.
    Editor(w)->LoadText(ErrorText);
    w.ParseTimerTimer();
    Settle(w);
    w.ParseTimerTimer();
    EXPECT_TRUE(w.lblCompile->text().contains("'Identifier' expected")) << w.lblCompile->text().toStdString();
}

// "Parsing..." stands only while a parse of the text is under way.
TEST_F(LiveParseTest, NoParseUnderWayLeavesNoParsingStatus)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    editor->LoadText(ErrorText);
    w.ParseTimerTimer();
    EndInBackground(w);
    editor->LoadText(QString::fromUtf8(UnitText) + "{ newer }\n");
    QApplication::processEvents();
    ASSERT_EQ(w.lblCompile->text(), "Parsing...");
    EndInBackground(w);
    // The editor is emptied before that parse ends: no outcome, and no parse follows.
    editor->LoadText("");
    QApplication::processEvents();
    ASSERT_FALSE(w.ParseRunning());
    EXPECT_EQ(w.lblCompile->text(), "");
}

// The unit of a parse that a newer one replaced is freed at once: the routine under the caret
// does not keep it alive.
TEST_F(LiveParseTest, AReplacedUnitIsNotKept)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    editor->setFocus();
    editor->SetCaret(2, BodyLine);
    QApplication::processEvents();
    ASSERT_TRUE(w.CodeInfo().CurrentMethod());
    std::weak_ptr<const ci::TUnit> first = w.CodeInfo().CurrentUnit();
    // The caret settles before the parse starts, as it does while typing.
    editor->insertAt("{ more }", 0, 0);
    QApplication::processEvents();
    ASSERT_EQ(w.CodeInfo().CurrentUnit(), first.lock());
    Tick(w);
    ASSERT_NE(w.CodeInfo().CurrentUnit(), first.lock());
    EXPECT_TRUE(first.expired());
    // The routine under the caret is the new unit's.
    ASSERT_TRUE(w.CodeInfo().CurrentMethod());
    EXPECT_EQ(w.CodeInfo().CurrentMethod()->Name(), "TFoo.Bar");
    ci::TVar count;
    EXPECT_TRUE(w.CodeInfo().FindVariable("Count", count));
}

// A folder set in the options reaches the engine when OK is pressed, and the units that were
// not found before are looked for in it.
TEST_F(LiveParseTest, ANewRtlFolderIsSearchedAtOnce)
{
    TfrmMain &w = StartPascal("unit u;\ninterface\nuses Extra;\nimplementation\nend.\n");
    Tick(w);
    ASSERT_TRUE(WaitLoaded(w));
    ASSERT_EQ(w.CodeInfo().ThreadLoad().FailedTasks(), ci::TStringList{"Extra"});

    const QString rtl = Home.path() + "/rtl2";
    MakeFile("rtl2/deep/extra.pas", "unit Extra;\ninterface\nvar InExtra: Integer;\nimplementation\nend.\n");
    w.actOptions->trigger();
    w.FrameOptions->edSearchPath->setText(rtl);
    w.FrameOptions->Button1->click();
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), (Home.path() + "/src/").toStdString()}));
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w.CodeInfo().ThreadLoad().SuccessTasks(), ci::TStringList{"Extra"});
    ci::TVar found;
    EXPECT_TRUE(w.CodeInfo().FindVariable("InExtra", found));

    // With a pane of another syntax current, the folder takes the old one's place.
    const QString sql = MakeFile("q.sql", "select 1;\n");
    w.LoadFrameFromFile(sql, w.MemoFrame2, 0, false);
    w.actOptions->trigger();
    w.FrameOptions->edSearchPath->setText(Home.path() + "/rtl3");
    w.FrameOptions->Button1->click();
    EXPECT_EQ(w.CodeInfo().PathList(),
              ci::TStringList({(Home.path() + "/rtl3").toStdString(), (Home.path() + "/src/").toStdString()}));
}

// The units beside the file that the current pane takes are found from its first parse on, with
// an empty cache: the search path follows the current Pascal pane's file whether the pane took
// it at start from the command line or from File > Open, moved it with Save As or was made a
// Pascal pane.
TEST_F(LiveParseTest, TheUnitsBesideTheFileTheCurrentPaneTakesAreFound)
{
    const QString rtl = Home.path() + "/rtl";
    QDir(Home.path()).mkpath("rtl");
    WriteSettings("[SearchInFiles]\nRTL=" + rtl.toUtf8() + "\n");
    // A unit whose variable V is of the class of a unit beside it, in the folder; line 8 is the
    // empty line in a routine's body.
    const auto units = [this](const QString &folder, const QString &user, const QString &used, const QString &member) {
        MakeFile(folder + "/" + used + ".pas", ("unit " + used + ";\ninterface\ntype\n  T" + used +
                                                " = class\n  public\n    procedure " + member +
                                                ";\n  end;\nimplementation\nprocedure T" + used + "." + member +
                                                ";\nbegin\nend;\nend.\n")
                                                   .toUtf8());
        return MakeFile(folder + "/" + user + ".pas", ("unit " + user + ";\ninterface\nuses " + used +
                                                       ";\nvar\n  V: T" + used +
                                                       ";\nimplementation\nprocedure Run;\nbegin\n  \nend;\nend.\n")
                                                          .toUtf8());
    };
    const QString unitA = units("one", "UnitA", "UnitB", "BetaRun");
    const QString unitC = units("two", "UnitC", "UnitD", "DeltaRun");
    // What completion after "V." lists once the text is parsed and its used units are loaded.
    const auto members = [](TfrmMain &w) {
        Tick(w);
        EXPECT_TRUE(WaitLoaded(w));
        TCodeEditor *editor = Editor(w);
        editor->setFocus();
        editor->SetCaret(2, 8);
        QApplication::processEvents();
        Type(w.MemoFrame2, "V.");
        const std::string listed = editor->AutoCompletionShown() ? ItemTexts(editor).join(' ').toStdString() : "";
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QApplication::processEvents();
        return listed;
    };
    const auto folder = [this](const char *name) { return (Home.path() + "/" + name + "/").toStdString(); };

    // An empty cache: nothing was ever parsed under this home.
    ASSERT_FALSE(QFileInfo::exists(CacheHome()));
    TfrmMain &w = Start({unitA}, TParses::ByTest);
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), folder("one")}));
    EXPECT_EQ(members(w), "BetaRun");
    EXPECT_EQ(w.CodeInfo().ThreadLoad().SuccessTasks(), ci::TStringList{"UnitB"});
    EXPECT_EQ(CacheFileNames(w), QStringList({"UnitA", "UnitB"}));

    Prompter.FileAnswers = {{true, unitC, 1}};
    w.actOpenFile->trigger();
    WaitForListings(w);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, unitC);
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), folder("two")}));
    EXPECT_EQ(members(w), "DeltaRun");
    EXPECT_EQ(w.CodeInfo().ThreadLoad().SuccessTasks(), ci::TStringList({"UnitB", "UnitD"}));

    QDir(Home.path()).mkpath("three");
    Prompter.FileAnswers = {{true, Home.path() + "/three/UnitC.pas", 1}};
    w.actSaveAsExecute();
    ASSERT_EQ(w.MemoFrame2->FPredFileName, Home.path() + "/three/UnitC.pas");
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), folder("three")}));

    // A file of another syntax leaves the path alone until its pane is made a Pascal pane.
    Prompter.FileAnswers = {{true, MakeFile("four/notes.txt", "unit Notes;\n"), 1}};
    w.actOpenFile->trigger();
    WaitForListings(w);
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), folder("three")}));
    w.actPASExecute();
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl.toStdString(), folder("four")}));
}

// A file deleted on disk and written back by Save is its pane's file again: the pane's header
// shows its folder, and the search path holds it, so the units beside it are found. Removed, the
// file leaves no folder to show or search; written back by another program, it is there again.
TEST_F(LiveParseTest, AFileDeletedAndWrittenBackIsItsPanesFileAgain)
{
    TfrmMain &w = StartPascal("unit u;\ninterface\nimplementation\nend.\n");
    MakeFile("src/Beside.pas", "unit Beside;\ninterface\nvar InBeside: Integer;\nimplementation\nend.\n");
    const QString other = MakeFile("other/v.pas", "unit v;\ninterface\nimplementation\nend.\n");
    const std::string rtl = (Home.path() + "/rtl").toStdString();
    const std::string src = (Home.path() + "/src/").toStdString();
    const ci::TStringList inSrc{rtl, src};
    const auto folderLabel = [&w] { return w.MemoFrame2->lbFilePath->text().toStdString(); };
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(other, w.MemoFrame1, 0, false);
    ClickPane(w, w.MemoFrame2);
    ASSERT_EQ(w.CodeInfo().PathList(), inSrc);
    Prompter.OnQuestion = [this](const QString &) { Prompter.Answers = {TModalResult::No}; };

    ASSERT_TRUE(QFile::remove(UnitPath));
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.MemoFrame2->FFileChanged; }, 10000));
    ClickPane(w, w.MemoFrame2);
    ClickPane(w, w.MemoFrame1);
    ClickPane(w, w.MemoFrame2);
    EXPECT_EQ(folderLabel(), "");
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList{rtl});
    Editor(w)->SetCaret(0, 1);
    Type(w.MemoFrame2, "{}");
    w.actSaveFileExecute();
    ASSERT_TRUE(QFileInfo::exists(UnitPath));
    EXPECT_EQ(folderLabel(), src);
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);

    ClickPane(w, w.MemoFrame1);
    ClickPane(w, w.MemoFrame2);
    EXPECT_EQ(folderLabel(), src);
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);
    Editor(w)->SetCaret(0, 2);
    Type(w.MemoFrame2, "uses Beside; ");
    Tick(w);
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w.CodeInfo().ThreadLoad().SuccessTasks(), ci::TStringList{"Beside"});
    ci::TVar found;
    EXPECT_TRUE(w.CodeInfo().FindVariable("InBeside", found));

    const QByteArray text = ReadFile(UnitPath);
    // The save's own change has been passed over: what comes now is another program's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&w] { return !w.Monitoring()->TimerActive() && w.Monitoring()->IgnoreFiles().isEmpty(); }, 10000));
    ASSERT_TRUE(QFile::remove(UnitPath));
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.MemoFrame2->FFileChanged; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CodeInfo().PathList() == ci::TStringList{rtl}; }, 10000));
    EXPECT_EQ(folderLabel(), "");
    WriteFile(UnitPath, text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CodeInfo().PathList() == inSrc; }, 10000));
    EXPECT_EQ(folderLabel(), src);
}

// A question that stands while a pane takes a file ("Reload?" for a file another pane shows
// changed on disk) lets the parse timer run: the new text is parsed with the folder of the file
// the pane now holds, never with that of what it held before.
TEST_F(LiveParseTest, AParseWhileAPaneTakingAFileAsksUsesTheFolderOfItsNewFile)
{
    TfrmMain &w = StartPascal("unit u;\ninterface\nimplementation\nend.\n");
    const QString unitC = MakeFile("two/UnitC.pas", "unit UnitC;\ninterface\nuses UnitD;\nimplementation\nend.\n");
    MakeFile("two/UnitD.pas", "unit UnitD;\ninterface\nvar InD: Integer;\nimplementation\nend.\n");
    const std::string rtl = (Home.path() + "/rtl").toStdString();
    const ci::TStringList inTwo{rtl, (Home.path() + "/two/").toStdString()};
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(unitC, w.MemoFrame1, 0, false);
    ClickPane(w, w.MemoFrame2);
    ASSERT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl, (Home.path() + "/src/").toStdString()}));
    WriteFile(unitC, "unit UnitC;\ninterface\nuses UnitD;\nvar Changed: Integer;\nimplementation\nend.\n");
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.MemoFrame1->FFileChanged; }, 10000));

    bool asked = false;
    Prompter.OnQuestion = [&](const QString &) {
        asked = true;
        ASSERT_EQ(w.MemoFrame2->FPredFileName, unitC);
        EXPECT_EQ(w.CodeInfo().PathList(), inTwo);
        Tick(w);
        EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
        Prompter.Answers = {TModalResult::No};
    };
    w.LoadFrameFromFile(unitC, w.MemoFrame2, 0, false);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w.CodeInfo().ThreadLoad().SuccessTasks(), ci::TStringList{"UnitD"});
    EXPECT_TRUE(w.CodeInfo().ThreadLoad().FailedTasks().empty());
}

// The two ways a pane's text is read for a parse: the parse timer's tick, and the end of a
// parse, which starts one of the newest text.
enum class TTextRead { ByTick, ByParseEnd };

void PrintTo(TTextRead read, std::ostream *out)
{
    *out << (read == TTextRead::ByTick ? "ByTick" : "ByParseEnd");
}

class LiveParseTextRead : public LiveParseTest, public ::testing::WithParamInterface<TTextRead> {};

// A pane taking a file is made current before a question may stand about the file (here the
// size question of a large one), while the search path still holds the folder of the pane
// before it: the text the pane shows meanwhile is not parsed, whether a tick or the end of a
// parse comes while the question stands, or the units it uses would be looked for in that folder
// and, found there, kept. Once the question is answered the path follows the pane, and the units
// come from its own folder.
TEST_P(LiveParseTextRead, NoTextIsParsedWhileAPaneTakesAFile)
{
    TfrmMain &w = StartPascal("unit u;\ninterface\nimplementation\nend.\n");
    MakeFile("src/Shared.pas", "unit Shared;\ninterface\nvar InSrc: Integer;\nimplementation\nend.\n");
    MakeFile("other/Shared.pas", "unit Shared;\ninterface\nvar InOther: Integer;\nimplementation\nend.\n");
    const QString other = MakeFile("other/v.pas", "unit v;\ninterface\nuses Shared;\nimplementation\nend.\n");
    const QString large = Home.path() + "/large.bin";
    MakeSparseFile(large, 20971521);
    const std::string rtl = (Home.path() + "/rtl").toStdString();
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(other, w.MemoFrame1, 0, false);
    ClickPane(w, w.MemoFrame2);
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
    ASSERT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl, (Home.path() + "/src/").toStdString()}));
    if (GetParam() == TTextRead::ByParseEnd) {
        // Pane 2 is edited and its parse started: nothing lets the event loop run until the
        // question stands, so its end comes while it does.
        Editor(w)->insertAt("{ edited }", 0, 0);
        w.ParseTimerTimer();
        ASSERT_TRUE(w.ParseRunning());
    }

    const std::uint64_t started = w.ParsesStarted();
    bool asked = false;
    Prompter.OnQuestion = [&](const QString &question) {
        asked = true;
        Prompter.Answers = {TModalResult::No};
        EXPECT_TRUE(question.startsWith("File size is over 20 MB.")) << question.toStdString();
        EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
        if (GetParam() == TTextRead::ByTick) {
            Tick(w);
        } else {
            ASSERT_TRUE(w.ParseRunning());
            Settle(w);
        }
        EXPECT_EQ(w.ParsesStarted(), started);
        // Whatever a parse let slip asked for is loaded before the path changes, as it would be
        // on a machine that answers the question slowly.
        ASSERT_TRUE(WaitLoaded(w));
    };
    w.LoadFrameFromFile(large, w.MemoFrame1, 0, false);
    Prompter.OnQuestion = nullptr;
    ASSERT_TRUE(asked);
    ASSERT_EQ(w.MemoFrame1->FPredFileName, other);
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({rtl, (Home.path() + "/other/").toStdString()}));
    Tick(w);
    ASSERT_TRUE(WaitLoaded(w));
    EXPECT_EQ(w.CodeInfo().CurrentUnit()->Name(), "v");
    ci::TVar found;
    EXPECT_TRUE(w.CodeInfo().FindVariable("InOther", found));
    EXPECT_FALSE(w.CodeInfo().FindVariable("InSrc", found));
}

INSTANTIATE_TEST_SUITE_P(LiveParseTest, LiveParseTextRead,
                         ::testing::Values(TTextRead::ByTick, TTextRead::ByParseEnd),
                         ::testing::PrintToStringParamName());

TEST_F(LiveParseTest, AnEmptyEditorKeepsTheStatus)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    const QString first = w.lblCompile->text();
    ASSERT_FALSE(first.isEmpty());

    Editor(w)->LoadText("");
    w.ChangeCode(QString::fromUtf8(UnitText) + "{ empty editor }\n");
    Settle(w);
    ASSERT_EQ(ParseCount(w), 2);
    EXPECT_EQ(w.lblCompile->text(), first);
}

// The status and the current unit follow the newest text even when it is handed over while an
// older, longer parse runs.
TEST_F(LiveParseTest, ANewerParseWinsOverAnOlderOneThatEndsLater)
{
    TfrmMain &w = StartPascal();
    const QString slow = LongUnit("slow", "  b := ;\nend;\nend.\n");
    for (int round = 0; round < 3; ++round) {
        w.ChangeCode(slow);
        w.ChangeCode(QString::fromUtf8(UnitText) + QString(round + 1, QLatin1Char('\n')));
        Settle(w);
        EXPECT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
        EXPECT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
    }
}

TEST_F(LiveParseTest, AParseStillRunningAtCloseIsStoppedAndWritesNoCacheFile)
{
    TfrmMain &w = StartPascal();
    // Only one parse runs at a time: a text handed over while the first one still ran would wait,
    // and a waiting text is dropped with the window.
    Tick(w);
    // Every thread of the window's pool is held, so the parse handed over cannot end before the
    // close tells the engine to stop, however fast it would be: the hold ends as the close frees
    // the hexadecimal viewer, after that and before it waits for its tasks.
    const TPoolHold hold = HoldThePool(w);
    QObject::connect(&w.HexViewer(), &QObject::destroyed, [hold] { hold.Release(); });
    w.ChangeCode(QStringLiteral("unit big;\ninterface\nimplementation\nend.\n"));
    ASSERT_TRUE(w.ParseRunning());
    Window.reset();
    // The parse was stopped, not waited for: its unit never became known, so neither the parse
    // nor the saving at close wrote its cache file. The unit known before was saved.
    const QStringList written = ::CacheFileNames(CacheHome());
    EXPECT_FALSE(written.contains("big")) << written.join(' ').toStdString();
    EXPECT_TRUE(written.contains("u")) << written.join(' ').toStdString();
}

// The live parse wrote the unit's cache file; with nothing edited, the close leaves it as it is
// instead of writing the same unit into it again.
TEST_F(LiveParseTest, CloseLeavesTheCacheFileOfAnUnchangedUnitUntouched)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+"));
    const std::string file = w.CodeInfo().GetPath("Cache") + "u.JDO";
    const std::optional<ci::TFileStamp> parsed = ci::FileStamp(file);
    ASSERT_TRUE(parsed.has_value());
    const QByteArray bytes = ReadFile(QString::fromStdString(file));
    Window.reset();
    EXPECT_EQ(ci::FileStamp(file), parsed);
    EXPECT_EQ(ReadFile(QString::fromStdString(file)), bytes);
}

// A used unit whose source another program changed after it was loaded is older than that
// source: with the cache folder cleared meanwhile, the close leaves it to be parsed anew instead
// of writing a file that would pass for the newer source. So does the unit of the pane's text
// once its file changes on disk; unchanged, it is written as ever.
TEST_F(LiveParseTest, TheCloseWritesNoUnitOlderThanItsChangedSource)
{
    const QByteArray alpha = "unit UnitA;\ninterface\nuses UnitB;\nimplementation\n";
    const QByteArray beta = "unit UnitB;\ninterface\nprocedure BetaRun;\nimplementation\nprocedure BetaRun;\nbegin\nend;\n";
    struct Case {
        const char *Name;
        bool AlphaChanges;
        QStringList Written;
    };
    const Case cases[] = {
        {"the used unit's source changes", false, {"UnitA"}},
        {"the pane's file changes too", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MakeFile("src/UnitB.pas", beta + "end.\n");
        const QString unitA = MakeFile("src/UnitA.pas", alpha + "end.\n");
        TfrmMain &w = Start({unitA}, TParses::ByTest);
        Tick(w);
        ASSERT_TRUE(WaitLoaded(w));
        ASSERT_EQ(CacheFileNames(w), QStringList({"UnitA", "UnitB"}));
        const QString cache = QString::fromStdString(w.CodeInfo().GetPath("Cache"));
        MakeFile("src/UnitB.pas", beta + "procedure BetaNew;\nbegin\nend;\nend.\n");
        if (c.AlphaChanges)
            MakeFile("src/UnitA.pas", alpha + "var AlphaNew: Integer;\nend.\n");
        ASSERT_TRUE(QDir(cache).removeRecursively());
        Window.reset();
        EXPECT_EQ(::CacheFileNames(cache), c.Written);
    }
}

TEST_F(LiveParseTest, TheCacheGoesToTheUsersCacheFolderNotBesideTheProgram)
{
    const QString programCache = QCoreApplication::applicationDirPath() + "/Cache";
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    struct Case {
        const char *Name;
        QByteArray Xdg; // empty: not set
        QString Folder;
    };
    const Case cases[] = {
        {"XDG_CACHE_HOME set", cacheHome.path().toUtf8(), cacheHome.path() + "/quillborn"},
        // HOME is the fixture's temporary folder.
        {"XDG_CACHE_HOME not set", {}, Home.path() + "/.cache/quillborn"},
    };
    // A unit name no other test uses, so that only this test could have put it anywhere; what
    // a run of an older build may have left beside the program goes first.
    const QString unit = "CacheHomeProbe";
    for (QDirIterator it(programCache, {unit + ".*"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        QFile::remove(it.next());
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
    for (const Case &c : cases) {
        if (c.Xdg.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", c.Xdg);
        const QString path = MakeFile("src/" + unit + ".pas", "unit " + unit.toUtf8() + ";\ninterface\nimplementation\nend.\n");
        TfrmMain &w = Start({path}, TParses::ByTest);
        EXPECT_EQ(w.CodeInfo().BaseFolder(), (c.Folder + "/").toStdString()) << c.Name;
        Tick(w);
        ASSERT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << c.Name;
        Window.reset();
        EXPECT_TRUE(QFileInfo::exists(c.Folder + "/Cache/MSWINDOWS/" + unit + ".JDO")) << c.Name;
        EXPECT_FALSE(::CacheFileNames(programCache).contains(unit)) << c.Name;
    }
}

// Under a fresh home the cache folders are made by the editor: they hold the model of the
// user's code, and no other account may read them. The home folder itself keeps its mode.
TEST_F(LiveParseTest, TheCacheFoldersOfAFreshHomeAreTheUsersAlone)
{
    const mode_t oldMask = ::umask(022);
    const auto restore = qScopeGuard([oldMask] {
        ::umask(oldMask);
        qunsetenv("XDG_CACHE_HOME");
    });
    qunsetenv("XDG_CACHE_HOME");
    ASSERT_FALSE(QFileInfo::exists(CacheHome()));
    const auto mode = [](const QString &folder) {
        struct stat found {};
        if (::stat(folder.toLocal8Bit().constData(), &found) != 0)
            return std::string();
        return QString::number(found.st_mode & 07777, 8).toStdString();
    };
    const std::string homeMode = mode(Home.path());
    const QString path = MakeFile("src/Private.pas", "unit Private;\ninterface\nimplementation\nend.\n");
    TfrmMain &w = Start({path}, TParses::ByTest);
    Tick(w);
    ASSERT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+"));
    Window.reset();
    const QString cache = CacheHome();
    ASSERT_TRUE(QFileInfo::exists(cache + "/quillborn/Cache/MSWINDOWS/Private.JDO"));
    EXPECT_EQ(mode(Home.path()), homeMode);
    for (const QString &folder :
         {cache, cache + "/quillborn", cache + "/quillborn/Cache", cache + "/quillborn/Cache/MSWINDOWS"})
        EXPECT_EQ(mode(folder), "700") << folder.toStdString();
}

// Typing into a unit's name parses the text under one name after another: the names it no
// longer carries leave the engine, and only the last one's cache file is left.
TEST_F(LiveParseTest, TypingIntoAUnitsNameLeavesOnlyTheLastName)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    ASSERT_EQ(CacheFileNames(w), QStringList{"u"});
    for (const char *letter : {"x", "y", "z"}) {
        TypeIntoUnitName(w.MemoFrame2, letter);
        Tick(w);
    }
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "uxyz");
    EXPECT_EQ(UnitNames(w), QStringList{"uxyz"});
    EXPECT_EQ(CacheFileNames(w), QStringList{"uxyz"});
}

// Saving a document under another file name keeps it the same document for the engine: a name
// typed on after the save still takes the place of the names typed before it.
TEST_F(LiveParseTest, TypingIntoAUnitsNameAfterSaveAsLeavesOnlyTheLastName)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TypeIntoUnitName(w.MemoFrame2, "x");
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "ux");
    Prompter.FileAnswers = {{true, Home.path() + "/src/other", 1}};
    w.actSaveAsExecute();
    ASSERT_EQ(w.MemoFrame2->FPredFileName, Home.path() + "/src/other.pas");
    TypeIntoUnitName(w.MemoFrame2, "y");
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "uxy");
    EXPECT_EQ(UnitNames(w), QStringList{"uxy"});
    EXPECT_EQ(CacheFileNames(w), QStringList{"uxy"});
}

// A pane that saved its document under another name and then takes the file it first took
// again shows another document: the unit that the saved document now carries is not an older
// name of the new one's, and stays with its cache file.
TEST_F(LiveParseTest, TheFileAPaneFirstTookIsAnotherDocumentAfterASaveAs)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    Prompter.FileAnswers = {{true, Home.path() + "/src/other", 1}};
    w.actSaveAsExecute();
    ASSERT_EQ(w.MemoFrame2->FPredFileName, Home.path() + "/src/other.pas");
    TypeIntoUnitName(w.MemoFrame2, "b");
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "ub");
    w.actSaveFileExecute();
    ASSERT_FALSE(w.MemoFrame2->Changed());

    w.LoadFrameFromFile(UnitPath, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, UnitPath);
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
    EXPECT_EQ(UnitNames(w), QStringList({"ub", "u"}));
    EXPECT_EQ(CacheFileNames(w), QStringList({"u", "ub"}));
}

// A file shown again in the pane that showed it before is the same document, also under the
// name the document was saved as: a name typed into its unit then takes the place of the unit
// it brought in before.
TEST_F(LiveParseTest, AFileShownAgainInItsPaneIsTheSameDocument)
{
    enum class TSaved { Not, AsAnother, AsAnotherAndBack };
    for (const TSaved saved : {TSaved::Not, TSaved::AsAnother, TSaved::AsAnotherAndBack}) {
        const std::string trace = std::to_string(static_cast<int>(saved));
        TfrmMain &w = StartPascal();
        Tick(w);
        const QString another = Home.path() + "/src/other.pas";
        QString name = UnitPath;
        if (saved != TSaved::Not) {
            Prompter.FileAnswers = {{true, another, 1}};
            w.actSaveAsExecute();
            name = another;
        }
        if (saved == TSaved::AsAnotherAndBack) {
            Prompter.FileAnswers = {{true, UnitPath, 1}};
            w.actSaveAsExecute();
            name = UnitPath;
        }
        ASSERT_EQ(w.MemoFrame2->FPredFileName, name) << trace;
        const QString other = MakeFile("src/v.pas", "unit v;\ninterface\nvar InV: Integer;\nimplementation\nend.\n");
        w.LoadFrameFromFile(other, w.MemoFrame2, 0, false);
        Tick(w);
        ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "v") << trace;
        w.LoadFrameFromFile(name, w.MemoFrame2, 0, false);
        ASSERT_EQ(w.MemoFrame2->FPredFileName, name) << trace;
        TypeIntoUnitName(w.MemoFrame2, "2");
        Tick(w);
        ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u2") << trace;
        EXPECT_EQ(UnitNames(w), QStringList({"v", "u2"})) << trace;
        EXPECT_EQ(CacheFileNames(w), QStringList({"u2", "v"})) << trace;
        Window.reset();
        QDir(CacheHome()).removeRecursively();
        QFile::remove(another);
    }
}

// Two panes with two documents, made current in turn: each one's unit stays, and a name typed
// in one of them takes the place of that document's unit alone.
TEST_F(LiveParseTest, TheUnitsOfTwoPanesBothStay)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    const QString other = MakeFile("src/v.pas", "unit v;\ninterface\nvar InV: Integer;\nimplementation\nend.\n");
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(other, w.MemoFrame1, 0, false);
    w.SetMemoFocus(w.MemoFrame1);
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1);
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "v");
    w.SetMemoFocus(w.MemoFrame2);
    Editor(w)->insertAt("{ changed }", 1, 0);
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "u");
    EXPECT_EQ(UnitNames(w), QStringList({"u", "v"}));
    EXPECT_EQ(CacheFileNames(w), QStringList({"u", "v"}));

    w.SetMemoFocus(w.MemoFrame1);
    TypeIntoUnitName(w.MemoFrame1, "2");
    Tick(w);
    ASSERT_EQ(w.CodeInfo().CurrentUnit()->Name(), "v2");
    EXPECT_EQ(UnitNames(w), QStringList({"u", "v2"}));
    EXPECT_EQ(CacheFileNames(w), QStringList({"u", "v2"}));
}

// A unit A that uses Foo and has a variable of Foo's class, Foo itself with a variable of its
// class too, and a unit B that uses nothing, all in one folder. Line 8 of A and line 5 of B are
// the empty lines in a routine body.
const QByteArray UsingUnitText = "unit A;\ninterface\nuses Foo;\nvar\n  Thing: TThing;\nimplementation\n"
                                 "procedure Run;\nbegin\n  \nend;\nend.\n";
constexpr int UsingBodyLine = 8;
const QByteArray UsedUnitText = "unit Foo;\ninterface\ntype\n  TThing = class\n  public\n    Alpha: Integer;\n"
                                "    Beta: string;\n  end;\nvar\n  Shared: TThing;\nimplementation\nend.\n";
const QByteArray LoneUnitText = "unit B;\ninterface\nimplementation\nprocedure Run;\nbegin\n  \nend;\nend.\n";
constexpr int LoneBodyLine = 5;

class PaneSwitchTest : public LiveParseTest {
protected:
    QString UsingPath;

    // Pane 2 shows A, parsed there; a split shows A in pane 1 too; then Foo is opened into pane 1,
    // which stays current, and parsed. A and Foo are working files.
    TfrmMain &StartOnTheUsedUnit()
    {
        QDir(Home.path()).mkpath("rtl");
        WriteSettings("[SearchInFiles]\nRTL=" + (Home.path() + "/rtl").toUtf8() + "\n");
        UsingPath = MakeFile("src/A.pas", UsingUnitText);
        MakeFile("src/Foo.pas", UsedUnitText);
        MakeFile("src/B.pas", LoneUnitText);
        TfrmMain &w = Start({UsingPath}, TParses::ByTest);
        DoubleClickInFolderList(w, "A.pas");
        Tick(w);
        w.actSplitEditorExecute(2);
        DoubleClickInFolderList(w, "Foo.pas");
        Tick(w);
        EXPECT_TRUE(WaitLoaded(w));
        EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
        EXPECT_EQ(w.MemoFrame1->FPredFileName, Home.path() + "/src/Foo.pas");
        EXPECT_EQ(w.MemoFrame2->FPredFileName, UsingPath);
        return w;
    }

    // Types the text at the end of a body line of the pane's editor and returns what the popup
    // lists then, one blank between items (nothing when it stays closed); asked again once a tick
    // has seen the text typed, which then does not parse, the popup must list the same.
    static std::string Complete(TfrmMain &w, TMemoFrame *frame, int line, const QString &text)
    {
        TCodeEditor *editor = frame->TMSFMXMemo1;
        editor->setFocus();
        editor->SetCaret(static_cast<int>(editor->Line(line).size()), line);
        QApplication::processEvents();
        Type(frame, text);
        const std::string listed = editor->AutoCompletionShown() ? ItemTexts(editor).join(' ').toStdString() : "";
        QTest::keyClick(editor, Qt::Key_Escape);
        Tick(w);
        QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
        const std::string again = editor->AutoCompletionShown() ? ItemTexts(editor).join(' ').toStdString() : "";
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(again, listed);
        return listed;
    }
};

// The ways a pane becomes current or shows another document.
// KeyboardFocusDotFirst: the dot that opens the popup is the first key to reach the pane.
enum class TPaneSwitch {
    ClickInIt,
    KeyboardFocus,
    KeyboardFocusDotFirst,
    CloseTheCurrentPane,
    WorkingFileEntry,
    FileOpenedIntoIt,
    Split
};

void PrintTo(TPaneSwitch way, std::ostream *out)
{
    static constexpr const char *Names[] = {"ClickInIt",           "KeyboardFocus",    "KeyboardFocusDotFirst",
                                            "CloseTheCurrentPane", "WorkingFileEntry", "FileOpenedIntoIt",
                                            "Split"};
    *out << Names[static_cast<int>(way)];
}

class PaneSwitchCompletion : public PaneSwitchTest,
                             public ::testing::WithParamInterface<std::tuple<TPaneSwitch, bool>> {};

// Completion typed in a pane answers from that pane's own text, at once after the pane became
// current or took A, before any tick parsed anything, as well as after one: never from Foo's
// unit, which the pane current before parsed last.
TEST_P(PaneSwitchCompletion, ListsWhatThePanesOwnTextGives)
{
    const auto [way, tickFirst] = GetParam();
    TfrmMain &w = StartOnTheUsedUnit();
    TMemoFrame *pane = w.MemoFrame2;
    QString typed = "Thing.";
    switch (way) {
    case TPaneSwitch::ClickInIt:
        pane->TMSFMXMemo1->SetCaret(2, UsingBodyLine);
        ClickPane(w, pane);
        break;
    case TPaneSwitch::KeyboardFocus:
        // The pane is made current by the first key that reaches it.
        pane->TMSFMXMemo1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pane->TMSFMXMemo1, Qt::Key_End);
        QApplication::processEvents();
        break;
    case TPaneSwitch::KeyboardFocusDotFirst:
        pane->TMSFMXMemo1->insertAt("Thing", UsingBodyLine, 2);
        typed = ".";
        break;
    case TPaneSwitch::CloseTheCurrentPane:
        w.actClosePaneExecute(1);
        break;
    case TPaneSwitch::WorkingFileEntry:
        pane = w.MemoFrame1;
        ClickWorkingFile(w, UsingPath);
        break;
    case TPaneSwitch::FileOpenedIntoIt:
        pane = w.MemoFrame1;
        DoubleClickInFolderList(w, "A.pas");
        break;
    case TPaneSwitch::Split:
        pane = w.MemoFrame3;
        w.actSplitEditorExecute(2);
        break;
    }
    ASSERT_EQ(pane->FPredFileName, UsingPath);
    if (tickFirst) {
        Tick(w);
        ASSERT_TRUE(WaitLoaded(w));
    }
    EXPECT_EQ(Complete(w, pane, UsingBodyLine, typed), "Alpha Beta");
    EXPECT_EQ(w.SelectedFrame(), pane);
}

INSTANTIATE_TEST_SUITE_P(LiveParseTest, PaneSwitchCompletion,
                         ::testing::Combine(::testing::Values(TPaneSwitch::ClickInIt, TPaneSwitch::KeyboardFocus,
                                                              TPaneSwitch::KeyboardFocusDotFirst,
                                                              TPaneSwitch::CloseTheCurrentPane,
                                                              TPaneSwitch::WorkingFileEntry,
                                                              TPaneSwitch::FileOpenedIntoIt, TPaneSwitch::Split),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TPaneSwitch, bool>> &row) {
                             return ::testing::PrintToString(std::get<0>(row.param)) +
                                    (std::get<1>(row.param) ? "AfterATick" : "AtOnce");
                         });

// A text never parsed yet gets no answer from the unit the pane current before parsed (Foo, whose
// variable it does not know), at once or after its first tick: a unit that uses nothing, shown in
// the current pane, dropped on the other one, or shown in the other one and reached there by the
// keyboard with the dot as the first key (the popup makes the pane current as it opens); and a
// form file, which is never parsed.
TEST_F(PaneSwitchTest, ATextNeverParsedAnswersNothingFromAnotherPanesUnit)
{
    enum class TShown { OpenedIntoTheCurrentPane, DroppedOnTheOtherPane, ReachedByTheKeyboard, FormFileOpened };
    for (const TShown shown : {TShown::OpenedIntoTheCurrentPane, TShown::DroppedOnTheOtherPane,
                               TShown::ReachedByTheKeyboard, TShown::FormFileOpened})
        for (const bool tickFirst : {false, true}) {
            const std::string trace = std::to_string(static_cast<int>(shown)) + (tickFirst ? " after a tick" : "");
            TfrmMain &w = StartOnTheUsedUnit();
            const QString lone = Home.path() + "/src/B.pas";
            TMemoFrame *pane = w.MemoFrame1;
            QString typed = "Shared.";
            switch (shown) {
            case TShown::OpenedIntoTheCurrentPane:
                ClickInFolderList(w, "B.pas");
                break;
            case TShown::DroppedOnTheOtherPane:
            case TShown::ReachedByTheKeyboard:
                pane = w.MemoFrame2;
                emit pane->FileDropped(pane, lone);
                QApplication::processEvents();
                ASSERT_EQ(pane->FPredFileName, lone) << trace;
                if (shown == TShown::DroppedOnTheOtherPane)
                    break;
                ClickPane(w, w.MemoFrame1);
                pane->TMSFMXMemo1->insertAt("Shared", LoneBodyLine, 2);
                pane->TMSFMXMemo1->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                typed = ".";
                break;
            case TShown::FormFileOpened:
                w.LoadFrameFromFile(MakeFile("src/B.dfm", LoneUnitText), pane, 0, false);
                ASSERT_EQ(w.lbStyleSetting->text(), "Pascal") << trace;
                break;
            }
            ASSERT_TRUE(pane->FPredFileName.startsWith(Home.path() + "/src/B.")) << trace;
            if (tickFirst)
                Tick(w);
            EXPECT_EQ(Complete(w, pane, LoneBodyLine, typed),
                      w.PascalStyler().AutoCompletionWords().join(' ').toStdString())
                << trace;
            EXPECT_EQ(w.SelectedFrame(), pane) << trace;
            Window.reset();
            QDir(CacheHome()).removeRecursively();
        }
}

// Another document with the very text parsed last (a copy of A) has no unit of its own yet: its
// text is parsed at the next tick all the same, and then its pane answers from it.
TEST_F(PaneSwitchTest, ACopyOfTheTextParsedLastIsParsedForItsOwnPane)
{
    TfrmMain &w = StartOnTheUsedUnit();
    const QString copy = MakeFile("src/Copy.pas", UsingUnitText);
    ClickPane(w, w.MemoFrame2);
    Tick(w);
    // The copy's text is the one parsed last.
    ASSERT_TRUE(w.CodeListText().startsWith(QString::fromUtf8(UsingUnitText)));
    const int parses = ParseCount(w);
    w.LoadFrameFromFile(copy, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, copy);
    Tick(w);
    EXPECT_EQ(ParseCount(w), parses + 1);
    EXPECT_EQ(Complete(w, w.MemoFrame2, UsingBodyLine, "Thing."), "Alpha Beta");
}

// A split made while the parse of the split pane's newest text still runs gives the new pane
// the unit of the text before: that parse's unit is its pane's alone, so the new pane's text,
// the very text parsed last, is parsed for it at the next tick, and its pane lists what it gives.
TEST_F(PaneSwitchTest, ASplitWhileItsTextParsesGetsTheUnitOfThatText)
{
    TfrmMain &w = StartOnTheUsedUnit();
    ClickPane(w, w.MemoFrame2);
    Tick(w);
    w.MemoFrame2->TMSFMXMemo1->insertAt(QStringLiteral("  Other: TThing;\n"), 5, 0);
    // Every thread of the pool is held, so the parse of the text with Other cannot end before the
    // split has taken the text and the unit pane 2 has so far.
    const TPoolHold hold = HoldThePool(w);
    w.ParseTimerTimer();
    ASSERT_TRUE(w.ParseRunning());
    w.actSplitEditorExecute(2);
    TMemoFrame *split = w.SelectedFrame();
    ASSERT_NE(split, w.MemoFrame2);
    ASSERT_EQ(split->FPredFileName, UsingPath);
    hold.Release();
    Settle(w);
    ASSERT_TRUE(WaitLoaded(w));
    Tick(w);
    EXPECT_EQ(Complete(w, split, UsingBodyLine + 1, "Other."), "Alpha Beta");
}

TEST_F(LiveParseTest, MembersOfTheExpressionFillThePopup)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    TypeInBody(w, "Foo.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(w.Token(), "");
    EXPECT_EQ(ItemTexts(editor), QStringList({"Count", "Name", "Bar", "Baz"}));
    TCompletionListBox *list = editor->AutoCompletionList();
    EXPECT_EQ(list->DefaultItemStyle(), "menuAutoCompleteListStyle");
    EXPECT_EQ(list->width(), 400);

    TCompletionListItem *count = list->ListItem(0);
    EXPECT_EQ(count->TagString(), ":  Integer");
    EXPECT_EQ(count->Detail(), "field");
    EXPECT_EQ(count->StylesData("descript.text").toString(), ":  Integer");
    EXPECT_TRUE(count->StylesData("laydetail.visible").toBool());
    EXPECT_EQ(count->StylesData("detail.text").toString(), "field");
    // The detail starts where the name ends.
    const double nameWidth = count->StylesData("text.width").toDouble();
    EXPECT_GT(nameWidth, count->FindStyleResource("text")->Margins.left());
    EXPECT_EQ(count->StylesData("descript.margins.left").toInt(), qRound(nameWidth));
    EXPECT_LT(count->StylesData("text.width").toDouble(), list->ListItem(1)->StylesData("text.width").toDouble() + 1);
    EXPECT_EQ(list->ListItem(3)->TagString(), "( X: string; Y: string): Integer;");
    EXPECT_EQ(list->ListItem(3)->StyleLookup(), "menuAutoCompleteListStyle");
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(editor->Line(BodyLine), "  Foo.");

    // Typing on asks again with the identifier typed so far.
    Type(w.MemoFrame2, "Co");
    EXPECT_EQ(w.Token(), "Co");
    EXPECT_EQ(ItemTexts(editor), QStringList({"Count"}));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->AutoCompletionShown());
    EXPECT_EQ(editor->Line(BodyLine), "  Foo.Count");

    // Names of the scope for an expression without a dot.
    Type(w.MemoFrame2, ";");
    QTest::keyClick(editor, Qt::Key_Return);
    Type(w.MemoFrame2, "x := Fo");
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), QStringList({"FOO"}));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->Line(BodyLine + 1), "  x := FOO");
}

TEST_F(LiveParseTest, AHelpersInternalKeyIsNeverAnEntry)
{
    // Line 15 (from 0) is the empty line inside TFooHelper.Twice.
    TfrmMain &w = StartPascal("unit h;\ninterface\ntype\n  TFoo = class\n  public\n    Count: Integer;\n  end;\n"
                              "  TFooHelper = class helper for TFoo\n    function Twice: Integer;\n  end;\n"
                              "var\n  Foo: TFoo;\nimplementation\nfunction TFooHelper.Twice: Integer;\nbegin\n  \n"
                              "end;\nend.\n");
    Tick(w);
    TCodeEditor *editor = Editor(w);
    TypeInBody(w, "x := TF");
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), QStringList({"TFOO"}));
    QTest::keyClick(editor, Qt::Key_Escape);
    // The helper's members still come with the type it extends.
    Type(w.MemoFrame2, "; Foo.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), QStringList({"Count", "Twice"}));
}

TEST_F(LiveParseTest, APlainRoutinesLocalsComeAndGoWithTheCaret)
{
    // Lines 11 and 15 (from 0) are the empty lines inside Run and Other.
    TfrmMain &w = StartPascal("unit p;\ninterface\ntype\n  TPair = record\n    A, B: Integer;\n  end;\n"
                              "implementation\nprocedure Run;\nvar\n  Local: TPair;\nbegin\n  \nend;\n"
                              "procedure Other;\nbegin\n  \nend;\nend.\n");
    Tick(w);
    TCodeEditor *editor = Editor(w);
    const auto typeAtLine = [&](int line, const QString &text) {
        editor->setFocus();
        editor->SetCaret(static_cast<int>(editor->Line(line).size()), line);
        QApplication::processEvents();
        Type(w.MemoFrame2, text);
    };
    // Without waiting for the next parse, as pascomplete asks at once.
    typeAtLine(11, "Local.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), QStringList({"A", "B"}));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Parsed again while the caret is in Run, then the caret moves on to Other.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    Type(w.MemoFrame2, "Local.A := 1;");
    ASSERT_EQ(editor->Line(11), "  Local.A := 1;");
    const int parses = ParseCount(w);
    Tick(w);
    ASSERT_EQ(ParseCount(w), parses + 1);
    ASSERT_TRUE(Matches(w.lblCompile->text(), "Success Time : \\d+")) << w.lblCompile->text().toStdString();
    typeAtLine(15, "Local.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), w.PascalStyler().AutoCompletionWords());
}

TEST_F(LiveParseTest, WithoutAnAnswerThePopupShowsTheStylersWords)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    TypeInBody(w, "Nothing.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    const QStringList words = w.PascalStyler().AutoCompletionWords();
    EXPECT_EQ(ItemTexts(editor), words);
    // The words carry no token, so none is taken off them.
    Type(w.MemoFrame2, "be");
    EXPECT_EQ(w.Token(), "");
    const QStringList shown = ItemTexts(editor);
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &word : shown)
        EXPECT_TRUE(word.startsWith("be", Qt::CaseInsensitive)) << word.toStdString();
    EXPECT_TRUE(shown.contains("Begin"));
    // Escape closes the popup; a blank closes it too.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->AutoCompletionShown());
    Type(w.MemoFrame2, ".");
    ASSERT_TRUE(editor->AutoCompletionShown());
    Type(w.MemoFrame2, " ");
    EXPECT_FALSE(editor->AutoCompletionShown());
    // Deleting the start character closes it as well.
    Type(w.MemoFrame2, ".");
    ASSERT_TRUE(editor->AutoCompletionShown());
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_FALSE(editor->AutoCompletionShown());
}

TEST_F(LiveParseTest, OtherSyntaxesGetTheControlsOwnList)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    // A plain-text pane has no words: no popup.
    const QString plain = Home.path() + "/notes.txt";
    WriteFile(plain, "text\n");
    w.LoadFrameFromFile(plain, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.lbStyleSetting->text(), "Plain Text");
    TCodeEditor *editor = Editor(w);
    Type(w.MemoFrame2, "Foo.");
    EXPECT_FALSE(editor->AutoCompletionShown());
    // A Pascal styler on a pane whose label reads otherwise: the styler's words, unstyled and
    // untouched by the engine.
    editor->SetSyntaxStyles(&w.PascalStyler());
    Type(w.MemoFrame2, "x.");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(editor->AutoCompletionList()->DefaultItemStyle(), "");
    EXPECT_EQ(ItemTexts(editor), w.PascalStyler().AutoCompletionWords());
}

TEST_F(LiveParseTest, AnOpeningBracketTurnsThePopupIntoAParameterHint)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    TypeInBody(w, "Foo.Bar");
    const int bracket = editor->CaretX();
    Type(w.MemoFrame2, "(");
    EXPECT_TRUE(w.OpenParam());
    EXPECT_TRUE(w.Lock());
    EXPECT_EQ(w.BktPos(), QPoint(bracket, BodyLine));
    ASSERT_TRUE(editor->AutoCompletionShown());
    // The parameters of the routines whose names are close to the last name.
    const QStringList hint({"const A: Integer", "X: string; Y: string"});
    EXPECT_EQ(ItemTexts(editor), hint);
    EXPECT_TRUE(w.CodeInfo().PrevList().FIsParams);

    // Choosing the hint inserts nothing.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->AutoCompletionShown());
    EXPECT_EQ(editor->Line(BodyLine), "  Foo.Bar(");
    // A comma asks again and gets the kept parameters.
    Type(w.MemoFrame2, "1,");
    ASSERT_TRUE(editor->AutoCompletionShown());
    EXPECT_EQ(ItemTexts(editor), hint);
    // The closing bracket ends the mode and hides the popup.
    Type(w.MemoFrame2, ")");
    EXPECT_FALSE(editor->AutoCompletionShown());
    EXPECT_FALSE(w.OpenParam());
    EXPECT_FALSE(w.CodeInfo().PrevList().FIsParams);
    EXPECT_EQ(editor->Line(BodyLine), "  Foo.Bar(1,)");
}

TEST_F(LiveParseTest, TheHintEndsWhenTheCaretLeavesTheBracket)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    struct Case {
        const char *Move;
        int DX; // caret column relative to the bracket's
        int DY;
        bool StaysOn;
    };
    const Case cases[] = {
        {"right of the bracket", 1, 0, true},
        {"onto the bracket", 0, 0, false},
        {"to the previous line", 1, -1, false},
        {"to the next line", 1, 1, false},
    };
    for (const Case &c : cases) {
        TypeInBody(w, "Foo.Bar(");
        editor->HideAutoCompletion();
        ASSERT_TRUE(w.OpenParam()) << c.Move;
        const QPoint bracket = w.BktPos();
        editor->SetCaret(bracket.x() + c.DX, bracket.y() + c.DY);
        QApplication::processEvents();
        EXPECT_EQ(w.OpenParam(), c.StaysOn) << c.Move;
        EXPECT_EQ(w.Lock(), c.StaysOn) << c.Move;
        EXPECT_EQ(w.CodeInfo().PrevList().FIsParams, c.StaysOn) << c.Move;
        // Back right of the bracket: a mode once ended stays off.
        editor->SetCaret(bracket.x() + 1, bracket.y());
        QApplication::processEvents();
        EXPECT_EQ(w.OpenParam(), c.StaysOn) << c.Move;
        Type(w.MemoFrame2, ")");
        editor->LoadText(QString::fromUtf8(UnitText));
    }
}

TEST_F(LiveParseTest, TheRoutineUnderTheCaretFollowsIt)
{
    TfrmMain &w = StartPascal();
    Tick(w);
    TCodeEditor *editor = Editor(w);
    editor->SetCaret(2, BodyLine);
    QApplication::processEvents();
    ASSERT_TRUE(w.CodeInfo().CurrentMethod());
    EXPECT_EQ(w.CodeInfo().CurrentMethod()->Name(), "TFoo.Bar");
    // Inside TFoo.Bar the class's members are in scope.
    ci::TVar count;
    EXPECT_TRUE(w.CodeInfo().FindVariable("Count", count));
    editor->SetCaret(0, 1);
    QApplication::processEvents();
    EXPECT_FALSE(w.CodeInfo().CurrentMethod());
    EXPECT_EQ(w.CodeInfo().Log().back(), "CurrentMethod : nil");
}

TEST_F(LiveParseTest, ThePlatformMenuChoosesWhatLaterParsesDefine)
{
    TfrmMain &w = StartPascal();
    // The button opens the menu only in a Pascal pane; its context menu always.
    w.actChangeCCPlatform->trigger();
    EXPECT_TRUE(w.popupCCPlatform->isVisible());
    w.popupCCPlatform->hide();
    const QString plain = Home.path() + "/notes.txt";
    WriteFile(plain, "text\n");
    w.LoadFrameFromFile(plain, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.lbStyleSetting->text(), "Plain Text");
    w.actChangeCCPlatform->trigger();
    EXPECT_FALSE(w.popupCCPlatform->isVisible());
    emit w.btnCCPlatform->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(w.popupCCPlatform->isVisible());
    w.popupCCPlatform->hide();

    w.IOSMI->trigger();
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "IOS");
    EXPECT_EQ(w.CodeInfo().CurrentPlatform(), "IOS");
    // A sender that is no menu item changes nothing.
    w.ChangeCodeCompletionPlatform(w.lblCompile);
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "IOS");

    w.LoadFrameFromFile(UnitPath, w.MemoFrame2, 0, false);
    Editor(w)->LoadText("unit p;\ninterface\nvar\n{$IFDEF IOS}\n  OnIos: Integer;\n{$ENDIF}\n"
                        "{$IFDEF MSWINDOWS}\n  OnWindows: Integer;\n{$ENDIF}\nimplementation\nend.\n");
    Tick(w);
    ci::TVar found;
    EXPECT_TRUE(w.CodeInfo().FindVariable("OnIos", found));
    EXPECT_FALSE(w.CodeInfo().FindVariable("OnWindows", found));
    w.WindowsMI->trigger();
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "MSWINDOWS");
    EXPECT_EQ(w.CodeInfo().CurrentPlatform(), "MSWINDOWS");

    // Desktops may decorate menu texts with accelerators; the engine still gets the name.
    w.AndroidMI->setText("&ANDROID");
    w.AndroidMI->trigger();
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "ANDROID");
    EXPECT_EQ(w.CodeInfo().CurrentPlatform(), "ANDROID");
}

} // namespace
