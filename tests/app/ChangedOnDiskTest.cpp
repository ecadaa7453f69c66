// A pane whose edits were let go with No shows the file's present text and has nothing to ask
// about it.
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

    // A double click on a file of the folder list keeps it at hand in the working files.
    static void DoubleClickInFolderList(TfrmMain &w, const QString &name)
    {
        QTreeWidget *tree = w.TreeView1;
        QTreeWidgetItem *item = ChildByText(tree->topLevelItem(1), name);
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QApplication::processEvents();
        // Press and release, then the second press that makes it a double click, and its release.
        const QPoint point = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QApplication::processEvents();
    }

    // Another program writes the file; the watcher hears of it.
    static void ChangeOnDisk(const QString &file, const std::function<bool()> &noticed)
    {
        WriteFile(file, "disk\n");
        EXPECT_TRUE(QTest::qWaitFor(noticed, 10000)) << "the change of " << file.toStdString() << " was not noticed";
    }
};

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

} // namespace
