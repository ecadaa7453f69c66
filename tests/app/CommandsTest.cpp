/*
 * Drives the main window's commands through a fixture whose Start opens the window, whose MakeFile
 * writes the files it loads, whose Prompter records questions and messages and supplies answers,
 * and whose OpenedUrls records the pages asked for. The helpers select through Scintilla messages
 * and flush events, so the enabling of actions and the status labels have caught up before each
 * check. The tests cover the menus, the edit commands and their enabling, the find bar, the
 * replace dialog, syntax selection and the live parse, zoom, help, pane focus and the about box.
 * The replace dialog is one shared object, so each test sets every option it relies on.
 */
#include "MainWindowFixture.h"

#include "ClickableFrame.h"
#include "MemoFindAndReplaceDialog.h"
#include "SyntaxStyler.h"
#include "uUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

namespace {

using Sci = QsciScintillaBase;

// Helpers shared by the tests; they act on the fixture's Window, so they are only usable after
// Start has run.
class CommandsTest : public MainWindowFixture {
protected:
    // Flushes pending events; tests call it after changing text or selection, so that the enabling
    // of commands and buttons checked next has been updated.
    static void Idle() { QApplication::processEvents(); }

    // Positions are byte offsets; with the ASCII texts used here they equal character indexes.
    static long SelStart(const TCodeEditor *e) { return e->SendScintilla(Sci::SCI_GETSELECTIONSTART); }
    static long SelEnd(const TCodeEditor *e) { return e->SendScintilla(Sci::SCI_GETSELECTIONEND); }
    static void Select(TCodeEditor *e, long start, long end)
    {
        // SCI_SETSEL takes the anchor as wParam and the caret as lParam; equal values, as in
        // Select(e, 5, 5), place the caret with nothing selected.
        e->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
        Idle();
    }

    // Runs a command of the go-to command list by its text.
    void RunFromCommandList(const QString &text) const
    {
        // Taken before the go-to command runs, because the filter field typed into belongs to the
        // frame that is current now.
        TMemoFrame *f = Window->SelectedFrame();
        Window->actGotoCommand->trigger();
        QTest::keyClicks(f->edGoToFilter, text);
        // Down and Return pick an entry of the filtered list and run it; the events are then
        // flushed so the command's effects are visible.
        QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
        QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
        Idle();
    }

    // Opens the replace dialog and runs the routine while it is shown; then closes it.
    void WithReplaceDialog(const std::function<void(TMemoFindAndReplaceDialog &)> &routine) const
    {
        // Stays false when no modal replace dialog was active, which the EXPECT below reports.
        bool ran = false;
        // Runs from inside the dialog's own event loop; when no dialog shows, the routine must
        // not run later, after this scope is gone.
        QObject scope;
        // A zero timeout fires at the next pass of an event loop; when actReplace opens the dialog
        // modally, that is the dialog's own loop, and trigger() returns only after the dialog
        // closes.
        QTimer::singleShot(0, &scope, [&] {
            auto *dialog = qobject_cast<TMemoFindAndReplaceDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                ran = true;
                routine(*dialog);
                // Closing the dialog ends its loop, so trigger() returns to the test.
                dialog->reject();
            }
        });
        Window->actReplace->trigger();
        EXPECT_TRUE(ran);
        Idle();
    }

    // Points the shared dialog at a memo and fills its two fields without showing it, so tests can
    // call FindNext, ReplaceNext and ReplaceAll directly; options left by an earlier case stay
    // set.
    TMemoFindAndReplaceDialog &Dialog(TCodeEditor *memo, const QString &find, const QString &replace = {}) const
    {
        TMemoFindAndReplaceDialog &d = *Window->TMSFMXMemoFindAndReplaceDialog1;
        d.SetMemo(memo);
        d.edFindWhat->setText(find);
        d.edReplaceWith->setText(replace);
        return d;
    }

    // Separators become "-" so the expected lists show where each separator falls.
    static QStringList MenuEntries(const QMenu *menu)
    {
        QStringList entries;
        for (const QAction *entry : menu->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        return entries;
    }
};

TEST_F(CommandsTest, MenusOfTheCommands)
{
    TfrmMain &w = Start();
    QStringList menus;
    QList<QStringList> entries;
    for (QAction *entry : w.menuBar()->actions())
        if (QMenu *menu = entry->menu(); menu && entry->text() != "File" && entry->text() != "Goto") {
            menus << entry->text();
            entries << MenuEntries(menu);
        }
    EXPECT_EQ(menus, QStringList({"Edit", "Search", "View", "Preferences", "&Help"}));
    // Stops the test before entries[0..4] are indexed when the count differs.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));
    EXPECT_EQ(entries[1], QStringList({"Find...", "Search in files", "Replace..."}));
    EXPECT_EQ(entries[2], QStringList({"Toggle Fullscreen", "-", "Zoom In", "Zoom Out", "-", "Toggle Side Bar",
                                       "Toggle Plugin Bar", "-", "Theme"}));
    EXPECT_EQ(entries[3], QStringList({"Syntax select", "Options"}));
    EXPECT_EQ(entries[4], QStringList({"Help", "About"}));
    EXPECT_EQ(w.actHelp->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_EQ(w.actZoomIn->toolTip(), "Zoom in");
    EXPECT_EQ(w.actCloseFindBar->text(), "X");
    EXPECT_EQ(w.actCloseFindBar->toolTip(), "Close FindBar");
}

TEST_F(CommandsTest, EditCommandsAndTheirEnabling)
{
    const QString file = MakeFile("a.pas", "alpha beta\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TCodeEditor *e = f->TMSFMXMemo1;
    Idle();
    // Nothing is selected yet: Copy and Cut are off while Paste is on, and nothing is undoable.
    EXPECT_FALSE(w.actCopy->isEnabled());
    EXPECT_FALSE(w.actCut->isEnabled());
    EXPECT_TRUE(w.actPaste->isEnabled());
    EXPECT_FALSE(w.actUndo->isEnabled());
    EXPECT_FALSE(w.actRedo->isEnabled());
    EXPECT_FALSE(f->FMemoChanged);
    // The tool bar's buttons follow their commands.
    EXPECT_FALSE(w.Panel1->findChild<QToolButton *>("btnCopy")->isEnabled());

    // Offsets 0 to 5 select "alpha".
    Select(e, 0, 5);
    EXPECT_TRUE(w.actCopy->isEnabled());
    EXPECT_TRUE(w.actCut->isEnabled());
    EXPECT_TRUE(w.Panel1->findChild<QToolButton *>("btnCopy")->isEnabled());
    w.actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    EXPECT_FALSE(f->FMemoChanged);

    e->SetCaret(10, 0);
    Idle();
    EXPECT_FALSE(w.actCopy->isEnabled());
    EXPECT_TRUE(w.actPaste->isEnabled());
    w.actPaste->trigger();
    Idle();
    EXPECT_EQ(e->Text(), "alpha betaalpha\n");
    EXPECT_TRUE(w.actUndo->isEnabled());
    EXPECT_TRUE(f->FMemoChanged);

    w.actUndo->trigger();
    Idle();
    EXPECT_EQ(e->Text(), "alpha beta\n");
    EXPECT_TRUE(w.actRedo->isEnabled());
    w.actRedo->trigger();
    Idle();
    EXPECT_EQ(e->Text(), "alpha betaalpha\n");
    // After the only undone step is redone there is nothing left to redo.
    EXPECT_FALSE(w.actRedo->isEnabled());

    // In "alpha betaalpha\n", offsets 6 to 10 hold "beta"; cutting them leaves "alpha alpha\n".
    Select(e, 6, 10);
    w.actCut->trigger();
    Idle();
    EXPECT_EQ(QApplication::clipboard()->text(), "beta");
    EXPECT_EQ(e->Text(), "alpha alpha\n");

    w.actSelectAll->trigger();
    EXPECT_EQ(e->selectedText(), "alpha alpha\n");

    // The pane counts as changed: closing it asks first.
    Prompter.Answers = {TModalResult::Cancel};
    w.actClosePaneExecute(2);
    EXPECT_EQ(Prompter.Questions, QStringList({"Text of \"" + file + "\" has been changed. Save changes?"}));
    EXPECT_TRUE(f->isVisible());
}

TEST_F(CommandsTest, EditsOfAReadOnlyTextAreReportedAndChangeNothing)
{
    const QString file = MakeFile("ro.pas", "const x = 1;\n");
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // The last argument is true here, and the rest of the test expects the loaded text to be
    // read-only.
    w.LoadFrameFromFile(file, f, 0, true);
    TCodeEditor *e = f->TMSFMXMemo1;
    // Puts text on the clipboard so that an accepted paste would change the text; the unchanged
    // text below shows it was refused.
    QApplication::clipboard()->setText("pasted");
    Select(e, 0, 5);
    EXPECT_TRUE(w.actCopy->isEnabled());
    // Copy only reads the text, so it stays enabled on read-only text while Cut is disabled.
    EXPECT_FALSE(w.actCut->isEnabled());

    // The edit methods are called directly, not through the actions, so each is checked even where
    // its action would be disabled.
    const std::pair<void (TfrmMain::*)(), const char *> cases[] = {
        {&TfrmMain::MemoPasteEdit, "Error: Paste edit: The text is read-only"},
        {&TfrmMain::MemoCutEdit, "Error: Cut edit: The text is read-only"},
        {&TfrmMain::MemoUndoEdit, "Error: Undo edit: The text is read-only"},
        {&TfrmMain::MemoRedoEdit, "Error: Redo edit: The text is read-only"},
    };
    for (const auto &[edit, message] : cases) {
        // Cleared per case so that each call is shown to report exactly one message.
        Prompter.Messages.clear();
        (w.*edit)();
        EXPECT_EQ(Prompter.Messages, QStringList({message}));
        EXPECT_EQ(e->Text(), "const x = 1;\n");
    }
    Prompter.Messages.clear();
    // Copy is the one edit allowed here: it reports nothing and copies the selected "const"
    // (offsets 0 to 5).
    w.MemoCopyEdit();
    EXPECT_TRUE(Prompter.Messages.isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "const");
}

TEST_F(CommandsTest, FindBarSearchesTheCurrentPane)
{
    const QString file = MakeFile("f.pas", "Foo bar\nfoo baz\nFOO\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TCodeEditor *e = f->TMSFMXMemo1;
    EXPECT_TRUE(f->pnlMemoFind->isHidden());
    Idle();
    EXPECT_TRUE(w.actFind->isEnabled());
    // Both the search command and its button wait for text in the field.
    EXPECT_FALSE(w.actFindText->isEnabled());
    EXPECT_FALSE(f->btnFindText->isEnabled());

    // The first Find opens the bar and waits for a text.
    w.actFind->trigger();
    EXPECT_TRUE(f->pnlMemoFind->isVisible());
    EXPECT_EQ(w.focusWidget(), f->edFindText);
    // Opening the bar selects nothing in the editor.
    EXPECT_EQ(SelStart(e), SelEnd(e));

    QTest::keyClicks(f->edFindText, "foo");
    Idle();
    EXPECT_TRUE(w.actFindText->isEnabled());
    ASSERT_TRUE(f->btnFindText->isEnabled());

    // Matches ignore case, go down from the caret and wrap at the end.
    const long expected[] = {0, 8, 16, 0};
    for (long start : expected) {
        QTest::mouseClick(f->btnFindText, Qt::LeftButton);
        EXPECT_EQ(SelStart(e), start);
        EXPECT_EQ(SelEnd(e), start + 3);
    }
    // Return in the field and Ctrl+F find the next one too.
    QTest::keyClick(f->edFindText, Qt::Key_Return);
    EXPECT_EQ(SelStart(e), 8);
    w.actFind->trigger();
    EXPECT_EQ(SelStart(e), 16);

    // A text that is not there leaves the caret where it is.
    f->edFindText->setText("nothing");
    QTest::mouseClick(f->btnFindText, Qt::LeftButton);
    // The previous match, 16 to 19, stays selected, and no message is shown for the miss.
    EXPECT_EQ(SelStart(e), 16);
    EXPECT_EQ(SelEnd(e), 19);
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // Emptying the field clears the editor's highlighted text and disables the search.
    e->HighlightText("foo", false);
    // Three highlights are the three case variants of "foo" in the text.
    EXPECT_EQ(e->HighlightCount(), 3);
    f->edFindText->clear();
    Idle();
    EXPECT_EQ(e->HighlightCount(), 0);
    EXPECT_FALSE(f->btnFindText->isEnabled());
    // With the field empty, Return moves nothing.
    QTest::keyClick(f->edFindText, Qt::Key_Return);
    EXPECT_EQ(SelStart(e), 16);
}

TEST_F(CommandsTest, FindBarClosesOnlyByItsButton)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    w.actFind->trigger();
    f->edFindText->setText("kept");
    // Neither the command list entry nor the action hides the bar; only its button does, and the
    // typed text outlives the closing.
    RunFromCommandList("Close FindBar");
    EXPECT_TRUE(f->pnlMemoFind->isVisible());
    w.actCloseFindBar->trigger();
    EXPECT_TRUE(f->pnlMemoFind->isVisible());

    QTest::mouseClick(f->btnCloseFindBar, Qt::LeftButton);
    EXPECT_TRUE(f->pnlMemoFind->isHidden());
    EXPECT_EQ(f->edFindText->text(), "kept");
    w.actFind->trigger();
    EXPECT_TRUE(f->pnlMemoFind->isVisible());
    EXPECT_EQ(f->edFindText->text(), "kept");
}

// Two panes with open find bars: typing into a bar makes its pane current, so its button
// searches its own pane's text with its own field.
TEST_F(CommandsTest, AFindBarMakesItsPaneCurrent)
{
    const QString file = MakeFile("two.pas", "abc\nxyz\n");
    TfrmMain &w = Start({file});
    // Splitting adds a left pane, MemoFrame1, that shows the same file as MemoFrame2.
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *centre = w.MemoFrame2;
    w.SetMemoFocus(centre);
    w.actFind->trigger();
    w.SetMemoFocus(left);
    // Both bars are now open; the left pane was focused last, so it is current.
    w.actFind->trigger();
    EXPECT_EQ(w.SelectedFrame(), left);

    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // The focus-in event is delivered straight to the centre bar's field, so the pane switch
    // follows from that event alone.
    QApplication::sendEvent(centre->edFindText, &focusIn);
    EXPECT_EQ(w.SelectedFrame(), centre);
    centre->edFindText->setText("xyz");
    Idle();
    ASSERT_TRUE(centre->btnFindText->isEnabled());
    QTest::mouseClick(centre->btnFindText, Qt::LeftButton);
    // In "abc\nxyz\n", "xyz" starts at 4; the left pane's editor keeps an empty selection.
    EXPECT_EQ(SelStart(centre->TMSFMXMemo1), 4);
    EXPECT_EQ(SelStart(left->TMSFMXMemo1), SelEnd(left->TMSFMXMemo1));
}

TEST_F(CommandsTest, ReplaceWorksOnTheCurrentPanesEditor)
{
    const QString file = MakeFile("r.pas", "a-a\n");
    TfrmMain &w = Start({file});
    w.actSplitEditorExecute(2);
    // The split leaves the new left pane current, so the dialog must act on its editor.
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1);
    Idle();
    EXPECT_TRUE(w.actReplace->isEnabled());

    WithReplaceDialog([&](TMemoFindAndReplaceDialog &d) {
        EXPECT_EQ(d.Memo(), w.MemoFrame1->TMSFMXMemo1);
        EXPECT_EQ(d.windowTitle(), "Replace");
        d.edFindWhat->setText("a");
        d.edReplaceWith->setText("b");
        QTest::mouseClick(d.btnReplaceAll, Qt::LeftButton);
    });
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "b-b\n");
    // The two panes hold separate texts of the same file, so replacing in one leaves the other
    // unchanged.
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "a-a\n");
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // Every open file: the pane that is not current counts as changed too.
    WithReplaceDialog([&](TMemoFindAndReplaceDialog &d) {
        d.edFindWhat->setText("-");
        d.edReplaceWith->setText("+");
        d.rbAllOpenFiles->setChecked(true);
        QTest::mouseClick(d.btnReplaceAll, Qt::LeftButton);
        // Set back so the shared dialog's next use starts from the current file.
        d.rbCurrentFile->setChecked(true);
    });
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "b+b\n");
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "a+a\n");
    EXPECT_TRUE(w.MemoFrame2->Changed());
}

TEST_F(CommandsTest, ReplaceDialogTexts)
{
    TfrmMain &w = Start();
    const TMemoFindAndReplaceDialog &d = *w.TMSFMXMemoFindAndReplaceDialog1;
    // The not-found text read here is what the later tests expect Prompter to receive on a miss.
    EXPECT_EQ(d.Texts().NotFound, "Finished searching the document. The search item was not found.");
    const QStringList shown = {d.windowTitle(),          d.lbFindWhat->text(),       d.lbReplaceWith->text(),
                               d.chkCaseSensitive->text(), d.chkExpression->text(),  d.chkWholeWord->text(),
                               d.chkWrap->text(),          d.btnFind->text(),        d.btnReplace->text(),
                               d.btnReplaceAll->text(),    d.grpRange->title(),      d.btnClose->text(),
                               d.btnMore->text(),          d.Texts().Less,           d.rbCurrentFile->text(),
                               d.rbSelection->text(),      d.rbAllOpenFiles->text(), d.grpDirection->title(),
                               d.rbUp->text(),             d.rbDown->text()};
    EXPECT_EQ(shown, QStringList({"Replace", "Find what:", "Replace with:", "Case sensitive", "Expression",
                                  "Whole word Only", "Wrap at the end of file", "Find", "Replace", "Replace &All",
                                  "Replace all range", "Close", "More", "Less", "Current File", "Selection",
                                  "All open files", "Direction", "Up", "Down"}));
}

TEST_F(CommandsTest, ReplaceDialogFinds)
{
    TfrmMain &w = Start();
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;
    const QString text = "one two One twoone\nONE";
    struct Case {
        const char *Find;
        bool CaseSensitive, WholeWord, Expression, Up, Wrap;
        std::vector<long> Starts; // -1: not found
    };
    // In "one two One twoone\nONE", "one" starts at 0, "One" at 8, the tail of "twoone" at 15 and
    // "ONE" at 19. Case sensitivity keeps 0 and 15, whole word drops 15, and "t[a-z]+" as whole
    // words finds "two" at 4 and "twoone" at 12. Searching upwards reverses the order, and without
    // wrap the search past the last match fails.
    const Case cases[] = {
        {"one", false, false, false, false, true, {0, 8, 15, 19, 0}},
        {"one", true, false, false, false, true, {0, 15, 0}},
        {"one", false, true, false, false, true, {0, 8, 19, 0}},
        {"o.e", true, false, true, false, true, {0, 15, 0}},
        {"t[a-z]+", true, true, true, false, true, {4, 12, 4}},
        {"one", false, false, false, true, true, {19, 15, 8, 0, 19}},
        {"one", false, false, false, false, false, {0, 8, 15, 19, -1}},
        {"one", false, false, false, true, false, {19, 15, 8, 0, -1}},
        {"three", false, false, false, false, true, {-1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Find);
        // Reloaded per case, so the selection and text left by one case cannot affect the next.
        e->LoadText(text);
        TMemoFindAndReplaceDialog &d = Dialog(e, c.Find);
        d.chkCaseSensitive->setChecked(c.CaseSensitive);
        d.chkWholeWord->setChecked(c.WholeWord);
        d.chkExpression->setChecked(c.Expression);
        (c.Up ? d.rbUp : d.rbDown)->setChecked(true);
        d.chkWrap->setChecked(c.Wrap);
        // An upward search starts at the document's length, so its first match is the last one.
        const long caret = c.Up ? e->SendScintilla(Sci::SCI_GETLENGTH) : 0;
        Select(e, caret, caret);
        for (long start : c.Starts) {
            Prompter.Messages.clear();
            const long before = SelStart(e);
            EXPECT_EQ(d.FindNext(), start >= 0);
            if (start >= 0) {
                EXPECT_EQ(SelStart(e), start);
                EXPECT_TRUE(Prompter.Messages.isEmpty());
            } else {
                // A failed search keeps the selection where it was and reports the not-found text
                // once.
                EXPECT_EQ(SelStart(e), before);
                EXPECT_EQ(Prompter.Messages, QStringList({d.Texts().NotFound}));
            }
        }
    }
}

TEST_F(CommandsTest, ReplaceDialogReplaces)
{
    TfrmMain &w = Start();
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;

    // Replace first finds a match, then replaces it and finds the next.
    e->LoadText("one two one");
    TMemoFindAndReplaceDialog &d = Dialog(e, "one", "1");
    Select(e, 0, 0);
    // With nothing selected, the first call only finds and selects "one" at 0; the second replaces
    // it and selects the next match, at 6 in "1 two one"; the third replaces that one, finds
    // nothing more, returns false and reports.
    EXPECT_TRUE(d.ReplaceNext());
    EXPECT_EQ(e->Text(), "one two one");
    EXPECT_EQ(SelStart(e), 0);
    EXPECT_TRUE(d.ReplaceNext());
    EXPECT_EQ(e->Text(), "1 two one");
    EXPECT_EQ(SelStart(e), 6);
    EXPECT_FALSE(d.ReplaceNext());
    EXPECT_EQ(e->Text(), "1 two 1");
    EXPECT_EQ(Prompter.Messages, QStringList({d.Texts().NotFound}));

    struct Case {
        const char *Text, *Find, *With;
        bool Expression, InSelection;
        const char *Result;
        int Count;
    };
    // "x*" matches the empty string at offsets 0, 1 and 2 of "ab", giving "-a-b-"; "^" matches
    // once per line; replacing "a" with "aa" in "aaa" makes three replacements, since inserted
    // text is not searched again. Within the selection 0 to 7, only "one One" is covered and "ONE"
    // stays.
    const Case cases[] = {
        {"one One\nONE", "one", "1", false, false, "1 1\n1", 3},
        {"one One\nONE", "one", "1", false, true, "1 1\nONE", 2},
        {"ab ab", "a(b)", "<\\1>", true, false, "<b> <b>", 2},
        {"ab", "x*", "-", true, false, "-a-b-", 3},
        {"line\nline", "^", "> ", true, false, "> line\n> line", 2},
        {"aaa", "a", "aa", false, false, "aaaaaa", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Find);
        e->LoadText(c.Text);
        TMemoFindAndReplaceDialog &r = Dialog(e, c.Find, c.With);
        r.chkExpression->setChecked(c.Expression);
        (c.InSelection ? r.rbSelection : r.rbCurrentFile)->setChecked(true);
        // Selecting offsets 0 to 7 sets the range for the selection cases; the others start from
        // the caret at 0.
        Select(e, 0, c.InSelection ? 7 : 0);
        Prompter.Messages.clear();
        EXPECT_EQ(r.ReplaceAll(), c.Count);
        EXPECT_EQ(e->Text(), c.Result);
        EXPECT_TRUE(Prompter.Messages.isEmpty());
        // All replacements are one step to undo.
        e->Undo();
        EXPECT_EQ(e->Text(), c.Text);
    }
}

TEST_F(CommandsTest, ReplaceDialogReportsWhatItCannotDo)
{
    TfrmMain &w = Start();
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;
    e->LoadText("abc");
    TMemoFindAndReplaceDialog &d = Dialog(e, "zzz", "y");
    d.rbCurrentFile->setChecked(true);
    d.chkExpression->setChecked(false);
    // With nothing found, ReplaceAll returns 0 and reports the not-found text.
    EXPECT_EQ(d.ReplaceAll(), 0);
    EXPECT_EQ(Prompter.Messages, QStringList({d.Texts().NotFound}));

    Prompter.Messages.clear();
    d.edFindWhat->setText("(");
    d.chkExpression->setChecked(true);
    // An unbalanced "(" fails as a regular expression; ReplaceAll and FindNext each report it once
    // and the text is kept.
    EXPECT_EQ(d.ReplaceAll(), 0);
    EXPECT_FALSE(d.FindNext());
    EXPECT_EQ(Prompter.Messages,
              QStringList({"Invalid regular expression: (", "Invalid regular expression: ("}));
    EXPECT_EQ(e->Text(), "abc");

    Prompter.Messages.clear();
    d.chkExpression->setChecked(false);
    d.edFindWhat->setText("b");
    e->setReadOnly(true);
    // Read-only text makes ReplaceNext and ReplaceAll each report once and change nothing, while
    // FindNext still finds "b".
    EXPECT_FALSE(d.ReplaceNext());
    EXPECT_EQ(d.ReplaceAll(), 0);
    EXPECT_EQ(Prompter.Messages, QStringList({"The text is read-only", "The text is read-only"}));
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_TRUE(d.FindNext());

    // Nothing to find: the buttons wait for a text.
    d.edFindWhat->clear();
    EXPECT_FALSE(d.btnFind->isEnabled());
    EXPECT_FALSE(d.btnReplaceAll->isEnabled());
    // More turns into Less and shows the direction group.
    QTest::mouseClick(d.btnMore, Qt::LeftButton);
    EXPECT_EQ(d.btnMore->text(), "Less");
    EXPECT_FALSE(d.grpDirection->isHidden());
}

TEST_F(CommandsTest, SyntaxMenu)
{
    const QString file = MakeFile("s.txt", "some text\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    EXPECT_EQ(MenuEntries(w.SyntaxSelectPopup),
              QStringList({"Pascal Syntax", "CSharp syntax", "C++ Syntax", "Visual Basic syntax", "Java syntax",
                           "JavaScript syntax", "Web syntax", "SQL script syntax", "Plain Text", "CSS syntax",
                           "Xml syntax"}));

    struct Case {
        QAction *Item;
        QAction *Command;
        const char *Styler; // nullptr: none
        const char *Status;
    };
    const Case cases[] = {
        {w.PascalSynMI, w.actPAS, "TMSFMXMemoPascalStyler1", "Pascal"},
        {w.CSharpSynMI, w.actCSharp, "TMSFMXMemoCSharpStyler1", "C#"},
        {w.CPPSynMI, w.actCPP, "TMSFMXMemoCPPStyler", "C++"},
        {w.VBSynMI, w.actVB, "TMSFMXMemoBasicStyler1", "Basic"},
        {w.JavaSynMI, w.actJava, "TMSFMXMemoJavaStyler", "Java"},
        {w.JSSynMI, w.actJS, "TMSFMXMemoJavaScriptStyler1", "JavaScript"},
        {w.HTMLSynMI, w.actHTML, "TMSFMXMemoWebStyler1", "Web"},
        {w.SQLSynMI, w.actSQL, "TMSFMXMemoSQLStyler1", "SQL"},
        {w.PlainSynMI, w.actPlain, nullptr, "Plain Text"},
        {w.CSSSynMI, w.actCSS, "TMSFMXMemoCSSStyler1", "CSS"},
        {w.XMLSynMI, w.actXML, "TMSFMXMemoXMLStyler1", "XML"},
    };
    for (const Case &c : cases) {
        // Every syntax is chosen both from the popup item and from its command, and both must have
        // the same effect.
        for (QAction *run : {c.Item, c.Command}) {
            SCOPED_TRACE(run->text().toStdString());
            // Switching to Plain Text first means each run starts from no styler, so a run that
            // did nothing would fail the styler check.
            w.PlainSynMI->trigger();
            run->trigger();
            const TSyntaxStyler *styler = f->TMSFMXMemo1->SyntaxStyles();
            // Plain Text has no styler; both sides then compare as empty strings.
            EXPECT_EQ(styler ? styler->ComponentName() : QString(), QString::fromUtf8(c.Styler ? c.Styler : ""));
            EXPECT_EQ(w.lbStyleSetting->text(), c.Status);
            // A syntax change keeps the file name and does not count as an edit.
            EXPECT_EQ(f->FPredFileName, file);
            EXPECT_EQ(f->lbFileName->text(), "s.txt");
            EXPECT_FALSE(f->FMemoChanged);
        }
    }

    EXPECT_FALSE(w.SyntaxSelectPopup->isVisible());
    // The status-bar button and the Syntax select command both open the popup; it is hidden after
    // each check.
    QTest::mouseClick(w.btnStyleSetting, Qt::LeftButton);
    EXPECT_TRUE(w.SyntaxSelectPopup->isVisible());
    w.SyntaxSelectPopup->hide();
    w.actSyntaxSelect->trigger();
    EXPECT_TRUE(w.SyntaxSelectPopup->isVisible());
    w.SyntaxSelectPopup->hide();
}

// The syntax chosen decides whether the pane's text is parsed for completion.
TEST_F(CommandsTest, PascalSyntaxStartsTheLiveParseAndPlainTextStopsIt)
{
    const QString file = MakeFile("p.txt", "unit p;\ninterface\nimplementation\nend.\n");
    // The ".txt" name starts the pane without Pascal syntax, and the test runs each parse itself
    // through ParseTimerTimer.
    TfrmMain &w = Start({file}, TParses::ByTest);
    w.ParseTimerTimer();
    // Without Pascal syntax the parse fills nothing.
    EXPECT_EQ(w.CodeListText(), "");

    w.actPAS->trigger();
    w.ParseTimerTimer();
    // With Pascal syntax the parse takes the pane's lines as they stand.
    EXPECT_EQ(w.CodeListText(), w.MemoFrame2->TMSFMXMemo1->LinesText());
    EXPECT_TRUE(w.CodeListText().startsWith("unit p;"));

    w.PlainSynMI->trigger();
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->SyntaxStyles(), nullptr);
    w.ParseTimerTimer();
    EXPECT_EQ(w.CodeListText(), "");
    // Waits for the pool's tasks so none is left running when the test ends.
    w.TaskPool().waitForDone();
    Idle();
}

TEST_F(CommandsTest, ZoomScalesThePanes)
{
    TfrmMain &w = Start();
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;
    QLabel *name = w.MemoFrame2->lbFileName;
    const double nameSize = name->font().pointSizeF();
    const double logoSize = w.BGLogo->font().pointSizeF();
    const double optionSize = w.edFileNameMask->font().pointSizeF();
    EXPECT_DOUBLE_EQ(w.ZoomScale(), 1.0);

    for (int i = 0; i < 5; ++i)
        w.actZoomIn->trigger();
    // Five steps go from 1.0 to 2.0, so each step adds 0.2, and the editor's zoom rises by 2 per
    // step, reaching 10.
    EXPECT_DOUBLE_EQ(w.ZoomScale(), 2.0);
    EXPECT_EQ(e->SendScintilla(Sci::SCI_GETZOOM), 10);
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), nameSize * 2);
    EXPECT_DOUBLE_EQ(w.BGLogo->font().pointSizeF(), logoSize * 2);
    // The search options take the scale when they are shown.
    EXPECT_DOUBLE_EQ(w.edFileNameMask->font().pointSizeF(), optionSize);
    w.ShowSearchOptions(true);
    EXPECT_DOUBLE_EQ(w.edFileNameMask->font().pointSizeF(), optionSize * 2);
    // The current pane's name is drawn bold at the zoomed size.
    w.ShowFileName(w.MemoFrame2->FPredFileName);
    w.actZoomIn->trigger();
    // A sixth step gives a scale of 2.2, and the bold name follows it.
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), nameSize * 2.2);
    EXPECT_TRUE(name->font().bold());

    for (int i = 0; i < 6; ++i)
        w.actZoomOut->trigger();
    // Six steps back return to scale 1.0, Scintilla zoom 0 and the starting font sizes.
    EXPECT_DOUBLE_EQ(w.ZoomScale(), 1.0);
    EXPECT_EQ(e->SendScintilla(Sci::SCI_GETZOOM), 0);
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), nameSize);
    EXPECT_DOUBLE_EQ(w.BGLogo->font().pointSizeF(), logoSize);

    w.actZoomOut->trigger();
    EXPECT_DOUBLE_EQ(w.ZoomScale(), 0.8);
    for (int i = 0; i < 10; ++i)
        w.actZoomOut->trigger();
    // Ten more steps from 0.8 stop at 0.2, and the fonts stay at positive sizes there.
    EXPECT_DOUBLE_EQ(w.ZoomScale(), 0.2);
    EXPECT_GT(name->font().pointSizeF(), 0);
}

TEST_F(CommandsTest, HelpAndTheWordAtTheCaret)
{
    const QString file = MakeFile("h.pas", "var\n  L: TStringList;\n");
    TfrmMain &w = Start({file});
    TCodeEditor *e = w.MemoFrame2->TMSFMXMemo1;
    w.actHelp->trigger();
    ASSERT_EQ(OpenedUrls.size(), 1);
    EXPECT_EQ(OpenedUrls[0].host(), "www.freepascal.org");

    e->SetCaret(8, 1);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_F1);
    ASSERT_EQ(OpenedUrls.size(), 2);
    const QString search = OpenedUrls[1].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(search.endsWith("docs-html+TStringList")) << search.toStdString();
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 2, Col 9");

    // Any other key release shows the caret too and opens nothing.
    e->SetCaret(0, 0);
    // From column 0, Right moves the caret to column 1, shown as "Col 2".
    QTest::keyClick(e, Qt::Key_Right);
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 1, Col 2");
    EXPECT_EQ(OpenedUrls.size(), 2);

    // A browser that cannot be started is reported.
    w.SetUrlOpener([](const QUrl &) { return false; });
    w.actHelp->trigger();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Cannot open the web page https://www.freepascal.org/"));
}

TEST_F(CommandsTest, MouseAndKeyReleaseMakeAPaneCurrent)
{
    const QString file = MakeFile("m.pas", "abc\ndef\n");
    TfrmMain &w = Start({file});
    w.actSplitEditorExecute(2);
    w.SetMemoFocus(w.MemoFrame2);
    TCodeEditor *left = w.MemoFrame1->TMSFMXMemo1;
    left->SetCaret(2, 1);
    // Clicking the left editor's viewport makes its pane current and draws only its name bold.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->viewport()->rect().bottomRight());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_TRUE(w.MemoFrame1->lbFileName->font().bold());
    EXPECT_FALSE(w.MemoFrame2->lbFileName->font().bold());

    w.SetMemoFocus(w.MemoFrame2);
    TCodeEditor *centre = w.MemoFrame2->TMSFMXMemo1;
    left->SetCaret(1, 0);
    // Releasing a key in the left editor makes its pane current and updates the caret label, here
    // "Ln 1, Col 2" from SetCaret(1, 0).
    QTest::keyClick(left, Qt::Key_Shift);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 1, Col 2");
    EXPECT_NE(centre, left);
}

TEST_F(CommandsTest, AboutBox)
{
    const QString oldVersion = QCoreApplication::applicationVersion();
    // Set before Start, so the about box shows this version, and restored at the end so later
    // tests see the old value.
    QCoreApplication::setApplicationVersion("7.7.7");
    TfrmMain &w = Start();
    EXPECT_TRUE(w.rectAbout->isHidden());
    w.actShowAbout->trigger();
    EXPECT_TRUE(w.rectAbout->isVisible());
    EXPECT_EQ(w.txtNameVer->text(), "v7.7.7");
    EXPECT_EQ(w.rectAbout->size(), QSize(300, 274));
    const QWidget *area = w.rectAbout->parentWidget();
    // The 300 by 274 box is centred in its parent, computed again after each resize.
    const auto centred = [&] { return QPoint((area->width() - 300) / 2, (area->height() - 274) / 2); };
    EXPECT_EQ(w.rectAbout->pos(), centred());
    ASSERT_NE(w.AboutLogo->pixmap().isNull(), true);
    EXPECT_TRUE(w.AboutLogo->hasScaledContents());
    EXPECT_TRUE(w.memoCredits->isReadOnly());
    EXPECT_FALSE(w.memoCredits->toPlainText().isEmpty());

    // While the box is shown, About does nothing.
    w.txtNameVer->setText("unchanged");
    // The second trigger does nothing while the box is shown, so the replaced label text stays.
    w.actShowAbout->trigger();
    EXPECT_EQ(w.txtNameVer->text(), "unchanged");

    w.resize(w.width() + 100, w.height() + 60);
    Idle();
    // Resizing the window keeps the box centred in its grown parent.
    EXPECT_EQ(w.rectAbout->pos(), centred());

    QTest::mouseClick(w.btnCloseAbout, Qt::LeftButton);
    EXPECT_TRUE(w.rectAbout->isHidden());
    // Closing the box hides it and drops its logo; showing it again fills in the version anew.
    EXPECT_TRUE(w.AboutLogo->pixmap().isNull());
    w.actShowAbout->trigger();
    EXPECT_EQ(w.txtNameVer->text(), "v7.7.7");

    QCoreApplication::setApplicationVersion(QString());
    // With no application version set, the version string falls back to the QB_VERSION build
    // macro.
    EXPECT_EQ(GetFileVersionStr(), QStringLiteral(QB_VERSION));
    QCoreApplication::setApplicationVersion(oldVersion);
}

} // namespace
