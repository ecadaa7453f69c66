#pragma once
// The code editor control: QScintilla with the operations and events the application relies
// on. Lines and carets count as the editor shows them: lines from 0 (an empty editor has one
// empty line) and caret columns from 0 in UTF-16 code units.

#include "AlphaColor.h"
#include "SyntaxStyler.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>

class QMimeData;
class TCompletionListBox;
class TCompletionListItem;


// A key press before the editor sees it; a handler that sets Handled keeps it from the editor.
struct TMemoKeyEvent {
    int Key = 0;
    QString Text;
    Qt::KeyboardModifiers Shift;
    bool Handled = false;
};

struct TFindOptions {
    bool CaseSensitive = false;
    bool WholeWord = false;
    bool Forward = true;
    bool Wrap = true;
};

class TCodeEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TCodeEditor(QWidget *parent = nullptr);

    // Text. LoadText replaces the text as a fresh document: unmodified, nothing to undo.
    QString Text() const;
    void LoadText(const QString &text);
    // The same for text that is UTF-8 already, without a copy in UTF-16 on the way.
    void LoadUtf8Text(const QByteArray &bytes);
    // Replaces the whole text as one edit that Undo takes back; the new text counts as
    // unmodified.
    void ReplaceText(const QString &text);
    int LineCount() const;
    QString Line(int index) const;
    // Every line followed by a line feed.
    QString LinesText() const;
    // The same text as UTF-8, taken from the control in one piece: what a reader of a whole
    // big document pays once, not once per line.
    QByteArray LinesUtf8() const;
    // Grows with every change of the text, so that a reader can tell an unchanged text without
    // reading it.
    quint64 Revision() const { return FRevision; }

    bool Modified() const;
    void SetModified(bool value);
    bool CanUndo() const { return isUndoAvailable(); }
    bool CanRedo() const { return isRedoAvailable(); }
    void ClearUndoRedo();

    int CaretX() const;
    int CaretY() const;
    void SetCaret(int x, int y);

    bool CanCopy() const { return hasSelectedText(); }
    bool CanCut() const { return hasSelectedText() && !isReadOnly(); }
    void ClearSelection();

    // The edit commands. Those that change the text throw std::runtime_error on a read-only
    // editor instead of doing nothing unnoticed.
    void Undo();
    void Redo();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    // The word (letters, digits and "_") at a column of a line, at a point of the widget, or at
    // the caret; empty when there is none.
    QString WordAt(int x, int y) const;
    QString WordAtPoint(const QPoint &point) const;
    QString FullWordAtCursor() const;

    // Selects the next match from the caret; False leaves the caret where it was.
    bool FindText(const QString &text, const TFindOptions &options);
    // Marks every occurrence of the text; an empty text only clears the marks.
    void HighlightText(const QString &text, bool caseSensitive);
    void ClearHighlight();
    int HighlightCount() const;

    // The gutter: line numbers, optionally with leading zeros, and the active-line indicator,
    // separated from the text by a thin line.
    bool GutterVisible() const { return FGutterVisible; }
    void SetGutterVisible(bool value);
    double GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(double value);
    bool GutterShowLineNumbers() const { return FLineNumbers; }
    void SetGutterShowLineNumbers(bool value);
    bool GutterShowLeadingZeroes() const { return FLeadingZeroes; }
    void SetGutterShowLeadingZeroes(bool value);
    QString GutterText(int line) const;

    bool RightMarginVisible() const { return FMarginVisible; }
    void SetRightMarginVisible(bool value);
    int RightMarginColumn() const { return FMarginColumn; }
    void SetRightMarginColumn(int value);

    bool ActiveLineVisible() const { return FActiveLine; }
    void SetActiveLineVisible(bool value);
    bool ActiveLineIndicator() const { return FActiveIndicator; }
    void SetActiveLineIndicator(bool value);

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    int TabSize() const { return tabWidth(); }
    void SetTabSize(int value);
    bool SmartTabs() const { return FSmartTabs; }
    void SetSmartTabs(bool value) { FSmartTabs = value; }
    bool WantTab() const { return FWantTab; }
    void SetWantTab(bool value) { FWantTab = value; }

    // The look: the editor style looked up by name (see Theme.h), the text colour and the
    // colour of the gutter's numbers.
    const QString &StyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString &name);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor color);
    TAlphaColor GutterFontColor() const { return FGutterFontColor; }
    void SetGutterFontColor(TAlphaColor color);

    // The syntax styler; none gives plain text.
    TSyntaxStyler *SyntaxStyles() const { return FStyler; }
    void SetSyntaxStyles(TSyntaxStyler *styler);

    // Text pieces of a line at a column (both from 0), as completion reads them. The word: the
    // run around the column of characters other than blanks, quotes, commas and semicolons;
    // at such a character the word ending just before it. The token: the run around the
    // column of characters other than blanks, quotes, brackets and , . : ; =; empty at such a
    // character.
    QString WordAtXY(int x, int y) const;
    QString TokenAtXY(int x, int y) const;

    // Auto-completion. Typing one of the start characters, or Ctrl+Space, opens the completion
    // popup below the caret; typing on in the word asks for the list again, and anything else
    // closes it. The list starts as the styler's words that begin with the identifier left of
    // the caret (the token); the events below may change it. Return, Tab or a click inserts
    // the chosen entry in place of the token.
    const QString &AutoCompletionStartToken() const { return FStartToken; }
    void SetAutoCompletionStartToken(const QString &value) { FStartToken = value; }
    int AutoCompletionPopupWidth() const { return FPopupWidth; }
    void SetAutoCompletionPopupWidth(int value) { FPopupWidth = value; }
    bool AutoCompletionCaseSensitive() const { return FCompletionCaseSensitive; }
    void SetAutoCompletionCaseSensitive(bool value) { FCompletionCaseSensitive = value; }
    void ShowAutoCompletion();
    void HideAutoCompletion();
    bool AutoCompletionShown() const;
    // The popup's list; null until the popup first opens.
    TCompletionListBox *AutoCompletionList() const { return FCompletionList; }
    // Inserts the entry of a row of the popup and closes it.
    void ChooseAutoCompletionEntry(int row);

    // May keep the popup from opening (show := False).
    std::function<void(TCodeEditor &sender, const QString &token, bool &show)> OnBeforeAutoCompletion;
    // Changes the list the popup shows; an empty list opens no popup.
    std::function<void(TCodeEditor &sender, const QString &token, QStringList &list)> OnGetAutoCompletionList;
    // Run on the popup's list before its items are made, and on each item once it is made.
    std::function<void(TCodeEditor &sender, TCompletionListBox &list)> OnAutoCompletionCustomizeList;
    std::function<void(TCodeEditor &sender, TCompletionListItem &item)> OnAutoCompletionCustomizeItem;
    // Changes what a chosen entry inserts; the empty text inserts nothing.
    std::function<void(TCodeEditor &sender, QString &entry)> OnInsertAutoCompletionEntry;

signals:
    void KeyDown(TMemoKeyEvent &event);
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void Entered();
    void CursorChanged();
    void MouseDown();
    void MouseUp();
    // Local files dropped on the editor, in the order of the drop; never empty.
    void FilesDropped(const QStringList &files);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QByteArray LineBytes(int index) const;
    QByteArray RangeBytes(long start, long end) const;
    long PositionOf(int x, int y) const;
    QString WordAtPosition(long position) const;
    bool SmartTab();
    void ApplyLook();
    void ApplyMargins();
    void UpdateGutterTexts();
    void UpdateIndicatorMarker();
    void StylerChanged();
    bool AutoCompletionKey(QKeyEvent *event);
    void AfterAutoCompletionKey(QKeyEvent *event);
    QString AutoCompletionToken() const;
    void PlaceAutoCompletionList();

    QString FStyleLookup;
    TAlphaColor FFontColor = TAlphaColors::Black;
    TAlphaColor FGutterFontColor = TAlphaColors::Black;
    QPointer<TSyntaxStyler> FStyler;
    QsciLexer *FLexer = nullptr;
    QMetaObject::Connection FStylerConnection;
    bool FForcedModified = false;
    quint64 FRevision = 0;
    bool FCanDrop = false;
    bool FGutterVisible = true;
    double FGutterWidth = 50.0;
    bool FLineNumbers = true;
    bool FLeadingZeroes = false;
    bool FMarginVisible = false;
    int FMarginColumn = 80;
    bool FActiveLine = false;
    bool FActiveIndicator = false;
    bool FTabStop = true;
    bool FSmartTabs = false;
    bool FWantTab = true;
    int FGutterDigits = 0;
    QString FStartToken;
    int FPopupWidth = 400;
    bool FCompletionCaseSensitive = false;
    TCompletionListBox *FCompletionList = nullptr;
    // Where the token of the open popup started: a caret that leaves its line or goes left of
    // it closes the popup.
    int FCompletionLine = -1;
    int FCompletionColumn = -1;
};

// The font of the editor's text and gutter.
QFont EditorFont();

// The local files of a drop, in its order; a drop of anything else holds none.
QStringList DroppedFiles(const QMimeData *data);
