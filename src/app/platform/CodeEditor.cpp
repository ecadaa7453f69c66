/*
 * A QsciScintilla editor that works in QString character columns while Scintilla works in UTF-8
 * byte positions. CaretX, PositionOf and the FromEditorBytes decoding convert between the two.
 * Each look or gutter setter stores a field and then calls ApplyLook or ApplyMargins, and these
 * re-derive the Scintilla settings from all the fields. A key press passes through the KeyDown
 * signal, then the completion-popup keys, then Tab handling, then Scintilla itself, and last
 * AfterAutoCompletionKey. The editor also owns two highlight indicators, a lazily built completion
 * list, a line marker that follows the caret, and file-only drag and drop.
 */
#include "CodeEditor.h"

#include "CompletionListBox.h"
#include "SyntaxStyler.h"
#include "Theme.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStringDecoder>
#include <QUrl>
#include <Qsci/qscilexer.h>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The editor's bytes are text as they stand: a U+FEFF at their start is a character of the
// document (QString::fromUtf8 would take it for a byte-order mark and drop it).
QString FromEditorBytes(QByteArrayView bytes)
{
    // Stateless decodes each call on its own, and ConvertInitialBom keeps a leading U+FEFF as
    // text.
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)
        .decode(bytes);
}

// MarginCount is a count, not a margin. ApplyMargins zeroes all five widths and then sets only the
// three named ones.
enum Margin { GutterMargin = 0, IndicatorMargin = 1, SeparatorMargin = 2, MarginCount = 5 };
constexpr int IndicatorMarker = 0;
// Each highlighted match carries both indicators: 8 draws a translucent box under the text, and 9
// recolours the text itself.
constexpr int HighlightIndicator = 8;
constexpr int HighlightTextIndicator = 9;
constexpr int IndicatorMarginWidth = 14;
constexpr TAlphaColor SeparatorColor = TAlphaColors::DarkGray;
// The popup shows at most this many rows. AutoCompletionKey also derives its page step from this
// value.
constexpr int CompletionRows = 10;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsWordBoundary(QChar c)
{
    // A "word" breaks only at blanks, quotes, comma and semicolon, so "a.b" or "f(x)" stay one
    // word here.
    return IsBlank(c) || QStringView(u"'\",;").contains(c);
}

bool IsTokenBoundary(QChar c)
{
    // Tokens also break at brackets, dot, colon and equals. In "x := foo(1)", column 6 gives
    // "foo".
    return IsBlank(c) || QStringView(u"()[],.:;\"'=").contains(c);
}

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The run around a column of characters that are no boundary; empty at a boundary or outside
// the line.
QString RunAt(const QString &line, int x, bool (*boundary)(QChar))
{
    // The run is empty at a boundary. Otherwise it grows both ways to the nearest boundaries. For
    // "x := foo(1)" at x=6, start moves back to 5 (line[4] is a space) and end moves to 8 (the
    // bracket).
    if (x < 0 || x >= line.size() || boundary(line[x]))
        return {};
    int start = x;
    while (start > 0 && !boundary(line[start - 1]))
        --start;
    int end = x + 1;
    while (end < line.size() && !boundary(line[end]))
        ++end;
    return line.mid(start, end - start);
}

} // namespace

QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"));
    // The Monospace hint lets font matching pick another fixed-pitch font when Courier New is
    // absent.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

TCodeEditor::TCodeEditor(QWidget *parent) : QsciScintilla(parent)
{
    // In UTF-8 mode every position Scintilla returns is a byte offset, which is why CaretX and
    // PositionOf convert.
    setUtf8(true);
    setEolMode(EolUnix);
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setWrapMode(WrapNone);
    setFrameShape(QFrame::NoFrame);
    // The horizontal scroll range follows the longest line instead of a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // This leaves a 4-pixel gap between the margins and the text.
    SendScintilla(SCI_SETMARGINLEFT, 0UL, 4L);
    markerDefine(RightTriangle, IndicatorMarker);
    setMarkerBackgroundColor(QColor(0x3D7FD6), IndicatorMarker);
    SendScintilla(SCI_INDICSETSTYLE, HighlightIndicator, INDIC_STRAIGHTBOX);
    SendScintilla(SCI_INDICSETALPHA, HighlightIndicator, 160);
    SendScintilla(SCI_INDICSETUNDER, HighlightIndicator, 1);
    SendScintilla(SCI_INDICSETSTYLE, HighlightTextIndicator, INDIC_TEXTFORE);
    // Each caret move first re-places the line marker, so CursorChanged listeners see the marker
    // already updated.
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] {
        UpdateIndicatorMarker();
        emit CursorChanged();
    });
    connect(this, &QsciScintilla::linesChanged, this, &TCodeEditor::UpdateGutterTexts);
    // FRevision counts every textChanged signal, so a changed value tells that the text changed
    // since it was last read.
    connect(this, &QsciScintilla::textChanged, this, [this] { ++FRevision; });
    ApplyLook();
    ApplyMargins();
}

QString TCodeEditor::Text() const
{
    // The buffer is one byte longer because SCI_GETTEXT writes a terminating NUL. The truncate
    // drops it again.
    const long length = SendScintilla(SCI_GETLENGTH);
    QByteArray bytes(length + 1, '\0');
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void *>(bytes.data()));
    bytes.truncate(length);
    return FromEditorBytes(bytes);
}

void TCodeEditor::LoadText(const QString &text)
{
    LoadUtf8Text(text.toUtf8());
}

void TCodeEditor::LoadUtf8Text(const QByteArray &bytes)
{
    // The text goes in with undo collection off. The undo buffer is then emptied and a save point
    // set, so the load can't be undone and reads as unmodified. Read-only is lifted during the
    // load and then restored, because Scintilla refuses edits to a read-only document.
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_CLEARALL);
    // Appended with its length, so NUL characters stay in the text.
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0);
    setReadOnly(readOnly);
    FForcedModified = false;
    HideAutoCompletion();
}

void TCodeEditor::ReplaceText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SETSAVEPOINT);
    setReadOnly(readOnly);
    FForcedModified = false;
    HideAutoCompletion();
}

int TCodeEditor::LineCount() const
{
    return static_cast<int>(SendScintilla(SCI_GETLINECOUNT));
}

QByteArray TCodeEditor::RangeBytes(long start, long end) const
{
    // A reversed or empty range gives no bytes. Otherwise one extra byte takes the NUL that
    // SCI_GETTEXTRANGE writes, and the truncate trims it.
    if (end <= start)
        return {};
    QByteArray bytes(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.truncate(end - start);
    return bytes;
}

QByteArray TCodeEditor::LineBytes(int index) const
{
    if (index < 0 || index >= LineCount())
        return {};
    const long start = SendScintilla(SCI_POSITIONFROMLINE, index);
    // The line end position excludes the line-end characters, so the returned line has no CR or
    // LF.
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, index);
    return RangeBytes(start, end);
}

QString TCodeEditor::Line(int index) const
{
    return FromEditorBytes(LineBytes(index));
}

QString TCodeEditor::LinesText() const
{
    // Every line, the last one included, is followed by one line feed. A document of n lines
    // therefore gives n line feeds.
    QString text;
    const int count = LineCount();
    for (int i = 0; i < count; ++i) {
        text += Line(i);
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray TCodeEditor::LinesUtf8() const
{
    // This is the byte-level counterpart of LinesText, built with a single SCI_GETTEXT. For
    // example, "a\r\nb\rc" becomes "a\nb\nc\n". The extra byte reserved for the NUL leaves room
    // for the final line feed. Bytes before the first CR are already in place.
    const long length = SendScintilla(SCI_GETLENGTH);
    QByteArray bytes(length + 1, Qt::Uninitialized);
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void *>(bytes.data()));
    // Each line end (CR LF, LF or a lone CR) becomes one line feed, in place; most texts have
    // no CR and are only scanned for one.
    char *const begin = bytes.data();
    const char *const end = begin + length;
    char *out = static_cast<char *>(std::memchr(begin, '\r', static_cast<std::size_t>(length)));
    if (out == nullptr) {
        out = begin + length;
    } else {
        // The out pointer never passes in, so the rewrite can share the buffer. A CR LF pair
        // collapses to one line feed by skipping the LF.
        for (const char *in = out; in < end;) {
            const char c = *in++;
            if (c != '\r') {
                *out++ = c;
                continue;
            }
            *out++ = '\n';
            if (in < end && *in == '\n')
                ++in;
        }
    }
    *out++ = '\n';
    bytes.truncate(out - begin);
    return bytes;
}

bool TCodeEditor::Modified() const
{
    // The text counts as modified when it is forced so or when Scintilla has changes since its
    // save point.
    return FForcedModified || isModified();
}

void TCodeEditor::SetModified(bool value)
{
    // Setting true only forces the flag. Setting false clears both the flag and Scintilla's
    // modified state.
    FForcedModified = value;
    if (!value)
        setModified(false);
}

void TCodeEditor::ClearUndoRedo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

int TCodeEditor::CaretY() const
{
    return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
}

int TCodeEditor::CaretX() const
{
    // The column counts UTF-16 characters, not bytes. An "é" before the caret is 2 bytes but
    // counts as 1.
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, pos));
    return static_cast<int>(FromEditorBytes(RangeBytes(start, pos)).size());
}

long TCodeEditor::PositionOf(int x, int y) const
{
    // The inverse of CaretX. The line is clamped to existing lines and the column to the line's
    // length. Then the character prefix is measured in UTF-8 bytes. For the line "éa" with x=2,
    // the position is the line start plus 3.
    y = std::clamp(y, 0, LineCount() - 1);
    const QString line = Line(y);
    x = std::clamp(x, 0, static_cast<int>(line.size()));
    return SendScintilla(SCI_POSITIONFROMLINE, y) + line.left(x).toUtf8().size();
}

void TCodeEditor::SetCaret(int x, int y)
{
    SendScintilla(SCI_GOTOPOS, PositionOf(x, y));
}

void TCodeEditor::ClearSelection()
{
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
}

namespace {

void RefuseReadOnly(const TCodeEditor &editor)
{
    // Undo, Redo, Cut and Paste call this first and throw std::runtime_error on a read-only text.
    // Copy does not call it, since copying leaves the text unchanged.
    if (editor.isReadOnly())
        throw std::runtime_error("The text is read-only");
}

} // namespace

void TCodeEditor::Undo()
{
    RefuseReadOnly(*this);
    undo();
}

void TCodeEditor::Redo()
{
    RefuseReadOnly(*this);
    redo();
}

void TCodeEditor::CutToClipboard()
{
    RefuseReadOnly(*this);
    cut();
}

void TCodeEditor::CopyToClipboard()
{
    copy();
}

void TCodeEditor::PasteFromClipboard()
{
    RefuseReadOnly(*this);
    paste();
}

QString TCodeEditor::WordAtPosition(long position) const
{
    if (position < 0)
        return {};
    // The true argument limits the word to Scintilla's word characters, unlike WordAtXY and
    // TokenAtXY, which use the boundary sets above.
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L);
    const long end = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1L);
    return FromEditorBytes(RangeBytes(start, end));
}

QString TCodeEditor::WordAt(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return {};
    return WordAtPosition(PositionOf(x, y));
}

QString TCodeEditor::WordAtPoint(const QPoint &point) const
{
    // The close variant gives -1 for a point away from the text, and WordAtPosition then returns
    // an empty string.
    return WordAtPosition(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()),
                                        static_cast<long>(point.y())));
}

QString TCodeEditor::FullWordAtCursor() const
{
    return WordAtPosition(SendScintilla(SCI_GETCURRENTPOS));
}

QString TCodeEditor::WordAtXY(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return {};
    const QString line = Line(y);
    // On a boundary character one column to the left is tried, so a caret just past a word still
    // finds it: "abc;" at x=3 gives "abc".
    if (x >= 0 && x < line.size() && IsWordBoundary(line[x]))
        --x;
    return RunAt(line, x, IsWordBoundary);
}

QString TCodeEditor::TokenAtXY(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return {};
    return RunAt(Line(y), x, IsTokenBoundary);
}

bool TCodeEditor::FindText(const QString &text, const TFindOptions &options)
{
    // An empty search string returns false without searching. The search is never a regular
    // expression.
    if (text.isEmpty())
        return false;
    return findFirst(text, false, options.CaseSensitive, options.WholeWord, options.Wrap, options.Forward);
}

void TCodeEditor::ClearHighlight()
{
    const long length = SendScintilla(SCI_GETLENGTH);
    for (int indicator : {HighlightIndicator, HighlightTextIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, length);
    }
}

// Earlier highlights are cleared first, so only matches of the new text stay marked.
void TCodeEditor::HighlightText(const QString &text, bool caseSensitive)
{
    ClearHighlight();
    if (text.isEmpty())
        return;
    const QByteArray needle = text.toUtf8();
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETSEARCHFLAGS, caseSensitive ? SCFIND_MATCHCASE : 0);
    long from = 0;
    while (from < length) {
        SendScintilla(SCI_SETTARGETSTART, from);
        SendScintilla(SCI_SETTARGETEND, length);
        const long found = SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(needle.size()), needle.constData());
        if (found < 0)
            break;
        const long end = SendScintilla(SCI_GETTARGETEND);
        for (int indicator : {HighlightIndicator, HighlightTextIndicator}) {
            SendScintilla(SCI_SETINDICATORCURRENT, indicator);
            SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found), end - found);
        }
        // The search resumes at the end of each match. For a zero-length match it steps one byte,
        // so the loop always advances.
        from = end > found ? end : found + 1;
    }
}

// This walks the runs of indicator 8 from the start and counts the runs whose value is non-zero.
int TCodeEditor::HighlightCount() const
{
    int count = 0;
    const long length = SendScintilla(SCI_GETLENGTH);
    long pos = 0;
    while (pos < length) {
        const long end = SendScintilla(SCI_INDICATOREND, HighlightIndicator, pos);
        if (SendScintilla(SCI_INDICATORVALUEAT, HighlightIndicator, pos) != 0)
            ++count;
        // No progress means the end of the document, which stops the loop.
        if (end <= pos)
            break;
        pos = end;
    }
    return count;
}

void TCodeEditor::SetGutterVisible(bool value)
{
    FGutterVisible = value;
    ApplyMargins();
}

void TCodeEditor::SetGutterWidth(double value)
{
    FGutterWidth = value;
    ApplyMargins();
}

void TCodeEditor::SetGutterShowLineNumbers(bool value)
{
    FLineNumbers = value;
    ApplyMargins();
}

void TCodeEditor::SetGutterShowLeadingZeroes(bool value)
{
    FLeadingZeroes = value;
    ApplyMargins();
}

QString TCodeEditor::GutterText(int line) const
{
    // The text is empty when the gutter, the line numbers or the line is absent. With leading
    // zeroes a 250-line text shows line index 6 as "007".
    if (!FGutterVisible || !FLineNumbers || line < 0 || line >= LineCount())
        return {};
    const QString number = QString::number(line + 1);
    return FLeadingZeroes ? number.rightJustified(FGutterDigits, QLatin1Char('0')) : number;
}

void TCodeEditor::SetRightMarginVisible(bool value)
{
    FMarginVisible = value;
    setEdgeMode(value ? EdgeLine : EdgeNone);
}

void TCodeEditor::SetRightMarginColumn(int value)
{
    FMarginColumn = value;
    setEdgeColumn(value);
}

void TCodeEditor::SetActiveLineVisible(bool value)
{
    FActiveLine = value;
    setCaretLineVisible(value);
}

void TCodeEditor::SetActiveLineIndicator(bool value)
{
    FActiveIndicator = value;
    ApplyMargins();
}

void TCodeEditor::SetTabStop(bool value)
{
    FTabStop = value;
    // StrongFocus lets Tab move into the editor, while ClickFocus takes focus only by click.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TCodeEditor::SetTabSize(int value)
{
    // A tab width is never below 1.
    setTabWidth(std::max(1, value));
}

void TCodeEditor::SetStyleLookup(const QString &name)
{
    FStyleLookup = name;
    ApplyLook();
}

void TCodeEditor::SetFontColor(TAlphaColor color)
{
    FFontColor = color;
    ApplyLook();
}

void TCodeEditor::SetGutterFontColor(TAlphaColor color)
{
    FGutterFontColor = color;
    setMarginsForegroundColor(ToQColor(color));
}

void TCodeEditor::SetSyntaxStyles(TSyntaxStyler *styler)
{
    // The call returns early only when the styler is the same and a lexer exists exactly when a
    // styler does. Otherwise the lexer is rebuilt.
    if (styler == FStyler && (styler != nullptr) == (FLexer != nullptr))
        return;
    disconnect(FStylerConnection);
    FStyler = styler;
    QsciLexer *old = FLexer;
    FLexer = styler ? styler->CreateLexer(this) : nullptr;
    if (styler)
        FStylerConnection = connect(styler, &TSyntaxStyler::Changed, this, &TCodeEditor::StylerChanged);
    ApplyLook();
    // The old lexer is deleted only after ApplyLook has moved the editor to the new lexer or to
    // none.
    delete old;
}

void TCodeEditor::StylerChanged()
{
    if (FStyler && FLexer)
        ApplyLook();
}

void TCodeEditor::ApplyLook()
{
    const TEditorStyle &style = FindEditorStyle(FStyleLookup);
    const QFont font = EditorFont();
    // With a lexer, the styler paints the lexer's styles on the shared paper. Without one, the
    // plain font, font colour and paper apply.
    if (FStyler && FLexer) {
        FStyler->ApplyTo(*FLexer, font, FFontColor, style.Paper);
        if (lexer() != FLexer)
            setLexer(FLexer);
    } else {
        if (lexer())
            setLexer(nullptr);
        setFont(font);
        setColor(ToQColor(FFontColor));
        setPaper(ToQColor(style.Paper));
    }
    // Both highlight colours come from the styler when one is set. Otherwise they come from the
    // style's highlight and the font colour.
    const TAlphaColor highlightBack =
        FStyler ? FStyler->Color(TStylerColor::HighlightBackground) : style.Highlight;
    SendScintilla(SCI_INDICSETFORE, HighlightIndicator, ToQColor(highlightBack));
    SendScintilla(SCI_INDICSETFORE, HighlightTextIndicator,
                  ToQColor(FStyler ? FStyler->Color(TStylerColor::Highlight) : FFontColor));
    setCaretForegroundColor(ToQColor(style.Caret));
    setCaretLineBackgroundColor(ToQColor(style.CaretLine));
    setSelectionBackgroundColor(ToQColor(style.Selection));
    resetSelectionForegroundColor();
    setEdgeColor(ToQColor(style.Edge));
    setMarginsFont(font);
    setMarginsBackgroundColor(ToQColor(style.GutterPaper));
    setMarginsForegroundColor(ToQColor(FGutterFontColor));
    setMarginBackgroundColor(SeparatorMargin, ToQColor(SeparatorColor));
    setMatchedBraceForegroundColor(ToQColor(FFontColor));
    ApplyMargins();
}

void TCodeEditor::ApplyMargins()
{
    for (int m = 0; m < MarginCount; ++m)
        setMarginWidth(m, 0);
    if (!FGutterVisible)
        return;
    // Leading zeroes need a right-justified text margin filled by UpdateGutterTexts. Plain numbers
    // use Scintilla's number margin. Without numbers the gutter is a blank symbol margin of the
    // same width.
    if (FLineNumbers && FLeadingZeroes)
        setMarginType(GutterMargin, TextMarginRightJustified);
    else
        setMarginType(GutterMargin, FLineNumbers ? NumberMargin : SymbolMargin);
    setMarginWidth(GutterMargin, static_cast<int>(std::lround(FGutterWidth)));
    setMarginType(IndicatorMargin, SymbolMargin);
    // Only the indicator margin shows the caret marker. The gutter and the 1-pixel separator show
    // no markers.
    setMarginMarkerMask(IndicatorMargin, 1 << IndicatorMarker);
    setMarginMarkerMask(GutterMargin, 0);
    setMarginWidth(IndicatorMargin, FActiveIndicator ? IndicatorMarginWidth : 0);
    setMarginType(SeparatorMargin, SymbolMarginColor);
    setMarginMarkerMask(SeparatorMargin, 0);
    setMarginWidth(SeparatorMargin, 1);
    // The digit count is reset so UpdateGutterTexts recomputes it for the current settings.
    FGutterDigits = 0;
    UpdateGutterTexts();
    UpdateIndicatorMarker();
}

void TCodeEditor::UpdateGutterTexts()
{
    // Only the leading-zero text margin needs this. It runs on every linesChanged and rewrites
    // every line's margin text.
    if (!FGutterVisible || !FLineNumbers || !FLeadingZeroes)
        return;
    const int count = LineCount();
    // Every number gets as many digits as the last one.
    FGutterDigits = static_cast<int>(QString::number(count).size());
    clearMarginText();
    for (int line = 0; line < count; ++line)
        setMarginText(line, GutterText(line), STYLE_LINENUMBER);
}

void TCodeEditor::UpdateIndicatorMarker()
{
    // At most one marker exists: all are removed, then one is placed on the caret line.
    markerDeleteAll(IndicatorMarker);
    if (FGutterVisible && FActiveIndicator)
        markerAdd(CaretY(), IndicatorMarker);
}

bool TCodeEditor::SmartTab()
{
    // The Tab key moves the caret below the next word start of the nearest line above that
    // reaches past the caret.
    const int y = CaretY();
    const int x = CaretX();
    // The search skips blank lines, and the first non-blank line above decides. Take "begin  x :=
    // 1" above with the caret at x=2: i=7 is the first non-space after a space, so 5 spaces go in
    // and the caret lands at 7. If that line has no later word start, it returns false and Tab
    // goes on to Scintilla.
    for (int above = y - 1; above >= 0; --above) {
        const QString line = Line(above);
        if (line.trimmed().isEmpty())
            continue;
        for (int i = x + 1; i < line.size(); ++i)
            if (!line[i].isSpace() && line[i - 1].isSpace()) {
                insert(QString(i - x, QLatin1Char(' ')));
                SetCaret(i, y);
                return true;
            }
        return false;
    }
    return false;
}

QString TCodeEditor::AutoCompletionToken() const
{
    const QString line = Line(CaretY());
    const int end = std::min(CaretX(), static_cast<int>(line.size()));
    // Only identifier characters before the caret count. "Foo.Ba" with the caret at its end gives
    // "Ba".
    int start = end;
    while (start > 0 && IsIdentifierChar(line[start - 1]))
        --start;
    return line.mid(start, end - start);
}

void TCodeEditor::ShowAutoCompletion()
{
    const QString token = AutoCompletionToken();
    bool show = true;
    // The hook may veto the popup. Candidates are the styler's words that begin with the token,
    // matched with or without case. A second hook can then change the list, and an empty list
    // hides the popup.
    if (OnBeforeAutoCompletion)
        OnBeforeAutoCompletion(*this, token, show);
    if (!show) {
        HideAutoCompletion();
        return;
    }
    QStringList list;
    if (FStyler) {
        const Qt::CaseSensitivity cs = FCompletionCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (const QString &word : FStyler->AutoCompletionWords())
            if (word.startsWith(token, cs))
                list << word;
    }
    if (OnGetAutoCompletionList)
        OnGetAutoCompletionList(*this, token, list);
    if (list.isEmpty()) {
        HideAutoCompletion();
        return;
    }
    // The list is created once, as a child of the editor, and reused afterwards. Updates are off
    // while it is refilled.
    if (!FCompletionList) {
        FCompletionList = new TCompletionListBox(this);
        FCompletionList->setObjectName(QStringLiteral("AutoCompletionList"));
        connect(FCompletionList, &TCompletionListBox::ItemChosen, this, &TCodeEditor::ChooseAutoCompletionEntry);
    }
    FCompletionList->setUpdatesEnabled(false);
    FCompletionList->clear();
    FCompletionList->SetDefaultItemStyle(QString());
    if (OnAutoCompletionCustomizeList)
        OnAutoCompletionCustomizeList(*this, *FCompletionList);
    for (const QString &entry : list) {
        TCompletionListItem *item = FCompletionList->AddItem(entry);
        if (OnAutoCompletionCustomizeItem)
            OnAutoCompletionCustomizeItem(*this, *item);
    }
    FCompletionList->setCurrentRow(0);
    FCompletionList->setUpdatesEnabled(true);
    FCompletionLine = CaretY();
    // The anchor is the token's start: a caret at x=10 with token "Ba" gives column 8.
    // AfterAutoCompletionKey hides the popup once the caret moves before this column.
    FCompletionColumn = CaretX() - static_cast<int>(token.size());
    PlaceAutoCompletionList();
    FCompletionList->show();
    FCompletionList->raise();
}

void TCodeEditor::PlaceAutoCompletionList()
{
    const long position = PositionOf(FCompletionColumn, FCompletionLine);
    const int x = static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = static_cast<int>(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, position));
    const int lineHeight = static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, FCompletionLine));
    const int rows = std::min(FCompletionList->count(), CompletionRows);
    const int height = rows * FCompletionList->ItemHeight() + 2 * FCompletionList->frameWidth();
    // The popup opens under the token start. It moves above the line when it would run past the
    // screen bottom and fits above. X is clamped so the full FPopupWidth stays on screen.
    QPoint topLeft = viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    // Kept on the screen: above the line when there is no room below it.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (topLeft.y() + height > area.bottom() && topLeft.y() - lineHeight - height >= area.top())
            topLeft.ry() -= lineHeight + height;
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() - FPopupWidth)));
    }
    FCompletionList->setGeometry(QRect(topLeft, QSize(FPopupWidth, height)));
}

void TCodeEditor::HideAutoCompletion()
{
    if (FCompletionList)
        FCompletionList->hide();
}

bool TCodeEditor::AutoCompletionShown() const
{
    return FCompletionList && FCompletionList->isVisible();
}

void TCodeEditor::ChooseAutoCompletionEntry(int row)
{
    const TCompletionListItem *item = FCompletionList ? FCompletionList->ListItem(row) : nullptr;
    // The popup is hidden before the insert hook runs. The hook may rewrite the entry or empty it,
    // and an empty entry inserts nothing.
    HideAutoCompletion();
    if (!item)
        return;
    QString entry = item->Text();
    if (OnInsertAutoCompletionEntry)
        OnInsertAutoCompletionEntry(*this, entry);
    if (entry.isEmpty() || isReadOnly())
        return;
    const long end = SendScintilla(SCI_GETCURRENTPOS);
    // The start is measured from the token as typed now, in UTF-8 bytes, so the replacement covers
    // exactly the typed prefix.
    const long start = end - AutoCompletionToken().toUtf8().size();
    SendScintilla(SCI_SETSEL, start, end);
    replaceSelectedText(entry);
}

bool TCodeEditor::AutoCompletionKey(QKeyEvent *event)
{
    // Ctrl+Space is always consumed, even on a read-only text, where it shows nothing.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        if (!isReadOnly())
            ShowAutoCompletion();
        return true;
    }
    if (!AutoCompletionShown())
        return false;
    // A page is the visible rows less one, and at least 1. Ten rows give a step of 9.
    const int page = std::max(1, std::min(FCompletionList->count(), CompletionRows) - 1);
    switch (event->key()) {
    case Qt::Key_Up: FCompletionList->MoveSelection(-1); return true;
    case Qt::Key_Down: FCompletionList->MoveSelection(1); return true;
    case Qt::Key_PageUp: FCompletionList->MoveSelection(-page); return true;
    case Qt::Key_PageDown: FCompletionList->MoveSelection(page); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: ChooseAutoCompletionEntry(FCompletionList->currentRow()); return true;
    case Qt::Key_Escape: HideAutoCompletion(); return true;
    default: return false;
    }
}

void TCodeEditor::AfterAutoCompletionKey(QKeyEvent *event)
{
    // This runs after Scintilla has applied the key, so the caret and text already reflect it. A
    // single typed character from FStartToken opens the popup.
    const QString text = event->text();
    if (text.size() == 1 && FStartToken.contains(text[0]) && !isReadOnly()) {
        ShowAutoCompletion();
        return;
    }
    if (!AutoCompletionShown())
        return;
    const bool word = !text.isEmpty() && std::all_of(text.begin(), text.end(), IsIdentifierChar);
    // Typing identifier characters, Backspace or Delete refilters the popup. It is hidden instead
    // if the caret left the anchor line or moved before the anchor column.
    if (word || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (CaretY() != FCompletionLine || CaretX() < FCompletionColumn)
            HideAutoCompletion();
        else
            ShowAutoCompletion();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    // A modifier key pressed alone keeps the popup, and any other key closes it.
    case Qt::Key_CapsLock: return;
    default: HideAutoCompletion();
    }
}

namespace {

// True when an enabled action of the editor's window has the key as its shortcut.
bool IsWindowShortcut(const QWidget &editor, const QKeyEvent &key)
{
    const QKeySequence pressed(key.keyCombination());
    // The key is compared with every shortcut of every enabled QAction in the editor's window.
    const QList<QAction *> actions = editor.window()->findChildren<QAction *>();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction *action) {
        return action->isEnabled() && action->shortcuts().contains(pressed);
    });
}

} // namespace

bool TCodeEditor::event(QEvent *event)
{
    // The editor control binds keys of its own (Ctrl+L cuts a line, for one); the window's
    // commands come first, so the control must not claim their keys.
    if (event->type() == QEvent::ShortcutOverride && IsWindowShortcut(*this, *static_cast<QKeyEvent *>(event))) {
        // Ignoring the override and returning true makes Qt deliver the key as the window's
        // shortcut instead of to the editor.
        event->ignore();
        return true;
    }
    return QsciScintilla::event(event);
}

void TCodeEditor::keyPressEvent(QKeyEvent *event)
{
    // The KeyDown listeners go first and may consume the key by setting Handled.
    TMemoKeyEvent key{event->key(), event->text(), event->modifiers(), false};
    emit KeyDown(key);
    if (key.Handled) {
        event->accept();
        return;
    }
    if (AutoCompletionKey(event)) {
        event->accept();
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !FWantTab) {
        // Without FWantTab, Tab moves focus forward, and Shift+Tab or Backtab moves it backward.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Smart tabbing needs a plain Tab on an editable text with no selection. If SmartTab finds no
    // column, the key falls through to Scintilla.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier && FSmartTabs
        && !isReadOnly() && !hasSelectedText() && SmartTab())
        return;
    QsciScintilla::keyPressEvent(event);
    AfterAutoCompletionKey(event);
}

void TCodeEditor::keyReleaseEvent(QKeyEvent *event)
{
    QsciScintilla::keyReleaseEvent(event);
    emit KeyUp(event->key(), event->modifiers());
}

void TCodeEditor::focusInEvent(QFocusEvent *event)
{
    QsciScintilla::focusInEvent(event);
    emit Entered();
}

void TCodeEditor::focusOutEvent(QFocusEvent *event)
{
    // The popup is hidden whenever focus leaves, so it never floats over another widget.
    HideAutoCompletion();
    QsciScintilla::focusOutEvent(event);
}

void TCodeEditor::mousePressEvent(QMouseEvent *event)
{
    emit MouseDown();
    HideAutoCompletion();
    QsciScintilla::mousePressEvent(event);
}

void TCodeEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QsciScintilla::mouseReleaseEvent(event);
    emit MouseUp();
}

void TCodeEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // Only files are taken: dropped or dragged text would change a pane that need not be the
    // current one, and such a change would go unmarked and unsaved.
    FCanDrop = event->mimeData()->hasUrls();
    if (!FCanDrop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TCodeEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (!FCanDrop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TCodeEditor::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // The drop flag is reset so a later drag must be checked afresh.
    FCanDrop = false;
    const QStringList files = DroppedFiles(event->mimeData());
    // A drop of only non-local URLs leaves no files and is refused.
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit FilesDropped(files);
}

QStringList DroppedFiles(const QMimeData *data)
{
    QStringList files;
    // Only local file URLs with a non-empty path are kept.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}
