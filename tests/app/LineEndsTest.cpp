#include "MainWindowFixture.h"

#include "uWorkFiles.h"

#include <QClipboard>
#include <QLabel>

namespace {

// Line ends the user did not touch are written as they were read, whatever their mix; a line
// break the user adds takes the document's line end, the one the status bar shows.
class LineEndsTest : public MainWindowFixture {
protected:
    // A file whose lines end in CR LF and LF by turns; the status bar names its first.
    static QByteArray Mixed() { return "m1\r\nm2\nm3\r\nm4\n"; }

    // Edits the pane without changing its text, so a save writes the text as it was loaded.
    static void TouchWithoutChange(TMemoFrame *frame)
    {
        Type(frame, "x");
        QTest::keyClick(frame->TMSFMXMemo1, Qt::Key_Backspace);
        QApplication::processEvents();
    }

    static void TypeAtStart(TMemoFrame *frame, const QString &text)
    {
        frame->TMSFMXMemo1->SetCaret(0, 0);
        Type(frame, text);
    }

    // Return typed at the end of a line, then the text.
    static void AddLineAfter(TMemoFrame *frame, int line, const QString &text)
    {
        TCodeEditor *editor = frame->TMSFMXMemo1;
        editor->SetCaret(editor->Line(line).size(), line);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return);
        Type(frame, text);
    }
};

TEST_F(LineEndsTest, UntouchedLineEndsAreSavedAsTheyWereRead)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Encoding;
        const char *LineEnd;
        QByteArray Typed; // the file after "Z" typed at its start and saved
    };
    const Case cases[] = {
        {"mixed.txt", Mixed(), "default", "CRLF", "Zm1\r\nm2\nm3\r\nm4\n"},
        {"lf-then-crlf.txt", "a\nb\r\nc", "default", "LF", "Za\nb\r\nc"},
        {"lone-cr.txt", "a\rb\nc\r\nd\r", "default", "CR", "Za\rb\nc\r\nd\r"},
        {"cr-lf-apart.txt", "a\r\r\n\n\rb", "default", "CR", "Za\r\r\n\n\rb"},
        // UTF-16 text without a byte-order mark, read byte by byte: CR and LF stand apart.
        {"utf16-as-ascii.txt", QByteArray::fromHex("61000d000a0062000d000a00"), "default", "CR",
         QByteArray::fromHex("5a61000d000a0062000d000a00")},
        {"utf16-as-8-bit.txt", QByteArray::fromHex("6100e9000d000a0062000d000a00"), "ISO-8859-1", "CR",
         QByteArray::fromHex("5a6100e9000d000a0062000d000a00")},
        {"8-bit-mixed.pas", "caf\xE9\r\nb\nc\r", "ISO-8859-1", "CRLF", "Zcaf\xE9\r\nb\nc\r"},
        {"le-mixed.txt", QByteArray::fromHex("fffe6d000d000a006e000a006f000d00"), "UTF-16 LE", "CRLF",
         QByteArray::fromHex("fffe5a006d000d000a006e000a006f000d00")},
        {"be-mixed.txt", QByteArray::fromHex("feff006d000a006e000d000a006f000d"), "UTF-16 BE", "LF",
         QByteArray::fromHex("feff005a006d000a006e000d000a006f000d")},
        {"utf8-bom-mixed.txt", "\xEF\xBB\xBF" "a\rb\r\n", "UTF-8", "CR", "\xEF\xBB\xBF" "Za\rb\r\n"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Bytes);
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        EXPECT_EQ(w.lbEncoding->text(), c.Encoding) << c.Name;
        EXPECT_EQ(w.lbCRLF->text(), c.LineEnd) << c.Name;

        TouchWithoutChange(f);
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.Bytes.toHex()) << c.Name << ": saved unchanged";

        TypeAtStart(f, "Z");
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.Typed.toHex()) << c.Name;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << c.Name << ": " << Prompter.Messages.join('\n').toStdString();
        EXPECT_FALSE(f->FMemoChanged) << c.Name;
    }
}

// Every way a document reaches the disk writes the line ends it holds.
TEST_F(LineEndsTest, EverySavePathKeepsMixedLineEnds)
{
    enum class TWay { SaveAs, SaveAll, AutoSave, ParkedWorkingFile, ParkedAndTakenBack };
    const QByteArray typed = "Zm1\r\nm2\nm3\r\nm4\n";
    for (const TWay way : {TWay::SaveAs, TWay::SaveAll, TWay::AutoSave, TWay::ParkedWorkingFile,
                           TWay::ParkedAndTakenBack}) {
        const int n = static_cast<int>(way);
        const QString file = MakeFile("mixed.txt", Mixed());
        const QString copy = Home.path() + "/copy.txt";
        QFile::remove(copy);
        TfrmMain &w = Restart();
        TMemoFrame *f = w.MemoFrame2;
        w.MarkForWorkFiles();
        w.LoadFrameFromFile(file, f, 0, false);
        ASSERT_EQ(f->FPredFileName, file) << n;
        TypeAtStart(f, "Z");
        QString target = file;
        switch (way) {
        case TWay::SaveAs:
            target = copy;
            Prompter.FileAnswers = {{true, copy, 18}};
            ASSERT_TRUE(w.SaveAs(f)) << n;
            break;
        case TWay::SaveAll: w.actSaveAllExecute(); break;
        case TWay::AutoSave: w.AutosaveTimerTimer(); break;
        case TWay::ParkedWorkingFile:
            w.actNewFileExecute();
            ASSERT_NE(f->FPredFileName, file) << n;
            ASSERT_TRUE(w.SaveWorkFile(*w.WorkFiles().WorkItemByFileName(file))) << n;
            break;
        case TWay::ParkedAndTakenBack:
            w.actNewFileExecute();
            w.LoadFrameFromFile(file, f, 0, false);
            ASSERT_EQ(f->FPredFileName, file) << n;
            EXPECT_EQ(w.lbCRLF->text(), "CRLF") << n;
            w.actSaveFileExecute();
            break;
        }
        EXPECT_EQ(ReadFile(target), typed) << n;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << n << ": " << Prompter.Messages.join('\n').toStdString();
        Prompter.Questions.clear();
    }
}

TEST_F(LineEndsTest, TypedAndPastedLineBreaksTakeTheDocumentsLineEnd)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QByteArray Saved; // after Return and "n" at the end of the second line, and "p\nq" pasted first
    };
    const Case cases[] = {
        {"crlf-first.txt", Mixed(), "p\r\nqm1\r\nm2\r\nn\nm3\r\nm4\n"},
        {"lf-first.txt", "a\nb\r\n", "p\nqa\nb\nn\r\n"},
        {"cr-first.txt", "a\rb\n", "p\rqa\rb\rn\n"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Bytes);
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        AddLineAfter(f, 1, "n");
        QApplication::clipboard()->setText("p\nq");
        f->TMSFMXMemo1->SetCaret(0, 0);
        f->TMSFMXMemo1->PasteFromClipboard();
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file), c.Saved) << c.Name;
    }
}

// A file whose line ends changed on disk: the document takes its line end again whichever
// way the pane takes the file's text back.
TEST_F(LineEndsTest, TextTakenBackFromTheFileTakesItsLineEnd)
{
    enum class TWay { ReloadQuestionYes, CloseQuestionNo };
    for (const TWay way : {TWay::ReloadQuestionYes, TWay::CloseQuestionNo}) {
        const int n = static_cast<int>(way);
        const QString file = MakeFile("ends.txt", "a\r\nb\r\n");
        TfrmMain &w = Restart();
        TMemoFrame *f = w.MemoFrame2;
        w.MarkForWorkFiles();
        w.LoadFrameFromFile(file, f, 0, false);
        ASSERT_EQ(f->FPredFileName, file) << n;
        ASSERT_EQ(w.lbCRLF->text(), "CRLF") << n;
        TypeAtStart(f, "x");
        // Another program writes the file with other line ends.
        WriteFile(file, "a\nb\n");
        switch (way) {
        case TWay::ReloadQuestionYes:
            f->FFileChanged = true;
            Prompter.Answers = {TModalResult::Yes};
            w.CheckFileChanged(f);
            break;
        case TWay::CloseQuestionNo:
            f->FMemoChanged = true;
            Prompter.Answers = {TModalResult::No};
            ASSERT_TRUE(w.MemoCheckModified(f)) << n;
            break;
        }
        EXPECT_EQ(f->TMSFMXMemo1->Text(), "a\nb\n") << n;
        EXPECT_EQ(f->FCRLF, "LF") << n;
        EXPECT_EQ(w.lbCRLF->text(), "LF") << n;
        EXPECT_EQ(f->TMSFMXMemo1->eolMode(), QsciScintilla::EolUnix) << n;
        AddLineAfter(f, 0, "c");
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file), "a\nc\nb\n") << n;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << n << ": " << Prompter.Messages.join('\n').toStdString();
    }
}

} // namespace
