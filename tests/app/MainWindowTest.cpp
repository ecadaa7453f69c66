/*
 * Tests of the main window, each run through the fixture: the window is started with a fresh
 * temporary home, driven by its actions, typed keys, clicks and close requests, then checked
 * through its widgets, the settings file it writes, and the messages and questions the scripted
 * prompter records. SectionsOf and SectionLines split the written settings text line by line, so
 * tests can compare the order of sections and keys exactly. TMemIniFile reads values by key where
 * order does not matter. The prompter's Answers and FileAnswers must be set before the Close or
 * save that uses them. Restart drops the current window before starting another, so the cases of a
 * loop share one home folder and whatever earlier windows left in it.
 */
#include "MainWindowFixture.h"

#include "MemIniFile.h"
#include "SyntaxStyler.h"
#include "uCodeCompleteInfo.h"
#include "uConst.h"
#include "uPluginUtils.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRunnable>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <atomic>

namespace {

QStringList SectionsOf(const QByteArray &text)
{
    QStringList sections;
    // Built once and shared by every call. MultilineOption makes ^ and $ match at each line, so
    // only a line that is a whole header counts. The greedy capture takes everything between the
    // first and last bracket: "[a]b]" gives "a]b".
    static const QRegularExpression header(QStringLiteral("^\\[(.*)\\]$"), QRegularExpression::MultilineOption);
    // globalMatch walks the matches in file order, so a section written twice is listed twice.
    for (auto it = header.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        sections << it.next().captured(1);
    return sections;
}

// The lines of one section, without its header.
QStringList SectionLines(const QByteArray &text, const QString &section)
{
    QStringList lines;
    bool inside = false;
    // Splits on line feeds alone. Lines before the first header are never gathered, because inside
    // starts false.
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        // Any line opening with a bracket switches the state, so a following section's lines are
        // never mixed into the one asked for.
        if (line.startsWith(QLatin1Char('['))) {
            // The header must match exactly, brackets included; "[Generals]" does not open
            // "General".
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        // Blank lines are dropped, so the empty line the writer puts between sections never shows
        // in the result.
        if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

using MainWindowTest = MainWindowFixture;

// With no settings file, the start makes the user folder under HOME and opens one untitled
// document in the middle pane, with the outer panes and their splitters hidden.
TEST_F(MainWindowTest, FirstStart)
{
    TfrmMain &w = Start();
    // GetPath ends with a slash, as UserFolder does, so the two compare as equal strings.
    EXPECT_EQ(GetPath(), UserFolder());
    EXPECT_TRUE(QFileInfo(UserFolder()).isDir());
    EXPECT_TRUE(w.MemoFrame1->isHidden());
    EXPECT_TRUE(w.MemoFrame2->isVisible());
    EXPECT_TRUE(w.MemoFrame3->isHidden());
    EXPECT_TRUE(w.Splitter2->isHidden());
    EXPECT_TRUE(w.Splitter3->isHidden());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame2->lbFileName->text(), "Untitled1");
    // The untitled name already lies in the user folder, while the path label stays empty until
    // the document has a real file.
    EXPECT_EQ(w.MemoFrame2->FPredFileName, UserFolder() + "Untitled1");
    EXPECT_EQ(w.MemoFrame2->lbFilePath->text(), "");
    EXPECT_EQ(w.lbStyleSetting->text(), "Plain Text");
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 1, Col 1");
    EXPECT_EQ(w.lblChangeCCPlatform->text(), "none");
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" - Quillborn v") + GetFileVersionStr());
    EXPECT_EQ(w.ActiveProjectDir(), UserFolder());
    ASSERT_EQ(w.WorkFiles().Count(), 1);
    EXPECT_EQ(w.WorkFiles().Item(0).FileName(), UserFolder() + "Untitled1");
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "WORKING FILES");
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->text(0), "");
    // Start defaults to TParses::ByTimer, so the parse timer is left running.
    EXPECT_TRUE(w.ParseTimer->isActive());
    EXPECT_TRUE(w.pnlSearchOption->isHidden());
    EXPECT_TRUE(w.rectAbout->isHidden());
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    EXPECT_EQ(w.PascalStyler().ComponentName(), "TMSFMXMemoPascalStyler1");
    const QStringList words = w.PascalStyler().AutoCompletionWords();
    ASSERT_EQ(words.size(), 118);
    // The first completion word of the Pascal styler is the first of the code-info Pascal
    // constants, compared as std::string.
    EXPECT_EQ(words.first().toStdString(), ci::TConst::PASCAL_CONST().front());

    // The settings of a first run.
    EXPECT_EQ(w.ThemeIndex(), 2);
    // This style lookup is the dark look of theme index 2. The theme test shows the light index
    // clearing it to an empty string.
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->StyleLookup(), "TMSFMXMemo1Style1");
    EXPECT_TRUE(w.TabControl1->isVisible());
    EXPECT_TRUE(w.Splitter1->isVisible());
    EXPECT_TRUE(w.PluginsPanel->isHidden());
    const TCodeEditor *editor = w.MemoFrame2->TMSFMXMemo1;
    EXPECT_TRUE(editor->GutterVisible());
    EXPECT_EQ(editor->GutterWidth(), 50.0);
    EXPECT_TRUE(editor->GutterShowLineNumbers());
    EXPECT_EQ(editor->TabSize(), 4);
    EXPECT_FALSE(editor->RightMarginVisible());
    EXPECT_EQ(editor->RightMarginColumn(), 80);
    EXPECT_EQ(w.edFoldersExclude->text(), "__history;__recovery");
    EXPECT_FALSE(w.edPathToRtl->text().isEmpty());
    // With no stored position, the window takes its design size of 712 by 480.
    EXPECT_EQ(w.size(), QSize(712, 480));
    const QSize screen = w.screen()->geometry().size();
    // The window is centred: half of 712 is 356 and half of 480 is 240, each taken back from the
    // screen's middle.
    EXPECT_EQ(w.pos(), QPoint(screen.width() / 2 - 356, screen.height() / 2 - 240));
}

TEST_F(MainWindowTest, ACommandLineFileOpensInPaneTwo)
{
    QDir().mkpath(Home.path() + "/project");
    const QString file = Home.path() + "/project/notes.txt";
    // The CRLF line ends are what make the status bar read "CRLF" below.
    WriteFile(file, "hello\r\nworld\r\n");
    TfrmMain &w = Start({file});
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, file);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "hello\r\nworld\r\n");
    EXPECT_EQ(w.MemoFrame2->lbFileName->text(), "notes.txt");
    // The path label holds the folder with a trailing slash, and the name label holds only the
    // file name.
    EXPECT_EQ(w.MemoFrame2->lbFilePath->text(), Home.path() + "/project/");
    EXPECT_EQ(w.lbCRLF->text(), "CRLF");
    EXPECT_EQ(w.lbEncoding->text(), "default");
    // The title starts with the name of the file's folder. FirstStart shows it empty when no file
    // is open.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("project - Quillborn v") + GetFileVersionStr());
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->text(0), "project");
    // The untouched first document is dropped from the working files.
    EXPECT_EQ(w.WorkFiles().Count(), 0);
}

TEST_F(MainWindowTest, ACommandLineNameThatIsNoFileIsTold)
{
    struct Case {
        const char *Name;
        QString Argument;
        QString Message;
    };
    // Neither missing.txt nor the folder "none" is created. Only the project folder exists, so the
    // third case names a folder.
    const QString missing = Home.path() + "/project/missing.txt";
    const QString folder = Home.path() + "/project";
    QDir().mkpath(folder);
    const Case cases[] = {
        {"missing file", missing, "cannot open " + missing + ": no such file"},
        {"missing folder", Home.path() + "/none/x.pas", "cannot open " + Home.path() + "/none/x.pas: no such file"},
        {"folder", folder, folder + " is a folder"},
    };
    for (const Case &c : cases) {
        // The prompter lives in the fixture across restarts, so its messages are cleared for each
        // case to expect exactly one.
        Prompter.Messages.clear();
        TfrmMain &w = Restart({c.Argument});
        // Exactly one message per case, naming the missing file or the folder.
        EXPECT_EQ(Prompter.Messages, QStringList({c.Message})) << c.Name;
        // The start goes on with its new document.
        EXPECT_EQ(w.MemoFrame2->FPredFileName, UserFolder() + "Untitled1") << c.Name;
    }
}

TEST_F(MainWindowTest, SettingsAreWrittenOnCloseInTheirOrder)
{
    Start();
    // Nothing was changed, so the close is accepted without a question and settings.ini is
    // written.
    ASSERT_TRUE(Close());
    const QByteArray text = ReadFile(SettingsPath());
    // The sections come out in this fixed order, whatever order the settings were read in.
    EXPECT_EQ(SectionsOf(text), QStringList({"Stylers", "Theme", "Controls", "MemoGutterFontColor", "SearchInFiles",
                                             "General", "Position"}));
    EXPECT_EQ(SectionLines(text, "Theme"), QStringList({"Index=2"}));
    EXPECT_EQ(SectionLines(text, "Controls"),
              QStringList({"PluginsPanel.Visible=0", "TabControl1.Visible=1", "Splitter1.Visible=1"}));
    // Colours are stored as signed 32-bit integers of their unsigned alpha-colour value.
    EXPECT_EQ(SectionLines(text, "MemoGutterFontColor"), QStringList({"Light=-16777216", "Dark=-5658199"}));
    const QStringList search = SectionLines(text, "SearchInFiles");
    ASSERT_EQ(search.size(), 6);
    // The RTL default depends on the machine, so only its key is checked.
    EXPECT_TRUE(search[0].startsWith("RTL="));
    EXPECT_EQ(search.mid(1), QStringList({"SearchPath=", "FileNameMask=", "FoldersInclude=",
                                          "FoldersExclude=__history;__recovery", "CaseSensitive=0"}));
    EXPECT_EQ(SectionLines(text, "General"),
              QStringList({"ShowActiveLine=0", "ShowActiveLineIndicator=0", "AutoOpenForm=1", "MarginVisible=0",
                           "MarginColumn=80", "GutterVisible=1", "GutterLine=1", "GutterZeroes=0", "GutterWidth=50",
                           "TabStop=0", "TabSize=4", "SmartSize=0", "WantTab=1"}));
    const QStringList position = SectionLines(text, "Position");
    ASSERT_EQ(position.size(), 5);
    EXPECT_EQ(position[0], "FullScreen=0");
    // Left and Top depend on the screen the window was centred on, so only their keys are checked.
    EXPECT_TRUE(position[1].startsWith("Left="));
    EXPECT_TRUE(position[2].startsWith("Top="));
    EXPECT_EQ(position.mid(3), QStringList({"Width=712", "Height=480"}));

    // Every styler element, then the five other colours, styler by styler.
    QStringList keys;
    // The expected keys are rebuilt from the live stylers: each element's Info name, then five
    // fixed colour names, styler after styler, each prefixed with the styler's component name.
    for (const auto &styler : Window->Stylers()) {
        for (const TStylerElement &e : styler->AllStyles())
            keys << styler->ComponentName() + "." + e.Info;
        for (const char *other : {"CommentStyle", "NumberStyle", "HighlightStyle", "HighlightStyleBackground", "URLStyle"})
            keys << styler->ComponentName() + "." + other;
    }
    QStringList written;
    for (const QString &line : SectionLines(text, "Stylers")) {
        written << line.section('=', 0, 0);
        bool ok = false;
        // Each value must parse as an integer; the check prints the line that does not.
        line.section('=', 1).toInt(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
    }
    EXPECT_EQ(written, keys);
    // The Pascal styler comes first, and its first element is "Pascal Standard Default".
    EXPECT_EQ(keys.first(), "TMSFMXMemoPascalStyler1.Pascal Standard Default");
}

TEST_F(MainWindowTest, SettingsAreReadBackAndWrittenAgain)
{
    // Every value differs from a first run's, so each check below shows a value read rather than a
    // default kept.
    WriteSettings("[Stylers]\n"
                  "TMSFMXMemoPascalStyler1.Pascal Standard Default=-16776961\n"
                  "TMSFMXMemoSQLStyler1.CommentStyle=-256\n"
                  "[Theme]\nIndex=1\n"
                  "[Controls]\nPluginsPanel.Visible=1\nTabControl1.Visible=0\nSplitter1.Visible=0\n"
                  "[MemoGutterFontColor]\nLight=-65536\nDark=-1\n"
                  "[SearchInFiles]\nRTL=/opt/rtl\nSearchPath=/src\nFileNameMask=*.pas\nFoldersInclude=a;b\n"
                  "FoldersExclude=c\nCaseSensitive=1\n"
                  "[General]\nShowActiveLine=1\nShowActiveLineIndicator=1\nAutoOpenForm=0\nMarginVisible=1\n"
                  "MarginColumn=100\nGutterVisible=1\nGutterLine=0\nGutterZeroes=1\nGutterWidth=30\nTabStop=1\n"
                  "TabSize=8\nSmartSize=1\nWantTab=0\n"
                  "[Position]\nFullScreen=0\nLeft=20\nTop=30\nWidth=600\nHeight=400\n");
    TfrmMain &w = Start();
    EXPECT_EQ(w.ThemeIndex(), 1);
    // All three panes are checked, the hidden ones too, so the settings reach every editor and not
    // just the current one.
    for (TMemoFrame *frame : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3}) {
        const TCodeEditor *e = frame->TMSFMXMemo1;
        // Theme index 1 clears the style lookup that the dark theme sets.
        EXPECT_EQ(e->StyleLookup(), "");
        // Light=-65536 read as 32 bits is 0xFFFF0000, the colour expected here.
        EXPECT_EQ(e->GutterFontColor(), 0xFFFF0000u);
        EXPECT_TRUE(e->ActiveLineVisible());
        EXPECT_TRUE(e->ActiveLineIndicator());
        EXPECT_TRUE(e->RightMarginVisible());
        EXPECT_EQ(e->RightMarginColumn(), 100);
        EXPECT_FALSE(e->GutterShowLineNumbers());
        EXPECT_TRUE(e->GutterShowLeadingZeroes());
        EXPECT_EQ(e->GutterWidth(), 30.0);
        EXPECT_TRUE(e->TabStop());
        EXPECT_EQ(e->TabSize(), 8);
        EXPECT_TRUE(e->SmartTabs());
        EXPECT_FALSE(e->WantTab());
    }
    EXPECT_FALSE(w.MemoSettings().FAutoOpen);
    EXPECT_TRUE(w.PluginsPanel->isVisible());
    EXPECT_TRUE(w.TabControl1->isHidden());
    EXPECT_TRUE(w.Splitter1->isHidden());
    // Dark=-1 read as 32 bits is 0xFFFFFFFF.
    EXPECT_EQ(w.MemoGutterDarkFontColor(), 0xFFFFFFFFu);
    EXPECT_EQ(w.RTLPath(), "/opt/rtl");
    EXPECT_EQ(w.edPathToRtl->text(), "/opt/rtl");
    EXPECT_EQ(w.SearchPath(), "/src");
    EXPECT_EQ(w.edFileNameMask->text(), "*.pas");
    EXPECT_EQ(w.edFoldersInclude->text(), "a;b");
    EXPECT_EQ(w.edFoldersExclude->text(), "c");
    EXPECT_TRUE(w.chkCaseSensitive->isChecked());
    EXPECT_EQ(w.pos(), QPoint(20, 30));
    EXPECT_EQ(w.size(), QSize(600, 400));
    // -16776961 is 0xFF0000FF, and -256 below is 0xFFFFFF00. Both land in the styler named by the
    // key's prefix.
    EXPECT_EQ(w.GetSyntaxStylerByName("Pascal")->AllStyles()[0].FontColor, 0xFF0000FFu);
    EXPECT_EQ(w.GetSyntaxStylerByName("SQL")->Color(TStylerColor::Comment), 0xFFFFFF00u);

    const QString before = Home.path() + "/before.ini";
    // The file is copied first because the close rewrites it in place.
    ASSERT_TRUE(QFile::copy(SettingsPath(), before));
    ASSERT_TRUE(Close());
    const TMemIniFile original(before);
    const TMemIniFile written(SettingsPath());
    // Every key of the original must come back as the same string. The different defaults "?" and
    // "!" make a dropped key fail instead of matching.
    for (const QString &section : original.ReadSections())
        for (const QString &key : original.ReadSection(section))
            EXPECT_EQ(written.ReadString(section, key, "?"), original.ReadString(section, key, "!"))
                << key.toStdString();
    // The two styler keys are checked again as integers, since they hold the colours read in
    // above.
    EXPECT_EQ(written.ReadInteger("Stylers", "TMSFMXMemoPascalStyler1.Pascal Standard Default", 0), -16776961);
    EXPECT_EQ(written.ReadInteger("Stylers", "TMSFMXMemoSQLStyler1.CommentStyle", 0), -256);
}

TEST_F(MainWindowTest, UnknownKeysAndSectionsAreKept)
{
    WriteSettings("; my notes\n[Custom]\nFoo=bar\n[General]\nExtra=42\nTabSize=2\n");
    Start();
    ASSERT_TRUE(Close());
    const QByteArray text = ReadFile(SettingsPath());
    // A leading comment line, an unknown section and an unknown key within a known section all
    // survive the rewrite, each section followed by a blank line.
    EXPECT_TRUE(text.startsWith("; my notes\n\n[Custom]\nFoo=bar\n\n[General]\nExtra=42\nTabSize=2\n")) << text.constData();
    // The sections kept from the old file stay first, ahead of the ones the window adds.
    EXPECT_EQ(SectionsOf(text).mid(0, 2), QStringList({"Custom", "General"}));
}

TEST_F(MainWindowTest, FullScreenKeepsTheStoredPlace)
{
    WriteSettings("[Position]\nFullScreen=1\nLeft=10\nTop=11\nWidth=500\nHeight=300\n");
    TfrmMain *w = &Start();
    EXPECT_TRUE(w->isFullScreen());
    ASSERT_TRUE(Close());
    QStringList position = SectionLines(ReadFile(SettingsPath()), "Position");
    // While full screen, the stored place is kept as it was read, not replaced by the full-screen
    // geometry.
    EXPECT_EQ(position, QStringList({"FullScreen=1", "Left=10", "Top=11", "Width=500", "Height=300"}));

    w = &Restart();
    EXPECT_TRUE(w->isFullScreen());
    // Leaving full screen lets the move and resize below become the place that is written.
    w->actToggleFullscreenExecute();
    QApplication::processEvents();
    EXPECT_FALSE(w->isFullScreen());
    w->move(40, 50);
    w->resize(640, 420);
    ASSERT_TRUE(Close());
    position = SectionLines(ReadFile(SettingsPath()), "Position");
    EXPECT_EQ(position, QStringList({"FullScreen=0", "Left=40", "Top=50", "Width=640", "Height=420"}));

    w = &Restart();
    EXPECT_FALSE(w->isFullScreen());
    EXPECT_EQ(w->geometry().size(), QSize(640, 420));
    EXPECT_EQ(w->pos(), QPoint(40, 50));
}

TEST_F(MainWindowTest, AWindowPlacedOffEveryScreenIsCentred)
{
    // No FullScreen key is given. A place far off every screen is dropped and the stored size is
    // centred: 500/2 is 250 and 300/2 is 150.
    WriteSettings("[Position]\nLeft=-20000\nTop=-20000\nWidth=500\nHeight=300\n");
    TfrmMain &w = Start();
    const QSize screen = w.screen()->geometry().size();
    EXPECT_EQ(w.size(), QSize(500, 300));
    EXPECT_EQ(w.pos(), QPoint(screen.width() / 2 - 250, screen.height() / 2 - 150));
}

TEST_F(MainWindowTest, OddValuesOfTheFile)
{
    // Index 3 names no theme, and "many" is not a number, so the tab size stays at its default of
    // 4.
    WriteSettings("[Theme]\nIndex=3\n[General]\nGutterWidth=120\nTabSize=many\n");
    TfrmMain &w = Start();
    // No theme command runs: the design look stays.
    EXPECT_EQ(w.ThemeIndex(), 3);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->StyleLookup(), "TMSFMXMemo1Style1");
    // The width is read but not applied; the gutter's own width is written back.
    EXPECT_EQ(w.MemoSettings().FGutterWidth, 120.0f);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->GutterWidth(), 50.0);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->TabSize(), 4);
    ASSERT_TRUE(Close());
    const TMemIniFile written(SettingsPath());
    // The odd theme index is written back unchanged.
    EXPECT_EQ(written.ReadInteger("Theme", "Index", 0), 3);
    // The gutter value written is the editor's 50, not the 120 that was read.
    EXPECT_EQ(written.ReadString("General", "GutterWidth", ""), "50");
}

TEST_F(MainWindowTest, AFractionalGutterWidthIsWrittenBackAsRead)
{
    WriteSettings("[General]\nGutterWidth=45.3\n");
    Start();
    ASSERT_TRUE(Close());
    // The fraction survives as text; it is neither rounded nor padded.
    EXPECT_EQ(TMemIniFile(SettingsPath()).ReadString("General", "GutterWidth", ""), "45.3");
}

TEST_F(MainWindowTest, TheCurrentPanesEditorIsWhatGetsSaved)
{
    TfrmMain &w = Start();
    // Two panes are open from here on. Each gets its own tab size and focus moves to pane two, so
    // the saved value shows which editor the close reads.
    w.actSplitEditorExecute(2);
    w.MemoFrame1->TMSFMXMemo1->SetTabSize(7);
    w.SetMemoFocus(w.MemoFrame2);
    w.MemoFrame2->TMSFMXMemo1->SetTabSize(3);
    // A path typed into the field, with no other step, is what the close writes and the next start
    // reads.
    w.edPathToRtl->setText("/typed/rtl");
    ASSERT_TRUE(Close());
    const TMemIniFile written(SettingsPath());
    EXPECT_EQ(written.ReadInteger("General", "TabSize", 0), 3);
    EXPECT_EQ(written.ReadString("SearchInFiles", "RTL", ""), "/typed/rtl");
    EXPECT_EQ(Restart().RTLPath(), "/typed/rtl");
}

TEST_F(MainWindowTest, ThemesSwitchTheEditorsAndTheImages)
{
    TfrmMain &w = Start();
    // The light theme is index 1. It clears the style lookup and sets black text and the light
    // gutter colour on every pane, the hidden third included.
    w.actLightThemeExecute();
    EXPECT_EQ(w.ThemeIndex(), 1);
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->StyleLookup(), "");
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->FontColor(), TAlphaColors::Black);
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->GutterFontColor(), w.MemoGutterLightFontColor());
    // The close button of a pane gets an icon from the light theme's images.
    EXPECT_FALSE(w.MemoFrame1->btnCloseFrame->icon().isNull());
    w.actDarkThemeExecute();
    EXPECT_EQ(w.ThemeIndex(), 2);
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->StyleLookup(), "TMSFMXMemo1Style1");
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->FontColor(), TAlphaColors::WhiteSmoke);
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->GutterFontColor(), w.MemoGutterDarkFontColor());
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheCloseGoesOn)
{
    // The settings path is taken by a folder, so the write must fail.
    QDir().mkpath(SettingsPath()); // a folder where the file should be
    Start();
    // The failed write does not stop the close.
    EXPECT_TRUE(Close());
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save settings: "));
    // The folder in the way is left as it was.
    EXPECT_TRUE(QFileInfo(SettingsPath()).isDir());
}

// Close questions.

TEST_F(MainWindowTest, NothingChangedClosesWithoutAQuestion)
{
    Start();
    EXPECT_TRUE(Close());
    // No question was asked, because no pane was changed.
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

TEST_F(MainWindowTest, ChangedPanesAreAskedUntilACancelKeepsTheWindow)
{
    TfrmMain &w = Start();
    // Two panes are open, and each gets its own typed text so that both are changed.
    w.actSplitEditorExecute(2);
    Type(w.MemoFrame1, "one");
    Type(w.MemoFrame2, "two");
    ASSERT_TRUE(w.MemoFrame1->FMemoChanged);
    ASSERT_TRUE(w.MemoFrame2->FMemoChanged);
    // The file is removed to show that the settings are written even when the close is refused.
    QFile::remove(SettingsPath());
    // Cancel on the first pane ends the close there: only pane one is asked, and nothing changes.
    Prompter.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_EQ(Prompter.Questions,
              QStringList(1, "Text of \"" + w.MemoFrame1->lbFileName->text() + "\" has been changed. Save changes?"));
    EXPECT_TRUE(QFileInfo::exists(SettingsPath()));
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "one");

    // The Cancel of the next pane keeps the window, and with it the edits answered No.
    Prompter.Answers = {TModalResult::No, TModalResult::Cancel};
    EXPECT_FALSE(Close());
    // Questions pile up across closes: the earlier one plus pane one's and pane two's makes 3.
    EXPECT_EQ(Prompter.Questions.size(), 3);
    // Answering No to pane one left its edit and changed flag alone, because pane two's Cancel
    // kept the window.
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "one");
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "two");
}

TEST_F(MainWindowTest, YesSavesThePaneAndCloses)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "program x;");
    const QString target = Home.path() + "/x";
    Prompter.Answers = {TModalResult::Yes};
    // The third value, 1, picks the kind whose .pas extension is added to the bare name x given
    // here.
    Prompter.FileAnswers = {{true, target, 1}};
    EXPECT_TRUE(Close());
    // The save request suggests the document's bare name.
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].FileName, "Untitled1");
    EXPECT_EQ(ReadFile(target + ".pas"), "program x;");
    // After the save, the pane holds the new name with its extension.
    EXPECT_EQ(w.MemoFrame2->FPredFileName, target + ".pas");
}

TEST_F(MainWindowTest, YesWithACancelledOrFailedSaveKeepsTheWindowAndTheText)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "keep me");
    Prompter.Answers = {TModalResult::Yes};
    // Yes with no file answer queued saves nothing, so the close is refused and the text kept.
    EXPECT_FALSE(Close());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "keep me");
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);

    Prompter.Answers = {TModalResult::Yes};
    // The folders of this path do not exist, so the save fails with an error.
    Prompter.FileAnswers = {{true, Home.path() + "/missing/folder/x.txt", 1}};
    EXPECT_FALSE(Close());
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    // A failed save leaves the pane under its untitled name.
    EXPECT_EQ(w.MemoFrame2->FPredFileName, UserFolder() + "Untitled1");

    // A question closed without an answer keeps everything too.
    Prompter.Answers = {TModalResult::None};
    EXPECT_FALSE(Close());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "keep me");
}

TEST_F(MainWindowTest, ChangedWorkingFilesAreAskedAbout)
{
    struct Case {
        TModalResult Answer;
        bool Closes;
    };
    // Yes and Cancel both keep the window here and only No closes it. Each case restarts, so they
    // share one home folder.
    for (const Case &c : {Case{TModalResult::Yes, false}, Case{TModalResult::Cancel, false}, Case{TModalResult::No, true}}) {
        TfrmMain &w = Restart();
        Type(w.MemoFrame2, "parked");
        w.actNewFileExecute(); // parks the changed Untitled1
        QApplication::processEvents();
        ASSERT_EQ(w.WorkFiles().GetModifiedCount(), 1);
        // Cleared per case because the prompter is shared across restarts.
        Prompter.Questions.clear();
        Prompter.Answers = {c.Answer};
        EXPECT_EQ(Close(), c.Closes);
        EXPECT_EQ(Prompter.Questions, QStringList({"There are some unsaved WorkFiles. Save changes?"}));
        // No document was saved; the plugin list is written by each window's release.
        QStringList files = QDir(UserFolder()).entryList(QDir::Files);
        files.removeAll(QStringLiteral("filePlugins.plugins"));
        // Only the settings file is left, so no answer wrote the parked document.
        EXPECT_EQ(files, QStringList({"settings.ini"}));
    }
}

TEST_F(MainWindowTest, ReleaseStepsAllRunAndBackgroundTasksEndFirst)
{
    QStringList order;
    // RunEachStep goes on past a step that throws and collects the message of each failure in
    // order.
    const QStringList failures = RunEachStep({
        [&] { order << "a"; },
        [&] {
            order << "b";
            throw std::runtime_error("b failed");
        },
        [&] { order << "c"; },
    });
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    EXPECT_EQ(failures, QStringList({"b failed"}));

    TfrmMain &w = Start();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The task sleeps 150 ms, so it is still running when the window is dropped.
    w.TaskPool().start([finished] {
        QThread::msleep(150);
        *finished = true;
    });
    Window.reset();
    // Destroying the window waited for the pool's task to end.
    EXPECT_TRUE(*finished);
}

TEST_F(MainWindowTest, StartFailsClearlyWhenTheUserFolderCannotBeMade)
{
    QDir().mkpath(Home.path() + "/Documents");
    // A plain file named like the user folder stops the folder from being made, and the start
    // throws.
    WriteFile(Home.path() + "/Documents/Quillborn", "a file in the way");
    EXPECT_THROW(Start(), std::runtime_error);
}

TEST_F(MainWindowTest, ShortcutsAreControlCombinations)
{
    TfrmMain &w = Start();
    EXPECT_EQ(w.actFind->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(w.actSearchInFiles->shortcut(), QKeySequence("Ctrl+Alt+S"));
    EXPECT_EQ(w.actToggleFullscreen->shortcut(), QKeySequence("F11"));
    EXPECT_EQ(w.actGotoFile->shortcut(), QKeySequence("Ctrl+Alt+F"));
    // Save has no shortcut of its own.
    EXPECT_TRUE(w.actSaveFile->shortcut().isEmpty());
    EXPECT_EQ(w.actGotoLine->toolTip(), "Go to line..");
    EXPECT_EQ(w.actUndo->toolTip(), "Undo");
    EXPECT_FALSE(w.actOnAfterSaveMemo->isVisible());
    // A zero shortcut gives an empty key sequence.
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
}

TEST_F(MainWindowTest, SideBarToggleAndMinimumWidth)
{
    TfrmMain &w = Start();
    w.Splitter1->hide();
    // Each toggle flips the two widgets, so starting from a hidden splitter, the tab control and
    // the splitter end in opposite states.
    w.actToggleSideBarExecute();
    EXPECT_TRUE(w.TabControl1->isHidden());
    EXPECT_FALSE(w.Splitter1->isHidden());
    w.actToggleSideBarExecute();
    EXPECT_FALSE(w.TabControl1->isHidden());
    EXPECT_TRUE(w.Splitter1->isHidden());
    // The splitter is shown again so the drag below has a handle to grab.
    w.Splitter1->show();
    QApplication::processEvents();

    const int start = w.TabControl1->width();
    // The side bar's width at start is 224.
    EXPECT_EQ(start, 224);
    QTest::mousePress(w.Splitter1, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(w.Splitter1, QPoint(2 - 200, 50));
    QTest::mouseRelease(w.Splitter1, Qt::LeftButton, {}, QPoint(2 - 200, 50));
    QApplication::processEvents();
    // A drag 200 px to the left would leave 224 - 200 = 24, but the width stops at its minimum of
    // 100.
    EXPECT_EQ(w.TabControl1->width(), 100);
}

} // namespace

TEST_F(MainWindowTest, TheEngineSearchesTheRtlPathOfTheSettings)
{
    WriteSettings("[SearchInFiles]\nRTL=/opt/rtl\n");
    TfrmMain &w = Start();
    // With no file open, only the RTL path from the settings is searched.
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList({"/opt/rtl"}));
    EXPECT_EQ(w.CodeInfo().CurrentPlatform(), "MSWINDOWS");
}

// A Pascal pane that becomes current or takes a file adds its file's folder to the search path;
// a pane of another language leaves the path as it was.
TEST_F(MainWindowTest, APascalPaneMadeCurrentAddsItsFolderToTheSearchPath)
{
    WriteSettings("[SearchInFiles]\nRTL=/opt/rtl\n");
    QDir(Home.path()).mkpath("src");
    QDir(Home.path()).mkpath("other");
    const QString unit = Home.path() + "/src/u.pas";
    const QString other = Home.path() + "/other/v.pas";
    const QString sql = Home.path() + "/q.sql";
    // Each file holds one short line, enough to load.
    for (const QString &file : {unit, other, sql}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    TfrmMain &w = Start({unit});
    // The list holds the RTL path, then the Pascal file's folder with a trailing slash.
    const ci::TStringList inSrc{"/opt/rtl", (Home.path() + "/src/").toStdString()};
    const ci::TStringList inOther{"/opt/rtl", (Home.path() + "/other/").toStdString()};
    // The current pane took a Pascal file at start.
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);
    // A pane of another syntax leaves the path as it was.
    w.actSplitEditorExecute(2);
    // An SQL file in pane one, even once that pane is current, leaves pane two's folder in the
    // list.
    w.LoadFrameFromFile(sql, w.MemoFrame1, 0, false);
    w.SetMemoFocus(w.MemoFrame1);
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);
    // A Pascal file taken by the current pane replaces the folder instead of adding a second one.
    w.LoadFrameFromFile(other, w.MemoFrame1, 0, false);
    EXPECT_EQ(w.CodeInfo().PathList(), inOther);
    // Moving focus between the two Pascal panes swaps the folder each time.
    w.SetMemoFocus(w.MemoFrame2);
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);
    w.SetMemoFocus(w.MemoFrame1);
    EXPECT_EQ(w.CodeInfo().PathList(), inOther);

    // A new document has no file yet, so no folder to search; saved under the name it was given,
    // it lies in the folder of that name.
    w.NewFile(w.MemoFrame1);
    // The new document's name already points into src, though its path label stays empty.
    const QString untitled = w.MemoFrame1->FPredFileName;
    ASSERT_EQ(QFileInfo(untitled).absolutePath(), Home.path() + "/src");
    EXPECT_TRUE(w.MemoFrame1->lbFilePath->text().isEmpty());
    w.MemoFrame1->TMSFMXMemo1->LoadText("unit Untitled1;\n");
    w.MemoFrame1->TMSFMXMemo1->SetModified(true);
    // With no saved file yet, the list holds the RTL path alone.
    EXPECT_EQ(w.CodeInfo().PathList(), ci::TStringList{"/opt/rtl"});
    // Saved under that very name: the last kind of the list appends no extension.
    Prompter.FileAnswers = {{true, untitled, 18}};
    // The save writes the untitled file under src, and the folder comes back.
    w.actSaveFileExecute();
    ASSERT_TRUE(QFileInfo::exists(untitled));
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);

    // An image shown in a pane that showed Pascal text is no Pascal file.
    const QString image = Home.path() + "/pictures/p.png";
    QDir(Home.path()).mkpath("pictures");
    ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(image));
    // Pane one shows Pascal text again first, so the image that follows replaces a Pascal file.
    w.LoadFrameFromFile(other, w.MemoFrame1, 0, false);
    ASSERT_EQ(w.CodeInfo().PathList(), inOther);
    w.LoadFrameFromFile(image, w.MemoFrame1, 0, false);
    // The image leaves the path as it was.
    EXPECT_EQ(w.CodeInfo().PathList(), inOther);
    w.SetMemoFocus(w.MemoFrame2);
    // Pane one now shows an image, so focusing it keeps the src folder that pane two set.
    w.SetMemoFocus(w.MemoFrame1);
    EXPECT_EQ(w.CodeInfo().PathList(), inSrc);
}
