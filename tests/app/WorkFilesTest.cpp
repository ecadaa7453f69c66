/*
 * Checks the main window's working-files list. Each entry holds a file name, a pane tag, parked
 * text with its flags, a tree row under the first top-level node, and a close icon. Entries are
 * added, found, renamed and removed by exact name and pane. A pane's text is parked into its entry
 * when the pane takes another document, and comes back when the entry is opened. Entries are
 * closed through their icon, with Prompter recording each question and file request and handing
 * back the scripted answers. Each test begins with Start() or Restart(), whose first new document
 * is already entry 0.
 */
#include "MainWindowFixture.h"

#include "Image.h"
#include "SyntaxStyler.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QEnterEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <functional>

namespace {

class WorkFilesTest : public MainWindowFixture {
protected:
    // Every entry's tree row is a child of this first top-level node, as the first test checks
    // through parent() and indexOfChild().
    static QTreeWidgetItem *WorkingFiles(const TfrmMain &w) { return w.TreeView1->topLevelItem(0); }

    // Shows a file in a pane and keeps it at hand, as a double click in the folder tree does.
    static TWorkItem &Keep(TfrmMain &w, const QString &file, TMemoFrame *frame)
    {
        w.LoadFrameFromFile(file, frame, 0, false);
        // The pane is loaded first so its tag is known; the entry records that tag, which later
        // removals, renames and close clicks compare against.
        w.WorkFiles().AddToWorkList(file, TFileType::ftScript, frame->Tag());
        return *w.WorkFiles().WorkItemByFileName(file);
    }

};

TEST_F(WorkFilesTest, AnEntryIsListedOnceUnderWorkingFiles)
{
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    ASSERT_EQ(files.Count(), 1); // the first new document
    const QString path = Home.path() + "/Docs/Alpha.txt";
    // The entry goes after the first new document's entry, so it sits at index 1 both in the list
    // and under the working-files node.
    files.AddToWorkList(path, TFileType::ftScript, 2);
    ASSERT_EQ(files.Count(), 2);
    TWorkItem &item = files.Item(1);
    EXPECT_EQ(item.FileName(), path);
    EXPECT_EQ(item.Tag(), 2);
    EXPECT_EQ(item.FFileType, TFileType::ftScript);
    EXPECT_TRUE(item.FStream.isEmpty());
    EXPECT_FALSE(item.Modified());
    QTreeWidgetItem *entry = item.TreeViewItem();
    EXPECT_EQ(entry->parent(), WorkingFiles(w));
    EXPECT_EQ(WorkingFiles(w)->indexOfChild(entry), 1);
    EXPECT_EQ(entry->text(0), "Alpha.txt");
    EXPECT_EQ(entry->data(0, Qt::UserRole).toString(), path);
    EXPECT_TRUE(WorkingFiles(w)->isExpanded());
    // The icon is made with the entry and hidden until the pointer enters the row. TagObject
    // points back at the entry, which ItemCloseClick needs in order to act (see the last test).
    const TImage *close = item.CloseImage();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isHidden());
    EXPECT_EQ(close->Tag(), 13);
    EXPECT_EQ(close->width(), 24);
    EXPECT_EQ(close->TagObject(), &item);
    EXPECT_FALSE(close->pixmap().isNull());

    // The same name under another pane adds nothing and changes nothing.
    for (const int tag : {1, 3, 2}) {
        // A match goes by name alone. The file type and tags given later are ignored, and the
        // first entry keeps tag 2 and ftScript.
        files.AddToWorkList(path, TFileType::ftImage, tag);
        EXPECT_EQ(files.Count(), 2);
    }
    EXPECT_EQ(item.Tag(), 2);
    EXPECT_EQ(item.FFileType, TFileType::ftScript);
    EXPECT_EQ(entry->text(0), "Alpha.txt");
    // The entry's tag is 2, yet the check with pane 3 is true, so the tag does not narrow this
    // lookup.
    EXPECT_TRUE(files.FilenameExists(path, 3));

    // A name in other letters is another file.
    EXPECT_EQ(files.IndexOfByFileName(path.toUpper()), -1);
    EXPECT_FALSE(files.FilenameExists(path.toLower(), 3));
    // The lower-case name gets an entry of its own at index 2, while the original name still finds
    // the first item.
    files.AddToWorkList(path.toLower(), TFileType::ftImage, 1);
    ASSERT_EQ(files.Count(), 3);
    EXPECT_EQ(files.WorkItemByFileName(path), &item);
    EXPECT_EQ(files.IndexOfByFileName(path.toLower()), 2);

    // An empty name matches only an empty name.
    EXPECT_EQ(files.WorkItemByFileName(QString()), nullptr);
    // An empty name can itself be listed and is then found at index 3. A one-letter prefix of path
    // finds nothing, so names are compared whole.
    files.AddToWorkList(QString(), TFileType::ftUnknown, 1);
    EXPECT_EQ(files.IndexOfByFileName(QString()), 3);
    EXPECT_EQ(files.IndexOfByFileName(path.left(1)), -1);
}

TEST_F(WorkFilesTest, RemovingAndRenamingNeedTheNameAndThePane)
{
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    const QString path = Home.path() + "/a.txt";
    const QString renamed = Home.path() + "/sub/b.pas";
    files.AddToWorkList(path, TFileType::ftScript, 2);
    // The entry was added with tag 2, so deleting with tag 1 and renaming with tag 3 do nothing,
    // and neither does deleting a name that was never listed.
    files.DeleteFromWorkList(path, 1);
    files.RenameWorkItem(path, renamed, 3);
    files.DeleteFromWorkList(Home.path() + "/other.txt", 2);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Item(1).FileName(), path);

    // The upper-case name matches no entry, so this rename is ignored even with the right pane.
    files.RenameWorkItem(path.toUpper(), renamed, 2);
    EXPECT_EQ(files.Item(1).FileName(), path);
    files.RenameWorkItem(path, renamed, 2);
    EXPECT_EQ(files.Item(1).FileName(), renamed);
    // The row's text follows the new name's last part, so "a.txt" becomes "b.pas".
    EXPECT_EQ(files.Item(1).TreeViewItem()->text(0), "b.pas");
    EXPECT_EQ(files.WorkItemByFileName(path), nullptr);

    files.DeleteFromWorkList(renamed, 2);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(WorkingFiles(w)->childCount(), 1);
    // Clearing also removes the first new document's entry, which leaves no entries and no rows.
    files.ClearWorkList();
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(WorkingFiles(w)->childCount(), 0);
}

// A name is one entry's: an entry renamed onto the name of another, before or after it in the
// list, goes, and the other stands for the file with its own text.
TEST_F(WorkFilesTest, RenamingOntoAnotherEntrysNameLeavesThatOne)
{
    for (const bool otherFirst : {false, true}) {
        TfrmMain &w = Restart();
        TWorkFilesTree &files = w.WorkFiles();
        const QString a = Home.path() + "/a.txt";
        const QString b = Home.path() + "/b.txt";
        const QString c = Home.path() + "/c.txt";
        for (const QString &name : otherFirst ? QStringList{b, a, c} : QStringList{a, b, c})
            files.AddToWorkList(name, TFileType::ftScript, 2);
        // b gets text of its own so the test can tell that the surviving entry kept it rather than
        // taking a's.
        files.WorkItemByFileName(b)->SetText("b's own");
        TWorkItem *other = files.WorkItemByFileName(b);
        const int before = files.Count();

        // The overload taking an item returns the entry that now stands for the name. a's entry
        // goes, so the count drops by one in both orders, and c is checked to show that only one
        // entry goes.
        EXPECT_EQ(files.RenameWorkItem(*files.WorkItemByFileName(a), b), other) << otherFirst;
        EXPECT_EQ(files.Count(), before - 1) << otherFirst;
        EXPECT_EQ(files.WorkItemByFileName(a), nullptr) << otherFirst;
        EXPECT_EQ(files.WorkItemByFileName(b), other) << otherFirst;
        EXPECT_EQ(other->FStream, "b's own") << otherFirst;
        EXPECT_NE(files.WorkItemByFileName(c), nullptr) << otherFirst;
    }
}

TEST_F(WorkFilesTest, TheModifiedFlagAndTheChangedOnDiskFlag)
{
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    TWorkItem &item = files.Item(0);
    item.FFileChanged = true;
    item.SetModified(true);
    EXPECT_TRUE(item.FFileChanged);
    EXPECT_EQ(files.GetModifiedCount(), 1);
    // Setting the modified flag left the changed-on-disk flag alone, but clearing it clears that
    // flag too. SetFileChanges then sets it again through the file name.
    item.SetModified(false);
    EXPECT_FALSE(item.FFileChanged);
    EXPECT_EQ(files.GetModifiedCount(), 0);
    files.SetFileChanges(item.FileName(), true);
    EXPECT_TRUE(item.FFileChanged);
}

TEST_F(WorkFilesTest, ParkingKeepsThePanesTextFlagsAndStyler)
{
    // The file starts with a UTF-8 byte order mark and ends in CRLF, so parking must record
    // "UTF-8" and "CRLF", and the parked text has no mark.
    const QString unit = MakeFile("unit.pas", QByteArray::fromHex("efbbbf") + "unit u;\r\n");
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    TMemoFrame *f = w.MemoFrame2;
    w.LoadFrameFromFile(unit, f, 0, false);
    ASSERT_EQ(f->FPredFileName, unit);

    // A document without an entry is not parked, and no entry is made for it.
    const int before = files.Count();
    // The pane's file has no entry, so parking it, or parking null, is a no-op.
    files.MoveToMemoStream(f);
    files.MoveToMemoStream(nullptr);
    EXPECT_EQ(files.Count(), before);
    EXPECT_EQ(files.WorkItemByFileName(unit), nullptr);

    files.AddToWorkList(unit, TFileType::ftScript, 2);
    TWorkItem &item = *files.WorkItemByFileName(unit);
    // Typing "x" marks the pane changed. Parking then copies "xunit u;\r\n", both flags, the
    // Pascal styler chosen for the .pas file, the encoding and the line ending.
    Type(f, "x");
    f->FFileChanged = true;
    files.MoveToMemoStream(f);
    EXPECT_EQ(item.FStream, "xunit u;\r\n");
    EXPECT_TRUE(item.Modified());
    EXPECT_TRUE(item.FFileChanged);
    EXPECT_EQ(item.FStyler, &w.PascalStyler());
    EXPECT_EQ(item.FEncoding, "UTF-8");
    EXPECT_EQ(item.FCRLF, "CRLF");

    // An unchanged pane does not put the entry's earlier changes aside: text and flags stay.
    f->TMSFMXMemo1->LoadText("fresh");
    f->FMemoChanged = false;
    f->FFileChanged = false;
    // With both of the pane's flags false, the call leaves the entry's earlier text and flags as
    // they were.
    files.MoveToMemoStream(f);
    EXPECT_EQ(item.FStream, "xunit u;\r\n");
    EXPECT_TRUE(item.Modified());
    EXPECT_TRUE(item.FFileChanged);
}

TEST_F(WorkFilesTest, ReplacingDropsOnlyAnUntouchedEmptyNewDocument)
{
    // The case fields have these meanings. New means FPredFileName stays the first new document's
    // name. Dropped means the entry is gone after PutAwayDocument. Parked means the entry's text
    // is the pane's text.
    struct Case {
        const char *Text;
        bool New; // a new document, never saved; else a file's
        bool Changed;
        bool Dropped;
        bool Parked;
    };
    // Worked cases: "  " or "" in an untouched new document drop the entry. Any other text, "\n",
    // or a set changed flag keeps the entry and parks the text. A file whose pane holds "  " is
    // neither dropped nor parked, so "old" stays.
    const Case cases[] = {
        {"  ", true, false, true, false},   {"", true, false, true, false},
        {"abc", true, false, false, true},  {"  ", true, true, false, true},
        {"\n", true, false, false, true},   {"a", true, false, false, true},
        {"  ", false, false, false, false}, {"abc", false, false, false, true},
    };
    for (const Case &c : cases) {
        TfrmMain &w = Restart();
        TWorkFilesTree &files = w.WorkFiles();
        TMemoFrame *f = w.MemoFrame2;
        if (!c.New) {
            f->FPredFileName = MakeFile("notes.txt", "notes\n");
            // The digest of the file on disk is recorded as when the file is loaded into the pane.
            f->FDiskDigest = FileContentDigest(f->FPredFileName);
            files.AddToWorkList(f->FPredFileName, TFileType::ftScript, 2);
            files.WorkItemByFileName(f->FPredFileName)->FStream = "old";
        }
        f->TMSFMXMemo1->LoadText(QString::fromLatin1(c.Text));
        f->FMemoChanged = c.Changed;
        files.PutAwayDocument(f);
        const TWorkItem *item = files.WorkItemByFileName(f->FPredFileName);
        EXPECT_EQ(item == nullptr, c.Dropped) << c.Text;
        if (item) {
            // A kept entry holds the pane's text when parked. Otherwise it holds "" for a new
            // document and "old" for the file.
            EXPECT_EQ(item->FStream, c.Parked ? QString::fromLatin1(c.Text) : c.New ? "" : "old") << c.Text;
        }
    }
}

TEST_F(WorkFilesTest, AChangedDocumentWithoutAnEntryIsKeptWhenThePaneTakesAnother)
{
    const QString file = MakeFile("opened.txt", "alpha\n");
    const QString other = MakeFile("other.txt", "beta\n");
    // Opening another file and making a new document both make the pane take a different document.
    const std::function<void(TfrmMain &)> replacements[] = {
        [&other](TfrmMain &w) { w.OpenFile(other); },
        [](TfrmMain &w) { w.actNewFileExecute(); },
    };
    for (const auto &replace : replacements) {
        TfrmMain &w = Restart();
        w.OpenFile(file);
        TMemoFrame *f = w.SelectedFrame();
        ASSERT_EQ(f->FPredFileName, file);
        // Opening through OpenFile makes no entry, so the entry checked below must come from the
        // replacement.
        ASSERT_EQ(w.WorkFiles().WorkItemByFileName(file), nullptr);
        Type(f, "typed ");
        replace(w);
        ASSERT_NE(f->FPredFileName, file);

        const TWorkItem *item = w.WorkFiles().WorkItemByFileName(file);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->Modified());
        EXPECT_EQ(item->FStream, "typed alpha\n");
        // Reopening brings back the parked text and the changed flag, while the file on disk still
        // reads "alpha\n".
        w.OpenFile(file);
        EXPECT_EQ(f->TMSFMXMemo1->Text(), "typed alpha\n");
        EXPECT_TRUE(f->FMemoChanged);
        EXPECT_EQ(ReadFile(file), "alpha\n");
    }
}

TEST_F(WorkFilesTest, ANewDocumentComesBackFromItsEntry)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    const QString first = f->FPredFileName;
    Type(f, "draft");
    // The first document's name has no file on disk, so the typed "draft" can only survive as
    // parked text.
    w.actNewFileExecute();
    ASSERT_NE(f->FPredFileName, first);
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(first);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FStream, "draft");

    // Its file does not exist: a click on the entry opens the parked text.
    w.TreeView1->setCurrentItem(item->TreeViewItem());
    // TreeView1Click opens the tree's current item, the one just made current.
    w.TreeView1Click();
    EXPECT_EQ(f->FPredFileName, first);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "draft");
    EXPECT_TRUE(f->FMemoChanged);
    EXPECT_TRUE(f->TMSFMXMemo1->Modified());
    // The empty second document was dropped.
    EXPECT_EQ(w.WorkFiles().Count(), 1);
}

TEST_F(WorkFilesTest, TheCloseIconShowsWhileThePointerIsOverTheEntry)
{
    TfrmMain &w = Start();
    TWorkItem &item = w.WorkFiles().Item(0);
    // Each entry's row is a widget set into column 0, and the close icon is a child of that
    // widget.
    QWidget *row = w.TreeView1->itemWidget(item.TreeViewItem(), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(item.CloseImage()->parentWidget(), row);

    // Enter and leave events sent to the row show and hide the icon. The calls below do the same
    // through the entry's tree item.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(row, &enter);
    EXPECT_FALSE(item.CloseImage()->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_TRUE(item.CloseImage()->isHidden());

    w.WorkFiles().ItemMouseEnter(item.TreeViewItem());
    EXPECT_FALSE(item.CloseImage()->isHidden());
    w.WorkFiles().ItemMouseLeave(item.TreeViewItem());
    EXPECT_TRUE(item.CloseImage()->isHidden());
    // Neither null nor the working-files node belongs to an entry. These calls only check that
    // such input is accepted.
    w.WorkFiles().ItemMouseEnter(nullptr);
    w.WorkFiles().ItemMouseEnter(WorkingFiles(w));
}

TEST_F(WorkFilesTest, TheCloseIconKeepsClearOfTheNameAndAClickOnTheNameOpensTheFile)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start();
    // a is kept and changed with "x", then b is loaded into the same pane, so a's entry holds
    // parked, changed text.
    TWorkItem &item = Keep(w, a, w.MemoFrame2);
    Type(w.MemoFrame2, "x");
    w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
    QApplication::processEvents();

    // Where the view draws the entry's name.
    QTreeWidget *tree = w.TreeView1;
    // The option is built the way the view builds it for the row, so subElementRect gives the
    // rectangle where the name's text is drawn.
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item.TreeViewItem());
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = item.TreeViewItem()->text(0);
    option.icon = item.TreeViewItem()->icon(0);
    // Without a set icon size, the style's small icon size is used for both sides.
    option.decorationSize = tree->iconSize().isValid()
                                ? tree->iconSize()
                                : QSize(tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree),
                                        tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree));
    const QRect name = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
    ASSERT_FALSE(name.isEmpty());

    w.WorkFiles().ItemMouseEnter(item.TreeViewItem());
    TImage *close = item.CloseImage();
    ASSERT_FALSE(close->isHidden());
    // The icon's rectangle is mapped into viewport coordinates so it can be compared with the
    // name's.
    const QRect icon(close->mapTo(tree->viewport(), QPoint(0, 0)), close->size());
    EXPECT_FALSE(icon.intersects(name)) << "icon " << icon.x() << ".." << icon.right() << ", name from " << name.x();

    // A click on the first letters of the name opens the file.
    const QPoint first(name.left() + 2, name.center().y());
    QWidget *hit = tree->viewport()->childAt(first);
    EXPECT_NE(hit, close);
    QWidget *target = hit ? hit : tree->viewport();
    // The click goes to whatever child widget lies at that point, or to the viewport itself, at
    // the point mapped into that widget.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(tree->viewport(), first));
    QApplication::processEvents();
    // Despite the parked change, no save question is asked, a opens in MemoFrame2, and its entry
    // stays.
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(w.MemoFrame2->FPredFileName, a);
    EXPECT_NE(w.WorkFiles().WorkItemByFileName(a), nullptr);
}

TEST_F(WorkFilesTest, ClosingAnUnchangedEntry)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start();
    // With two panes, b is shown in MemoFrame1 and a in the selected MemoFrame2.
    w.SplitEditor(2);
    TWorkItem &inOther = Keep(w, b, w.MemoFrame1);
    TWorkItem &inSelected = Keep(w, a, w.MemoFrame2);
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame2);
    w.actClosePane->setProperty("Tag", 0);

    // Shown in a pane that is not the selected one: the pane stays.
    ClickEntryClose(w, inOther);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(b), nullptr);
    EXPECT_FALSE(w.MemoFrame1->isHidden());
    EXPECT_EQ(w.MemoFrame1->FPredFileName, b);

    // Shown in the selected pane: the pane closes.
    ClickEntryClose(w, inSelected);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(a), nullptr);
    EXPECT_TRUE(w.MemoFrame2->isHidden());
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    // The command keeps the tag it had.
    EXPECT_EQ(w.actClosePane->property("Tag").toInt(), 0);
}

TEST_F(WorkFilesTest, ClosingAChangedParkedEntry)
{
    const QByteArray original = QByteArray::fromHex("efbbbf") + "one\r\ntwo\r\n";
    struct Case {
        TModalResult Answer;
        bool Kept;
        QByteArray OnDisk;
    };
    // Cancel and None keep the entry and the file. No drops the entry without writing. Yes writes
    // the parked "xone\r\ntwo\r\n" with the mark and CRLF kept.
    const Case cases[] = {
        {TModalResult::Cancel, true, original},
        {TModalResult::None, true, original},
        {TModalResult::No, false, original},
        {TModalResult::Yes, false, QByteArray::fromHex("efbbbf") + "xone\r\ntwo\r\n"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile("parked.txt", original);
        const QString other = MakeFile("other.txt", "other\n");
        TfrmMain &w = Restart();
        TWorkItem &item = Keep(w, file, w.MemoFrame2);
        Type(w.MemoFrame2, "x");
        w.LoadFrameFromFile(other, w.MemoFrame2, 0, false);
        ASSERT_TRUE(item.Modified());
        // Questions from the setup are cleared so that only the close's question is compared.
        Prompter.Questions.clear();
        Prompter.Answers = {c.Answer};
        ClickEntryClose(w, item);
        EXPECT_EQ(Prompter.Questions,
                  QStringList({QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(file)}));
        EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file) != nullptr, c.Kept);
        EXPECT_EQ(ReadFile(file), c.OnDisk);
        // The pane shows other.txt and stays open in every case.
        EXPECT_FALSE(w.MemoFrame2->isHidden());
        EXPECT_EQ(w.MemoFrame2->FPredFileName, other);
    }
}

TEST_F(WorkFilesTest, SavingAChangedEntryShownInTheSelectedPane)
{
    const QString file = MakeFile("shown.txt", "text\n");
    TfrmMain &w = Start();
    TWorkItem &item = Keep(w, file, w.MemoFrame2);
    // Nothing is parked: the changed text lives in the selected pane, which is why the pane is
    // written and then closed.
    Type(w.MemoFrame2, "new ");
    Prompter.Answers = {TModalResult::Yes};
    ClickEntryClose(w, item);
    // Written from the pane, which then closes without asking again.
    EXPECT_EQ(Prompter.Questions,
              QStringList({QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(file)}));
    EXPECT_EQ(ReadFile(file), "new text\n");
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file), nullptr);
    EXPECT_TRUE(w.MemoFrame2->isHidden());
}

TEST_F(WorkFilesTest, SavingAChangedNewDocumentAsksForAName)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    const QString untitled = f->FPredFileName;
    Type(f, "draft");
    w.actNewFileExecute();
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(untitled);
    ASSERT_NE(item, nullptr);

    // Cancelled: nothing is written and the entry stays.
    Prompter.Answers = {TModalResult::Yes};
    ClickEntryClose(w, *item);
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].Title, "Save As");
    // The name offered in the dialog is the document's own name, "Untitled1".
    EXPECT_EQ(Prompter.FileRequests[0].FileName, "Untitled1");
    ASSERT_EQ(w.WorkFiles().WorkItemByFileName(untitled), item);

    // A name that cannot be written is told and the entry stays.
    const QString blocker = MakeFile("blocker", "");
    Prompter.Answers = {TModalResult::Yes};
    Prompter.FileAnswers = {{true, blocker + "/draft.txt", 1}};
    ClickEntryClose(w, *item);
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    ASSERT_EQ(w.WorkFiles().WorkItemByFileName(untitled), item);

    // A name without extension gets the chosen filter's.
    Prompter.Answers = {TModalResult::Yes};
    // The chosen filter adds ".pas", so "draft" is written to draft.pas. The entry goes, and the
    // pane, which shows the second new document, stays open.
    Prompter.FileAnswers = {{true, Home.path() + "/draft", 1}};
    ClickEntryClose(w, *item);
    EXPECT_EQ(ReadFile(Home.path() + "/draft.pas"), "draft");
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(untitled), nullptr);
    EXPECT_FALSE(f->isHidden());
}

TEST_F(WorkFilesTest, OnlyACloseIconOfAListedEntryCloses)
{
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    QLabel label;
    TImage loose;
    // The calls pass null, a widget that is not an image, an image with no tag object, and an
    // image whose tag object is not a listed entry. All are ignored, so nothing is closed or
    // asked.
    files.ItemCloseClick(nullptr);
    files.ItemCloseClick(&label);
    files.ItemCloseClick(&loose);
    TImage stale;
    int gone = 0;
    stale.SetTagObject(&gone);
    files.ItemCloseClick(&stale);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_FALSE(w.MemoFrame2->isHidden());
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

} // namespace
