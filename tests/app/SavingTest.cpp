#include "MainWindowFixture.h"

#include "uFileTypeHelper.h"
#include "uMemoFrame.h"
#include "uMonitoring.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace {

class SavingTest : public MainWindowFixture {
protected:
    // The files of the per-user folder other than the settings file.
    QStringList UserFiles() const
    {
        QStringList files = QDir(UserFolder()).entryList(QDir::Files);
        files.removeAll("settings.ini");
        return files;
    }

    static TInfoCallback Notification(const QString &fileName)
    {
        return {TFileAction::Modified, QString(), fileName, fileName};
    }
};

// Save.

TEST_F(SavingTest, SaveKeepsEncodingByteOrderMarkAndLineEnds)
{
    struct Case {
        const char *Name;
        QByteArray Before;
        QByteArray After; // after typing "x" at the start
    };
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
        QApplication::processEvents();
        EXPECT_FALSE(w.actSaveFile->isEnabled()) << c.Name;
        Type(f, "x");
        EXPECT_TRUE(w.actSaveFile->isEnabled()) << c.Name;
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

TEST_F(SavingTest, SaveNeverWritesAnUntitledDocument)
{
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "draft");
    w.actSaveFileExecute();
    EXPECT_TRUE(UserFiles().isEmpty());
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(SavingTest, AFailedSaveIsToldLeavesTheFileAndKeepsTheDocumentChanged)
{
    // A file whose folder takes no new files, whoever runs the test.
    const QString file = QStringLiteral("/proc/version");
    if (!QFileInfo(file).isFile())
        GTEST_SKIP() << "no /proc";
    const QByteArray before = ReadFile(file);
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    f->FPredFileName = file;
    f->FDiskDigest = FileContentDigest(file);
    Type(f, "x");
    w.actSaveFileExecute();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: "));
    EXPECT_TRUE(f->FMemoChanged);
    EXPECT_EQ(ReadFile(file), before);

    // The auto-save tick meets the same failure without a word.
    w.actAutoSaveExecute();
    w.AutosaveTimerTimer();
    EXPECT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(f->FMemoChanged);
}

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
    EXPECT_NE(w.WorkFiles().WorkItemByFileName(saved), nullptr);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(UserFolder() + "Untitled1"), nullptr);
    EXPECT_TRUE(w.Monitoring()->IsWatched(saved));

    Type(f, "y");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(saved), "xy");
    EXPECT_TRUE(UserFiles().isEmpty());
}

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
    WriteFile(b, "B2\n");
    w.actSaveAllExecute();
    EXPECT_EQ(ReadFile(a), "A2\n");
    EXPECT_EQ(ReadFile(b), "B2\n");
    ASSERT_EQ(Prompter.FileRequests.size(), 1u);
    EXPECT_EQ(Prompter.FileRequests[0].Title, "Save As");
    EXPECT_TRUE(UserFiles().isEmpty());
    EXPECT_TRUE(w.MemoFrame1->FMemoChanged);
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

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

    Type(w.MemoFrame2, "draft");
    w.AutosaveTimerTimer();
    EXPECT_TRUE(UserFiles().isEmpty());

    const QString file = MakeFile("auto.txt", "a\n");
    w.OpenFile(file);
    WriteFile(file, "outside\n");
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "an unchanged document is not written";

    Type(w.MemoFrame2, "x");
    w.MemoFrame2->FFileChanged = true;
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "a change on disk not yet asked about is kept";
    w.MemoFrame2->FFileChanged = false;
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "outside\n") << "a change on disk not yet noticed is kept";

    WriteFile(file, "a\n");
    w.AutosaveTimerTimer();
    EXPECT_EQ(ReadFile(file), "xa\n");
    EXPECT_FALSE(w.MemoFrame2->FMemoChanged);

    w.actAutoSave->trigger();
    EXPECT_FALSE(w.AutoSave());
    EXPECT_FALSE(w.actAutoSave->isChecked());
    EXPECT_FALSE(w.AutosaveTimer->isActive());
}

// Watching files.

TEST_F(SavingTest, TheWatcherDeliversEachChangedFileOnceAndSkipsPausedOnes)
{
    const QString a = MakeFile("a.txt", "a");
    QDir().mkpath(Home.path() + "/sub");
    const QString b = MakeFile("sub/b.txt", "b");
    TMonitoring m;
    QStringList delivered;
    m.SetOnFileChanges([&](const QString &name) { delivered << name; });
    m.StartWatch(a);
    m.StartWatch(b);
    EXPECT_EQ(m.Dir(), Home.path() + "/sub");
    EXPECT_TRUE(m.IsWatched(a));
    EXPECT_FALSE(m.IsChangeWaiting(a));
    EXPECT_FALSE(m.TimerActive());

    m.InfoCallback(Notification(Home.path() + "/elsewhere.txt"));
    EXPECT_FALSE(m.TimerActive());

    m.InfoCallback(Notification(a));
    EXPECT_TRUE(m.IsChangeWaiting(a));
    EXPECT_TRUE(m.TimerActive());
    m.PauseWatch(b);
    m.PauseWatch(b);
    EXPECT_EQ(m.IgnoreFiles(), QStringList({b}));
    m.InfoCallback({TFileAction::RenamedOldName, QString(), b, Home.path() + "/sub/c.txt"});
    EXPECT_TRUE(m.IsChangeWaiting(b));

    m.OnTimer();
    EXPECT_EQ(delivered, QStringList({a}));
    EXPECT_TRUE(m.IgnoreFiles().isEmpty());
    EXPECT_FALSE(m.IsChangeWaiting(a));
    EXPECT_FALSE(m.IsChangeWaiting(b));
    EXPECT_FALSE(m.TimerActive());
    m.OnTimer();
    EXPECT_EQ(delivered.size(), 1);

    m.StopWatch(a);
    EXPECT_FALSE(m.IsWatched(a));
    m.InfoCallback(Notification(a));
    m.InfoCallback(Notification(b));
    m.OnTimer();
    EXPECT_EQ(delivered, QStringList({a, b}));

    m.StopWatch();
    EXPECT_FALSE(m.IsWatched(b));
}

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

TEST_F(SavingTest, AnOutsideChangeMarksThePaneThatShowsTheFile)
{
    const QString file = MakeFile("outside.txt", "1\n");
    TfrmMain &w = Start({file});
    WriteFile(file, "2\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MemoFrame2->FFileChanged; }, 10000));
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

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

// Reloading.

TEST_F(SavingTest, AChangedFileIsAskedAboutWhenItsPaneIsMadeCurrent)
{
    struct Case {
        TModalResult Answer;
        const char *Text;
    };
    for (const Case &c : {Case{TModalResult::Yes, "one\nTWO\nthree\n"}, Case{TModalResult::No, "one\ntwo\nthree\n"}}) {
        const QString file = MakeFile("changed.txt", "one\ntwo\nthree\n");
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        f->TMSFMXMemo1->SetCaret(1, 2);
        WriteFile(file, "one\nTWO\nthree\n");
        Prompter.Questions.clear();
        w.ChangeFile(" " + file + " ");
        EXPECT_TRUE(f->FFileChanged);
        EXPECT_TRUE(Prompter.Questions.isEmpty());

        Prompter.Answers = {c.Answer};
        w.SetMemoFocus(f);
        EXPECT_EQ(Prompter.Questions, QStringList({"Module \"" + file + "\" time/date changed. Reload?"}));
        EXPECT_EQ(f->TMSFMXMemo1->Text(), c.Text);
        EXPECT_FALSE(f->FFileChanged);
        EXPECT_EQ(f->FPredFileName, file);
        w.SetMemoFocus(f);
        EXPECT_EQ(Prompter.Questions.size(), 1);
        if (c.Answer == TModalResult::Yes) {
            EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 2);
        }
    }
}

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

    QFile::remove(file);
    f->FFileChanged = true;
    w.actReloadFrameExecute(f);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "text\n");
    EXPECT_EQ(f->FPredFileName, file);
    EXPECT_FALSE(f->FFileChanged);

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
    files.SetFileChanges(file.toUpper(), true); // another file: letter case counts
    EXPECT_FALSE(item->FFileChanged);
    files.SetFileChanges(file, true);
    EXPECT_TRUE(item->FFileChanged);
    files.SetFileChanges(file, false);
    EXPECT_FALSE(item->FFileChanged);

    WriteFile(file, "\xEF\xBB\xBF" "caf\xE9"); // a UTF-8 mark over bytes that are not UTF-8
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
    EXPECT_TRUE(w.MemoFrame2->FMemoChanged);

    // A cancelled dialog writes nothing.
    w.actExportToHTMLExecute();
    EXPECT_EQ(QDir(Home.path()).entryList(QDir::Files), QStringList({"out.htm"}));
}

// The encoding sniffing of files.

TEST_F(SavingTest, FileEncodingByTheFirstThreeBytes)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Ok;
        const char *Encoding;
        const char *LineEnd;
    };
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
    EXPECT_FALSE(GetFileEncodingStr(Home.path() + "/missing.txt", lineEnd, encoding));
}

TEST_F(SavingTest, TheSavingCommandsAreOn)
{
    TfrmMain &w = Start();
    for (QAction *action : {w.actSaveAll, w.actAutoSave, w.actExportToHTML})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(w.actAutoSave->isCheckable());
    EXPECT_FALSE(w.actSaveFile->isEnabled());
}

} // namespace
