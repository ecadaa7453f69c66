// A file is known by its path: names that differ only in letter case are two files (this file
// system tells them apart), and a link is the file it points to. Panes, working files, parked
// edits, save notices, reloads and the history all keep to that.
#include "MainWindowFixture.h"

#include "uUtils.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QLineEdit>

namespace {

class FileIdentityTest : public MainWindowFixture {
protected:
    QString Lower;
    QString Upper;
    QString Other;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Lower = MakeFile("docs/a.txt", "lower\n");
        Upper = MakeFile("docs/A.txt", "UPPER\n");
        Other = MakeFile("docs/b.txt", "other\n");
    }

    // A double click on a file of the folder tree: the file is shown and kept at hand.
    static void DoubleClickInTree(TfrmMain &w, const QString &name)
    {
        QTreeWidgetItem *item = ChildByText(w.TreeView1->topLevelItem(1), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        w.TreeView1->setCurrentItem(item);
        w.TreeView1DblClick();
    }

    // A click on the working-files entry of exactly that path.
    static void ClickWorkingFile(TfrmMain &w, const QString &path)
    {
        QTreeWidgetItem *entry = nullptr;
        for (int i = 0; i < w.WorkFiles().Count(); ++i)
            if (w.WorkFiles().Item(i).FileName() == path)
                entry = w.WorkFiles().Item(i).TreeViewItem();
        ASSERT_NE(entry, nullptr) << path.toStdString();
        w.TreeView1->setCurrentItem(entry);
        w.TreeView1Click();
    }

    static QString TextOf(const TMemoFrame *frame) { return frame->TMSFMXMemo1->Text(); }
};

TEST_F(FileIdentityTest, NamesThatDifferInCaseStayTwoFilesThroughClickTypeAndSave)
{
    TfrmMain &w = Start({Lower});
    TMemoFrame *f = w.MemoFrame2;
    DoubleClickInTree(w, "a.txt");
    DoubleClickInTree(w, "A.txt");
    EXPECT_EQ(f->FPredFileName, Upper);
    EXPECT_EQ(TextOf(f), "UPPER\n");
    const TWorkItem *lowerItem = w.WorkFiles().WorkItemByFileName(Lower);
    const TWorkItem *upperItem = w.WorkFiles().WorkItemByFileName(Upper);
    ASSERT_NE(lowerItem, nullptr);
    ASSERT_NE(upperItem, nullptr);
    EXPECT_NE(lowerItem, upperItem);
    EXPECT_EQ(upperItem->FileName(), Upper);

    ClickWorkingFile(w, Lower);
    EXPECT_EQ(f->FPredFileName, Lower);
    EXPECT_EQ(TextOf(f), "lower\n");
    ClickWorkingFile(w, Upper);
    ASSERT_EQ(f->FPredFileName, Upper);
    EXPECT_EQ(TextOf(f), "UPPER\n");
    EXPECT_EQ(f->lbFileName->text(), "A.txt");

    Type(f, "Z");
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(Upper), "ZUPPER\n");
    EXPECT_EQ(ReadFile(Lower), "lower\n");

    // The other name still shows its own file, unchanged.
    ClickWorkingFile(w, Lower);
    EXPECT_EQ(TextOf(f), "lower\n");
    EXPECT_FALSE(f->FMemoChanged);
    EXPECT_FALSE(f->TMSFMXMemo1->Modified());
    ClickWorkingFile(w, Upper);
    EXPECT_EQ(TextOf(f), "ZUPPER\n");

    // Back and Forward know both names.
    EXPECT_TRUE(w.FileHistoryList().contains(Lower));
    EXPECT_TRUE(w.FileHistoryList().contains(Upper));
    w.actGoBack->trigger();
    EXPECT_EQ(f->FPredFileName, Lower);
    w.actGoForward->trigger();
    EXPECT_EQ(f->FPredFileName, Upper);
    w.RemoveFromHistoryList(Upper);
    EXPECT_TRUE(w.FileHistoryList().contains(Lower));
    EXPECT_FALSE(w.FileHistoryList().contains(Upper));

    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(FileIdentityTest, TwoPanesOnNamesThatDifferInCaseShowAndSaveTheirOwnFiles)
{
    TfrmMain &w = Start({Lower});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    ASSERT_EQ(left->FPredFileName, Lower);
    w.LoadFrameFromFile(Other, right, 0, false);
    w.LoadFrameFromFile(Upper, right, 0, false);
    ASSERT_EQ(right->FPredFileName, Upper);
    EXPECT_EQ(TextOf(right), "UPPER\n");
    EXPECT_EQ(TextOf(left), "lower\n");

    Type(left, "l");
    w.SetMemoFocus(left);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(Lower), "llower\n");
    EXPECT_FALSE(right->FFileChanged);
    EXPECT_EQ(TextOf(right), "UPPER\n");

    Type(right, "U");
    w.SetMemoFocus(right);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(Upper), "UUPPER\n");
    EXPECT_EQ(ReadFile(Lower), "llower\n");
    EXPECT_FALSE(left->FFileChanged);
    EXPECT_EQ(TextOf(left), "llower\n");

    // Opening the other name in a pane does not count as showing it already.
    w.LoadFrameFromFile(Lower, right, 0, false);
    EXPECT_EQ(right->FPredFileName, Lower);
    EXPECT_EQ(TextOf(right), "llower\n");

    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(FileIdentityTest, ParkedEditsAndChangesOnDiskKeepToTheirOwnName)
{
    TfrmMain &w = Start({Lower});
    TMemoFrame *f = w.MemoFrame2;
    DoubleClickInTree(w, "a.txt");
    Type(f, "x");
    DoubleClickInTree(w, "A.txt");
    ASSERT_EQ(f->FPredFileName, Upper);
    EXPECT_EQ(TextOf(f), "UPPER\n");
    EXPECT_FALSE(f->FMemoChanged);
    EXPECT_FALSE(f->TMSFMXMemo1->Modified());
    const TWorkItem *lowerItem = w.WorkFiles().WorkItemByFileName(Lower);
    const TWorkItem *upperItem = w.WorkFiles().WorkItemByFileName(Upper);
    ASSERT_NE(lowerItem, nullptr);
    ASSERT_NE(upperItem, nullptr);
    EXPECT_TRUE(lowerItem->Modified());
    EXPECT_FALSE(upperItem->Modified());

    // A change on disk of one name marks that name only.
    WriteFile(Lower, "outside\n");
    w.ChangeFile(Lower);
    EXPECT_FALSE(f->FFileChanged);
    EXPECT_TRUE(lowerItem->FFileChanged);
    EXPECT_FALSE(upperItem->FFileChanged);

    // The parked edits come back with their own name, and the news of their file with them,
    // which is asked about as they are shown.
    Prompter.Answers = {TModalResult::No};
    ClickWorkingFile(w, Lower);
    EXPECT_EQ(f->FPredFileName, Lower);
    EXPECT_EQ(TextOf(f), "xlower\n");
    ASSERT_EQ(Prompter.Questions.size(), 1);
    EXPECT_TRUE(Prompter.Questions[0].startsWith("Module \"" + Lower + "\" time/date changed. Reload?"));
    ClickWorkingFile(w, Upper);
    EXPECT_EQ(TextOf(f), "UPPER\n");
    EXPECT_FALSE(f->FFileChanged);
    EXPECT_EQ(ReadFile(Upper), "UPPER\n");
}

TEST_F(FileIdentityTest, ALinkAndTheFileItPointsToAreOneFile)
{
    const QString link = Home.path() + "/docs/link.txt";
    ASSERT_TRUE(QFile::link(Lower, link));
    TfrmMain &w = Start({Lower});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;

    // The pane that shows the file shows the link too.
    w.LoadFrameFromFile(link, left, 0, false);
    EXPECT_EQ(left->FPredFileName, Lower);
    w.WorkFiles().AddToWorkList(Lower, TFileType::ftScript, left->Tag());
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(link), w.WorkFiles().WorkItemByFileName(Lower));
    const int entries = w.WorkFiles().Count();
    w.WorkFiles().AddToWorkList(link, TFileType::ftScript, right->Tag());
    EXPECT_EQ(w.WorkFiles().Count(), entries);

    // A change on disk reported under the link's name reaches the panes on the file.
    w.ChangeFile(link);
    EXPECT_TRUE(left->FFileChanged);
    EXPECT_TRUE(right->FFileChanged);
}

// The go-to list matches a typed name in any letter case, but a file listed exactly as typed
// comes first.
TEST_F(FileIdentityTest, GoToFileOpensTheNameAsTypedBeforeOneInOtherLetters)
{
    const QString one = MakeFile("one/A.txt", "one\n");
    const QString two = MakeFile("two/a.txt", "two\n");
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    QTreeWidgetItem *root = w.TreeView1->topLevelItem(1);
    for (const QString &path : {one, two}) {
        auto *folder = new QTreeWidgetItem(root, {QFileInfo(path).dir().dirName()});
        auto *file = new QTreeWidgetItem(folder, {QFileInfo(path).fileName()});
        file->setData(0, Qt::UserRole, path);
    }

    w.actGotoFile->trigger();
    QTest::keyClicks(f->edGoToFilter, "a.txt");
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    EXPECT_EQ(f->FPredFileName, two);

    // Only in other letters: the listed file.
    w.actGotoFile->trigger();
    QTest::keyClicks(f->edGoToFilter, "A.TXT");
    QTest::keyClick(f->edGoToFilter, Qt::Key_Return);
    EXPECT_EQ(f->FPredFileName, one);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST(SameFile, ComparesPathsExactlyAndLinksByWhatTheyPointTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    for (const char *name : {"a.txt", "A.txt"}) {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    ASSERT_TRUE(QFile::link(root + "/a.txt", root + "/link.txt"));
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/sublink"));

    const struct {
        QString A;
        QString B;
        bool Same;
    } cases[] = {
        {root + "/a.txt", root + "/a.txt", true},
        {root + "/a.txt", root + "/A.txt", false},
        {root + "/a.txt", root + "/link.txt", true},
        {root + "/A.txt", root + "/link.txt", false},
        {root + "/a.txt", root + "/sub/../a.txt", true},
        {root + "/sublink/../a.txt", root + "/A.txt", false},
        // Names of no file are the same only as written.
        {root + "/Untitled1", root + "/Untitled1", true},
        {root + "/Untitled1", root + "/untitled1", false},
        {root + "/gone.txt", root + "/sub/../gone.txt", false},
        {QString(), QString(), true},
        {QString(), root + "/a.txt", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SameFile(c.A, c.B), c.Same) << c.A.toStdString() << " | " << c.B.toStdString();
        EXPECT_EQ(SameFile(c.B, c.A), c.Same) << c.B.toStdString() << " | " << c.A.toStdString();
    }
}

} // namespace
