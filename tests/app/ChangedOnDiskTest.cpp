// A file changed on disk is asked about as its document is shown: in a pane on screen, and
// when a document set aside in the working files is shown again. A pane whose edits were let
// go with No shows the file's present text and has nothing to ask about it.
#include "MainWindowFixture.h"

#include <QAction>
#include <functional>

namespace {

class ChangedOnDiskTest : public MainWindowFixture {
protected:
    static QString ReloadQuestion(const QString &file)
    {
        return "Module \"" + file + "\" time/date changed. Reload?";
    }

    // Another program writes the file; the watcher hears of it.
    static void ChangeOnDisk(const QString &file, const std::function<bool()> &noticed)
    {
        WriteFile(file, "disk\n");
        EXPECT_TRUE(QTest::qWaitFor(noticed, 10000)) << "the change of " << file.toStdString() << " was not noticed";
    }
};

TEST_F(ChangedOnDiskTest, ADocumentShownAgainIsAskedAboutItsFileChangedMeanwhile)
{
    enum class TWhen {
        OnScreen,        // the pane never leaves the document: the reference
        WhileParked,     // the file changes while the document waits in the working files
        BeforeParking,   // the change is noticed while the pane shows it, and not yet asked about
    };
    struct TCase {
        const char *Name;
        bool Edits; // typed before the change; without them the document is kept at hand by a double click
        TWhen When;
        TModalResult Answer;
        const char *Shown; // the text afterwards
    };
    using R = TModalResult;
    const TCase cases[] = {
        {"on screen, edits, No", true, TWhen::OnScreen, R::No, "Ep\n"},
        {"on screen, no edits, Yes", false, TWhen::OnScreen, R::Yes, "disk\n"},
        {"parked edits, changed while parked, No", true, TWhen::WhileParked, R::No, "Ep\n"},
        {"parked edits, changed while parked, Yes", true, TWhen::WhileParked, R::Yes, "disk\n"},
        {"parked text, changed while parked, Yes", false, TWhen::WhileParked, R::Yes, "disk\n"},
        {"parked text, changed while parked, No", false, TWhen::WhileParked, R::No, "p\n"},
        {"parked edits, changed before parking, No", true, TWhen::BeforeParking, R::No, "Ep\n"},
        {"parked edits, changed before parking, Yes", true, TWhen::BeforeParking, R::Yes, "disk\n"},
        {"parked text, changed before parking, Yes", false, TWhen::BeforeParking, R::Yes, "disk\n"},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        QDir(Home.path() + "/d").removeRecursively();
        const QString p = MakeFile("d/p.txt", "p\n");
        MakeFile("d/q.txt", "q\n");
        TfrmMain &w = Restart({p});
        Prompter.Questions.clear();
        Prompter.QuestionButtons.clear();
        TMemoFrame *f = w.MemoFrame2;
        if (c.Edits)
            Type(f, "E");
        else
            DoubleClickInFolderList(w, "p.txt");
        if (!c.Edits) {
            ASSERT_NE(w.WorkFiles().WorkItemByFileName(p), nullptr) << trace;
        }

        if (c.When != TWhen::WhileParked)
            ChangeOnDisk(p, [f] { return f->FFileChanged; });
        if (c.When != TWhen::OnScreen) {
            ClickInFolderList(w, "q.txt");
            ASSERT_EQ(f->FPredFileName, Home.path() + "/d/q.txt") << trace;
        }
        if (c.When == TWhen::WhileParked) {
            const TWorkItem *item = w.WorkFiles().WorkItemByFileName(p);
            ASSERT_NE(item, nullptr) << trace;
            ChangeOnDisk(p, [item] { return item->FFileChanged; });
        }
        EXPECT_TRUE(Prompter.Questions.isEmpty()) << trace;

        // Shown again (or, on screen, made current): the same question, with the same buttons.
        Prompter.Answers = {c.Answer};
        if (c.When == TWhen::OnScreen)
            ClickPane(w, f);
        else
            ClickWorkingFile(w, p);
        EXPECT_EQ(f->FPredFileName, p) << trace;
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace;
        if (Prompter.Questions.size() != 1 || f->FPredFileName != p)
            continue;
        if (c.Edits) {
            EXPECT_TRUE(Prompter.Questions[0].startsWith(ReloadQuestion(p) + "\n")) << trace;
            EXPECT_TRUE(Prompter.QuestionButtons[0].IsDefault(TMsgDlgBtn::No)) << trace;
        } else {
            EXPECT_EQ(Prompter.Questions[0], ReloadQuestion(p)) << trace;
            EXPECT_FALSE(Prompter.QuestionButtons[0].IsDefault(TMsgDlgBtn::No)) << trace;
        }
        EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), c.Shown) << trace;
        EXPECT_FALSE(f->FFileChanged) << trace;
        EXPECT_EQ(f->Changed(), c.Edits && c.Answer == R::No) << trace;
        if (c.Edits && c.Answer == R::Yes) {
            // The edits are one Undo away.
            w.UpdateActions();
            w.actUndo->trigger();
            EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "Ep\n") << trace;
        }

        // Asked once.
        ClickPane(w, f);
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace;
    }
}

// Edits let go with No while a change on disk waits to be asked about: the pane shows the
// file's present text, so neither it nor the working file it was parked in asks to reload.
TEST_F(ChangedOnDiskTest, APaneLetGoWithNoIsNotAskedToReloadTheTextItShows)
{
    // By the pane's close button; the document is then shown again from its working file.
    {
        const QString p = MakeFile("d/p.txt", "p\n");
        TfrmMain &w = Restart({p});
        TMemoFrame *f = w.MemoFrame2;
        DoubleClickInFolderList(w, "p.txt");
        ASSERT_NE(w.WorkFiles().WorkItemByFileName(p), nullptr);
        Type(f, "E");
        ChangeOnDisk(p, [f] { return f->FFileChanged; });
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::No};
        QTest::mouseClick(f->btnCloseFrame, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(f->isHidden());
        EXPECT_EQ(Prompter.Questions, QStringList({"Text of \"" + p + "\" has been changed. Save changes?"}));

        ClickWorkingFile(w, p);
        ASSERT_FALSE(f->isHidden());
        ClickPane(w, f);
        EXPECT_EQ(Prompter.Questions.size(), 1);
        EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "disk\n");
        EXPECT_FALSE(f->Changed());
        EXPECT_EQ(ReadFile(p), "disk\n");
    }
    // By the working file's close icon, while the pane that shows it stays on screen.
    {
        QDir(Home.path() + "/d").removeRecursively();
        const QString p = MakeFile("d/p.txt", "p\n");
        const QString q = MakeFile("d/q.txt", "q\n");
        TfrmMain &w = Restart({q});
        w.actSplitEditorExecute(2);
        TMemoFrame *f = w.MemoFrame2;
        ClickPane(w, f);
        DoubleClickInFolderList(w, "p.txt");
        ASSERT_EQ(f->FPredFileName, p);
        TWorkItem *item = w.WorkFiles().WorkItemByFileName(p);
        ASSERT_NE(item, nullptr);
        Type(f, "E");
        ChangeOnDisk(p, [f] { return f->FFileChanged; });
        ClickPane(w, w.MemoFrame1);
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::No};
        w.WorkFiles().ItemMouseEnter(item->TreeViewItem());
        QTest::mouseClick(item->CloseImage(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(Prompter.Questions,
                  QStringList({QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(p)}));
        EXPECT_EQ(w.WorkFiles().WorkItemByFileName(p), nullptr);
        ASSERT_FALSE(f->isHidden());

        ClickPane(w, f);
        EXPECT_EQ(Prompter.Questions.size(), 1);
        EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "disk\n");
        EXPECT_FALSE(f->Changed());
    }
}

// A binary file kept in the working files is asked about as it is shown again when its file
// changed meanwhile, as a text document is: Yes shows the file's present bytes, No the view it
// had; neither asks again, and a pane split from it shows what it shows.
TEST_F(ChangedOnDiskTest, ABinaryFileShownAgainIsAskedAboutItsFileChangedMeanwhile)
{
    struct TCase {
        const char *Name;
        bool WhileParked; // else noticed while the pane showed it, and not yet asked about
        TModalResult Answer;
        const char *Shown; // the hexadecimal text afterwards
    };
    using R = TModalResult;
    const TCase cases[] = {
        {"changed while parked, Yes", true, R::Yes, "AABB"},
        {"changed while parked, No", true, R::No, "0102"},
        {"changed before parking, Yes", false, R::Yes, "AABB"},
        {"changed before parking, No", false, R::No, "0102"},
    };
    const auto waitForHexView = [](TfrmMain &w) { return QTest::qWaitFor([&w] { return !w.Loading(); }, 60000); };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        QDir(Home.path() + "/d").removeRecursively();
        const QString data = MakeFile("d/data.bin", QByteArray("\x01\x02", 2));
        const QString q = MakeFile("d/q.txt", "q\n");
        TfrmMain &w = Restart({q});
        TMemoFrame *f = w.MemoFrame2;
        // Kept at hand, as a double click in the folder list keeps it.
        w.MarkForWorkFiles();
        w.LoadFrameFromFile(data, f, 0, false);
        ASSERT_TRUE(waitForHexView(w)) << trace;
        ASSERT_EQ(f->FPredFileName, data) << trace;
        const TWorkItem *item = w.WorkFiles().WorkItemByFileName(data);
        ASSERT_NE(item, nullptr) << trace;
        Prompter.Questions.clear();

        const auto changeOnDisk = [&] {
            WriteFile(data, "\xAA\xBB");
            EXPECT_TRUE(QTest::qWaitFor([item] { return item->FFileChanged; }, 10000)) << trace;
        };
        if (!c.WhileParked)
            changeOnDisk();
        ClickInFolderList(w, "q.txt");
        ASSERT_EQ(f->FPredFileName, q) << trace;
        if (c.WhileParked)
            changeOnDisk();
        EXPECT_TRUE(Prompter.Questions.isEmpty()) << trace;

        Prompter.Answers = {c.Answer};
        ClickWorkingFile(w, data);
        ASSERT_TRUE(waitForHexView(w)) << trace;
        EXPECT_EQ(f->FPredFileName, data) << trace;
        ASSERT_EQ(Prompter.Questions, QStringList{ReloadQuestion(data)}) << trace;
        EXPECT_FALSE(Prompter.QuestionButtons[0].IsDefault(TMsgDlgBtn::No)) << trace;
        EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), c.Shown) << trace;
        EXPECT_TRUE(f->TMSFMXMemo1->isReadOnly()) << trace;
        EXPECT_FALSE(f->FFileChanged) << trace;
        EXPECT_FALSE(item->FFileChanged) << trace;
        EXPECT_EQ(ReadFile(data), "\xAA\xBB") << trace;

        ClickPane(w, f);
        w.actSplitEditorExecute(2);
        ASSERT_TRUE(waitForHexView(w)) << trace;
        EXPECT_EQ(w.MemoFrame1->FPredFileName, data) << trace;
        EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text().toStdString(), c.Shown) << trace;
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace;
    }
}

// A pane split from one whose file changed on disk, not yet asked about, asks as it is shown;
// the answer holds for both panes. After Yes, a pane without edits shows the file's text too,
// and one with edits keeps them: a save of them asks before it writes over the newer file.
TEST_F(ChangedOnDiskTest, TheAnswerAboutAChangedFileHoldsForEveryPaneThatShowsIt)
{
    struct TCase {
        const char *Name;
        bool Edits;
        TModalResult Answer;
        const char *Asked; // the text of the pane asked, afterwards
        const char *Other; // and of the pane split from
    };
    using R = TModalResult;
    const TCase cases[] = {
        {"edits, No", true, R::No, "Ep\n", "Ep\n"},
        {"edits, Yes", true, R::Yes, "disk\n", "Ep\n"},
        {"no edits, No", false, R::No, "p\n", "p\n"},
        {"no edits, Yes", false, R::Yes, "disk\n", "disk\n"},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        QDir(Home.path() + "/d").removeRecursively();
        const QString p = MakeFile("d/p.txt", "p\n");
        TfrmMain &w = Restart({p});
        TMemoFrame *original = w.MemoFrame2;
        if (c.Edits)
            Type(original, "E");
        ChangeOnDisk(p, [original] { return original->FFileChanged; });
        Prompter.Questions.clear();
        Prompter.Answers = {c.Answer};
        w.actSplitEditorExecute(2);
        TMemoFrame *split = w.MemoFrame1;
        ASSERT_EQ(split->FPredFileName, p) << trace;
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace;

        ClickPane(w, original);
        ClickPane(w, split);
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace << ": " << Prompter.Questions.join(" | ").toStdString();
        EXPECT_EQ(split->TMSFMXMemo1->Text().toStdString(), c.Asked) << trace;
        EXPECT_EQ(original->TMSFMXMemo1->Text().toStdString(), c.Other) << trace;
        EXPECT_FALSE(split->FFileChanged) << trace;
        EXPECT_FALSE(original->FFileChanged) << trace;
        EXPECT_EQ(original->Changed(), c.Edits) << trace;
        EXPECT_EQ(ReadFile(p), "disk\n") << trace;
        if (c.Edits && c.Answer == R::Yes) {
            Prompter.Answers = {R::No};
            ClickPane(w, original);
            w.actSaveFileExecute();
            EXPECT_EQ(Prompter.Questions.last(), "Module \"" + p + "\" time/date changed. Overwrite?") << trace;
            EXPECT_EQ(ReadFile(p), "disk\n") << trace;
        }
    }
}

} // namespace
