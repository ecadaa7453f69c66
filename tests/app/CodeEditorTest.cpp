/*
 * Checks TCodeEditor on its own, with no main window. Loading text clears the modified flag and
 * the undo history. NUL characters and line endings survive a round trip. The revision moves only
 * when the text changes. The tests also cover how lines, caret columns and gutter numbers are
 * counted, how keys, tabs, find and highlight behave, which drops are taken and how a syntax
 * styler colours the lexer. Each test works on the fixture's editor through its public calls and
 * QTest key clicks, then reads the state back.
 */
#include "CodeEditor.h"
#include "SyntaxStyler.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerpascal.h>
#include <gtest/gtest.h>

namespace {

class CodeEditorTest : public ::testing::Test {
protected:
    TCodeEditor Editor;

    // The editor is shown and pending events run before each test, so the tests' key clicks and
    // drag events go to a widget already on screen.
    void SetUp() override
    {
        Editor.resize(400, 300);
        Editor.show();
        QApplication::processEvents();
    }
};

TEST_F(CodeEditorTest, LoadedTextIsUnmodifiedWithNothingToUndo)
{
    // Something is typed first so LoadText has undo history to throw away; without it, the CanUndo
    // check below would prove nothing.
    Editor.insert("typed");
    ASSERT_TRUE(Editor.CanUndo());
    Editor.LoadText("first\nsecond");
    EXPECT_FALSE(Editor.Modified());
    EXPECT_FALSE(Editor.CanUndo());
    EXPECT_EQ(Editor.Text(), "first\nsecond");
    EXPECT_EQ(Editor.CaretX(), 0);
    EXPECT_EQ(Editor.CaretY(), 0);
}

TEST_F(CodeEditorTest, NulCharactersSurvive)
{
    // The explicit length keeps the embedded NULs in the string. The expected LinesText is the
    // text plus one line break after its last line.
    const QString text = QString::fromUtf8("a\0b\nc\0", 6);
    Editor.LoadText(text);
    EXPECT_EQ(Editor.Text(), text);
    EXPECT_EQ(Editor.Line(0), QString::fromUtf8("a\0b", 3));
    EXPECT_EQ(Editor.LinesText(), text + "\n");
}

// The whole text read in one piece is the text read line by line.
TEST_F(CodeEditorTest, TheTextInOnePieceIsTheTextLineByLine)
{
    // The cases cover empty text, lone CR, CRLF, mixed breaks and multibyte UTF-8, so both readers
    // must treat every kind of break alike.
    const char *cases[] = {"", "abc", "a\nb", "a\n", "a\r\nb\r\n", "a\rb\r", "\r\r\n\n", "x\xC3\xA4\r\n\xE2\x82\xAC"};
    for (const char *text : cases) {
        Editor.LoadText(QString::fromUtf8(text));
        EXPECT_EQ(Editor.LinesUtf8(), Editor.LinesText().toUtf8()) << text;
    }
    // Loaded as raw UTF-8 with its NULs, "a\0b\r\nc\0" reads back with the CRLF as LF and a
    // closing LF. Both are 7 bytes long.
    const QByteArray nul("a\0b\r\nc\0", 7);
    Editor.LoadUtf8Text(nul);
    EXPECT_EQ(Editor.LinesUtf8(), QByteArray("a\0b\nc\0\n", 7));
}

TEST_F(CodeEditorTest, EveryChangeOfTheTextMovesTheRevision)
{
    // Holds the revision seen at the last check. moved() reports whether it differs, then takes
    // the new value, so each check covers only the step before it.
    quint64 last = Editor.Revision();
    const auto moved = [&] {
        const bool changed = Editor.Revision() != last;
        last = Editor.Revision();
        return changed;
    };
    Editor.LoadText("unit u;");
    EXPECT_TRUE(moved());
    Editor.SetCaret(7, 0);
    EXPECT_FALSE(moved());
    QTest::keyClicks(&Editor, "x");
    EXPECT_TRUE(moved());
    Editor.Undo();
    EXPECT_TRUE(moved());
    Editor.selectAll();
    EXPECT_FALSE(moved());
    Editor.removeSelectedText();
    EXPECT_TRUE(moved());
}

TEST_F(CodeEditorTest, LinesCountAsTheEditorShowsThem)
{
    struct Case {
        const char *Text;
        int Lines;
    };
    // A trailing break opens an empty last line, so "a\r\nb\r\n" counts 3. An empty text still has
    // 1 line, and a lone CR breaks a line too.
    const Case cases[] = {{"", 1}, {"abc", 1}, {"a\nb", 2}, {"a\r\nb\r\n", 3}, {"a\rb", 2}};
    for (const Case &c : cases) {
        Editor.LoadText(QString::fromUtf8(c.Text));
        EXPECT_EQ(Editor.LineCount(), c.Lines) << c.Text;
    }
    Editor.LoadText("one\r\ntwo");
    EXPECT_EQ(Editor.Line(0), "one");
    EXPECT_EQ(Editor.Line(1), "two");
    // A line past the end reads as empty.
    EXPECT_EQ(Editor.Line(2), "");
}

TEST_F(CodeEditorTest, CaretColumnsCountUtf16Units)
{
    // The first character is one UTF-16 unit, x one, and the four-byte sequence a surrogate pair
    // of two, so column 4 lies just after the pair.
    Editor.LoadText(QString::fromUtf8("\xC3\xA4x\xF0\x9F\x98\x80y\nz"));
    Editor.SetCaret(1, 0);
    EXPECT_EQ(Editor.CaretX(), 1);
    Editor.SetCaret(4, 0); // after the surrogate pair
    EXPECT_EQ(Editor.CaretX(), 4);
    // A column past the end of "z" is held at its end, column 1.
    Editor.SetCaret(99, 1);
    EXPECT_EQ(Editor.CaretX(), 1);
    EXPECT_EQ(Editor.CaretY(), 1);
    EXPECT_EQ(Editor.WordAt(0, 1), "z");
}

TEST_F(CodeEditorTest, TypingModifiesAndUndoes)
{
    Editor.LoadText("");
    Editor.setFocus();
    QTest::keyClicks(&Editor, "abc");
    EXPECT_EQ(Editor.Text(), "abc");
    EXPECT_TRUE(Editor.Modified());
    EXPECT_TRUE(Editor.CanUndo());
    // SetModified sets the flag either way without touching the text. ClearUndoRedo alone empties
    // the history.
    Editor.SetModified(false);
    EXPECT_FALSE(Editor.Modified());
    Editor.SetModified(true);
    EXPECT_TRUE(Editor.Modified());
    Editor.ClearUndoRedo();
    EXPECT_FALSE(Editor.CanUndo());
}

TEST_F(CodeEditorTest, AHandledKeyDownNeverReachesTheText)
{
    Editor.LoadText("");
    // Only "x" is marked handled, so the editor drops that key and keeps "a" and "b".
    QObject::connect(&Editor, &TCodeEditor::KeyDown, [](TMemoKeyEvent &e) { e.Handled = e.Text == "x"; });
    Editor.setFocus();
    QTest::keyClicks(&Editor, "axb");
    EXPECT_EQ(Editor.Text(), "ab");
}

TEST_F(CodeEditorTest, TabKeyFollowsWantTabAndSmartTabs)
{
    Editor.LoadText("begin    x := 1;\n");
    Editor.SetCaret(0, 1);
    Editor.setFocus();
    Editor.SetSmartTabs(true);
    QTest::keyClick(&Editor, Qt::Key_Tab);
    EXPECT_EQ(Editor.Line(1), QString(9, ' '));

    Editor.SetSmartTabs(false);
    // With WantTab off, Tab inserts nothing, so the line stays at 9 spaces.
    Editor.SetWantTab(false);
    QTest::keyClick(&Editor, Qt::Key_Tab);
    EXPECT_EQ(Editor.Line(1), QString(9, ' '));
}

TEST_F(CodeEditorTest, FindSelectsTheNextMatchAndHighlightMarksAll)
{
    // An empty option set matches case-insensitively, and each search goes on from the current
    // selection. A failed search keeps the selection.
    Editor.LoadText("one Two one\nTWO");
    EXPECT_TRUE(Editor.FindText("two", {}));
    EXPECT_EQ(Editor.selectedText(), "Two");
    EXPECT_TRUE(Editor.FindText("two", {}));
    EXPECT_EQ(Editor.selectedText(), "TWO");
    EXPECT_FALSE(Editor.FindText("three", {}));
    EXPECT_EQ(Editor.selectedText(), "TWO");

    Editor.HighlightText("one", false);
    EXPECT_EQ(Editor.HighlightCount(), 2);
    // The second argument asks for an exact case match: "two" then matches nothing, and "TWO"
    // matches once.
    Editor.HighlightText("two", true);
    EXPECT_EQ(Editor.HighlightCount(), 0);
    Editor.HighlightText("TWO", true);
    EXPECT_EQ(Editor.HighlightCount(), 1);
    Editor.ClearHighlight();
    EXPECT_EQ(Editor.HighlightCount(), 0);
}

TEST_F(CodeEditorTest, GutterNumbersWithLeadingZeros)
{
    Editor.LoadText(QString("x\n").repeated(11));
    EXPECT_EQ(Editor.GutterText(0), "1");
    Editor.SetGutterShowLeadingZeroes(true);
    EXPECT_EQ(Editor.GutterText(0), "01");
    EXPECT_EQ(Editor.GutterText(11), "12");
    Editor.LoadText(QString("x\n").repeated(120));
    EXPECT_EQ(Editor.GutterText(0), "001");
    Editor.SetGutterShowLineNumbers(false);
    EXPECT_EQ(Editor.GutterText(0), "");
    Editor.SetGutterShowLineNumbers(true);
    Editor.SetGutterVisible(false);
    EXPECT_EQ(Editor.GutterText(0), "");
    EXPECT_EQ(Editor.marginWidth(0), 0);
    Editor.SetGutterVisible(true);
    Editor.SetGutterWidth(30);
    EXPECT_EQ(Editor.marginWidth(0), 30);
}

TEST_F(CodeEditorTest, DropsOpenOnlyLocalFiles)
{
    QSignalSpy dropped(&Editor, &TCodeEditor::FilesDropped);
    // Sends the entry first and then the drop to the viewport, and returns whether the drop was
    // accepted.
    auto drop = [this](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.viewport(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.viewport(), &event);
        return event.isAccepted();
    };
    // A web URL alone, and an empty list, are refused.
    EXPECT_FALSE(drop({QUrl("https://example.org/a.pas")}));
    EXPECT_FALSE(drop({}));
    // Text is refused as well and leaves the editor as it was.
    Editor.LoadText("kept");
    QMimeData text;
    text.setText("dropped ");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Editor.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent textDrop(QPointF(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Editor.viewport(), &textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_EQ(Editor.Text(), "kept");
    EXPECT_FALSE(Editor.Modified());
    EXPECT_EQ(dropped.count(), 0);
    // A mixed list is accepted. A single signal carries only the local paths, in the order given.
    EXPECT_TRUE(drop({QUrl("https://example.org/b"), QUrl::fromLocalFile("/tmp/a.pas"), QUrl::fromLocalFile("/tmp/b.pas")}));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(), QStringList({"/tmp/a.pas", "/tmp/b.pas"}));
}

TEST_F(CodeEditorTest, AStylerColoursItsLexerAndFollowsItsChanges)
{
    // The first style's colour goes to keywords. Identifiers take the editor's font colour.
    TSyntaxStyler styler(SystemStylerDefs()[0]);
    Editor.SetFontColor(TAlphaColors::Black);
    Editor.SetSyntaxStyles(&styler);
    ASSERT_NE(Editor.lexer(), nullptr);
    EXPECT_EQ(Editor.SyntaxStyles(), &styler);
    EXPECT_EQ(Editor.lexer()->color(QsciLexerPascal::Keyword), ToQColor(styler.AllStyles()[0].FontColor));
    EXPECT_EQ(Editor.lexer()->color(QsciLexerPascal::Identifier), ToQColor(TAlphaColors::Black));

    // Changes made to the styler show in the lexer at once, with no new SetSyntaxStyles call.
    styler.SetFontColor(0, 0xFF112233u);
    EXPECT_EQ(Editor.lexer()->color(QsciLexerPascal::Keyword), QColor(0x11, 0x22, 0x33));
    styler.SetColor(TStylerColor::Comment, 0xFF445566u);
    EXPECT_EQ(Editor.lexer()->color(QsciLexerPascal::CommentLine), QColor(0x44, 0x55, 0x66));

    // Null takes the lexer away.
    Editor.SetSyntaxStyles(nullptr);
    EXPECT_EQ(Editor.lexer(), nullptr);
}

} // namespace
