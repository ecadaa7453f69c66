/*
 * Tests of the main window's saving: Save, Save As, Save All, auto save, the questions asked when
 * a changed pane or window closes, the file watcher, reloading, HTML export and encoding sniffing.
 * Each test builds a window with Start or Restart on files made under Home, then drives it through
 * its actions, Type and simulated clicks. The Prompter records every question, message and file
 * dialog request, and hands out queued Answers and FileAnswers in order. So answers must be queued
 * before the action that asks, and the recorded lists must be cleared between cases that reuse one
 * fixture. Results are read back from disk with ReadFile and from the frames' flags.
 */
#include "MainWindowFixture.h"

#include "uFileTypeHelper.h"
#include "uMemoFrame.h"
#include "uMemoHexView.h"
#include "uMonitoring.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <functional>

namespace {

// Adds two helpers to the main window fixture. One lists what a save may have dropped into the
// per-user folder; the other fakes a watcher report.
class SavingTest : public MainWindowFixture {
protected:
    // The files of the per-user folder other than the settings file.
    QStringList UserFiles() const
    {
        // UserFolder() ends in a separator, as the "Untitled1" lookup further on shows. A save of
        // an untitled document would land here, so tests expect this list to stay empty.
        QStringList files = QDir(UserFolder()).entryList(QDir::Files);
        // The settings file is always present, so it is left out. An empty list then means that no
        // document was written here.
        files.removeAll("settings.ini");
        return files;
    }

    // Builds the report the watcher's InfoCallback takes for a modified file, so a test can feed a
    // change to TMonitoring without touching the disk or waiting for the system.
    static TInfoCallback Notification(const QString &fileName)
    {
        return {TFileAction::Modified, QString(), fileName, fileName};
    }
};

// Save.

TEST_F(SavingTest, SaveKeepsEncodingByteOrderMarkAndLineEnds)
{
    // Before is written to disk; After is what the file must hold once "x" is typed at the caret's
    // start position and the document is saved.
    struct Case {
        const char *Name;
        QByteArray Before;
        QByteArray After; // after typing "x" at the start
    };
    // The file names state each case's encoding. Comparing hex dumps byte for byte shows any
    // change to the byte order mark, the character width or the line ends.
    const Case cases[] = {
        {"utf8bom.txt", QByteArray::fromHex("efbbbf610d0a620d0a"), QByteArray::fromHex("efbbbf78610d0a620d0a")},
        {"utf16le.txt", QByteArray::fromHex("fffe61000a00"), QByteArray::fromHex("fffe780061000a00")},
        {"utf16be.txt", QByteArray::fromHex("feff0061000d0062"), QByteArray::fromHex("feff00780061000d0062")},
        {"plain.txt", "a\nb", "xa\nb"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Before);
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file);
        // Lets queued events run so that actSaveFile's enabled state reflects the freshly loaded,
        // unchanged document before it is read.
        QApplication::processEvents();
        EXPECT_FALSE(w.actSaveFile->isEnabled()) << c.Name;
        Type(f, "x");
        EXPECT_TRUE(w.actSaveFile->isEnabled()) << c.Name;
        // After a successful save, the frame's changed flag, the memo's modified state and its
        // undo history must all be reset, and the Save action must turn off again once events run.
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.After.toHex()) << c.Name;
        EXPECT_FALSE(f->FMemoChanged);
        EXPECT_FALSE(f->TMSFMXMemo1->Modified());
        EXPECT_FALSE(f->TMSFMXMemo1->CanUndo());
        QApplication::processEvents();
        EXPECT_FALSE(w.actSaveFile->isEnabled()) << c.Name;
        EXPECT_TRUE(Prompter.Messages.isEmpty());
    }
}

// A document that has never had a name is not written by Save. No file appears in the user folder,
// the edits stay marked as changed, and no message is shown.
TEST_F(SavingTest, SaveNeverWritesAnUntitledDocument)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "draft");
    w.actSaveFileExecute();
    EXPECT_TRUE(UserFiles().isEmpty());
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

// The file exists and can be read, but its folder takes no new file and the file cannot be
// written. This makes the save fail whatever user runs the test.
TEST_F(SavingTest, AFailedSaveIsToldLeavesTheFileAndKeepsTheDocumentChanged)
{
    // A file whose folder takes no new files, whoever runs the test.
    const QString file = QStringLiteral("/proc/version");
    if (!QFileInfo(file).isFile())
        GTEST_SKIP() << "no /proc";
    const QByteArray before = ReadFile(file);
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    // Points the untitled pane at the file by hand and records its current content digest as the
    // one last seen on disk, as loading the file would have done.
    f->FPredFileName = file;
    f->FDiskDigest = FileContentDigest(file);
    Type(f, "x");
    w.actSaveFileExecute();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    // Exactly one error message, with the save prefix. The document stays changed and the file's
    // bytes are untouched.
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    EXPECT_TRUE(f->FMemoChanged);
    EXPECT_EQ(ReadFile(file), before);

    // The auto-save tick meets the same failure without a word.
    w.actAutoSaveExecute();
    w.AutosaveTimerTimer();
    EXPECT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(f->FMemoChanged);
}

// Save As on an untitled document. The answer has no extension, and filter entry 1, the Pascal
// unit entry, makes "named" into "named.pas".
TEST_F(SavingTest, AfterSaveAsTheNewNameIsTheDocument)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "x");
    const QString saved = Home.path() + "/named.pas";
    Prompter.FileAnswers = {{true, Home.path() + "/named", 1}};
    w.actSaveAsExecute();
    EXPECT_EQ(ReadFile(saved), "x");
    EXPECT_EQ(f->FPredFileName, saved);
    EXPECT_EQ(f->lbFileName->text(), "named.pas");
    EXPECT_EQ(f->lbFilePath->text(), Home.path() + "/");
    // The work-file list follows the rename: the new name has an entry, and the entry for
    // Untitled1 in the user folder is gone.
    EXPECT_NE(w.WorkFiles().WorkItemByFileName(saved), nullptr);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(UserFolder() + "Untitled1"), nullptr);
    EXPECT_TRUE(w.Monitoring()->IsWatched(saved));

    // A plain Save after Save As writes to the new name ("x" then "y" gives "xy") and never to the
    // user folder.
    Type(f, "y");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(saved), "xy");
    EXPECT_TRUE(UserFiles().isEmpty());
}

// Three panes: a.txt unchanged in pane 2, a new edited document in pane 1, and b.txt opened
// read-only in pane 3. The last argument of LoadFrameFromFile, true here, makes the memo
// read-only, as the assertion checks.
TEST_F(SavingTest, SaveAllWritesNeitherUnchangedNorReadOnlyFiles)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    w.NewFile(w.MemoFrame1);
    Type(w.MemoFrame1, "new");
    ASSERT_EQ(w.SplitEditor(2), w.MemoFrame3);
    w.LoadFrameFromFile(b, w.MemoFrame3, 0, true);
    ASSERT_TRUE(w.MemoFrame3->TMSFMXMemo1->isReadOnly());

    // Outside edits show what Save All writes: nothing goes over an unchanged document's file
    // or a file shown read-only. The new document is asked a name for, and the cancelled
    // dialog writes nothing.
    WriteFile(a, "A2\n");
    // Outside edits act as markers. Had Save All rewritten either file from its pane, the marker
    // text would be gone.
    WriteFile(b, "B2\n");
    w.actSaveAllExecute();
    EXPECT_EQ(ReadFile(a), "A2\n");
    EXPECT_EQ(ReadFile(b), "B2\n");
    // Only the new document asks for a name. No FileAnswers are queued, so the dialog is
    // cancelled, nothing is written and pane 1 stays changed.
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].Title, "Save As");
    EXPECT_TRUE(UserFiles().isEmpty());
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

// Auto save starts off. The timer's interval is 60000 ms, and triggering the checkable action
// toggles the flag, the check mark and the timer together.
TEST_F(SavingTest, AutoSaveWritesTheEditedCurrentFileOnEachTick)
{
    TfrmMain &w = Start();
    EXPECT_FALSE(w.AutoSave());
    EXPECT_FALSE(w.AutosaveTimer->isActive());
    EXPECT_EQ(w.AutosaveTimer->interval(), 60000);
    w.actAutoSave->trigger();
    EXPECT_TRUE(w.AutoSave());
    EXPECT_TRUE(w.actAutoSave->isChecked());
    EXPECT_TRUE(w.AutosaveTimer->isActive());

    // Ticks are called directly rather than waited for. An untitled draft is never written by a
    // tick.
    Type(w.MemoFrame2, "draft");
    w.AutosaveTimerTimer();
    EXPECT_TRUE(UserFiles().isEmpty());

    // The file is changed on disk behind the pane while the pane's document is unchanged. A tick
    // must not write an unchanged document.
    const QString file = MakeFile("auto.txt", "a\n");
    w.OpenFile(file);
    WriteFile(file, "outside\n");
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "an unchanged document is not written";

    // With unsaved edits, a pane flagged as changed on disk (FFileChanged) is not written, so the
    // outside text survives.
    Type(w.MemoFrame2, "x");
    w.MemoFrame2->FFileChanged = true;
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "a change on disk not yet asked about is kept";
    // With the flag cleared, the disk still differs from what the pane last read. The tick notices
    // this itself and writes nothing.
    w.MemoFrame2->FFileChanged = false;
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "a change on disk not yet noticed is kept";

    // Restoring the bytes the pane loaded makes the disk match again, so the next tick saves the
    // edited text "x" + "a\n" and clears the changed flag.
    WriteFile(file, "a\n");
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "xa\n");
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);

    w.actAutoSave->trigger();
    EXPECT_FALSE(w.AutoSave());
    EXPECT_FALSE(w.actAutoSave->isChecked());
    EXPECT_FALSE(w.AutosaveTimer->isActive());
}

// A question's own event loop keeps the auto-save timer ticking: whatever question stands, a
// tick writes nothing, and the No that follows leaves the file as it was.
TEST_F(SavingTest, AutoSaveWritesNothingWhileAnyQuestionStands)
{
    // Each case names a way to make the window ask a save question, the action that causes it, and
    // the question text, where %1 is a.txt's path.
    struct Case {
        const char *Name;
        // Leaves edits of a.txt in the selected pane and asks about them.
        std::function<void(SavingTest &t, TfrmMain &w, const QString &a, const QString &b)> Ask;
        const char *Question;
    };
    // Marking for work files before loading makes the file a working-file entry, so its edits are
    // parked in the entry when the pane moves on to another file.
    const auto keep = [](TfrmMain &w, const QString &file) {
        w.MarkForWorkFiles();
        w.LoadFrameFromFile(file, w.SelectedFrame(), 0, false);
    };
    const Case cases[] = {
        {"the pane's close button",
         [](SavingTest &, TfrmMain &w, const QString &, const QString &) {
             // The close button of pane 2, which holds the unsaved "x", asks about the text of
             // a.txt.
             QTest::mouseClick(w.MemoFrame2->btnCloseFrame, Qt::LeftButton);
         },
         "Text of \"%1\" has been changed. Save changes?"},
        {"the entry's close icon",
         [keep](SavingTest &t, TfrmMain &w, const QString &a, const QString &) {
             // Makes a.txt a working file with a fresh edit. Hovering its tree entry shows the
             // close icon, and clicking that icon asks about the working file.
             keep(w, a);
             t.Type(w.MemoFrame2, "y");
             TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
             w.WorkFiles().ItemMouseEnter(item->TreeViewItem());
             QTest::mouseClick(item->CloseImage(), Qt::LeftButton);
         },
         "WorkFile \"%1\" has been changed. Save changes?"},
        {"putting the document away over other parked edits",
         [](SavingTest &t, TfrmMain &w, const QString &, const QString &b) {
             // The other pane leaves edits of its own in the file's entry.
             QTest::mouseClick(w.MemoFrame2->btnSplitEditor, Qt::LeftButton);
             // Splits the editor, types "z" into the other pane's copy of a.txt and moves that
             // pane to b.txt, which parks its edits in a.txt's entry. Moving pane 2 to b.txt then
             // has to put its own edits of a.txt away over the parked ones.
             t.ClickPane(w, w.MemoFrame1);
             t.Type(w.MemoFrame1, "z");
             w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
             t.ClickPane(w, w.MemoFrame2);
             w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
         },
         "Text of \"%1\" has been changed. Save changes?"},
    };
    for (const Case &c : cases) {
        const QString a = MakeFile("a.txt", "a\n");
        const QString b = MakeFile("b.txt", "b\n");
        TfrmMain &w = Restart({a});
        // Auto save is on but ticks only when the test calls AutosaveTimerTimer, so a tick can be
        // fired at a precise moment.
        TurnOnAutoSaveTickedByTest(w);
        Type(w.MemoFrame2, "x");
        // Every question answers No, and the OnQuestion hook fires a tick while that question is
        // on screen, as a real timer would inside the dialog's event loop.
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::No};
        Prompter.OnQuestion = [&w](const QString &) { w.AutosaveTimerTimer(); };
        c.Ask(*this, w, a, b);
        // Lets any deferred work of the close or load finish before the results are read. The hook
        // is removed afterwards so later ticks do not fire from it.
        QApplication::processEvents();
        Prompter.OnQuestion = nullptr;
        // Exactly one question, the expected one. a.txt still holds its old bytes, so neither the
        // tick during the question nor the No wrote it.
        EXPECT_EQ(Prompter.Questions, QStringList(QString(c.Question).arg(a))) << c.Name;
        EXPECT_EQ(ReadFile(a), "a\n") << c.Name;
    }
}

// A dialog of the window's own that no question of the prompter stands for (find and replace,
// the plugin editor) holds auto save back as well.
TEST_F(SavingTest, AutoSaveWritesNothingWhileAModalDialogStands)
{
    // A plain modal QDialog stands for the window's own dialogs, which raise no Prompter question.
    const QString a = MakeFile("a.txt", "a\n");
    TfrmMain &w = Start({a});
    TurnOnAutoSaveTickedByTest(w);
    Type(w.MemoFrame2, "x");
    {
        QDialog dialog(&w);
        dialog.setModal(true);
        dialog.show();
        QApplication::processEvents();
        // The tick comes while the modal dialog is shown, and the file must stay as it was.
        w.AutosaveTimerTimer();
        EXPECT_EQ(ReadFile(a), "a\n");
    }
    // The dialog is destroyed at the end of its scope. Once events run, the next tick saves "x" +
    // "a\n".
    QApplication::processEvents();
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(a), "xa\n");
}

// The close questions: Yes saves as File > Save does.

// How a pane is let go of: its own close button, or the window's close.
enum class TCloseWay { Pane, Window };

// Gives a readable label for failure traces.
const char *CloseWayName(TCloseWay way)
{
    return way == TCloseWay::Pane ? "pane" : "window";
}

// Close-question tests that run each case twice: once closing pane 2 by its button, once closing
// the whole window.
class CloseQuestionTest : public SavingTest {
protected:
    // Closes the pane or the window; true when it went.
    bool CloseBy(TCloseWay way)
    {
        // Close() is the fixture's window close and reports whether the window went. A pane counts
        // as gone when it is hidden after its button is clicked and events run.
        if (way == TCloseWay::Window)
            return Close();
        QTest::mouseClick(Window->MemoFrame2->btnCloseFrame, Qt::LeftButton);
        QApplication::processEvents();
        return Window->MemoFrame2->isHidden();
    }

    static QString CloseQuestion(const QString &name)
    {
        return "Text of \"" + name + "\" has been changed. Save changes?";
    }
};

// A named, edited document answered Yes at the close question is written over its own file. No
// Save As dialog is asked for, and the close succeeds.
TEST_F(CloseQuestionTest, YesWritesANamedDocumentInPlaceWithoutASaveAsDialog)
{
    for (const TCloseWay way : {TCloseWay::Pane, TCloseWay::Window}) {
        const QString file = MakeFile("named.txt", "a\n");
        TfrmMain &w = Restart({file});
        Prompter.Questions.clear();
        Prompter.FileRequests.clear();
        Type(w.MemoFrame2, "x");
        Prompter.Answers = {TModalResult::Yes};
        EXPECT_TRUE(CloseBy(way)) << CloseWayName(way);
        EXPECT_EQ(Prompter.Questions, QStringList({CloseQuestion(file)})) << CloseWayName(way);
        EXPECT_TRUE(Prompter.FileRequests.empty()) << CloseWayName(way);
        EXPECT_EQ(ReadFile(file), "xa\n") << CloseWayName(way);
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << CloseWayName(way);
    }
}

// An untitled document's close question uses its pane name, Untitled1. Cancel keeps the window
// open.
TEST_F(CloseQuestionTest, TheQuestionAboutANewDocumentNamesItAsItsPaneDoes)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "draft");
    Prompter.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_EQ(Prompter.Questions, QStringList({CloseQuestion("Untitled1")}));
}

// Yes at a close question asks what Save asks, and a No there or a failed write keeps the
// pane (or the window) open with its edits, and the file as it is.
TEST_F(CloseQuestionTest, YesAsksWhatSaveAsksAndAnythingButAWriteKeepsThePane)
{
    // latin holds a byte stored in an 8-bit encoding. Inserting euro into that text makes the save
    // ask whether to store it as UTF-8.
    const QByteArray latin("caf\xE9\n");
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    struct Case {
        const char *Name;
        QByteArray Before;
        // Done after the edit, before the close: what another program does meanwhile.
        std::function<void(const QString &file)> Meanwhile;
        // Answer and Question describe the second question, the one asked after Yes at the close
        // question. An empty Question means no second question. After is the file's expected
        // bytes, and Message is the prefix of the one expected message, or empty for none.
        TModalResult Answer; // to the question that follows the close question
        const char *Question; // %1: the file
        bool Written;
        QByteArray After;
        const char *Message; // the start of the one message told, or empty
    };
    // "overwrite" comes from a change on disk made after the edit. removeFolder deletes the file's
    // folder, so the write itself fails.
    const QString overwrite = QStringLiteral("Module \"%1\" time/date changed. Overwrite?");
    const QString utf8 = QStringLiteral("The text holds characters that ISO-8859-1 cannot store. Save as UTF-8?");
    const auto changeOnDisk = [](const QString &file) { WriteFile(file, "theirs\n"); };
    const auto removeFolder = [](const QString &file) { QDir(QFileInfo(file).absolutePath()).removeRecursively(); };
    // Written is true only for cases that end with the file written. Those are also the only cases
    // where the close is expected to succeed.
    const Case cases[] = {
        {"changed on disk, kept", "a\n", changeOnDisk, TModalResult::No, "overwrite", false, "theirs\n", ""},
        {"changed on disk, overwritten", "a\n", changeOnDisk, TModalResult::Yes, "overwrite", true,
         euro.toUtf8() + "a\n", ""},
        {"8-bit, not as UTF-8", latin, nullptr, TModalResult::No, "utf8", false, latin, "Error: Save file: "},
        {"8-bit, as UTF-8", latin, nullptr, TModalResult::Yes, "utf8", true, (euro + QString::fromLatin1(latin)).toUtf8(),
         ""},
        {"folder gone", "a\n", removeFolder, TModalResult::None, "", false, "", "Error: Save file: "},
    };
    for (const TCloseWay way : {TCloseWay::Pane, TCloseWay::Window})
        for (const Case &c : cases) {
            const std::string trace = std::string(CloseWayName(way)) + ": " + c.Name;
            // The folder-gone case deletes sub, and every case starts from a fresh sub/doc.txt.
            // The window is restarted so no state carries over.
            QDir(Home.path() + "/sub").removeRecursively();
            const QString file = MakeFile("sub/doc.txt", c.Before);
            TfrmMain &w = Restart({file});
            TMemoFrame *f = w.MemoFrame2;
            ASSERT_EQ(f->FPredFileName, file) << trace;
            Prompter.Questions.clear();
            Prompter.Messages.clear();
            Prompter.FileRequests.clear();
            // The euro sign is inserted at the caret, at the start of the text, and the edited
            // text is kept to check that a kept pane loses nothing.
            f->TMSFMXMemo1->insert(euro);
            QApplication::processEvents();
            const QString edited = f->TMSFMXMemo1->Text();
            if (c.Meanwhile)
                c.Meanwhile(file);

            // Answers are used in order: Yes to the close question, then the case's answer, queued
            // only when a second question is expected.
            Prompter.Answers = {TModalResult::Yes};
            QStringList asked({CloseQuestion(file)});
            if (QString(c.Question) == "overwrite")
                asked << overwrite.arg(file);
            else if (QString(c.Question) == "utf8")
                asked << utf8;
            if (asked.size() > 1)
                Prompter.Answers.push_back(c.Answer);
            // CloseBy returns whether the pane or window went, and it must go exactly when the
            // file was written.
            EXPECT_EQ(CloseBy(way), c.Written) << trace;
            EXPECT_EQ(Prompter.Questions, asked) << trace;
            EXPECT_TRUE(Prompter.FileRequests.empty()) << trace;
            EXPECT_EQ(ReadFile(file).toHex(), c.After.toHex()) << trace;
            // *c.Message tests whether the expected prefix is non-empty. An empty string means no
            // message at all.
            if (*c.Message) {
                ASSERT_EQ(Prompter.Messages.size(), 1) << trace;
                EXPECT_TRUE(Prompter.Messages[0].startsWith(c.Message)) << Prompter.Messages[0].toStdString();
            } else {
                EXPECT_TRUE(Prompter.Messages.isEmpty()) << trace;
            }
            // When nothing was written, the pane stays visible with the edited text, still changed
            // and still under its own name.
            if (!c.Written) {
                EXPECT_TRUE(f->isVisible()) << trace;
                EXPECT_EQ(f->TMSFMXMemo1->Text(), edited) << trace;
                EXPECT_TRUE(f->FMemoChanged) << trace;
                EXPECT_EQ(f->FPredFileName, file) << trace;
            }
        }
}

// The Save As dialog offers the kind of the document it writes.
TEST_F(SavingTest, SaveAsOffersTheFilterOfTheDocumentsKind)
{
    // Caption is the filter entry expected to be preselected for the opened file's extension.
    // Typed is the name answered, and Saved is the file that should appear.
    struct Case {
        const char *Name;
        const char *Caption; // of the entry selected
        const char *Typed;   // the name answered, without extension
        const char *Saved;
    };
    // The Json case checks that the caption keeps the extension's own letter case.
    const Case cases[] = {
        {"unit.pas", "Pascal unit (*.pas)", "u2", "u2.pas"},
        {"Main.java", "Java file (*.java)", "M2", "M2.java"},
        {"notes.txt", "TXT file (*.txt)", "n2", "n2.txt"},
        {"data.Json", "JSON file (*.Json)", "d2", "d2.Json"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, "text\n");
        TfrmMain &w = Restart({file});
        Prompter.FileRequests.clear();
        Type(w.MemoFrame2, "x");
        w.actSaveAsExecute();
        ASSERT_EQ(Prompter.FileRequests.size(), 1u) << c.Name;
        const TFileDialogRequest request = Prompter.FileRequests[0];
        // The filter is a list of caption|pattern pairs, and FilterIndex counts entries from 1.
        // Entry n's caption sits at part 2n-2 and its pattern at 2n-1; for example, index 1 gives
        // parts[0], the Pascal unit caption.
        const QStringList parts = request.Filter.split('|');
        ASSERT_GE(request.FilterIndex, 1) << c.Name;
        // Checks that the entry's pattern exists too, so the caption lookup reads a real pair.
        ASSERT_LT(2 * request.FilterIndex - 1, parts.size()) << c.Name;
        EXPECT_EQ(parts[2 * request.FilterIndex - 2], c.Caption) << c.Name;
        // The fixed entries keep their places.
        EXPECT_EQ(parts[0], "Pascal unit (*.pas)") << c.Name;
        // parts[34] is the caption of entry 18 (2×18−2), the last of the fixed list, whose 36
        // parts are checked below.
        EXPECT_EQ(parts[34], "PHP file (*.php)") << c.Name;

        // Answering with the preselected index and no extension must add that entry's extension,
        // for example "u2" with the Pascal entry becomes "u2.pas".
        Prompter.FileAnswers = {{true, Home.path() + "/" + c.Typed, request.FilterIndex}};
        w.actSaveAsExecute();
        EXPECT_EQ(ReadFile(Home.path() + "/" + c.Saved), "xtext\n") << c.Name;
    }

    // A new document has no kind yet: the entry chosen last time is offered.
    TfrmMain &w = Restart();
    Prompter.FileRequests.clear();
    Type(w.MemoFrame2, "x");
    Prompter.FileAnswers = {{true, Home.path() + "/first", 12}};
    w.actSaveAsExecute();
    w.actNewFileExecute();
    Type(w.MemoFrame2, "y");
    w.actSaveAsExecute();
    ASSERT_EQ(Prompter.FileRequests.size(), 2u);
    EXPECT_EQ(Prompter.FileRequests[1].FilterIndex, 12);
    EXPECT_EQ(Prompter.FileRequests[1].Filter.split('|').size(), 36);
}

// Watching files.

TEST_F(SavingTest, TheWatcherDeliversEachChangedFileOnceAndSkipsPausedOnes)
{
    // Tests TMonitoring alone, with reports fed by hand through InfoCallback and delivery run by
    // calling OnTimer directly.
    const QString a = MakeFile("a.txt", "a");
    QDir().mkpath(Home.path() + "/sub");
    const QString b = MakeFile("sub/b.txt", "b");
    TMonitoring m;
    QStringList delivered;
    m.SetOnFileChanges([&](const QString &name) { delivered << name; });
    m.StartWatch(a);
    m.StartWatch(b);
    // After watching a and then b, Dir reports b's folder.
    EXPECT_EQ(m.Dir(), Home.path() + "/sub");
    EXPECT_TRUE(m.IsWatched(a));
    EXPECT_FALSE(m.IsChangeWaiting(a));
    EXPECT_FALSE(m.TimerActive());

    // A report for a file that is not watched queues nothing and starts no timer.
    m.InfoCallback(Notification(Home.path() + "/elsewhere.txt"));
    EXPECT_FALSE(m.TimerActive());

    // A report for a watched file marks it as waiting and starts the delivery timer.
    m.InfoCallback(Notification(a));
    EXPECT_TRUE(m.IsChangeWaiting(a));
    EXPECT_TRUE(m.TimerActive());
    // Pausing b twice lists it once in the ignore list.
    m.PauseWatch(b);
    m.PauseWatch(b);
    EXPECT_EQ(m.IgnoreFiles(), QStringList({b}));
    // A rename report whose old name is b still marks b as waiting, even though b is paused.
    m.InfoCallback({TFileAction::RenamedOldName, QString(), b, Home.path() + "/sub/c.txt"});
    EXPECT_TRUE(m.IsChangeWaiting(b));

    // One tick delivers a, drops the paused b without delivering it, empties the ignore list,
    // clears both waits and stops the timer. A second tick delivers nothing new.
    m.OnTimer();
    EXPECT_EQ(delivered, QStringList({a}));
    EXPECT_TRUE(m.IgnoreFiles().isEmpty());
    EXPECT_FALSE(m.IsChangeWaiting(a));
    EXPECT_FALSE(m.IsChangeWaiting(b));
    EXPECT_FALSE(m.TimerActive());
    m.OnTimer();
    EXPECT_EQ(delivered.size(), 1);

    // After StopWatch(a), reports for both files reach the delivery list only for b, so delivered
    // grows from {a} to {a, b}.
    m.StopWatch(a);
    EXPECT_FALSE(m.IsWatched(a));
    m.InfoCallback(Notification(a));
    m.InfoCallback(Notification(b));
    m.OnTimer();
    EXPECT_EQ(delivered, QStringList({a, b}));

    // StopWatch with no argument stops every watch, so b is no longer watched.
    m.StopWatch();
    EXPECT_FALSE(m.IsWatched(b));
}

// A removal reaches the folder's watch and the file's at once; whichever is heard first, it is
// delivered.
TEST_F(SavingTest, TheWatcherHearsOfEveryRemoval)
{
    // Real file-system notifications are used here. A removal reaches the file watch and the
    // folder watch, and their order can vary, so the same round is repeated twelve times to catch
    // either order.
    TMonitoring m;
    QStringList delivered;
    m.SetOnFileChanges([&](const QString &name) { delivered << name; });
    for (int i = 0; i < 12; ++i) {
        const QString file = MakeFile("gone.txt", QByteArray::number(i));
        m.StartWatch(file);
        // Lets the new watch settle before the file is removed. Each round then waits up to 10 s
        // for a delivery.
        QApplication::processEvents();
        const qsizetype before = delivered.size();
        ASSERT_TRUE(QFile::remove(file));
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() > before; }, 10000)) << "removal " << i;
        // The watch is stopped before the next round makes a file of the same name again.
        m.StopWatch(file);
    }
}

// QSaveFile commits by renaming a new file over the old one. The second round is only heard if
// watching goes on after the first replacement took the watched file away.
TEST_F(SavingTest, TheWatcherHearsOfFilesReplacedOnDisk)
{
    const QString file = MakeFile("watched.txt", "1");
    TMonitoring m;
    QStringList delivered;
    m.SetOnFileChanges([&](const QString &name) { delivered << name; });
    m.StartWatch(file);
    // Both replacements go through a rename, which takes the watched file away each time.
    for (const char *text : {"2", "3"}) {
        const qsizetype before = delivered.size();
        QSaveFile save(file);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        save.write(text);
        ASSERT_TRUE(save.commit());
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() > before; }, 10000)) << text;
        EXPECT_EQ(delivered.constLast(), file);
    }
}

// An outside write marks the pane's FFileChanged through the real watcher, without asking
// anything; the question comes only when the pane is made current.
TEST_F(SavingTest, AnOutsideChangeMarksThePaneThatShowsTheFile)
{
    const QString file = MakeFile("outside.txt", "1\n");
    TfrmMain &w = Start({file});
    WriteFile(file, "2\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MemoFrame2->FFileChanged; }, 10000));
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

// Every pane has an after-save hook, and the file opened at start is watched.
TEST_F(SavingTest, PanesRegisterTheirFilesWithTheWatcher)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    ASSERT_NE(w.Monitoring(), nullptr);
    for (TMemoFrame *frame : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3})
        EXPECT_TRUE(frame->FOnAfterSave);
    EXPECT_TRUE(w.Monitoring()->IsWatched(a));

    // Another pane still shows a, so it stays watched when pane 2 takes b.
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
    EXPECT_TRUE(w.Monitoring()->IsWatched(a));
    EXPECT_TRUE(w.Monitoring()->IsWatched(b));
    w.LoadFrameFromFile(b, w.MemoFrame1, 0, false);
    EXPECT_FALSE(w.Monitoring()->IsWatched(a));
}

// A file that no pane ends up showing, and that is no working file, is not watched: one that
// could not be shown, a hexadecimal view that never came, and the file of a closed pane.
TEST_F(SavingTest, FilesThatNoPaneShowsAreNotWatched)
{
    // Five loads that end with the pane still showing a: a broken picture, an undecodable text, a
    // broken archive, a missing file, and a sparse file one byte over the hex viewer's limit.
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    TMemoFrame *f = w.MemoFrame2;
    const QString tooLarge = Home.path() + "/huge.bin";
    MakeSparseFile(tooLarge, THexViewer::MaxFileSize + 1);
    const QString notShown[] = {
        MakeFile("broken.png", "this is no picture"),
        MakeFile("bad.txt", "\xEF\xBB\xBF" "caf\xE9\n"), // a UTF-8 mark over bytes that are not UTF-8
        MakeFile("bad.zip", "this is no archive"),
        Home.path() + "/missing.txt",
        tooLarge,
    };
    for (const QString &file : notShown) {
        // Yes is queued for the large file's size question. Loading may finish asynchronously, so
        // each load waits up to 60 s until the window is no longer loading.
        Prompter.Answers = {TModalResult::Yes}; // the size question of the large file
        w.LoadFrameFromFile(file, f, 0, false);
        ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Loading(); }, 60000));
        Prompter.Answers.clear();
        EXPECT_EQ(f->FPredFileName, a) << file.toStdString();
        EXPECT_FALSE(w.Monitoring()->IsWatched(file)) << file.toStdString();
        EXPECT_TRUE(w.Monitoring()->IsWatched(a)) << file.toStdString();
    }
    // The five failed loads together produce four messages.
    EXPECT_EQ(Prompter.Messages.size(), 4) << Prompter.Messages.join(" | ").toStdString();

    // Another document reaches the pane while the hexadecimal text is made.
    const QString binary = MakeFile("data.bin", "\x01\x02");
    w.LoadFrameFromFile(binary, f, 0, false);
    w.LoadFrameFromFile(b, f, 0, false);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !w.Loading(); }, 60000));
    EXPECT_EQ(f->FPredFileName, b);
    EXPECT_FALSE(w.Monitoring()->IsWatched(binary));
    EXPECT_TRUE(w.Monitoring()->IsWatched(b));

    // Closed panes: a working file stays watched, a file no other pane shows does not.
    const QString kept = MakeFile("kept.txt", "kept\n");
    const QString closed = MakeFile("closed.txt", "closed\n");
    w.actSplitEditorExecute(2);
    w.MarkForWorkFiles();
    w.LoadFrameFromFile(kept, w.MemoFrame1, 0, false);
    w.actClosePaneExecute(1);
    EXPECT_TRUE(w.Monitoring()->IsWatched(kept));
    w.actSplitEditorExecute(2);
    w.LoadFrameFromFile(closed, w.MemoFrame1, 0, false);
    ASSERT_TRUE(w.Monitoring()->IsWatched(closed));
    w.actClosePaneExecute(1);
    EXPECT_FALSE(w.Monitoring()->IsWatched(closed));
    EXPECT_TRUE(w.Monitoring()->IsWatched(b));
    // A pane closed while another shows the same file leaves it watched.
    w.actSplitEditorExecute(2);
    ASSERT_EQ(w.MemoFrame1->FPredFileName, b);
    w.actClosePaneExecute(1);
    EXPECT_TRUE(w.Monitoring()->IsWatched(b));
    // Only one question is asked over the whole test.
    EXPECT_EQ(Prompter.Questions.size(), 1) << Prompter.Questions.join(" | ").toStdString();
}

// The program's own save puts the file on the ignore list, so the first report after it is
// swallowed. The next report is a real change and marks the pane.
TEST_F(SavingTest, TheProgramsOwnSaveIsNotReportedAsAChange)
{
    const QString file = MakeFile("own.txt", "a\n");
    TfrmMain &w = Start({file});
    Type(w.MemoFrame2, "x");
    w.actSaveFileExecute();
    EXPECT_EQ(w.Monitoring()->IgnoreFiles(), QStringList({file}));
    w.Monitoring()->InfoCallback(Notification(file));
    w.Monitoring()->OnTimer();
    EXPECT_FALSE(w.MemoFrame2->FFileChanged);

    w.Monitoring()->InfoCallback(Notification(file));
    w.Monitoring()->OnTimer();
    EXPECT_TRUE(w.MemoFrame2->FFileChanged);
}

// A working file with parked edits: pane 2 edits a.txt and moves on to b.txt, leaving the modified
// text in a's entry.
TEST_F(SavingTest, TheProgramsOwnSaveOfAParkedFileIsNotReportedAsAChange)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start();
    w.MarkForWorkFiles();
    w.LoadFrameFromFile(a, w.MemoFrame2, 0, false);
    Type(w.MemoFrame2, "x");
    w.LoadFrameFromFile(b, w.MemoFrame2, 0, false);
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Modified());
    ASSERT_TRUE(w.Monitoring()->IsWatched(a));

    // Saving the entry writes the parked text to a, and the report that follows is not taken as an
    // outside change, so no question is asked.
    ASSERT_TRUE(w.SaveWorkFile(*item));
    EXPECT_EQ(ReadFile(a), "xa\n");
    w.Monitoring()->InfoCallback(Notification(a));
    w.Monitoring()->OnTimer();
    EXPECT_FALSE(item->FFileChanged);
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

// Reloading.

TEST_F(SavingTest, AChangedFileIsAskedAboutWhenItsPaneIsMadeCurrent)
{
    // Yes reloads the disk text and No keeps the loaded text. Either answer clears FFileChanged
    // and keeps the file name.
    struct Case {
        TModalResult Answer;
        const char *Text;
    };
    for (const Case &c : {Case{TModalResult::Yes, "one\nTWO\nthree\n"}, Case{TModalResult::No, "one\ntwo\nthree\n"}}) {
        const QString file = MakeFile("changed.txt", "one\ntwo\nthree\n");
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        // The caret is placed before the outside change, and for Yes its CaretY must still be 2
        // after the reload.
        f->TMSFMXMemo1->SetCaret(1, 2);
        WriteFile(file, "one\nTWO\nthree\n");
        Prompter.Questions.clear();
        // The name is passed with spaces around it and still marks the pane. The question is held
        // back until the pane is made current.
        w.ChangeFile(" " + file + " ");
        EXPECT_TRUE(f->FFileChanged);
        EXPECT_TRUE(Prompter.Questions.isEmpty());

        Prompter.Answers = {c.Answer};
        w.SetMemoFocus(f);
        EXPECT_EQ(Prompter.Questions, QStringList({"Module \"" + file + "\" time/date changed. Reload?"}));
        EXPECT_EQ(f->TMSFMXMemo1->Text(), c.Text);
        EXPECT_FALSE(f->FFileChanged);
        EXPECT_EQ(f->FPredFileName, file);
        // Focusing the pane a second time asks nothing more, because the flag was cleared by the
        // first answer.
        w.SetMemoFocus(f);
        EXPECT_EQ(Prompter.Questions.size(), 1);
        if (c.Answer == TModalResult::Yes) {
            EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 2);
        }
    }
}

// A document saved under a name becomes a working file. An outside change marks both the item and
// the pane, and reloading the pane also refreshes the item's stored text and clears both flags.
TEST_F(SavingTest, ReloadingTakesTheWorkingFileAlong)
{
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "mine");
    const QString file = Home.path() + "/kept.txt";
    Prompter.FileAnswers = {{true, file, 1}};
    w.actSaveAsExecute();
    const TWorkItem *item = w.WorkFiles().WorkItemByFileName(file);
    ASSERT_NE(item, nullptr);

    WriteFile(file, "theirs");
    w.ChangeFile(file);
    EXPECT_TRUE(item->FFileChanged);
    w.actReloadFrameExecute(f);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "theirs");
    EXPECT_EQ(item->FStream, "theirs");
    EXPECT_FALSE(item->FFileChanged);
    EXPECT_FALSE(f->FFileChanged);
}

TEST_F(SavingTest, AReloadThatCannotReadTheFileLeavesThePane)
{
    const QString file = MakeFile("gone.txt", "text\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;

    // A missing file leaves the pane's text and name as they were and clears the changed flag,
    // without a message; the only message counted below comes from the next reload.
    QFile::remove(file);
    f->FFileChanged = true;
    w.actReloadFrameExecute(f);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "text\n");
    EXPECT_EQ(f->FPredFileName, file);
    EXPECT_FALSE(f->FFileChanged);

    // A file that can no longer be decoded also leaves the text and name, but it keeps
    // FFileChanged set and tells one open error.
    WriteFile(file, "\xEF\xBB\xBF" "caf\xE9\n"); // a UTF-8 mark over bytes that are not UTF-8
    w.actReloadFrameExecute(f);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "text\n");
    EXPECT_EQ(f->FPredFileName, file);
    EXPECT_EQ(f->lbFileName->text(), "gone.txt");
    EXPECT_TRUE(f->FFileChanged);
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Open file: "));
}

TEST_F(SavingTest, ReloadStreamKeepsTheParkedTextOfAFileItCannotDecode)
{
    TfrmMain &w = Start();
    TWorkFilesTree &files = w.WorkFiles();
    const QString file = MakeFile("parked.txt", "new text");
    files.AddToWorkList(file, TFileType::ftScript, 2);
    TWorkItem *item = files.WorkItemByFileName(file);
    item->FStream = "old text";
    // The upper-cased path is a different file, so it leaves this item's flag alone. Only the
    // exact name sets and clears it.
    files.SetFileChanges(file.toUpper(), true); // another file: letter case counts
    EXPECT_FALSE(item->FFileChanged);
    files.SetFileChanges(file, true);
    EXPECT_TRUE(item->FFileChanged);
    files.SetFileChanges(file, false);
    EXPECT_FALSE(item->FFileChanged);

    WriteFile(file, "\xEF\xBB\xBF" "caf\xE9"); // a UTF-8 mark over bytes that are not UTF-8
    // Decoding fails, so ReloadStream throws and the parked text stays. Valid text replaces it. A
    // removed file keeps the last text without throwing, and an unlisted name also returns without
    // throwing.
    EXPECT_THROW(files.ReloadStream(file), std::runtime_error);
    EXPECT_EQ(item->FStream, "old text");
    WriteFile(file, "new text");
    files.ReloadStream(file);
    EXPECT_EQ(item->FStream, "new text");
    QFile::remove(file);
    files.ReloadStream(file);
    EXPECT_EQ(item->FStream, "new text");
    files.ReloadStream(Home.path() + "/unlisted.txt");
}

// Export.

TEST_F(SavingTest, ExportWritesTheColouredTextAsHtml)
{
    // The source holds a "<" and an "&" that the HTML must escape. The export dialog is expected
    // to suggest p.html in the source's folder.
    const QString source = MakeFile("p.pas", "program p;\nbegin\n  if a < b then x := '&';\nend.\n");
    TfrmMain &w = Start({source});
    Prompter.FileAnswers = {{true, Home.path() + "/out", 1}};
    w.actExportToHTMLExecute();
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].Filter, "HTML file (*.html)|*.html");
    EXPECT_EQ(Prompter.FileRequests[0].FileName, "p.html");
    EXPECT_EQ(Prompter.FileRequests[0].Folder, Home.path());

    const QString html = QString::fromUtf8(ReadFile(Home.path() + "/out.html"));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("<title>p.pas</title>"));
    EXPECT_TRUE(html.contains("&lt;"));
    EXPECT_TRUE(html.contains("&amp;"));
    // No raw "a < b" may survive into the page.
    EXPECT_FALSE(html.contains("a < b"));
    // The keyword and the identifier after it are drawn in different colours.
    const QRegularExpression keyword(QStringLiteral("<span class=\"(s\\d+)\">begin</span>"));
    const QRegularExpression name(QStringLiteral("<span class=\"(s\\d+)\">p</span>"));
    const QRegularExpressionMatch k = keyword.match(html), n = name.match(html);
    ASSERT_TRUE(k.hasMatch());
    ASSERT_TRUE(n.hasMatch());
    const auto colorOf = [&](const QString &cls) {
        return QRegularExpression("\\." + cls + " \\{ color: (#[0-9a-f]{6});").match(html).captured(1);
    };
    EXPECT_FALSE(colorOf(k.captured(1)).isEmpty());
    EXPECT_NE(colorOf(k.captured(1)), colorOf(n.captured(1)));

    // The text as it stands on screen, the document as it was.
    TMemoFrame *f = w.MemoFrame2;
    EXPECT_FALSE(f->FMemoChanged);
    EXPECT_EQ(f->FPredFileName, source);
    EXPECT_EQ(f->lbFileName->text(), "p.pas");
    EXPECT_EQ(ReadFile(source), "program p;\nbegin\n  if a < b then x := '&';\nend.\n");
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

// The answers, in order: a name that already has .htm, which is kept as given with no .html added,
// and then a path into a folder that does not exist, which must fail with one save message.
TEST_F(SavingTest, ExportKeepsAGivenExtensionAndTellsOfFailures)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "plain <text>");
    w.MemoFrame2->FMemoChanged = false;
    Prompter.FileAnswers = {{true, Home.path() + "/out.htm", 1}, {true, Home.path() + "/missing/out", 1}};
    w.actExportToHTMLExecute();
    EXPECT_EQ(Prompter.FileRequests[0].FileName, "Untitled1.html");
    EXPECT_TRUE(QString::fromUtf8(ReadFile(Home.path() + "/out.htm")).contains("plain &lt;text&gt;"));
    EXPECT_FALSE(QFileInfo::exists(Home.path() + "/out.htm.html"));

    w.actExportToHTMLExecute();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));

    // A cancelled dialog writes nothing.
    w.actExportToHTMLExecute();
    EXPECT_EQ(QDir(Home.path()).entryList(QDir::Files), QStringList({"out.htm"}));
}

// A browser drops the line end that comes right after <pre>: a text that begins with an empty
// line still shows it.
TEST_F(SavingTest, ExportKeepsAnEmptyFirstLine)
{
    const QString source = MakeFile("e.txt", "\nsecond\n");
    TfrmMain &w = Start({source});
    Prompter.FileAnswers = {{true, Home.path() + "/out.html", 1}};
    w.actExportToHTMLExecute();
    const QString html = QString::fromUtf8(ReadFile(Home.path() + "/out.html"));
    // 5 is the length of "<pre>". Tags are stripped so only the shown text is compared.
    const qsizetype pre = html.indexOf("<pre>") + 5;
    QString shown = html.mid(pre, html.indexOf("</pre>") - pre).remove(QRegularExpression("<[^>]*>"));
    // Drops the one line end right after <pre>, as a browser does. The expected text still starts
    // with the empty line, so the exporter must write an extra line end for it.
    if (shown.startsWith('\n'))
        shown.remove(0, 1);
    EXPECT_EQ(shown.toStdString(), "\nsecond\n");
}

// HTML takes no control character but white space and no noncharacter, not even written as a
// character reference: the page shows a stand-in where each stood, a control picture where
// Unicode has one. Tabs and line ends stay. The title, taken from the file name, too.
TEST_F(SavingTest, ExportShowsCharactersHtmlCannotHoldByAStandIn)
{
    // Character is put into the document, and Shown is what the page must display in its place. C0
    // controls map to their control picture, for example 0x1B to 0x241B, and 0x7F to 0x2421. C1
    // controls and noncharacters become U+FFFD.
    struct Case {
        char32_t Character;
        char32_t Shown;
    };
    const Case cases[] = {
        {0x0000, 0x2400}, {0x0001, 0x2401}, {0x0008, 0x2408}, {0x000B, 0x240B}, {0x000C, 0x240C},
        {0x001B, 0x241B}, {0x001F, 0x241F}, {0x007F, 0x2421}, {0x0080, 0xFFFD}, {0x009F, 0xFFFD},
        {0xFDD0, 0xFFFD}, {0xFDEF, 0xFFFD}, {0xFFFE, 0xFFFD}, {0xFFFF, 0xFFFD}, {0x1FFFE, 0xFFFD},
        {0x10FFFF, 0xFFFD},
        // Kept as they are.
        {0x0009, 0x0009}, {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x2424, 0x2424}, {0xFDF0, 0xFDF0},
        {0xFFFD, 0xFFFD}, {0x1F600, 0x1F600}, {0x10FFFD, 0x10FFFD},
    };
    // Each case is one line "[c]" in the source, and the file name itself holds a control
    // character to test the title.
    const auto text = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    QString document;
    for (const Case &c : cases)
        document += "[" + text(c.Character) + "]\n";
    const QString source = MakeFile(QString::fromUtf8("p\x01q.txt"), document.toUtf8());
    TfrmMain &w = Start({source});
    ASSERT_EQ(w.MemoFrame2->FPredFileName, source);
    Prompter.FileAnswers = {{true, Home.path() + "/out.html", 1}};
    w.actExportToHTMLExecute();
    ASSERT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
    const QString html = QString::fromUtf8(ReadFile(Home.path() + "/out.html"));
    // 6 is the length of "<pre>\n". Splitting the tag-free text on line ends gives one more piece
    // than there are cases, the empty piece after the last line end.
    const qsizetype pre = html.indexOf("<pre>\n") + 6;
    const QStringList lines =
        html.mid(pre, html.indexOf("</pre>") - pre).remove(QRegularExpression("<[^>]*>")).split('\n');
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[static_cast<qsizetype>(i)].toStdString(), ("[" + text(cases[i].Shown) + "]").toStdString())
            << "U+" << QString::number(cases[i].Character, 16).toStdString();
    // The title replaces the control character in the file name with its control picture.
    EXPECT_TRUE(html.contains(QStringLiteral(u"<title>p\u2401q.txt</title>")));
    // Scans the whole page, not just the text. (c & 0xFFFE) == 0xFFFE catches the last two code
    // points of every plane, such as 0x1FFFE.
    for (const char32_t c : html.toUcs4()) {
        const bool control = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
        const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
        EXPECT_FALSE(control || noncharacter || QChar::isSurrogate(c)) << "U+" << QString::number(c, 16).toStdString();
    }
}

// An export that fails leaves the document as it was: nothing to save, nothing asked at close.
TEST_F(SavingTest, AFailedExportLeavesTheDocumentUnchanged)
{
    // An export into a missing folder fails with a save message. The document stays unchanged,
    // Save stays off, and closing asks nothing.
    const QString source = MakeFile("p.pas", "program p;\n");
    TfrmMain &w = Start({source});
    Prompter.FileAnswers = {{true, Home.path() + "/missing/out.html", 1}};
    w.actExportToHTMLExecute();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    QApplication::processEvents();
    EXPECT_FALSE(w.actSaveFile->isEnabled());
    EXPECT_TRUE(Close());
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(ReadFile(source), "program p;\n");
}

// The encoding sniffing of files.

TEST_F(SavingTest, FileEncodingByTheFirstThreeBytes)
{
    // Ok is the sniffer's return value, Encoding and LineEnd its two outputs. An empty LineEnd
    // means none was reported.
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Ok;
        const char *Encoding;
        const char *LineEnd;
    };
    // be.txt holds no line end at all. short.txt has only two bytes, fewer than the three sniffed,
    // so the call fails and both outputs stay empty.
    const Case cases[] = {
        {"bom8.txt", QByteArray::fromHex("efbbbf610d0a"), true, "UTF-8", "CRLF"},
        {"be.txt", QByteArray::fromHex("feff0061"), true, "UTF-16 BE", ""},
        {"le.txt", QByteArray::fromHex("fffe61000a00"), true, "UTF-16 LE", "LF"},
        {"plain.txt", "ab\rc", true, "default", "CR"},
        {"short.txt", "ab", false, "", ""},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Bytes);
        QString lineEnd, encoding;
        EXPECT_EQ(GetFileEncodingStr(file, lineEnd, encoding), c.Ok) << c.Name;
        EXPECT_EQ(encoding, c.Encoding) << c.Name;
        EXPECT_EQ(lineEnd, c.LineEnd) << c.Name;
    }
    QString lineEnd, encoding;
    // A missing file makes the sniffer return false.
    EXPECT_FALSE(GetFileEncodingStr(Home.path() + "/missing.txt", lineEnd, encoding));
}

// Save All, auto save and export are enabled from the start, while Save stays off until something
// changes.
TEST_F(SavingTest, TheSavingCommandsAreOn)
{
    TfrmMain &w = Start();
    for (QAction *action : {w.actSaveAll, w.actAutoSave, w.actExportToHTML})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(w.actAutoSave->isCheckable());
    EXPECT_FALSE(w.actSaveFile->isEnabled());
}

} // namespace
