#include "MainWindowFixture.h"

#include "uMemoHexView.h"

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

    // The encoding and line-end labels, as the user reads them.
    std::string DocumentLabels() const
    {
        QApplication::processEvents();
        return (Window->lbEncoding->text() + QLatin1Char('|') + Window->lbCRLF->text()).toStdString();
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

// A binary file that does not come to the pane (declined at the size question, or too large to
// convert) leaves the status bar on the text the pane still shows, while the user types on.
TEST_F(StatusBarTest, ABinaryFileThatIsNotShownLeavesTheLabelsOfTheTextShown)
{
    struct Case {
        const char *Name;
        qint64 Size;
        TModalResult Answer;
        int Messages;
    };
    const Case cases[] = {
        {"declined", 20971521, TModalResult::No, 0},
        {"too large to convert", THexViewer::MaxFileSize + 1, TModalResult::Yes, 1},
    };
    const QString text = MakeFile("text.txt", "\xEF\xBB\xBF" "one\r\ntwo\r\n");
    const QString binary = Home.path() + "/big.bin";
    for (const Case &c : cases) {
        MakeSparseFile(binary, c.Size);
        TfrmMain &w = Restart({text});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(DocumentLabels(), "UTF-8|CRLF") << c.Name;
        Prompter.Messages.clear();
        Prompter.Answers = {c.Answer};
        ClickInFolderList(w, "big.bin");
        WaitForHexView(w);
        EXPECT_EQ(Prompter.Messages.size(), c.Messages) << c.Name;
        ASSERT_EQ(f->FPredFileName, text) << c.Name;
        EXPECT_EQ(DocumentLabels(), "UTF-8|CRLF") << c.Name;
        Type(f, "x");
        EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "xone\r\ntwo\r\n") << c.Name;
        EXPECT_EQ(DocumentLabels(), "UTF-8|CRLF") << c.Name;
    }
}

// An image that cannot be read is told and leaves the pane, and so the status bar, on the text.
TEST_F(StatusBarTest, AnImageThatCannotBeReadLeavesTheLabelsOfTheTextShown)
{
    const QString text = MakeFile("text.txt", "\xEF\xBB\xBF" "one\r\ntwo\r\n");
    MakeFile("broken.png", "no image at all");
    TfrmMain &w = Start({text});
    ASSERT_EQ(DocumentLabels(), "UTF-8|CRLF");
    ClickInFolderList(w, "broken.png");
    EXPECT_EQ(Prompter.Messages.size(), 1);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, text);
    EXPECT_EQ(DocumentLabels(), "UTF-8|CRLF");
}

// The hexadecimal view is made in the background: until it is shown the pane, and so the
// status bar, still tell of the text.
TEST_F(StatusBarTest, HexAndNoLineEndComeWithTheBinaryFileShown)
{
    const QString text = MakeFile("text.txt", "one\r\ntwo\r\n");
    const QString binary = MakeFile("data.bin", QByteArray(64, 'z'));
    TfrmMain &w = Start({text});
    w.LoadFrameFromFile(binary, w.MemoFrame2, 0, false);
    ASSERT_TRUE(w.Loading());
    EXPECT_EQ((w.lbEncoding->text() + '|' + w.lbCRLF->text()).toStdString(), "default|CRLF");
    WaitForHexView(w);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, binary);
    EXPECT_EQ(DocumentLabels(), "Hex|");
}

// Opening a unit again finds its form, which another pane shows in the hexadecimal view already:
// that pane is left as it is, and the status bar stays on the unit, whose pane is current.
TEST_F(StatusBarTest, AFormShownInHexBesideItsUnitLeavesTheUnitsLabels)
{
    const QString unit = MakeFile("p/Unit1.pas", "unit Unit1;\r\n");
    const QString form = MakeFile("p/Unit1.lfm", "object Form1: TForm1\nend\n");
    TfrmMain &w = Start({unit});
    WaitForHexView(w);
    ASSERT_EQ(w.MemoFrame1->FPredFileName, form);
    ClickPane(w, w.MemoFrame2);
    ASSERT_EQ(DocumentLabels(), "default|CRLF");
    w.OpenFile(unit);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame1->FPredFileName, form);
    EXPECT_EQ(DocumentLabels(), "default|CRLF");
}

} // namespace
