// The paths on which a document's text could be lost: panes sharing a file, new documents,
// discarded edits, failed saves, reloads and the close of the window.
#include "MainWindowFixture.h"

#include "uWorkFiles.h"

#include <QAction>

namespace {

const QByteArray ThreeLines = "1\n2\n3\n";

class KeepingEditsTest : public MainWindowFixture {
protected:
    // A double click on a file of the folder tree.
    static void DoubleClickInTree(TfrmMain &w, const QString &name)
    {
        QTreeWidgetItem *item = ChildByText(w.TreeView1->topLevelItem(1), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        w.TreeView1->setCurrentItem(item);
        w.TreeView1DblClick();
    }

    static void Click(TfrmMain &w, TMemoFrame *frame) { w.TMSFMXMemo1MouseUp(frame->TMSFMXMemo1); }

    static QString ReloadQuestion(const QString &file)
    {
        return "Module \"" + file + "\" time/date changed. Reload?";
    }
};

TEST_F(KeepingEditsTest, ASplitPaneShowsTheTextOfAKeptFile)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    DoubleClickInTree(w, "a.txt");
    ASSERT_NE(w.WorkFiles().WorkItemByFileName(a), nullptr);

    w.actSplitEditorExecute(2);
    TMemoFrame *f = w.MemoFrame1;
    ASSERT_EQ(f->FPredFileName, a);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), QString(ThreeLines));
    Type(f, "x");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(a), "x" + ThreeLines);
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

TEST_F(KeepingEditsTest, ASaveInOnePaneIsNotLostByTheOtherPaneOnTheFile)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    Type(right, "R");
    w.actSaveFileExecute();
    ASSERT_EQ(ReadFile(a), "R" + ThreeLines);

    // The left pane, without edits of its own, shows the saved text unasked, and its own edit
    // goes on top of it.
    EXPECT_FALSE(left->FFileChanged);
    EXPECT_EQ(left->TMSFMXMemo1->Text(), "R" + QString(ThreeLines));
    Click(w, left);
    Type(left, "L");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(a), "LR" + ThreeLines);
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

TEST_F(KeepingEditsTest, EditsParkedByOnePaneOutliveASaveInTheOther)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    Type(w.MemoFrame1, "L");
    w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
    Type(w.MemoFrame2, "R");
    w.actSaveFileExecute();
    ASSERT_EQ(ReadFile(a), "R" + ThreeLines);

    const TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Modified());
    EXPECT_TRUE(item->FFileChanged);
    // Taken back, the parked edits come with the news of the newer file, which is asked about
    // as they are shown. Reloaded, the pane shows the saved file and the entry has nothing
    // left to save; Undo still has the edits.
    Prompter.Answers = {TModalResult::Yes};
    w.LoadFrameFromFile(a, w.MemoFrame1, 0, false);
    ASSERT_EQ(Prompter.Questions.size(), 1);
    EXPECT_TRUE(Prompter.Questions[0].startsWith("Module \"" + a + "\" time/date changed. Reload?"));
    Click(w, w.MemoFrame1);
    EXPECT_EQ(Prompter.Questions.size(), 1);
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "R" + QString(ThreeLines));
    EXPECT_FALSE(item->Modified());
    w.actUndoExecute();
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "L" + QString(ThreeLines));
}

// Two panes hold different edits to one file and both leave it: the second pane's edits would
// take the place of the first's, which no pane holds any more, so the second is asked first.
// Cancel keeps it where it is, No drops its edits, Yes saves them under the file's name; the
// first pane's stay parked under that name.
TEST_F(KeepingEditsTest, EditsLeftByTwoPanesOnAFileAreNeitherReplacedUnasked)
{
    struct TCase {
        TModalResult Answer;
        bool ByNewFile; // the second pane leaves by File > New File, otherwise by opening a file
    };
    const TCase cases[] = {
        {TModalResult::Cancel, false}, {TModalResult::Cancel, true}, {TModalResult::No, false},
        {TModalResult::No, true},      {TModalResult::Yes, false},   {TModalResult::Yes, true},
    };
    for (const TCase &c : cases) {
        const std::string trace = std::to_string(static_cast<int>(c.Answer)) + (c.ByNewFile ? " new" : " open");
        const QString a = MakeFile("a.txt", ThreeLines);
        const QString b = MakeFile("b.txt", "b\n");
        const QString other = MakeFile("c.txt", "c\n");
        TfrmMain &w = Restart({a});
        Prompter.Questions.clear();
        Prompter.FileRequests.clear();
        w.actSplitEditorExecute(2);
        Type(w.MemoFrame1, "L");
        Type(w.MemoFrame2, "R");
        w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
        ASSERT_TRUE(Prompter.Questions.isEmpty());

        Prompter.Answers = {c.Answer};
        if (c.ByNewFile) {
            w.SetMemoFocus(w.MemoFrame2);
            w.actNewFileExecute();
        } else {
            w.LoadFrameFromFile(other, w.MemoFrame2, 0, false);
        }
        EXPECT_EQ(Prompter.Questions, QStringList({"Text of \"" + a + "\" has been changed. Save changes?"})) << trace;
        EXPECT_TRUE(Prompter.FileRequests.empty()) << trace;
        const TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
        ASSERT_NE(item, nullptr) << trace;
        EXPECT_TRUE(item->Modified()) << trace;
        EXPECT_EQ(item->FStream, "L" + QString(ThreeLines)) << trace;
        if (c.Answer == TModalResult::Cancel) {
            EXPECT_EQ(w.MemoFrame2->FPredFileName, a) << trace;
            EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "R" + QString(ThreeLines)) << trace;
            EXPECT_TRUE(w.MemoFrame2->FMemoChanged) << trace;
        } else {
            EXPECT_NE(w.MemoFrame2->FPredFileName, a) << trace;
        }
        EXPECT_EQ(ReadFile(a), c.Answer == TModalResult::Yes ? "R" + ThreeLines : ThreeLines) << trace;

        // Taken back, the file shows the first pane's edits. After a Yes they lie over a newer
        // file, which is asked about as they are shown; No keeps them.
        Prompter.Questions.clear();
        if (c.Answer == TModalResult::Yes)
            Prompter.Answers = {TModalResult::No};
        w.LoadFrameFromFile(a, w.MemoFrame1, 0, false);
        EXPECT_EQ(Prompter.Questions.size(), c.Answer == TModalResult::Yes ? 1 : 0) << trace;
        EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "L" + QString(ThreeLines)) << trace;
        EXPECT_TRUE(w.MemoFrame1->FMemoChanged) << trace;
    }
}

TEST_F(KeepingEditsTest, APaneWithEditsIsNotWrittenOverANewerFileWithoutAsking)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    const QString overwrite = "Module \"" + a + "\" time/date changed. Overwrite?";
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    Type(left, "L");
    Click(w, right);
    Type(right, "R");
    w.actSaveFileExecute();

    // The left pane has edits of its own: going back to it asks; No keeps its edit on screen.
    Prompter.Answers = {TModalResult::No};
    Click(w, left);
    ASSERT_EQ(Prompter.Questions.size(), 1);
    EXPECT_EQ(left->TMSFMXMemo1->Text(), "L" + QString(ThreeLines));

    Prompter.Answers = {TModalResult::No};
    w.actSaveFileExecute();
    EXPECT_EQ(Prompter.Questions.mid(1), QStringList({overwrite}));
    EXPECT_EQ(ReadFile(a), "R" + ThreeLines);
    EXPECT_TRUE(left->FMemoChanged);

    // Save All asks the same; Yes writes the pane's text over the file.
    Prompter.Answers = {TModalResult::Yes};
    w.actSaveAllExecute();
    EXPECT_EQ(Prompter.Questions.mid(2), QStringList({overwrite}));
    EXPECT_EQ(ReadFile(a), "L" + ThreeLines);
    EXPECT_FALSE(left->FMemoChanged);
    EXPECT_FALSE(right->FFileChanged);
    EXPECT_EQ(right->TMSFMXMemo1->Text(), "L" + QString(ThreeLines));

    // An outside change is guarded the same way, even when nobody was told of it yet.
    Prompter.Questions.clear();
    Click(w, right);
    Type(left, "2");
    WriteFile(a, "outside\n");
    Prompter.Answers = {TModalResult::No};
    w.SetMemoFocus(left);
    w.actSaveFileExecute();
    EXPECT_EQ(Prompter.Questions.constLast(), overwrite);
    EXPECT_EQ(ReadFile(a), "outside\n");
}

TEST_F(KeepingEditsTest, ANewDocumentNeverTakesTheNameOfAFile)
{
    const QString theirs = MakeFile("Documents/Quillborn/Untitled2", "theirs\n");
    TfrmMain &w = Start();
    w.actNewFileExecute();
    TMemoFrame *f = w.MemoFrame2;
    EXPECT_EQ(f->FPredFileName, UserFolder() + "Untitled3");
    EXPECT_FALSE(QFileInfo::exists(f->FPredFileName));

    // Save of a document that was never saved asks for the name.
    Type(f, "mine");
    const QString target = Home.path() + "/mine.txt";
    Prompter.FileAnswers = {{true, target, 1}};
    w.actSaveFileExecute();
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].Title, "Save As");
    EXPECT_EQ(Prompter.FileRequests[0].FileName, "Untitled3");
    EXPECT_EQ(ReadFile(target), "mine");
    EXPECT_EQ(f->FPredFileName, target);
    EXPECT_EQ(ReadFile(theirs), "theirs\n");
}

TEST_F(KeepingEditsTest, SaveAsAsksBeforeItsFiltersExtensionMakesTheNameOfAFile)
{
    // The file dialog asks about the name as typed; the extension the filter adds comes after.
    const QString theirs = MakeFile("c.pas", "theirs\n");
    const QString replace = theirs + " already exists.\nDo you want to replace it?";
    TfrmMain &w = Start();
    w.actNewFileExecute();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "mine");
    Prompter.FileAnswers = {{true, Home.path() + "/c", 1}};
    Prompter.Answers = {TModalResult::No};
    w.actSaveFileExecute();
    EXPECT_EQ(Prompter.Questions, QStringList({replace}));
    EXPECT_EQ(ReadFile(theirs), "theirs\n");
    EXPECT_TRUE(f->FMemoChanged);
    EXPECT_NE(f->FPredFileName, theirs);

    Prompter.FileAnswers = {{true, Home.path() + "/c", 1}};
    Prompter.Answers = {TModalResult::Yes};
    w.actSaveFileExecute();
    EXPECT_EQ(Prompter.Questions.size(), 2);
    EXPECT_EQ(ReadFile(theirs), "mine");
    EXPECT_EQ(f->FPredFileName, theirs);
}

TEST_F(KeepingEditsTest, NoToTheSaveQuestionDropsTheEdits)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    Type(w.MemoFrame2, "discard me ");
    Prompter.Answers = {TModalResult::No};
    w.actClosePaneExecute(2);
    ASSERT_TRUE(w.MemoFrame2->isHidden());
    EXPECT_EQ(w.WorkFiles().GetModifiedCount(), 0);

    w.OpenFile(a);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), QString(ThreeLines));
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    EXPECT_FALSE(w.MemoFrame2->TMSFMXMemo1->Modified());
    EXPECT_EQ(Prompter.Questions.size(), 1);
    EXPECT_TRUE(Close());
    EXPECT_EQ(Prompter.Questions.size(), 1);
    EXPECT_EQ(ReadFile(a), ThreeLines);
}

TEST_F(KeepingEditsTest, NoAtAWorkingFilesCloseIconDropsTheEditsOfItsPane)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    DoubleClickInTree(w, "a.txt");
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    Type(w.MemoFrame2, "discard me ");
    w.WorkFiles().ItemMouseEnter(item->TreeViewItem());
    Prompter.Answers = {TModalResult::No};
    QTest::mouseClick(item->CloseImage(), Qt::LeftButton);
    EXPECT_EQ(Prompter.Questions,
              QStringList({QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(a)}));
    EXPECT_TRUE(w.MemoFrame2->isHidden());
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(a), nullptr);
    EXPECT_EQ(ReadFile(a), ThreeLines);
    w.OpenFile(a);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), QString(ThreeLines));
}

TEST_F(KeepingEditsTest, SaveWritesBackAFileDeletedFromOutside)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    Type(w.MemoFrame2, "x");
    QFile::remove(a);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(a), "x" + ThreeLines);
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // A folder that is gone too cannot take it: that is told and the edits stay.
    const QString b = MakeFile("sub/b.txt", ThreeLines);
    w.OpenFile(b);
    Type(w.MemoFrame2, "y");
    QDir(Home.path() + "/sub").removeRecursively();
    w.actSaveFileExecute();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    EXPECT_TRUE(Prompter.Messages[0].contains("b.txt"));
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
}

// A file that turned into a folder, or cannot be read, is no newer file to be asked about:
// Save, Save All and the save of a working file tell why and write nothing over it.
TEST_F(KeepingEditsTest, SaveTellsWhyItCannotWriteOverWhatItCannotRead)
{
    enum class TOnDisk { Folder, Unreadable };
    enum class TWay { Save, SaveAll, WorkingFile };
    for (const TOnDisk onDisk : {TOnDisk::Folder, TOnDisk::Unreadable})
        for (const TWay way : {TWay::Save, TWay::SaveAll, TWay::WorkingFile}) {
            const QString trace = QString("%1/%2").arg(static_cast<int>(onDisk)).arg(static_cast<int>(way));
            const QString a = Home.path() + "/a.txt";
            QDir(a).removeRecursively();
            MakeFile("a.txt", ThreeLines);
            const QString b = MakeFile("b.txt", "b\n");
            TfrmMain &w = Restart({a});
            Type(w.MemoFrame2, "x");
            if (way == TWay::WorkingFile)
                w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
            if (onDisk == TOnDisk::Folder) {
                QFile::remove(a);
                ASSERT_TRUE(QDir().mkpath(a + "/inside"));
            } else {
                QFile(a).setPermissions({});
                if (ReadFile(a) == ThreeLines) {
                    QFile(a).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                    continue; // root reads any file
                }
            }
            switch (way) {
            case TWay::Save: w.actSaveFileExecute(); break;
            case TWay::SaveAll: w.actSaveAllExecute(); break;
            case TWay::WorkingFile: w.SaveWorkFile(*w.WorkFiles().WorkItemByFileName(a)); break;
            }
            EXPECT_TRUE(Prompter.Questions.isEmpty()) << trace.toStdString();
            ASSERT_EQ(Prompter.Messages.size(), 1) << trace.toStdString();
            EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: Cannot read \"" + a + "\""))
                << Prompter.Messages[0].toStdString();
            if (onDisk == TOnDisk::Folder) {
                EXPECT_TRUE(QFileInfo(a + "/inside").isDir()) << trace.toStdString();
            } else {
                QFile(a).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                EXPECT_EQ(ReadFile(a), ThreeLines) << trace.toStdString();
            }
            // The edits are still there to save.
            EXPECT_EQ(w.WorkFiles().GetModifiedCount() + (w.MemoFrame2->FMemoChanged ? 1 : 0), 1)
                << trace.toStdString();
            Prompter.Messages.clear();
        }
}

TEST_F(KeepingEditsTest, SaveAllSavesEveryChangedDocument)
{
    const QString project = MakeFile("Untitled Project/main.pas", "begin end.\n");
    const QString parked = MakeFile("Untitled Project/parked.txt", "p\n");
    const QString same = MakeFile("Untitled Project/same.txt", "s\n");
    TfrmMain &w = Start({parked});
    DoubleClickInTree(w, "parked.txt");
    Type(w.MemoFrame2, "P");
    w.LoadFrameFromFile(project, w.MemoFrame2, 0, false);
    ASSERT_TRUE(w.WorkFiles().WorkItemByFileName(parked)->Modified());
    w.actSplitEditorExecute(2);
    w.NewFile(w.MemoFrame1);
    Type(w.MemoFrame1, "new");
    Type(w.MemoFrame2, "x");
    ASSERT_EQ(w.SplitEditor(1), w.MemoFrame3);
    w.LoadFrameFromFile(same, w.MemoFrame3, 0, false);
    // An unchanged document is not written: a change made on disk meanwhile stays.
    WriteFile(same, "S2\n");

    const QString named = Home.path() + "/new.txt";
    Prompter.FileAnswers = {{true, named, 1}};
    w.actSaveAllExecute();
    EXPECT_EQ(ReadFile(project), "xbegin end.\n");
    EXPECT_EQ(ReadFile(parked), "Pp\n");
    EXPECT_EQ(ReadFile(named), "new");
    EXPECT_EQ(ReadFile(same), "S2\n");
    EXPECT_EQ(w.WorkFiles().GetModifiedCount(), 0);
    for (TMemoFrame *frame : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3})
        EXPECT_FALSE(frame->FMemoChanged) << frame->Tag();
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(KeepingEditsTest, SaveAllTellsEachFailure)
{
    const QString a = MakeFile("a/a.txt", "a\n");
    const QString b = MakeFile("b/b.txt", "b\n");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
    Type(w.MemoFrame1, "x");
    Type(w.MemoFrame2, "y");
    QDir(Home.path() + "/a").removeRecursively();
    QDir(Home.path() + "/b").removeRecursively();
    w.actSaveAllExecute();
    ASSERT_EQ(Prompter.Messages.size(), 2);
    EXPECT_TRUE(Prompter.Messages[0].contains("b.txt"));
    EXPECT_TRUE(Prompter.Messages[1].contains("a.txt"));
}

TEST_F(KeepingEditsTest, SaveAllAsksOnceForADocumentThatWasParkedAndTakenBack)
{
    const QString a = MakeFile("a/a.txt", ThreeLines);
    const QString b = MakeFile("a/b.txt", "b\n");
    TfrmMain &w = Start({a});
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "x");
    w.LoadFrameFromFile(b, f, 0, false);
    w.LoadFrameFromFile(a, f, 0, false);
    ASSERT_TRUE(w.WorkFiles().WorkItemByFileName(a)->Modified());
    WriteFile(a, "outside\n");

    // The pane holds the document's text; its working-files entry is the same document and is
    // neither asked about nor written a second time.
    Prompter.Answers = {TModalResult::No};
    w.actSaveAllExecute();
    EXPECT_EQ(Prompter.Questions, QStringList({"Module \"" + a + "\" time/date changed. Overwrite?"}));
    EXPECT_EQ(ReadFile(a), "outside\n");
    EXPECT_TRUE(f->FMemoChanged);

    // A failure is told once.
    QDir(Home.path() + "/a").removeRecursively();
    w.actSaveAllExecute();
    EXPECT_EQ(Prompter.Messages.size(), 1);
}

TEST_F(KeepingEditsTest, TheReloadQuestionKeepsUnsavedEditsByDefault)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    TMemoFrame *f = w.MemoFrame2;

    // Without edits the question stands as it always did.
    WriteFile(a, "outside\n");
    w.ChangeFile(a);
    Prompter.Answers = {TModalResult::Yes};
    w.SetMemoFocus(f);
    ASSERT_EQ(Prompter.Questions, QStringList({ReloadQuestion(a)}));
    EXPECT_FALSE(Prompter.QuestionButtons[0].IsDefault(TMsgDlgBtn::No));
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "outside\n");

    // With edits it says so, and No is what Return answers.
    Type(f, "mine ");
    WriteFile(a, "again\n");
    w.ChangeFile(a);
    Prompter.Answers = {TModalResult::Yes};
    Type(f, "x");
    ASSERT_EQ(Prompter.Questions.size(), 2);
    EXPECT_TRUE(Prompter.Questions[1].startsWith(ReloadQuestion(a) + "\n"));
    EXPECT_GT(Prompter.Questions[1].size(), ReloadQuestion(a).size() + 1);
    EXPECT_TRUE(Prompter.QuestionButtons[1].IsDefault(TMsgDlgBtn::No));

    // Yes reloads, and Undo brings the edits back. The reloaded text is the file's: nothing
    // to save, nothing to ask about at close, until Undo brings the edits back.
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "again\n");
    QApplication::processEvents();
    w.UpdateActions();
    EXPECT_TRUE(w.actUndo->isEnabled());
    EXPECT_FALSE(f->FMemoChanged);
    EXPECT_FALSE(w.actSaveFile->isEnabled());
    w.actUndoExecute();
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "mine xoutside\n");
    w.UpdateActions();
    EXPECT_TRUE(w.actSaveFile->isEnabled());
}

TEST_F(KeepingEditsTest, AReloadReadsTheFileAndNotAnotherPaneOnIt)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    WriteFile(a, "outside\n");
    w.ChangeFile(a);
    Prompter.Answers = {TModalResult::Yes};
    w.SetMemoFocus(w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "outside\n");
    // The other pane, without edits, shows the text read, and has nothing left to ask about.
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "outside\n");
    EXPECT_FALSE(w.MemoFrame1->FFileChanged);
}

TEST_F(KeepingEditsTest, YesAtTheWindowsCloseSavesTheChangedWorkingFiles)
{
    const QString a = MakeFile("sub/a.txt", ThreeLines);
    const QString b = MakeFile("sub/b.txt", "b\n");
    TfrmMain &w = Start({a});
    DoubleClickInTree(w, "a.txt");
    Type(w.MemoFrame2, "x");
    w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.WorkFiles().GetModifiedCount(), 1);

    // A write that fails names the file and keeps the window.
    QDir(Home.path() + "/sub").removeRecursively();
    Prompter.Answers = {TModalResult::Yes};
    EXPECT_FALSE(Close());
    EXPECT_EQ(Prompter.Questions, QStringList({"There are some unsaved WorkFiles. Save changes?"}));
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].contains(a));

    QDir().mkpath(Home.path() + "/sub");
    Prompter.Answers = {TModalResult::Yes};
    EXPECT_TRUE(Close());
    EXPECT_EQ(ReadFile(a), "x" + ThreeLines);
}

// Edits parked by a pane that left the document are what Save All and Yes at the window's
// close write, also while another pane shows the file's unchanged text.
TEST_F(KeepingEditsTest, ParkedEditsAreSavedAndNotTheTextOfAnotherPaneOnTheFile)
{
    for (const bool atClose : {false, true}) {
        const QString a = MakeFile("a.txt", ThreeLines);
        const QString b = MakeFile("b.txt", "b\n");
        TfrmMain &w = Restart({a});
        w.actSplitEditorExecute(2);
        Type(w.MemoFrame1, "L");
        w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
        ASSERT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), QString(ThreeLines));
        ASSERT_EQ(w.WorkFiles().GetModifiedCount(), 1);

        if (atClose) {
            Prompter.Answers = {TModalResult::Yes};
            EXPECT_TRUE(Close());
        } else {
            w.actSaveAllExecute();
            EXPECT_EQ(w.WorkFiles().GetModifiedCount(), 0);
            // The pane on the file, without edits of its own, shows the written text.
            EXPECT_FALSE(w.MemoFrame2->FFileChanged);
            EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "L" + QString(ThreeLines));
        }
        EXPECT_EQ(ReadFile(a), "L" + ThreeLines) << atClose;
        Prompter.Questions.clear();
    }
}

TEST_F(KeepingEditsTest, CancelEndsTheWindowsClose)
{
    TfrmMain &w = Start();
    w.actSplitEditorExecute(2);
    Type(w.MemoFrame1, "one");
    Type(w.MemoFrame2, "two");
    Prompter.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(Close());
    const QString question = "Text of \"" + w.MemoFrame1->lbFileName->text() + "\" has been changed. Save changes?";
    EXPECT_EQ(Prompter.Questions, QStringList({question}));
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);

    // Cancel at the working files' question, after the panes were answered.
    Type(w.MemoFrame2, "...");
    w.actNewFileExecute(); // parks pane 2's changed document
    Prompter.Questions.clear();
    Prompter.Answers = {TModalResult::No, TModalResult::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_EQ(Prompter.Questions, QStringList({question, "There are some unsaved WorkFiles. Save changes?"}));
    EXPECT_TRUE(Prompter.FileRequests.empty());
}

} // namespace
