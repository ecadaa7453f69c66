// Documents handed between panes and working files: an entry is one document, its close icon
// closes only what shows that document, and edits it holds never go without a question.
#include "MainWindowFixture.h"

#include "uFileTypeHelper.h"
#include "uMonitoring.h"

#include <QAction>

namespace {

class HandOverTest : public MainWindowFixture {
protected:
    static QString WorkFileQuestion(const QString &file)
    {
        return QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(file);
    }
    static QString TextQuestion(const QString &file)
    {
        return QStringLiteral("Text of \"%1\" has been changed. Save changes?").arg(file);
    }

    // The entries that carry a name, in the list's order.
    static std::vector<TWorkItem *> Entries(const TfrmMain &w, const QString &fileName)
    {
        std::vector<TWorkItem *> found;
        for (int i = 0; i < w.WorkFiles().Count(); ++i)
            if (w.WorkFiles().Item(i).FileName() == fileName)
                found.push_back(&w.WorkFiles().Item(i));
        return found;
    }

    static bool Listed(const TfrmMain &w, const TWorkItem *item)
    {
        for (int i = 0; i < w.WorkFiles().Count(); ++i)
            if (&w.WorkFiles().Item(i) == item)
                return true;
        return false;
    }

    // Whether a text with unsaved edits holding the marker waits in some entry.
    static bool AnEntryHolds(const TfrmMain &w, const QString &marker)
    {
        for (int i = 0; i < w.WorkFiles().Count(); ++i) {
            const TWorkItem &item = w.WorkFiles().Item(i);
            if (item.Modified() && item.HasText() && item.FStream.contains(marker))
                return true;
        }
        return false;
    }

    std::string Asked() const { return Prompter.Questions.join(" | ").toStdString(); }

    static void Split(TMemoFrame *frame)
    {
        QTest::mouseClick(frame->btnSplitEditor, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The window's close is asked about working files that hold edits; Cancel keeps it open.
    void ExpectTheCloseAsksAboutWorkFiles(const std::string &trace)
    {
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::Cancel};
        EXPECT_FALSE(Close()) << trace;
        EXPECT_EQ(Asked(), "There are some unsaved WorkFiles. Save changes?") << trace;
    }
};

// The close icon of an entry shown in the selected pane closes that pane, even when the pane
// came from a split and the entry was made for another pane; the pane that shows another file
// is neither asked about nor closed.
TEST_F(HandOverTest, AnEntrysCloseIconClosesOnlyThePaneThatShowsItsDocument)
{
    const QString x = MakeFile("d/X.txt", "x\n");
    const QString y = MakeFile("d/Y.txt", "y\n");
    TfrmMain &w = Start({x});
    Type(w.MemoFrame2, "EX");
    ClickInFolderList(w, "Y.txt");
    Split(w.MemoFrame2);
    ASSERT_EQ(w.MemoFrame1->FPredFileName, y);
    ClickWorkingFile(w, x);
    ASSERT_EQ(w.MemoFrame1->FPredFileName, x);
    ASSERT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "EXx\n");
    ClickPane(w, w.MemoFrame2);
    Type(w.MemoFrame2, "EY");
    ClickPane(w, w.MemoFrame1);

    Prompter.Answers = {TModalResult::No};
    ClickEntryClose(w, *w.WorkFiles().WorkItemByFileName(x));
    EXPECT_EQ(Asked(), (WorkFileQuestion(x).toStdString()));
    EXPECT_TRUE(w.MemoFrame1->isHidden());
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(x), nullptr);
    EXPECT_FALSE(w.MemoFrame2->isHidden());
    EXPECT_EQ(w.MemoFrame2->FPredFileName, y);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text().toStdString(), "EYy\n");
    EXPECT_TRUE(w.MemoFrame2->Changed());
    EXPECT_EQ(ReadFile(x).toStdString(), "x\n");
    EXPECT_EQ(ReadFile(y).toStdString(), "y\n");
    // Nothing answered No is left to be saved.
    w.actSaveAllExecute();
    EXPECT_EQ(ReadFile(x).toStdString(), "x\n");
    EXPECT_EQ(ReadFile(y).toStdString(), "EYy\n");
}

// Yes at an entry's close question saves the edits the closing pane shows, not the unchanged
// text of the pane the entry was made for.
TEST_F(HandOverTest, YesAtAnEntrysCloseQuestionSavesTheEditsThatAreShown)
{
    const QString x = MakeFile("d/X.txt", "x\n");
    MakeFile("d/Z.txt", "z\n");
    TfrmMain &w = Start({x});
    DoubleClickInFolderList(w, "X.txt");
    ASSERT_NE(w.WorkFiles().WorkItemByFileName(x), nullptr);
    Split(w.MemoFrame2);
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1);
    Type(w.MemoFrame1, "E");
    // The edits wait in the entry and come back into the split pane.
    ClickInFolderList(w, "Z.txt");
    ClickWorkingFile(w, x);
    ASSERT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "Ex\n");
    ASSERT_FALSE(w.MemoFrame2->Changed());

    Prompter.Answers = {TModalResult::Yes};
    ClickEntryClose(w, *w.WorkFiles().WorkItemByFileName(x));
    EXPECT_EQ(Asked(), (WorkFileQuestion(x).toStdString()));
    EXPECT_EQ(ReadFile(x).toStdString(), "Ex\n");
    EXPECT_TRUE(w.MemoFrame1->isHidden());
    EXPECT_FALSE(w.MemoFrame2->isHidden());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text().toStdString(), "Ex\n");
}

// Save As onto the name of an entry that holds edits leaves one entry of that name, still
// holding them; closing it asks about them.
TEST_F(HandOverTest, SaveAsOntoAnEntrysNameKeepsItsEditsInOneEntry)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    const QString b = MakeFile("d/b.txt", "bravo\n");
    MakeFile("d/c.txt", "charlie\n");
    TfrmMain &w = Start({a});
    ClickInFolderList(w, "b.txt");
    Type(w.MemoFrame2, "X");
    ClickInFolderList(w, "a.txt");
    DoubleClickInFolderList(w, "a.txt");
    Type(w.MemoFrame2, "Y");
    Prompter.FileAnswers = {{true, b, 1}};
    w.actSaveAsExecute();
    ASSERT_EQ(ReadFile(b), "Yalpha\n");
    ASSERT_EQ(Entries(w, b).size(), 1u);
    TWorkItem *kept = Entries(w, b).front();
    EXPECT_TRUE(AnEntryHolds(w, "Xbravo"));
    // The edits lie over a file that changed under them.
    EXPECT_TRUE(kept->FFileChanged);

    Prompter.Answers = {TModalResult::Cancel};
    ClickEntryClose(w, *kept);
    EXPECT_EQ(Asked(), WorkFileQuestion(b).toStdString());
    EXPECT_TRUE(AnEntryHolds(w, "Xbravo"));
    ExpectTheCloseAsksAboutWorkFiles("after the entry was kept");

    // Shown again, they are asked about as edits over a changed file; kept, a save asks before
    // it writes them over it.
    ClickInFolderList(w, "c.txt");
    Prompter.Questions.clear();
    Prompter.Answers = {TModalResult::No};
    ClickWorkingFile(w, b);
    EXPECT_EQ(Asked(), ("Module \"" + b + "\" time/date changed. Reload?\nText has unsaved changes.").toStdString());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text().toStdString(), "Xbravo\n");
    Prompter.Questions.clear();
    Prompter.Answers = {TModalResult::No};
    w.actSaveFileExecute();
    EXPECT_EQ(Asked(), ("Module \"" + b + "\" time/date changed. Overwrite?").toStdString());
    EXPECT_EQ(ReadFile(b).toStdString(), "Yalpha\n");
}

// Edits waiting in an entry stay whatever the file's path holds: a pane on the same file that
// is unchanged and empty, or one line long, does not take the entry with it.
TEST_F(HandOverTest, AnEntryHoldingEditsStaysWhateverItsPathSays)
{
    for (const char *folder : {"Untitled Folder", "Plain Folder"}) {
        const std::string trace = folder;
        const QString n = MakeFile(QString(folder) + "/n.txt", "");
        MakeFile(QString(folder) + "/o.txt", "o\n");
        TfrmMain &w = Restart({n});
        DoubleClickInFolderList(w, "n.txt");
        Split(w.MemoFrame2);
        ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1) << trace;
        Type(w.MemoFrame1, "hello");
        ClickInFolderList(w, "o.txt");
        ClickPane(w, w.MemoFrame2);
        ClickInFolderList(w, "o.txt");
        EXPECT_TRUE(AnEntryHolds(w, "hello")) << trace;
        ExpectTheCloseAsksAboutWorkFiles(trace);
    }
}

TEST_F(HandOverTest, ASavedNewDocumentsEntryHoldingEditsStaysWhenAPaneOnItCloses)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "hello");
    Prompter.FileAnswers = {{true, UserFolder() + "Untitled1", 1}};
    w.actSaveFileExecute();
    const QString saved = UserFolder() + "Untitled1.pas";
    ASSERT_EQ(ReadFile(saved), "hello");
    Split(w.MemoFrame2);
    ASSERT_EQ(w.SelectedFrame(), w.MemoFrame1);
    Type(w.MemoFrame1, " world");
    w.actNewFileExecute();
    ClickPane(w, w.MemoFrame2);
    Prompter.Questions.clear();
    QTest::mouseClick(w.MemoFrame2->btnCloseFrame, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_TRUE(AnEntryHolds(w, " world"));
    ExpectTheCloseAsksAboutWorkFiles("after the pane closed");
}

// The untouched new document of a pane still goes with its entry as the pane takes a file.
TEST_F(HandOverTest, AnUntouchedNewDocumentGoesWithItsEntry)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    TfrmMain &w = Start();
    const QString untitled = w.MemoFrame2->FPredFileName;
    ASSERT_NE(w.WorkFiles().WorkItemByFileName(untitled), nullptr);
    w.OpenFile(a);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(untitled), nullptr);
    w.actNewFileExecute();
    const QString second = w.MemoFrame2->FPredFileName;
    QTest::mouseClick(w.MemoFrame2->btnCloseFrame, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(second), nullptr);
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

// After Save As the edits went to the new name: the old name shows its file's text, or shows
// what it shows as changed.
TEST_F(HandOverTest, AfterSaveAsTheOldNameShowsItsFilesText)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    MakeFile("d/b.txt", "bravo\n");
    const QString a2 = Home.path() + "/d/a2.txt";
    TfrmMain &w = Start({a});
    DoubleClickInFolderList(w, "a.txt");
    Type(w.MemoFrame2, "A1");
    ClickInFolderList(w, "b.txt");
    Split(w.MemoFrame2);
    ClickPane(w, w.MemoFrame1);
    ClickWorkingFile(w, a);
    ASSERT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "A1alpha\n");
    Type(w.MemoFrame1, "2");
    Prompter.FileAnswers = {{true, a2, 1}};
    w.actSaveAsExecute();
    ASSERT_EQ(ReadFile(a2), "2A1alpha\n");

    ClickPane(w, w.MemoFrame2);
    ClickInFolderList(w, "a.txt");
    TMemoFrame *f = w.MemoFrame2;
    ASSERT_EQ(f->FPredFileName, a);
    EXPECT_FALSE(f->Changed());
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "alpha\n");
    // File > Save writes the file's text with the one edit made to it.
    Type(f, "Z");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(a).toStdString(), "Zalpha\n");
    EXPECT_TRUE(Prompter.Questions.isEmpty()) << Asked();
}

// A file that no pane shows and no entry holds is not watched, whatever the order of the close.
TEST_F(HandOverTest, AClosedEntrysFileIsNoLongerWatched)
{
    for (const bool edits : {false, true}) {
        const std::string trace = edits ? "with edits" : "without edits";
        const QString a = MakeFile("d/a.txt", "alpha\n");
        const QString b = MakeFile("d/b.txt", "bravo\n");
        TfrmMain &w = Restart({b});
        Split(w.MemoFrame2);
        DoubleClickInFolderList(w, "a.txt");
        ASSERT_EQ(w.MemoFrame1->FPredFileName, a) << trace;
        if (edits)
            Type(w.MemoFrame1, "E");
        ASSERT_TRUE(w.Monitoring()->IsWatched(a)) << trace;
        if (edits)
            Prompter.Answers = {TModalResult::No};
        ClickEntryClose(w, *w.WorkFiles().WorkItemByFileName(a));
        EXPECT_TRUE(w.MemoFrame1->isHidden()) << trace;
        EXPECT_FALSE(w.Monitoring()->IsWatched(a)) << trace;
        EXPECT_TRUE(w.Monitoring()->IsWatched(b)) << trace;
        EXPECT_EQ(ReadFile(a).toStdString(), "alpha\n") << trace;
    }
}

// A click on an entry's close icon is the icon's alone: the entry under it, clicked earlier, is
// not opened again, whatever the question's answer.
TEST_F(HandOverTest, AClickOnAnEntrysCloseIconOpensNothing)
{
    for (const TModalResult answer : {TModalResult::Cancel, TModalResult::No}) {
        const std::string trace = answer == TModalResult::No ? "No" : "Cancel";
        const QString a = MakeFile("d/a.txt", "alpha\n");
        const QString c = MakeFile("d/c.txt", "charlie\n");
        TfrmMain &w = Restart({a});
        DoubleClickInFolderList(w, "a.txt");
        Type(w.MemoFrame2, "E");
        ClickWorkingFile(w, a);
        w.OpenFile(c);
        WaitForListings(w);
        ASSERT_EQ(w.MemoFrame2->FPredFileName, c) << trace;
        Prompter.Questions.clear();
        Prompter.Answers = {answer};
        ClickEntryClose(w, *w.WorkFiles().WorkItemByFileName(a));
        EXPECT_EQ(Asked(), WorkFileQuestion(a).toStdString()) << trace;
        EXPECT_EQ(w.MemoFrame2->FPredFileName, c) << trace;
        EXPECT_EQ(w.WorkFiles().WorkItemByFileName(a) != nullptr, answer == TModalResult::Cancel) << trace;
        EXPECT_EQ(w.WorkFiles().WorkItemByFileName(c), nullptr) << trace;
    }
}

// A double click on an entry's close icon: its first click closes the entry, its second lands
// on the tree, and opens nothing pressed there before.
TEST_F(HandOverTest, ADoubleClickOnACloseIconOpensNothingPressedBefore)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    const QString b = MakeFile("d/b.txt", "bravo\n");
    TfrmMain &w = Start({a});
    DoubleClickInFolderList(w, "b.txt");
    ClickInFolderList(w, "a.txt");
    ASSERT_EQ(w.MemoFrame2->FPredFileName, a);
    TWorkItem *kept = w.WorkFiles().WorkItemByFileName(b);
    ASSERT_NE(kept, nullptr);
    w.WorkFiles().ItemMouseEnter(kept->TreeViewItem());
    TImage *close = kept->CloseImage();
    const QPoint point = close->mapTo(w.TreeView1->viewport(), close->rect().center());
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::mouseDClick(w.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(w.TreeView1->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QApplication::processEvents();
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(b), nullptr);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(a), nullptr);
    EXPECT_EQ(w.WorkFiles().Count(), 0);
}

// A working file written under a name chosen for it (a new document saved by Save All, or by
// Yes as its entry closes) is watched under that name, and its made-up name no more.
TEST_F(HandOverTest, AWorkingFileSavedUnderANewNameIsWatched)
{
    struct TCase {
        const char *Name;
        bool Closing;
        bool OwnName; // saved under the made-up name it had
    };
    for (const TCase &c : {TCase{"Save All", false, false}, TCase{"entry closed", true, false},
                           TCase{"Save All, its own name", false, true}}) {
        const bool closing = c.Closing;
        const std::string trace = c.Name;
        QDir(Home.path() + "/d").removeRecursively();
        MakeFile("d/c.txt", "charlie\n");
        TfrmMain &w = Restart();
        const QString untitled = w.MemoFrame2->FPredFileName;
        const QString saved = c.OwnName ? untitled : Home.path() + "/d/new.txt";
        Type(w.MemoFrame2, "N");
        w.OpenFile(Home.path() + "/d/c.txt");
        WaitForListings(w);
        ASSERT_NE(w.WorkFiles().WorkItemByFileName(untitled), nullptr) << trace;
        // The last filter adds no extension to a name without one.
        Prompter.FileAnswers = {{true, saved, 18}};
        if (closing) {
            Prompter.Answers = {TModalResult::Yes};
            ClickEntryClose(w, *w.WorkFiles().WorkItemByFileName(untitled));
        } else {
            w.actSaveAllExecute();
        }
        ASSERT_EQ(ReadFile(saved).toStdString(), "N") << trace;
        EXPECT_EQ(w.Monitoring()->IsWatched(saved), !closing) << trace;
        if (!c.OwnName) {
            EXPECT_FALSE(w.Monitoring()->IsWatched(untitled)) << trace;
        }
        if (closing)
            continue;
        // The pause for the program's own write is over first.
        ASSERT_TRUE(QTest::qWaitFor([&w] { return w.Monitoring()->IgnoreFiles().isEmpty(); }, 10000)) << trace;
        WriteFile(saved, "outside");
        const TWorkItem *item = w.WorkFiles().WorkItemByFileName(saved);
        ASSERT_NE(item, nullptr) << trace;
        EXPECT_TRUE(QTest::qWaitFor([item] { return item->FFileChanged; }, 10000)) << trace;
    }
}

// A double click opens the file clicked, also when its first click put away a changed document
// and so moved the folder list down by a new entry.
TEST_F(HandOverTest, ADoubleClickOpensTheFileClickedWhenItsFirstClickMovesTheList)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    MakeFile("d/b.txt", "bravo\n");
    const QString c = MakeFile("d/c.txt", "charlie\n");
    TfrmMain &w = Start({a});
    Type(w.MemoFrame2, "E");
    DoubleClickInFolderList(w, "c.txt");
    // The first click put a.txt away with its edits: its new entry moved the list down.
    ASSERT_NE(w.WorkFiles().WorkItemByFileName(a), nullptr);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, c);
    EXPECT_NE(w.WorkFiles().WorkItemByFileName(c), nullptr);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(Home.path() + "/d/b.txt"), nullptr);
}

// A text document kept in the working files comes back as text that can be edited: also when
// its name has no extension that says so, and in a pane that showed a read-only view before.
TEST_F(HandOverTest, AKeptTextDocumentComesBackAsEditableText)
{
    MakeFile("d/c.txt", "charlie\n");
    const QString bin = MakeFile("d/data.bin", QByteArray("\x01\x02", 2));
    const QString notes = Home.path() + "/d/notes";
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "hello");
    // The last filter adds no extension.
    Prompter.FileAnswers = {{true, notes, 18}};
    w.actSaveAsExecute();
    ASSERT_EQ(ReadFile(notes).toStdString(), "hello");
    Type(f, " world");
    w.OpenFile(bin);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Loading(); }, 60000));
    ASSERT_TRUE(f->TMSFMXMemo1->isReadOnly());
    ClickWorkingFile(w, notes);
    EXPECT_EQ(f->FPredFileName, notes);
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "hello world");
    EXPECT_FALSE(f->TMSFMXMemo1->isReadOnly());
    EXPECT_TRUE(f->Changed());
    Type(f, "!");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(notes).toStdString(), "!hello world");
}

// A file removed on disk by another program leaves its text only in the editor: the pane counts
// as changed, and the text taken away from the pane waits in the working files to be asked about.
TEST_F(HandOverTest, TheTextOfAFileRemovedOnDiskIsKeptAsUnsaved)
{
    const QString a = MakeFile("d/a.txt", "alpha\n");
    MakeFile("d/b.txt", "bravo\n");
    TfrmMain &w = Start({a});
    TMemoFrame *f = w.MemoFrame2;
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->FFileChanged; }, 10000));
    EXPECT_TRUE(f->Changed());
    ClickInFolderList(w, "b.txt");
    ASSERT_EQ(f->FPredFileName, Home.path() + "/d/b.txt");
    EXPECT_TRUE(AnEntryHolds(w, "alpha"));
    ExpectTheCloseAsksAboutWorkFiles("after the pane took another file");
}

// No drops a new document's edits: it is empty again, whatever another program put under its
// made-up name meanwhile.
TEST_F(HandOverTest, NoLeavesANewDocumentEmptyThoughAFileAppearedUnderItsName)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    const QString untitled = f->FPredFileName;
    Type(f, "x");
    WriteFile(untitled, "outside\n");
    Prompter.Answers = {TModalResult::No};
    QTest::mouseClick(f->btnCloseFrame, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(f->isHidden());
    ClickWorkingFile(w, untitled);
    EXPECT_EQ(f->FPredFileName, untitled);
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "");
    EXPECT_EQ(ReadFile(untitled).toStdString(), "outside\n");
}

// Edits of a text kept in an entry that listed its file for the hexadecimal view (a name
// without a known extension) are text all the same: shown again as text, and written by Yes.
TEST_F(HandOverTest, EditsParkedInAnEntryOfABinaryFileAreText)
{
    const QString md = MakeFile("d/notes.md", "old\n");
    MakeFile("d/c.txt", "charlie\n");
    TfrmMain &w = Start({md});
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Loading(); }, 60000));
    DoubleClickInFolderList(w, "notes.md");
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Loading(); }, 60000));
    ASSERT_NE(w.WorkFiles().WorkItemByFileName(md), nullptr);
    ASSERT_EQ(w.WorkFiles().WorkItemByFileName(md)->FFileType, TFileType::ftBinary);
    w.actNewFileExecute();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "hello");
    // The last filter adds no extension.
    Prompter.FileAnswers = {{true, md, 18}};
    w.actSaveAsExecute();
    ASSERT_EQ(ReadFile(md).toStdString(), "hello");
    Type(f, " world");
    ClickInFolderList(w, "c.txt");
    ClickWorkingFile(w, md);
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "hello world");
    EXPECT_FALSE(f->TMSFMXMemo1->isReadOnly());
    ClickInFolderList(w, "c.txt");
    Prompter.Answers = {TModalResult::Yes};
    EXPECT_TRUE(Close());
    EXPECT_EQ(Asked(), "There are some unsaved WorkFiles. Save changes?");
    EXPECT_EQ(ReadFile(md).toStdString(), "hello world");
}

} // namespace
