#include "MainWindowFixture.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class StatusBarTest : public MainWindowFixture {
protected:
    // The caret label once the window has caught up with what happened.
    QString CaretLabel() const
    {
        QApplication::processEvents();
        return Window->lbCaretPos->text();
    }
};

TEST_F(StatusBarTest, TheCaretLabelFollowsTheCaretWhateverMovesIt)
{
    const QString file = MakeFile("three.txt", "one\ntwo\nthree\n");
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "ab");
    QTest::keyClick(f->TMSFMXMemo1, Qt::Key_Return);
    Type(f, "cde");
    EXPECT_EQ(CaretLabel(), "Ln 2, Col 4");

    // Loading a file puts the caret at its start.
    w.OpenFile(file);
    EXPECT_EQ(CaretLabel(), "Ln 1, Col 1");

    // Find moves it to the text found.
    f->edFindText->setText("three");
    w.actFindTextExecute();
    EXPECT_EQ(f->TMSFMXMemo1->CaretY(), 2);
    EXPECT_EQ(CaretLabel(), QStringLiteral("Ln 3, Col %1").arg(f->TMSFMXMemo1->CaretX() + 1));

    // A new document starts at its start.
    w.actNewFileExecute();
    EXPECT_EQ(CaretLabel(), "Ln 1, Col 1");

    // With no pane open there is no caret to tell of.
    w.actClosePaneExecute(2);
    ASSERT_EQ(w.MemoFrameVisibleCount(), 0);
    EXPECT_EQ(CaretLabel(), "");
}

} // namespace
