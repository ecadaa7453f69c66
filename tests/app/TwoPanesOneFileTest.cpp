// One file in two panes: a save in one pane reaches the other. A pane without edits of its own
// simply shows what was written, so typing there goes on unasked; a pane with edits of its own
// is asked, when it is next made current, whether to take the file's text.
#include "MainWindowFixture.h"

#include "uWorkFiles.h"

#include <QAction>

namespace {

const QByteArray ThreeLines = "1\n2\n3\n";

class TwoPanesOneFileTest : public MainWindowFixture {
protected:
    static void Click(TfrmMain &w, TMemoFrame *frame) { w.TMSFMXMemo1MouseUp(frame->TMSFMXMemo1); }
    static QString TextOf(const TMemoFrame *frame) { return frame->TMSFMXMemo1->Text(); }
};

TEST_F(TwoPanesOneFileTest, KeysTypedInAPaneWithoutEditsArriveAfterASaveInTheOther)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    Click(w, right);
    Type(right, "R");
    w.actSaveFileExecute();
    ASSERT_EQ(ReadFile(a), "R" + ThreeLines);

    // The left pane shows the written text at once, as its own unchanged document.
    EXPECT_EQ(TextOf(left), "R" + QString(ThreeLines));
    EXPECT_FALSE(left->FFileChanged);
    EXPECT_FALSE(left->Changed());

    Type(left, "L ");
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(w.SelectedFrame(), left);
    EXPECT_EQ(TextOf(left), "L R" + QString(ThreeLines));

    // The keys are an edit of the left pane: Quit asks about it, and Save writes it.
    Prompter.Answers = {TModalResult::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_EQ(Prompter.Questions.size(), 1);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(a), "L R" + ThreeLines);
    EXPECT_EQ(TextOf(right), "L R" + QString(ThreeLines));
    EXPECT_FALSE(right->Changed());
    EXPECT_EQ(Prompter.Questions.size(), 1);
}

TEST_F(TwoPanesOneFileTest, APaneWithoutEditsKeepsItsPlaceInTheWrittenText)
{
    const QString a = MakeFile("a.txt", "one\ntwo\nthree\n");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    left->TMSFMXMemo1->SetCaret(2, 1);
    Click(w, right);
    Type(right, "R");
    w.actSaveFileExecute();
    EXPECT_EQ(TextOf(left), "Rone\ntwo\nthree\n");
    EXPECT_EQ(left->TMSFMXMemo1->CaretY(), 1);
    EXPECT_EQ(left->TMSFMXMemo1->CaretX(), 2);
}

TEST_F(TwoPanesOneFileTest, APaneWithEditsOfItsOwnIsAskedAndKeepsThem)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    Type(left, "L");
    Click(w, right);
    Type(right, "R");
    w.actSaveFileExecute();
    ASSERT_EQ(ReadFile(a), "R" + ThreeLines);
    EXPECT_EQ(TextOf(left), "L" + QString(ThreeLines));
    EXPECT_TRUE(left->FFileChanged);

    Prompter.Answers = {TModalResult::No};
    Click(w, left);
    ASSERT_EQ(Prompter.Questions.size(), 1);
    EXPECT_TRUE(Prompter.QuestionButtons[0].IsDefault(TMsgDlgBtn::No));
    EXPECT_EQ(TextOf(left), "L" + QString(ThreeLines));
    EXPECT_TRUE(left->Changed());
}

// Edits parked in the working files and written from there reach a pane on the file too.
TEST_F(TwoPanesOneFileTest, APaneWithoutEditsTakesTheTextWrittenFromTheWorkingFiles)
{
    const QString a = MakeFile("a.txt", ThreeLines);
    const QString b = MakeFile("b.txt", "b\n");
    TfrmMain &w = Start({a});
    w.actSplitEditorExecute(2);
    TMemoFrame *left = w.MemoFrame1;
    TMemoFrame *right = w.MemoFrame2;
    Type(right, "R");
    w.LoadFrameFromFile(b, right, 0, false);
    TWorkItem *item = w.WorkFiles().WorkItemByFileName(a);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Modified());

    ASSERT_TRUE(w.SaveWorkFile(*item));
    ASSERT_EQ(ReadFile(a), "R" + ThreeLines);
    EXPECT_EQ(TextOf(left), "R" + QString(ThreeLines));
    EXPECT_FALSE(left->FFileChanged);
    Type(left, "L");
    EXPECT_TRUE(Prompter.Questions.isEmpty());
    EXPECT_EQ(TextOf(left), "LR" + QString(ThreeLines));
}

} // namespace
