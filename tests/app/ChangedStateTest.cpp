// Whether a document has unsaved edits is known the moment it is asked: text typed and a close
// requested in the same turn of the event loop, before any idle-time update ran, is asked about.
#include "MainWindowFixture.h"

#include "Image.h"
#include "uWorkFiles.h"

#include <QAction>

namespace {

class ChangedStateTest : public MainWindowFixture {
protected:
    // Keys typed into a pane; the event loop does not run afterwards.
    static void TypeWithoutIdle(TMemoFrame *frame, const QString &text)
    {
        frame->TMSFMXMemo1->setFocus();
        QTest::keyClicks(frame->TMSFMXMemo1, text);
    }
};

TEST_F(ChangedStateTest, TextTypedRightBeforeTheWindowClosesIsAskedAbout)
{
    const QString file = MakeFile("a.txt", "a\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TypeWithoutIdle(f, "x");
    EXPECT_TRUE(f->Changed());
    Prompter.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(Window->close());
    EXPECT_EQ(Prompter.Questions.size(), 1);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "xa\n");
    EXPECT_EQ(ReadFile(file), "a\n");
}

TEST_F(ChangedStateTest, TextTypedRightBeforeThePaneClosesIsAskedAbout)
{
    const QString file = MakeFile("a.txt", "a\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TypeWithoutIdle(f, "x");
    Prompter.Answers = {TModalResult::Cancel};
    w.actClosePaneExecute(f->Tag());
    EXPECT_EQ(Prompter.Questions.size(), 1);
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "xa\n");
}

TEST_F(ChangedStateTest, TextTypedRightBeforeItsWorkingFileClosesIsAskedAbout)
{
    const QString file = MakeFile("a.txt", "a\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    w.WorkFiles().AddToWorkList(file, TFileType::ftScript, f->Tag());
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(file);
    ASSERT_NE(item, nullptr);
    // The entry's close icon is laid out.
    QApplication::processEvents();
    TypeWithoutIdle(f, "x");
    w.WorkFiles().ItemMouseEnter(item->TreeViewItem());
    Prompter.Answers = {TModalResult::Cancel};
    QTest::mouseClick(item->CloseImage(), Qt::LeftButton);
    EXPECT_EQ(Prompter.Questions,
              QStringList({QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(file)}));
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file), item);
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "xa\n");
}

TEST_F(ChangedStateTest, AnEditUndoneToTheSavedTextIsNoChange)
{
    const QString file = MakeFile("a.txt", "a\n");
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    TypeWithoutIdle(f, "x");
    EXPECT_TRUE(f->Changed());
    f->TMSFMXMemo1->Undo();
    EXPECT_FALSE(f->Changed());
    EXPECT_TRUE(Close());
    EXPECT_TRUE(Prompter.Questions.isEmpty());
}

// The close icon asks about the document of its own entry, not about whatever the pane with the
// entry's tag shows now.
TEST_F(ChangedStateTest, TheCloseIconAsksOnlyAboutItsOwnDocument)
{
    const QString a = MakeFile("a.txt", "a\n");
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    TMemoFrame *f = w.MemoFrame2;
    w.WorkFiles().AddToWorkList(a, TFileType::ftScript, f->Tag());
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    w.LoadFrameFromFile(b, f, 0, false);
    Type(f, "x");
    w.WorkFiles().ItemMouseEnter(item->TreeViewItem());
    QTest::mouseClick(item->CloseImage(), Qt::LeftButton);
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(a), nullptr);
    EXPECT_EQ(f->FPredFileName, b);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "xb\n");
}

} // namespace
