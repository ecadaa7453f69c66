/*
 * Tests the editor pane's go-to panel in its line, file, command and code kinds, and the window's
 * file history with Back and Forward. The fixture builds explorer tree items by hand in the shape
 * the folder tree produces. It reads which list entries are still visible and which one is
 * selected, and types into the filter box with real key events so that its handlers run.
 * ExpectClosed sets out the closed state: panel hidden, list emptied and filter text cleared. The
 * history tests open files in sequence and walk back and forth over the recorded names, checking
 * the position and which actions are enabled.
 */
#include "MainWindowFixture.h"

#include "ListItemAppearance.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>

namespace {

class GoToTest : public MainWindowFixture {
protected:
    static QByteArray NumberedLines(int count)
    {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        text.chop(1);
        return text;
    }

    // Lists the files under the explorer tree's folder root the way the folder tree does:
    // folder items carry no path, file items carry theirs.
    QTreeWidgetItem *Folder(QTreeWidgetItem *parent, const QString &name) const
    {
        // A null parent means the folder root, the second top-level item.
        return new QTreeWidgetItem(parent ? parent : Window->TreeView1->topLevelItem(1), {name});
    }
    void FileItem(QTreeWidgetItem *parent, const QString &path) const
    {
        // The shown name is taken from the path, and the full path is stored under Qt::UserRole in
        // column 0.
        auto *item = new QTreeWidgetItem(parent ? parent : Window->TreeView1->topLevelItem(1),
                                         {QFileInfo(path).fileName()});
        item->setData(0, Qt::UserRole, path);
    }

    // Filtering hides entries rather than removing them, so hidden rows are skipped.
    static QStringList Shown(const TMemoFrame *f)
    {
        QStringList texts;
        for (int i = 0; i < f->ListView1->count(); ++i)
            if (!f->ListView1->item(i)->isHidden())
                texts << f->ListView1->item(i)->text();
        return texts;
    }

    static QString Selected(const TMemoFrame *f)
    {
        const auto items = f->ListView1->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

    // keyClicks appends to whatever the box already holds. Callers rely on that when they type in
    // several steps.
    static void Filter(TMemoFrame *f, const QString &text, bool enter = true)
    {
        QTest::keyClicks(f->edGoToFilter, text);
        if (enter)
            QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
        QApplication::processEvents();
    }

    static void ExpectClosed(const TMemoFrame *f)
    {
        EXPECT_TRUE(f->pnlGoTo->isHidden());
        EXPECT_EQ(f->ListView1->count(), 0);
        EXPECT_TRUE(f->edGoToFilter->text().isEmpty());
    }
};

TEST_F(GoToTest, LineList)
{
    const QString file = MakeFile("lines.txt", NumberedLines(120));
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;

    w.actGotoLine->trigger();
    EXPECT_FALSE(f->pnlGoTo->isHidden());
    EXPECT_EQ(f->FGotoKind, TGotoKind::gkLine);
    // The hint takes its range from the editor's line count of 120.
    EXPECT_EQ(f->lbGoToHint->text(), "Type a line number between 1 and 120 to navigate to.");
    EXPECT_TRUE(f->ListView1->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), f->edGoToFilter);

    // A selection is dropped; the caret lands in column index 1.
    f->TMSFMXMemo1->setSelection(2, 0, 3, 2);
    Filter(f, "7");
    ExpectClosed(f);
    EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 6);
    EXPECT_EQ(f->TMSFMXMemo1->CaretX(), 1);
    EXPECT_FALSE(f->TMSFMXMemo1->hasSelectedText());
    EXPECT_EQ(QApplication::focusWidget(), f->TMSFMXMemo1);
    w.ShowCaretPos();
    EXPECT_EQ(w.lbCaretPos->text(), "Ln 7, Col 2");

    w.actGotoLine->trigger();
    // The last line, 120, becomes row 119.
    Filter(f, "120");
    EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 119);
    EXPECT_EQ(f->TMSFMXMemo1->CaretX(), 1);

    // Numbers outside the text close the panel and go nowhere.
    for (const char *outside : {"121", "0", "-5"}) {
        SCOPED_TRACE(outside);
        // SetCaret(0, 3) puts the caret at column 0, row 3, which must survive the refused
        // numbers.
        f->TMSFMXMemo1->SetCaret(0, 3);
        w.actGotoLine->trigger();
        Filter(f, outside);
        ExpectClosed(f);
        EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 3);
        EXPECT_EQ(f->TMSFMXMemo1->CaretX(), 0);
    }
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // Text that is not a whole number is refused and the panel stays for a correction.
    for (const char *bad : {"abc", "", "7x", "99999999999"}) {
        SCOPED_TRACE(bad);
        Prompter.Messages.clear();
        w.actGotoLine->trigger();
        Filter(f, bad);
        EXPECT_EQ(Prompter.Messages, QStringList{QStringLiteral("Invalid line number: ") + bad});
        EXPECT_FALSE(f->pnlGoTo->isHidden());
        EXPECT_EQ(f->edGoToFilter->text(), bad);
        // Escape clears the bad text and closes the panel before the next case.
        QTest::keyClick(f->edGoToFilter, Qt::Key_Escape);
        ExpectClosed(f);
    }
}

TEST_F(GoToTest, LineHintWithoutAnEditorToMoveIn)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // With the editor hidden the hint names no range, and Return still closes the panel.
    f->TMSFMXMemo1->hide();
    w.actGotoLine->trigger();
    EXPECT_EQ(f->lbGoToHint->text(), "Type a line number.");
    Filter(f, "1");
    ExpectClosed(f);
}

TEST_F(GoToTest, FileList)
{
    const QString main = MakeFile("proj/Main.pas", "program Main;\n");
    const QString readme = MakeFile("proj/readme.txt", "read me\n");
    const QString unit = MakeFile("proj/src/uTool.pas", "unit uTool;\n");
    const QString gone = Home.path() + "/proj/gone.txt";
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // The tree holds "src" with one file and an empty folder, then three root files. One of them,
    // gone.txt, is never created on disk.
    QTreeWidgetItem *src = Folder(nullptr, "src");
    FileItem(src, unit);
    Folder(src, "empty");
    FileItem(nullptr, main);
    FileItem(nullptr, readme);
    FileItem(nullptr, gone);

    w.actGotoFile->trigger();
    EXPECT_FALSE(f->pnlGoTo->isHidden());
    EXPECT_FALSE(f->ListView1->isHidden());
    EXPECT_EQ(f->lbGoToHint->text(), "Type a file name.");
    // File entries use the image layout with a detail line below, which makes rows 44 pixels high.
    EXPECT_EQ(ListItemAppearance(*f->ListView1), "ImageListItemBottomDetail");
    EXPECT_EQ(f->ListView1->sizeHintForRow(0), 44);
    // Files come depth-first in tree order: the file inside "src" first, and the empty folder adds
    // nothing.
    EXPECT_EQ(Shown(f), QStringList({"uTool.pas", "Main.pas", "readme.txt", "gone.txt"}));
    // The detail is the file's folder with a trailing slash.
    EXPECT_EQ(ListItemDetail(*f->ListView1->item(0)), Home.path() + "/proj/src/");
    EXPECT_EQ(ListItemDetail(*f->ListView1->item(1)), Home.path() + "/proj/");

    // Part of a name and Return, with nothing selected, does nothing.
    Filter(f, "mai");
    EXPECT_EQ(Shown(f), QStringList({"Main.pas"}));
    EXPECT_FALSE(f->pnlGoTo->isHidden());
    EXPECT_NE(f->FPredFileName, main);
    // The whole name in another case opens the listed file.
    Filter(f, "N.PAS");
    ExpectClosed(f);
    EXPECT_EQ(f->FPredFileName, main);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "program Main;\n");

    // Choosing with Down and Return.
    w.actGotoFile->trigger();
    // "txt" leaves readme.txt and gone.txt shown. The first Down selects readme.txt.
    Filter(f, "txt", false);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    EXPECT_EQ(Selected(f), "readme.txt");
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    ExpectClosed(f);
    EXPECT_EQ(f->FPredFileName, readme);

    // A listed file that is gone.
    w.actGotoFile->trigger();
    Filter(f, "gone.txt");
    ExpectClosed(f);
    EXPECT_EQ(Prompter.Messages, QStringList{"File doesn't exists: " + gone});
    // After the error the editor still shows the previous file.
    EXPECT_EQ(f->FPredFileName, readme);

    // Blanks alone and names that are not listed do nothing.
    Prompter.Messages.clear();
    w.actGotoFile->trigger();
    // The blanks and then the appended "x" match no name, and Return leaves the panel open without
    // a message.
    Filter(f, "   ");
    Filter(f, "x");
    EXPECT_FALSE(f->pnlGoTo->isHidden());
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // A double click on an entry opens it.
    QTest::keyClick(f->edGoToFilter, Qt::Key_Escape);
    w.actGotoFile->trigger();
    QListWidgetItem *first = f->ListView1->item(0);
    const QRect box = f->ListView1->visualItemRect(first);
    // A double click is a click followed by the double-click event.
    QTest::mouseClick(f->ListView1->viewport(), Qt::LeftButton, {}, box.center());
    QTest::mouseDClick(f->ListView1->viewport(), Qt::LeftButton, {}, box.center());
    QApplication::processEvents();
    ExpectClosed(f);
    // The first entry is uTool.pas, the file inside "src".
    EXPECT_EQ(f->FPredFileName, unit);
}

TEST_F(GoToTest, FileListIsEmptyWithoutAFolder)
{
    TfrmMain &w = Start();
    w.actGotoFile->trigger();
    // With no folder listed the file list is empty, but the panel still opens.
    EXPECT_EQ(w.MemoFrame2->ListView1->count(), 0);
    EXPECT_FALSE(w.MemoFrame2->pnlGoTo->isHidden());
}

TEST_F(GoToTest, UpAndDownMoveAmongTheShownEntries)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    w.actGotoCommand->trigger();
    Filter(f, "syntax", false);
    const QStringList shown = Shown(f);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], "C++ Syntax");

    struct Step {
        int Key;
        int Expected; // index among the shown entries; -1: none selected
    };
    // Up with nothing selected selects nothing. Down selects the first entry, and Up at the first
    // entry stays there. Left is ignored, so the selection stays on the second entry until Up goes
    // back.
    const Step steps[] = {{Qt::Key_Up, -1},    {Qt::Key_Down, 0}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1},
                          {Qt::Key_Left, 1},   {Qt::Key_Up, 0},   {Qt::Key_Down, 1}};
    for (const Step &step : steps) {
        w.GoToListUpDown(step.Key, f);
        EXPECT_EQ(Selected(f), step.Expected < 0 ? QString() : shown[step.Expected]);
    }
    // Pressing Down past the end stops on the last shown entry.
    for (int i = 0; i < shown.size() + 2; ++i)
        QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    EXPECT_EQ(Selected(f), shown.last());

    // Narrowing the filter past the selected entry drops the selection.
    Filter(f, "zzz", false);
    EXPECT_EQ(Selected(f), QString());
}

TEST_F(GoToTest, CommandList)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    w.actGotoCommand->trigger();
    EXPECT_EQ(f->lbGoToHint->text(), "Select a command.");
    EXPECT_EQ(ListItemAppearance(*f->ListView1), "ListItem");
    EXPECT_EQ(f->ListView1->sizeHintForRow(0), 32);
    const QStringList all = Shown(f);
    // Sixty-one commands, including two entries with the same "Search in files" caption.
    EXPECT_EQ(all.size(), 61);
    EXPECT_EQ(all.mid(0, 3), QStringList({"Open folder", "C++ Syntax", "Save file"}));
    EXPECT_EQ(all.last(), "Remove Plugin");
    EXPECT_EQ(all.count("Search in files"), 2);
    // Some captions are left out of the list, and present ones are matched exactly as written,
    // stray bracket included.
    for (const char *absent : {"Open Folder", "Open ZipFile", "actOnAfterSaveMemo", "Reload Frame"})
        EXPECT_FALSE(all.contains(absent)) << absent;
    for (const char *present : {"Help", "Go to line..", "Close pane", "Ex[pand all Search"})
        EXPECT_TRUE(all.contains(present)) << present;

    // Return with nothing selected leaves the panel open.
    Filter(f, "help");
    EXPECT_EQ(Shown(f), QStringList({"Help"}));
    EXPECT_FALSE(f->pnlGoTo->isHidden());

    int help = 0;
    // Help is enabled and its triggers counted, so running it from the list can be observed.
    w.actHelp->setEnabled(true);
    QObject::connect(w.actHelp, &QAction::triggered, [&] { ++help; });
    QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    EXPECT_EQ(help, 1);
    ExpectClosed(f);
}

TEST_F(GoToTest, CommandListRunsEveryActionOfTheChosenText)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    QStringList ran;
    // Both actions are enabled and log their object names, to see which ones run for the chosen
    // caption.
    for (QAction *action : {w.actSearchInFiles, w.actSwitchToSearch}) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, [&ran, action] { ran << action->objectName(); });
    }
    w.actGotoCommand->trigger();
    Filter(f, "search in", false);
    // The second of the two "Search in files" entries is chosen, yet both actions run.
    f->ListView1->setCurrentRow(f->ListView1->row(f->ListView1->findItems("Search in files", Qt::MatchExactly)[1]));
    QTest::keyClick(f->ListView1, Qt::Key_Return);
    EXPECT_EQ(ran, QStringList({"actSearchInFiles", "actSwitchToSearch"}));
    ExpectClosed(f);

    // A command that opens the same pane's panel finds it closed again at once.
    w.actGotoCommand->trigger();
    Filter(f, "go to line", false);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    // The chosen command switches the panel to the line kind, but the panel ends closed.
    EXPECT_EQ(f->FGotoKind, TGotoKind::gkLine);
    ExpectClosed(f);

    // A command really runs: New File from the list makes the next untitled document.
    w.actGotoCommand->trigger();
    Filter(f, "new file", false);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Down);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    // The window starts with Untitled1, so the new document is numbered 2.
    EXPECT_EQ(f->FPredFileName, UserFolder() + "Untitled2");
}

TEST_F(GoToTest, CodeListSearchesTheTypedText)
{
    const QString file = MakeFile("code.pas", "procedure Foo;\nbegin\n  foo;\nend;\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    w.actGoToCode->trigger();
    // The code kind has no list entries of its own, but the list is shown.
    EXPECT_EQ(f->lbGoToHint->text(), "Goto Code");
    EXPECT_EQ(f->FGotoKind, TGotoKind::gkCode);
    EXPECT_EQ(f->ListView1->count(), 0);
    EXPECT_FALSE(f->ListView1->isHidden());

    // Forwards from the caret, ignoring case, wrapping at the end.
    for (int expectedLine : {0, 2, 0}) {
        w.actGoToCode->trigger();
        // The text is trimmed before the search. It is found first on row 0 ("Foo"), then on row 2
        // ("foo"), then again on row 0 after wrapping. Each time the panel closed and cleared the
        // box, so the text is typed fresh.
        Filter(f, "  FOO ");
        ExpectClosed(f);
        EXPECT_EQ(f->TMSFMXMemo1->CaretY(), expectedLine);
        EXPECT_EQ(f->TMSFMXMemo1->selectedText().toLower(), "foo");
        EXPECT_EQ(QApplication::focusWidget(), f->TMSFMXMemo1);
    }
    // A text that is not there moves nothing.
    w.actGoToCode->trigger();
    Filter(f, "missing");
    ExpectClosed(f);
    EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 0);
}

TEST_F(GoToTest, PanelLifecycle)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;

    // Showing another kind keeps the typed text and filters the new list by it.
    w.actGotoLine->trigger();
    Filter(f, "save", false);
    w.actGotoCommand->trigger();
    EXPECT_EQ(f->edGoToFilter->text(), "save");
    // The text typed in the line kind filters the command list once the kind is switched.
    EXPECT_EQ(Shown(f), QStringList({"Save file", "Save As...", "Auto save", "Save All", "Save Plugin"}));

    // A click into the editor closes it.
    QTest::mousePress(f->TMSFMXMemo1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    QTest::mouseRelease(f->TMSFMXMemo1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    ExpectClosed(f);

    // Escape in the list closes it.
    w.actGotoCommand->trigger();
    QTest::keyClick(f->ListView1, Qt::Key_Escape);
    ExpectClosed(f);

    // The panel opens on the current pane; closing the pane closes its panel.
    w.actSplitEditorExecute(2);
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1);
    w.actGotoCommand->trigger();
    EXPECT_FALSE(w.MemoFrame1->pnlGoTo->isHidden());
    EXPECT_TRUE(w.MemoFrame2->pnlGoTo->isHidden());
    // Closing pane 1 closes the panel it holds.
    w.actClosePaneExecute(1);
    ExpectClosed(w.MemoFrame1);
}

TEST_F(GoToTest, GotoMenu)
{
    TfrmMain &w = Start();
    QMenu *go = nullptr;
    // The menu is found by its caption. Separators are written as "-" so the layout can be
    // compared as one list.
    for (QAction *entry : w.menuBar()->actions())
        if (entry->text() == "Goto")
            go = entry->menu();
    ASSERT_NE(go, nullptr);
    QStringList entries;
    for (QAction *entry : go->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(entries, QStringList({"Back", "Forward", "-", "Go to line...", "Go to file...", "-", "Goto command",
                                    "Goto Code"}));
    for (QAction *action : {w.actGotoLine, w.actGotoFile, w.actGotoCommand, w.actGoToCode})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_EQ(w.actGotoCommand->shortcut(), QKeySequence("Ctrl+Alt+C"));
    EXPECT_EQ(w.actGoToCode->shortcut(), QKeySequence("Ctrl+G"));
    EXPECT_EQ(w.actGotoLine->shortcut(), QKeySequence("Ctrl+L"));
}

// The window's shortcuts reach their commands while an editor has the focus, even where the
// editor control binds the same key (Ctrl+L would cut the line).
TEST_F(GoToTest, ShortcutsTypedInTheEditorRunTheirCommands)
{
    const QString file = MakeFile("lines.txt", NumberedLines(5));
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TCodeEditor *e = f->TMSFMXMemo1;
    const QString text = e->Text();
    e->setFocus();
    // Ctrl+L must open the line panel and leave the editor text untouched.
    QTest::keyClick(e, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(f->pnlGoTo->isHidden());
    EXPECT_EQ(f->FGotoKind, TGotoKind::gkLine);
    EXPECT_EQ(e->Text(), text);
    QTest::keyClick(f->edGoToFilter, Qt::Key_Escape);

    // A key no command claims still goes to the editor: Ctrl+D doubles the line.
    e->setFocus();
    QTest::keyClick(e, Qt::Key_D, Qt::ControlModifier);
    // Five lines become six when one is doubled.
    EXPECT_EQ(e->LineCount(), 6);
}

TEST_F(GoToTest, HistoryBackAndForward)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    const QString c = MakeFile("c.txt", "c\n");
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // The history starts with the untitled document at position 0, with both directions disabled.
    EXPECT_EQ(w.FileHistoryList(), QStringList{UserFolder() + "Untitled1"});
    EXPECT_EQ(w.CurrHistPos(), 0);
    EXPECT_FALSE(w.actGoBack->isEnabled());
    EXPECT_FALSE(w.actGoForward->isEnabled());

    for (const QString &file : {a, b, c})
        w.OpenFile(file);
    // Each new file is appended and becomes the current position.
    EXPECT_EQ(w.FileHistoryList(), QStringList({UserFolder() + "Untitled1", a, b, c}));
    EXPECT_EQ(w.CurrHistPos(), 3);
    EXPECT_TRUE(w.actGoBack->isEnabled());
    EXPECT_FALSE(w.actGoForward->isEnabled());

    w.actGoBack->trigger();
    EXPECT_EQ(w.CurrHistPos(), 2);
    EXPECT_EQ(f->FPredFileName, b);
    EXPECT_TRUE(w.actGoForward->isEnabled());
    w.actGoBack->trigger();
    EXPECT_EQ(f->FPredFileName, a);

    // A file already recorded leaves the position where it is.
    w.OpenFile(c);
    // Opening c, which is already recorded, leaves the position at 1 and the list at four entries.
    EXPECT_EQ(w.CurrHistPos(), 1);
    EXPECT_EQ(w.FileHistoryList().size(), 4);

    w.actGoForward->trigger();
    EXPECT_EQ(w.CurrHistPos(), 2);
    EXPECT_EQ(f->FPredFileName, b);
    w.actGoForward->trigger();
    EXPECT_EQ(f->FPredFileName, c);
    EXPECT_FALSE(w.actGoForward->isEnabled());
    // At the last entry moving forward stays at 3.
    w.MoveHistoryForward();
    EXPECT_EQ(w.CurrHistPos(), 3);

    // A name in other letters is another file, and takes nothing out; removing leaves the
    // position alone.
    w.RemoveFromHistoryList(b.toUpper());
    EXPECT_EQ(w.FileHistoryList().size(), 4);
    w.RemoveFromHistoryList(b);
    EXPECT_EQ(w.FileHistoryList(), QStringList({UserFolder() + "Untitled1", a, c}));
    EXPECT_EQ(w.CurrHistPos(), 3);
    EXPECT_FALSE(w.actGoForward->isEnabled());
    // Indexes outside the list are ignored.
    w.RemoveFromHistoryList(7);
    w.RemoveFromHistoryList(-1);
    EXPECT_EQ(w.FileHistoryList().size(), 3);
    // With b gone, position 2 now holds c.
    w.actGoBack->trigger();
    EXPECT_EQ(w.CurrHistPos(), 2);
    EXPECT_EQ(f->FPredFileName, c);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(GoToTest, HistoryEnablingOfBackAndForward)
{
    struct Case {
        int Entries;
        int Position;
        bool Back, Forward;
    };
    // Back is enabled when the position is above 0, and Forward when it is below the last entry.
    // For example, with 3 entries at 1 both are enabled.
    const Case cases[] = {{1, 0, false, false}, {2, 0, false, true}, {2, 1, true, false},
                          {3, 1, true, true},   {3, 2, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Entries << " entries at " << c.Position);
        // Each case starts from a fresh window, whose history holds only the untitled document.
        Restart();
        TfrmMain &v = *Window;
        // Entries − 1 names are added to the untitled one, and Back is then used to reach the
        // position.
        for (int i = 1; i < c.Entries; ++i)
            v.AddToHistoryList(Home.path() + QStringLiteral("/none%1").arg(i));
        while (v.CurrHistPos() > c.Position)
            v.MoveHistoryBackward();
        EXPECT_EQ(v.actGoBack->isEnabled(), c.Back);
        EXPECT_EQ(v.actGoForward->isEnabled(), c.Forward);
    }
}

TEST_F(GoToTest, HistoryKeepsTheTenMostRecentNamesAndBackWalksThemInOrder)
{
    QStringList files;
    for (int i = 1; i <= 12; ++i)
        files << MakeFile(QStringLiteral("h%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray::number(i) + "\n");
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // Names without their folder, so that a failure reads well.
    const auto names = [](const QStringList &paths) {
        QStringList shown;
        for (const QString &path : paths)
            shown << QFileInfo(path).fileName();
        return shown.join(' ').toStdString();
    };
    const auto shown = [&] { return names({f->FPredFileName}); };
    for (const QString &file : files)
        w.OpenFile(file);
    // The untitled document and h01, h02 are the oldest three of thirteen: they left.
    const QStringList recent = files.mid(2);
    EXPECT_EQ(names(w.FileHistoryList()), names(recent));
    EXPECT_EQ(w.CurrHistPos(), 9);
    EXPECT_EQ(shown(), "h12.txt");

    // Nine steps back reach the oldest kept name, recent[0], after which Back is disabled.
    for (int i = 8; i >= 0; --i) {
        ASSERT_TRUE(w.actGoBack->isEnabled()) << i;
        w.actGoBack->trigger();
        EXPECT_EQ(shown(), names({recent[i]}));
    }
    EXPECT_FALSE(w.actGoBack->isEnabled());
    for (int i = 1; i < recent.size(); ++i) {
        w.actGoForward->trigger();
        EXPECT_EQ(shown(), names({recent[i]}));
    }
    EXPECT_FALSE(w.actGoForward->isEnabled());

    // Opening a new name while Back has moved away still drops the oldest and makes the new
    // name the current entry; a name already held neither moves nor drops anything.
    w.actGoBack->trigger();
    w.actGoBack->trigger();
    const QString another = MakeFile("h13.txt", "13\n");
    // After two steps back the position is 7. The new name still drops h03, is appended, and
    // becomes position 9.
    w.OpenFile(another);
    EXPECT_EQ(names(w.FileHistoryList()), names(files.mid(3) + QStringList{another}));
    EXPECT_EQ(w.CurrHistPos(), 9);
    // h06 is already held, so neither the list nor the position changes.
    w.OpenFile(files[5]);
    EXPECT_EQ(names(w.FileHistoryList()), names(files.mid(3) + QStringList{another}));
    EXPECT_EQ(w.CurrHistPos(), 9);
    w.actGoBack->trigger();
    // The entry before h13 is h12.
    EXPECT_EQ(shown(), "h12.txt");
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
}

TEST_F(GoToTest, AFailedLoadTakesTheNameOutOfTheHistory)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    w.OpenFile(b);
    // The content of a is replaced with bytes the loader rejects, so going back to it fails.
    WriteFile(a, "\xEF\xBB\xBF" "\xC3\x28 not UTF-8");
    w.actGoBack->trigger();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Open file: "));
    EXPECT_FALSE(w.FileHistoryList().contains(a));
    // The failed name is removed, leaving the untitled document and b.
    EXPECT_EQ(w.FileHistoryList(), QStringList({UserFolder() + "Untitled1", b}));
}

} // namespace
