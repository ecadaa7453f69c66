/*
 * Drives the main window's three editor panes through splitting, closing, typing, clicks and keys,
 * dropped files, the go-to panel, saving and the choice of syntax styler. Each test starts a
 * window from MainWindowFixture, often on files made with MakeFile, and acts through the window's
 * actions or simulated input. It then checks the panes, splitters and working-file entries, and
 * what the fixture's prompter was asked or shown. The prompter also supplies answers: Answers for
 * save questions and FileAnswers for file pickers.
 */
#include "MainWindowFixture.h"

#include "SyntaxStyler.h"
#include "Splitter.h"
#include "uWorkFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

namespace {

// Fixture adding the pane widths the splitter layout is expected to give.
class PanesTest : public MainWindowFixture {
protected:
    // Width of each of two shown panes: a Layout2 1000 wide gives 1000 / 2 - 8 = 492.
    double Half() const { return Window->Layout2->width() / 2.0 - 8; }
    // Width of each of three shown panes: a Layout2 1000 wide gives 1000 / 3 - 8, about 325.33.
    double Third() const { return Window->Layout2->width() / 3.0 - 8; }
};

TEST_F(PanesTest, SplittingShowsTheNextPaneWithTheSameDocument)
{
    const QString file = MakeFile("unit1.pas", "unit unit1;\n");
    TfrmMain &w = Start({file});
    // Splitting from pane 2 opens pane 1 on the same file and text, shows only Splitter2, makes
    // pane 1 current and keeps the Pascal styler of the .pas file.
    w.actSplitEditorExecute(2);
    EXPECT_TRUE(w.MemoFrame1->isVisible());
    EXPECT_TRUE(w.Splitter2->isVisible());
    EXPECT_TRUE(w.Splitter3->isHidden());
    EXPECT_EQ(w.MemoFrame1->FPredFileName, file);
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "unit unit1;\n");
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_EQ(w.lbStyleSetting->text(), "Pascal");
    EXPECT_DOUBLE_EQ(w.PaneWidth(w.MemoFrame1), Half());
    EXPECT_DOUBLE_EQ(w.PaneWidth(w.MemoFrame2), Half());

    // Pane 1 asking opens pane 3, the only hidden one; with three panes shown, no split button is
    // left.
    w.actSplitEditorExecute(1);
    EXPECT_TRUE(w.MemoFrame3->isVisible());
    EXPECT_TRUE(w.Splitter3->isVisible());
    for (TMemoFrame *frame : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3}) {
        EXPECT_TRUE(frame->btnSplitEditor->isHidden());
        EXPECT_DOUBLE_EQ(w.PaneWidth(frame), Third());
    }
    // With every pane shown there is nowhere to split to, so SplitEditor returns null.
    EXPECT_EQ(w.SplitEditor(2), nullptr);
    // The widgets take their widths only after the event loop lays them out; they are compared
    // after rounding to whole pixels.
    QApplication::processEvents();
    EXPECT_EQ(w.MemoFrame1->width(), qRound(Third()));
    EXPECT_EQ(w.MemoFrame3->width(), qRound(Third()));
}

// Two panes on one file with edits of their own: the pane a split opens shows the text of the
// pane whose split was asked for, not that of another pane on the file.
TEST_F(PanesTest, ASplitShowsTheTextOfThePaneItWasAskedFor)
{
    const QString a = MakeFile("a.txt", "a");
    // Each asking pane gets a fresh window, so the second round does not inherit the first round's
    // edits.
    for (const int asked : {1, 2}) {
        TfrmMain &w = Restart({a});
        w.actSplitEditorExecute(2);
        ASSERT_EQ(w.MemoFrame1->FPredFileName, a);
        // Both panes now hold edits of their own on the same file, so the text a split copies
        // tells which pane it came from.
        Type(w.MemoFrame1, "L");
        Type(w.MemoFrame2, "R");
        w.actSplitEditorExecute(asked);
        TMemoFrame *opened = w.MemoFrame3;
        ASSERT_TRUE(opened->isVisible()) << asked;
        EXPECT_EQ(opened->FPredFileName, a) << asked;
        // The typed letter stands ahead of the file's "a"; the copied text keeps the changed mark.
        EXPECT_EQ(opened->TMSFMXMemo1->Text().toStdString(), asked == 1 ? "La" : "Ra") << asked;
        EXPECT_TRUE(opened->Changed()) << asked;
        EXPECT_EQ(w.SelectedFrame(), opened) << asked;
        EXPECT_TRUE(Prompter.Questions.isEmpty()) << asked;
    }
}

// Edits that a pane left in the working files as it took another file do not stand in for the
// text of the pane a split was asked for; they stay where they are.
TEST_F(PanesTest, ASplitShowsItsPanesTextOverEditsLeftInTheWorkingFiles)
{
    const QString a = MakeFile("a.txt", "a");
    const QString b = MakeFile("b.txt", "b");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    Type(w.MemoFrame1, "L");
    // Pane 1 moves to b while changed, leaving "La" in a's working-files entry.
    w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
    Type(w.MemoFrame2, "R");
    w.actSplitEditorExecute(2);
    ASSERT_TRUE(w.MemoFrame3->isVisible());
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->Text().toStdString(), "Ra");
    // a's entry still holds pane 1's edit, marked as not yet taken by any pane.
    const TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->HoldsUntakenEdits());
    EXPECT_EQ(item->FStream, "La");
}

// Any other opening of a file that several panes show with edits of their own takes the text of
// the first of them in pane order.
TEST_F(PanesTest, OtherOpeningsOfAFileInSeveralPanesTakeTheFirstPanesText)
{
    const QString a = MakeFile("a.txt", "a");
    const QString b = MakeFile("b.txt", "b");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    w.actSplitEditorExecute(1);
    ASSERT_EQ(w.MemoFrame3->FPredFileName, a);
    // Pane 3 leaves a for b, so bringing a back into it is an opening other than a split.
    w.LoadFrameFromFile(b, w.MemoFrame3, 0, false);
    ASSERT_EQ(w.MemoFrame3->FPredFileName, b);
    // Pane 2 is edited before pane 1, so the expected "La" shows that pane order, not the latest
    // edit, picks the text.
    Type(w.MemoFrame2, "R");
    Type(w.MemoFrame1, "L");
    ClickPane(w, w.MemoFrame3);
    // Pane 3 is current, so the folder list opens a.txt in it.
    ClickInFolderList(w, "a.txt");
    EXPECT_EQ(w.MemoFrame3->FPredFileName, a);
    EXPECT_EQ(w.MemoFrame3->TMSFMXMemo1->Text().toStdString(), "La");
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

TEST_F(PanesTest, SplitPreferences)
{
    // One SplitEditor call: the asking pane's tag, the hidden state of panes 1 to 3 before it, the
    // tag of the pane expected to show (0 for none) and the splitter expected to show with it.
    struct Case {
        int Caller;
        bool Hidden1, Hidden2, Hidden3;
        int Shown;
        const char *Splitter;
    };
    // Pane 1 prefers pane 2 and then 3, pane 2 prefers 1 and then 3, and pane 3 prefers 1 and then
    // 2. Tags 0 and 4, and a layout with all three shown, give null, which GetMemoFrameByTag(0) is
    // expected to match.
    const Case cases[] = {
        {1, false, true, true, 2, "Splitter2"}, {1, false, false, true, 3, "Splitter3"},
        {2, true, false, true, 1, "Splitter2"}, {2, false, false, true, 3, "Splitter3"},
        {3, true, true, false, 1, "Splitter3"}, {3, false, true, false, 2, "Splitter2"},
        {2, false, false, false, 0, nullptr},   {0, true, false, true, 0, nullptr},
        {4, true, false, true, 0, nullptr},
    };
    TfrmMain &w = Start();
    for (const Case &c : cases) {
        w.MemoFrame1->setHidden(c.Hidden1);
        w.MemoFrame2->setHidden(c.Hidden2);
        w.MemoFrame3->setHidden(c.Hidden3);
        // Both splitters are hidden first so that only the one the call shows counts.
        w.Splitter2->hide();
        w.Splitter3->hide();
        TMemoFrame *shown = w.SplitEditor(c.Caller);
        EXPECT_EQ(shown, w.GetMemoFrameByTag(c.Shown)) << c.Caller;
        if (c.Splitter) {
            EXPECT_FALSE(w.findChild<TSplitter *>(c.Splitter)->isHidden()) << c.Caller;
            EXPECT_FALSE(shown->isHidden());
        }
    }
}

TEST_F(PanesTest, ClosingTheMiddlePaneHidesBothSplitters)
{
    TfrmMain &w = Start();
    w.actSplitEditorExecute(2);
    w.actSplitEditorExecute(1);
    ASSERT_EQ(w.MemoFrameVisibleCount(), 3);
    // Closing the middle of three panes leaves panes 1 and 3 at half width each with neither
    // splitter shown, makes pane 1 current and gives it its split button back.
    w.actClosePaneExecute(2);
    EXPECT_TRUE(w.MemoFrame2->isHidden());
    EXPECT_TRUE(w.Splitter2->isHidden());
    EXPECT_TRUE(w.Splitter3->isHidden());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_DOUBLE_EQ(w.PaneWidth(w.MemoFrame1), Half());
    EXPECT_DOUBLE_EQ(w.PaneWidth(w.MemoFrame3), Half());
    EXPECT_FALSE(w.MemoFrame1->btnSplitEditor->isHidden());
    // Closing restarts a running parse timer and clears the closed pane's file name.
    EXPECT_TRUE(w.ParseTimer->isActive());
    EXPECT_TRUE(w.MemoFrame2->FPredFileName.isEmpty());

    // A timer stopped before (a test that starts every parse itself) stays stopped.
    w.ParseTimer->stop();
    w.actClosePaneExecute(1);
    EXPECT_FALSE(w.ParseTimer->isActive());
}

TEST_F(PanesTest, ClosingAnUntouchedNewDocumentDropsItsWorkingFile)
{
    TfrmMain &w = Start();
    w.actSplitEditorExecute(2); // pane 1 gets Untitled2
    ASSERT_EQ(w.MemoFrame1->FPredFileName, UserFolder() + "Untitled2");
    // The untouched Untitled2 closes without a question, its working-files entry goes, and pane 2
    // becomes current again.
    w.actClosePaneExecute(1);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(UserFolder() + "Untitled2"), nullptr);
    EXPECT_TRUE(w.Splitter2->isHidden());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);

    // Two lines are content: the document is parked and kept.
    w.actSplitEditorExecute(2);
    w.MemoFrame1->TMSFMXMemo1->LoadText("a\nb");
    const QString name = w.MemoFrame1->FPredFileName;
    // Closing keeps the document's entry with its text and asks nothing.
    w.actClosePaneExecute(1);
    const TWorkItem *item = w.WorkFiles().WorkItemByFileName(name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FStream, "a\nb");
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

TEST_F(PanesTest, ClosingAChangedPaneAsksFirst)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "x");
    // Cancel at the save question stops the close, and the pane stays with its text.
    Prompter.Answers = {TModalResult::Cancel};
    w.actClosePaneExecute(2);
    EXPECT_TRUE(w.MemoFrame2->isVisible());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "x");

    // No discards the edits: the pane hides, is emptied and loses its undo history; it was the
    // only shown pane, so none is left.
    Prompter.Answers = {TModalResult::No};
    w.actClosePaneExecute(2);
    EXPECT_TRUE(w.MemoFrame2->isHidden());
    EXPECT_EQ(w.MemoFrameVisibleCount(), 0);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "");
    EXPECT_FALSE(w.MemoFrame2->TMSFMXMemo1->CanUndo());
    // The hidden pane stays current until another document arrives.
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);

    // A new document goes into the current hidden pane, which shows again, numbered after
    // Untitled1.
    w.actNewFileExecute();
    EXPECT_TRUE(w.MemoFrame2->isVisible());
    EXPECT_EQ(w.MemoFrame2->lbFileName->text(), "Untitled2");
}

TEST_F(PanesTest, TypingMarksThePaneChanged)
{
    TfrmMain &w = Start();
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    EXPECT_FALSE(w.actUndo->isEnabled());
    EXPECT_FALSE(w.actSaveAs->isEnabled());
    // The first keystroke marks the pane changed and turns on undo and Save As; undo then takes
    // the text back to empty.
    Type(w.MemoFrame2, "a");
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(w.actUndo->isEnabled());
    EXPECT_TRUE(w.actSaveAs->isEnabled());
    w.actUndoExecute();
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "");
}

TEST_F(PanesTest, GutterWidthOnlyFromTenToAHundred)
{
    TfrmMain &w = Start();
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;
    // Widths below 10 or above 100 are ignored, so the width stays at its starting 50; the bounds
    // 10 and 100 themselves are taken.
    for (double ignored : {5.0, 9.9, 100.5, 120.0})
        w.SetGutterWidth(e, ignored);
    EXPECT_EQ(w.GetGutterWidth(e), 50.0);
    w.SetGutterWidth(e, 10);
    EXPECT_EQ(w.GetGutterWidth(e), 10.0);
    w.SetGutterWidth(e, 100);
    EXPECT_EQ(w.GetGutterWidth(e), 100.0);
    w.SetGutterVisible(e, false);
    EXPECT_FALSE(w.GetGutterVisible(e));
}

TEST_F(PanesTest, KeysAndClicksMakeAPaneCurrentAndShowTheCaret)
{
    const QString file = MakeFile("a.txt", "first\nsecond line\n");
    TfrmMain &w = Start({file});
    w.actSplitEditorExecute(2);
    // Pane 2 is made current while the key goes to pane 1's editor, so the key alone must switch
    // the current pane and update the caret label.
    w.SetMemoFocus(w.MemoFrame2);
    TCodeEditor *e = w.MemoFrame1->TMSFMXMemo1;
    e->SetCaret(3, 1);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Right);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 2, Col 5");

    TCodeEditor *e2 = w.MemoFrame2->TMSFMXMemo1;
    // A click 60 pixels into pane 2's text makes it current: its file name turns bold, pane 1's
    // turns plain, and the path label shows the folder with a trailing slash.
    QTest::mouseClick(e2->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_TRUE(w.MemoFrame2->lbFileName->font().bold());
    EXPECT_FALSE(w.MemoFrame1->lbFileName->font().bold());
    EXPECT_EQ(w.MemoFrame2->lbFilePath->text(), Home.path() + "/");
    EXPECT_EQ(w.lbCaretPos->text().left(5), "Ln 1,");
}

TEST_F(PanesTest, DroppedFilesOpenInThePaneTheyFellOn)
{
    const QString first = MakeFile("first.sql", "select 1;\n");
    const QString second = MakeFile("second.sql", "select 2;\n");
    TfrmMain &w = Start();
    w.actSplitEditorExecute(2);
    // A dropped address that is not a local file is refused, and the pane keeps its new document.
    EXPECT_FALSE(Drop(w.MemoFrame2->TMSFMXMemo1->viewport(), {QUrl("https://example.org/x.sql")}));
    EXPECT_EQ(w.MemoFrame2->FPredFileName, UserFolder() + "Untitled1");
    // Of two dropped local files the pane takes the first, and the styler label follows its .sql
    // extension.
    EXPECT_TRUE(Drop(w.MemoFrame2->TMSFMXMemo1->viewport(), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    EXPECT_EQ(w.MemoFrame2->FPredFileName, first);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "select 1;\n");
    EXPECT_EQ(w.lbStyleSetting->text(), "SQL");
    // On the header bar as well.
    EXPECT_TRUE(Drop(w.MemoFrame1, {QUrl::fromLocalFile(second)}));
    EXPECT_EQ(w.MemoFrame1->FPredFileName, second);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(PanesTest, GoToPanelKeysAndFilter)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // Spies count the three signals that the panel's keys send out of the frame.
    QSignalSpy exec(f, &TMemoFrame::GoToListExec);
    QSignalSpy hide(f, &TMemoFrame::GoToListHide);
    QSignalSpy upDown(f, &TMemoFrame::GoToListUpDown);
    f->ListView1->addItems({"uMain.pas", "uMemoFrame.pas", "README"});
    f->SetGotoKind(TGotoKind::gkFile);
    f->pnlGoTo->show();
    QApplication::processEvents();
    // A file list makes the panel taller than 100 pixels; a line jump shrinks it below that and
    // hides the list.
    EXPECT_GT(f->pnlGoTo->height(), 100);

    f->edGoToFilter->setFocus();
    // Blanks around the filter are dropped and case is ignored, so "  MEMO " leaves only
    // uMemoFrame.pas shown.
    QTest::keyClicks(f->edGoToFilter, "  MEMO ");
    QStringList shown;
    for (int i = 0; i < f->ListView1->count(); ++i)
        if (!f->ListView1->item(i)->isHidden())
            shown << f->ListView1->item(i)->text();
    EXPECT_EQ(shown, QStringList({"uMemoFrame.pas"}));

    // Return sends the widget the choice comes from: the filter box while no row is current, the
    // list once row 1 is.
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    ASSERT_EQ(exec.count(), 1);
    EXPECT_EQ(exec[0][0].value<QObject *>(), f->edGoToFilter);
    f->ListView1->setCurrentRow(1);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    EXPECT_EQ(exec[1][0].value<QObject *>(), f->ListView1);
    // Down and Escape each send their own signal once.
    QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    EXPECT_EQ(upDown.count(), 1);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Escape);
    EXPECT_EQ(hide.count(), 1);
    // The main window has closed the panel; a click into the editor closes an open one.
    f->pnlGoTo->show();
    QTest::mousePress(f->TMSFMXMemo1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(hide.count(), 2);

    f->SetGotoKind(TGotoKind::gkLine);
    EXPECT_LT(f->pnlGoTo->height(), 100);
    EXPECT_TRUE(f->ListView1->isHidden());
}

TEST_F(PanesTest, SaveMemoLinesKeepsEncodingAndLineEnds)
{
    // A UTF-8 mark and CRLF line ends set the pane's encoding and line-end setting.
    const QString file = MakeFile("bom.txt", "\xEF\xBB\xBF" "a\r\nb\r\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    EXPECT_EQ(f->FEncoding, "UTF-8");
    EXPECT_EQ(f->FCRLF, "CRLF");
    int afterSave = 0;
    // Later calls return at once, so the checks run for the first save only.
    f->FOnAfterSave = [&](TMemoFrame &frame) {
        if (++afterSave > 1)
            return;
        EXPECT_EQ(frame.FSaveFileName, file);
        // The event runs before the file is written.
        EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" "a\r\nb\r\n");
    };
    Type(f, "z");
    f->SaveMemoLines();
    EXPECT_EQ(afterSave, 1);
    // The typed "z" is saved with the mark and the CRLF ends kept.
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" "za\r\nb\r\n");

    // A save into a folder that does not exist throws runtime_error and leaves the document's own
    // file as it was.
    EXPECT_THROW(f->SaveMemoLines(Home.path() + "/no/such/folder/x.txt"), std::runtime_error);
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" "za\r\nb\r\n");
}

TEST_F(PanesTest, SaveAsAddsTheFilterExtension)
{
    struct Case {
        const char *Name;
        int Filter;
        const char *Saved;
    };
    // Filter 12 adds .java, 17 adds .sql and 18 adds nothing; a name that already has an extension
    // keeps it.
    const Case cases[] = {{"Main", 12, "Main.java"}, {"Main", 17, "Main.sql"}, {"Plain", 18, "Plain"},
                          {"Kept.txt", 12, "Kept.txt"}};
    TfrmMain &w = Start();
    for (const Case &c : cases) {
        // One picker answer: accepted, the chosen path and the chosen filter.
        Prompter.FileAnswers = {{true, Home.path() + "/" + c.Name, c.Filter}};
        EXPECT_TRUE(w.SaveAs());
        EXPECT_TRUE(QFileInfo::exists(Home.path() + "/" + c.Saved)) << c.Saved;
        EXPECT_EQ(w.MemoFrame2->FPredFileName, Home.path() + "/" + c.Saved);
        EXPECT_EQ(w.MemoFrame2->lbFileName->text(), c.Saved);
    }
    // The working-files entry follows the new name.
    EXPECT_NE(w.WorkFiles().WorkItemByFileName(Home.path() + "/Kept.txt"), nullptr);
}

TEST_F(PanesTest, UnitAndFormOpenSideBySide)
{
    QDir().mkpath(Home.path() + "/p");
    const QString unit = MakeFile("p/Unit1.pas", "unit Unit1;\n");
    const QString form = MakeFile("p/Unit1.fmx", "object Form1: TForm1\nend\n");
    TfrmMain &w = Start({unit});
    // Opening Unit1.pas with Unit1.fmx beside it opens the form in pane 1 and leaves the unit
    // current in pane 2.
    EXPECT_EQ(w.MemoFrameVisibleCount(), 2);
    EXPECT_EQ(w.MemoFrame1->FPredFileName, form);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, unit);
    EXPECT_EQ(w.GetFormUnitFile(form), unit);
}

TEST_F(PanesTest, TextThatIsNotValidInItsMarkedEncodingIsRefusedAndThePaneKept)
{
    // 8-bit text without a mark opens as such; behind a UTF-8 mark it is not text.
    const QString file = MakeFile("latin.txt", "\xEF\xBB\xBF" "caf\xE9\n");
    TfrmMain &w = Start({file});
    // The open fails with one error message, and the pane keeps the new document it had.
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Open file: "));
    EXPECT_EQ(w.MemoFrame2->FPredFileName, UserFolder() + "Untitled1");
}

TEST_F(PanesTest, StylersByExtensionAndName)
{
    struct Case {
        const char *Extension;
        const char *Description;
    };
    // Case is ignored in the extension; .c, .m and .java map to the stylers listed, and .php has
    // none.
    const Case cases[] = {{".pas", "Pascal"}, {".PAS", "Pascal"}, {".h", "C++"},     {".c", "Pascal"},
                          {".m", "XML"},      {".php", nullptr},  {".java", "JavaScript"}, {".htm", "Web"}};
    TfrmMain &w = Start();
    for (const Case &c : cases) {
        const TSyntaxStyler *styler = w.GetSyntaxStyler(c.Extension);
        if (!c.Description)
            EXPECT_EQ(styler, nullptr) << c.Extension;
        else
            EXPECT_EQ(styler ? styler->Description() : QString(), c.Description) << c.Extension;
    }
    EXPECT_EQ(w.GetSyntaxStylerByName("xml files")->ComponentName(), "TMSFMXMemoXMLStyler1");
    EXPECT_EQ(w.GetSyntaxStylerByName("nope"), nullptr);
}

} // namespace
