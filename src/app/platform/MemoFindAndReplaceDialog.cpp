/*
 * Searching and replacing both go through the editor's target range. SearchIn sets the flags and a
 * target, asks the editor to search inside it, and leaves any match as the new target, which
 * ReplaceTarget then replaces. NextMatch builds on SearchIn to step past an empty match at the
 * start and to wrap; ReplaceRange repeats search and replace across a range whose end moves with
 * each change. The dialog's FindNext, ReplaceNext and ReplaceAll read their options from the check
 * boxes and radio buttons, pass texts to the editor as UTF-8, and report refused expressions,
 * read-only editors and failed searches through the prompter.
 */
#include "MemoFindAndReplaceDialog.h"

#include "CodeEditor.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {

using Sci = QsciScintillaBase;

const QString ReadOnlyText = QStringLiteral("The text is read-only");
// The editor's status after a search whose regular expression it could not compile.
constexpr long RegexWarning = 1001;

// An expression the editor's regular-expression engine refused.
class TInvalidExpression : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A match as editor positions. Start is -1 when nothing was found, and Start equal to End is an
// empty match, which a regular expression such as "x*" can give.
struct TMatch {
    long Start = -1;
    long End = -1;
    bool Found() const { return Start >= 0; }
    bool Empty() const { return Start == End; }
};

// The end of the text, which is also where a forward search stops.
long TextLength(const QsciScintilla &editor)
{
    return editor.SendScintilla(Sci::SCI_GETLENGTH);
}

// One character further on, so a step never lands inside a multi-byte character; at the end of the
// text the editor returns the same position, which callers test to stop.
long PositionAfter(const QsciScintilla &editor, long position)
{
    return editor.SendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
}

// One character back; at the start of the text the same position comes back, which NextMatch
// tests.
long PositionBefore(const QsciScintilla &editor, long position)
{
    return editor.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(position));
}

// The first match between two positions, the last one before `from` when `to` lies before it.
// The match becomes the editor's target, which a replacement then replaces.
TMatch SearchIn(QsciScintilla &editor, const QByteArray &needle, int flags, long from, long to)
{
    // Flags and target are editor state that other calls change, so both are set again before
    // every search.
    editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    editor.SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
    editor.SendScintilla(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(to));
    // Cleared first so that a warning left by an earlier call is not taken as this search's
    // refusal.
    editor.SendScintilla(Sci::SCI_SETSTATUS, 0UL);
    const long found =
        editor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(needle.size()), needle.constData());
    // The editor tells a refused expression by its status, or by -2.
    const bool refused = editor.SendScintilla(Sci::SCI_GETSTATUS) == RegexWarning;
    // Cleared again so the warning does not stay behind for the editor's other users.
    editor.SendScintilla(Sci::SCI_SETSTATUS, 0UL);
    if (found == -2 || refused)
        throw TInvalidExpression("Invalid regular expression: " + needle.toStdString());
    if (found < 0)
        return {};
    // After a hit the editor has moved its target onto the match, so the end is read back from the
    // target.
    return {found, editor.SendScintilla(Sci::SCI_GETTARGETEND)};
}

// The next match from a position in one direction, wrapping when asked. An empty match right at
// the starting point is where the last search ended; it is passed over so that the search moves
// on.
TMatch NextMatch(QsciScintilla &editor, const QByteArray &needle, int flags, long from, bool forward, bool wrap)
{
    const long length = TextLength(editor);
    const long limit = forward ? length : 0;
    TMatch match = SearchIn(editor, needle, flags, from, limit);
    // Example: after an empty match at 10, the next forward search starts at 10 and finds that
    // same empty match again; it searches once more from 11 so that it moves on. At the end of the
    // text the step stays at 10 and the result becomes no match.
    if (match.Found() && match.Empty() && match.Start == from) {
        const long step = forward ? PositionAfter(editor, from) : PositionBefore(editor, from);
        match = step == from ? TMatch{} : SearchIn(editor, needle, flags, step, limit);
    }
    // Wrapping searches the whole text again, forward from 0 or backward from the end.
    if (!match.Found() && wrap)
        match = forward ? SearchIn(editor, needle, flags, 0, length) : SearchIn(editor, needle, flags, length, 0);
    return match;
}

// Replaces the target and returns where the replacement ends.
long ReplaceTarget(QsciScintilla &editor, bool expression, const QByteArray &with)
{
    // With an expression, the replacement may refer to the groups of the last match, so the target
    // must still be the match SearchIn just found.
    editor.SendScintilla(expression ? Sci::SCI_REPLACETARGETRE : Sci::SCI_REPLACETARGET,
                         static_cast<uintptr_t>(with.size()), with.constData());
    return editor.SendScintilla(Sci::SCI_GETTARGETEND);
}

// Replaces every match between start and end; end follows the changes. Every step moves on by
// at least one character, so empty matches end too.
int ReplaceRange(QsciScintilla &editor, const QByteArray &needle, int flags, bool expression,
                 const QByteArray &with, long start, long &end)
{
    int count = 0;
    long position = start;
    // Example: "ab ab" with end 5, "ab" replaced by "xyz": the first match 0..2 ends at 3 once
    // replaced, so end moves to 6; the next search from 3 finds 4..6, end becomes 7, and the
    // search from 7 finds nothing, giving 2.
    while (position <= end) {
        const TMatch match = SearchIn(editor, needle, flags, position, end);
        if (!match.Found())
            break;
        const long replacedEnd = ReplaceTarget(editor, expression, with);
        end += replacedEnd - match.End;
        ++count;
        // Searching on from the end of the replacement keeps the inserted text from being matched
        // again, as when "a" is replaced by "aa".
        position = replacedEnd;
        if (match.Empty()) {
            // Without this step an empty match would be found at the same place forever.
            const long after = PositionAfter(editor, position);
            if (after == position)
                break;
            position = after;
        }
    }
    return count;
}

// One undo step for all replacements in an editor, also when a search fails half-way.
class TUndoAction {
public:
    // Opened here and closed in the destructor, so an exception thrown while replacing still
    // closes the undo group.
    explicit TUndoAction(QsciScintilla &editor) : FEditor(editor) { FEditor.beginUndoAction(); }
    ~TUndoAction() { FEditor.endUndoAction(); }
    TUndoAction(const TUndoAction &) = delete;
    TUndoAction &operator=(const TUndoAction &) = delete;

private:
    QsciScintilla &FEditor;
};

} // namespace

TMemoFindAndReplaceDialog::TMemoFindAndReplaceDialog(TPrompter &prompter, const TFindAndReplaceTexts &texts,
                                                     QWidget *parent)
    : QDialog(parent), FPrompter(prompter), FTexts(texts)
{
    // The widgets must exist before ApplyTexts gives them their captions.
    CreateComponents();
    ApplyTexts();
}

void TMemoFindAndReplaceDialog::CreateComponents()
{
    setModal(true);
    auto *layout = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *fields = new QFormLayout;
    lbFindWhat = new QLabel(this);
    edFindWhat = new QLineEdit(this);
    // Names that findChild can find the two edit fields by.
    edFindWhat->setObjectName(QStringLiteral("edFindWhat"));
    lbReplaceWith = new QLabel(this);
    edReplaceWith = new QLineEdit(this);
    edReplaceWith->setObjectName(QStringLiteral("edReplaceWith"));
    fields->addRow(lbFindWhat, edFindWhat);
    fields->addRow(lbReplaceWith, edReplaceWith);
    left->addLayout(fields);

    chkCaseSensitive = new QCheckBox(this);
    chkExpression = new QCheckBox(this);
    chkWholeWord = new QCheckBox(this);
    chkWrap = new QCheckBox(this);
    // By default a search wraps, a full replace works on the current file, and searches go down.
    chkWrap->setChecked(true);
    for (QCheckBox *check : {chkCaseSensitive, chkExpression, chkWholeWord, chkWrap})
        left->addWidget(check);

    grpRange = new QGroupBox(this);
    auto *range = new QVBoxLayout(grpRange);
    rbCurrentFile = new QRadioButton(grpRange);
    rbSelection = new QRadioButton(grpRange);
    rbAllOpenFiles = new QRadioButton(grpRange);
    rbCurrentFile->setChecked(true);
    for (QRadioButton *radio : {rbCurrentFile, rbSelection, rbAllOpenFiles})
        range->addWidget(radio);
    grpDirection = new QGroupBox(this);
    auto *direction = new QVBoxLayout(grpDirection);
    rbUp = new QRadioButton(grpDirection);
    rbDown = new QRadioButton(grpDirection);
    rbDown->setChecked(true);
    direction->addWidget(rbUp);
    direction->addWidget(rbDown);
    auto *more = new QHBoxLayout;
    more->addWidget(grpRange);
    more->addWidget(grpDirection);
    left->addLayout(more);
    left->addStretch(1);
    layout->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    btnFind = new QPushButton(this);
    // Enter in the dialog runs Find.
    btnFind->setDefault(true);
    btnReplace = new QPushButton(this);
    btnReplaceAll = new QPushButton(this);
    btnClose = new QPushButton(this);
    btnMore = new QPushButton(this);
    for (QPushButton *button : {btnFind, btnReplace, btnReplaceAll, btnClose, btnMore})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(btnFind, &QPushButton::clicked, this, &TMemoFindAndReplaceDialog::FindNext);
    connect(btnReplace, &QPushButton::clicked, this, &TMemoFindAndReplaceDialog::ReplaceNext);
    connect(btnReplaceAll, &QPushButton::clicked, this, &TMemoFindAndReplaceDialog::ReplaceAll);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMore, &QPushButton::clicked, this, [this] { ShowMore(!FMore); });
    // The three search buttons are enabled only while there is text to find.
    connect(edFindWhat, &QLineEdit::textChanged, this, &TMemoFindAndReplaceDialog::UpdateButtons);
    // Hides the range and direction groups; it must come after btnMore exists, since it sets its
    // caption.
    ShowMore(false);
    UpdateButtons();
}

void TMemoFindAndReplaceDialog::ApplyTexts()
{
    const TFindAndReplaceTexts &texts = FTexts;
    setWindowTitle(texts.Caption);
    lbFindWhat->setText(texts.FindWhat);
    lbReplaceWith->setText(texts.ReplaceWith);
    chkCaseSensitive->setText(texts.CaseSensitive);
    chkExpression->setText(texts.Expression);
    chkWholeWord->setText(texts.WholeWord);
    chkWrap->setText(texts.Wrap);
    btnFind->setText(texts.Find);
    btnReplace->setText(texts.Replace);
    btnReplaceAll->setText(texts.ReplaceAll);
    btnClose->setText(texts.Close);
    grpRange->setTitle(texts.ReplaceAllRange);
    rbCurrentFile->setText(texts.CurrentFile);
    rbSelection->setText(texts.Selection);
    rbAllOpenFiles->setText(texts.AllOpenFiles);
    grpDirection->setTitle(texts.Direction);
    rbUp->setText(texts.Up);
    rbDown->setText(texts.Down);
    btnMore->setText(FMore ? texts.Less : texts.More);
}

void TMemoFindAndReplaceDialog::SetOpenMemos(const std::vector<TCodeEditor *> &memos)
{
    // Held as guarded pointers, so an editor destroyed later reads as null and ReplaceAll skips
    // it.
    FOpenMemos.assign(memos.begin(), memos.end());
}

void TMemoFindAndReplaceDialog::ShowMore(bool more)
{
    FMore = more;
    grpRange->setVisible(more);
    grpDirection->setVisible(more);
    btnMore->setText(more ? FTexts.Less : FTexts.More);
    // Lets the dialog shrink or grow as the two groups are hidden or shown.
    adjustSize();
}

void TMemoFindAndReplaceDialog::UpdateButtons()
{
    const bool any = !edFindWhat->text().isEmpty();
    for (QPushButton *button : {btnFind, btnReplace, btnReplaceAll})
        button->setEnabled(any);
}

void TMemoFindAndReplaceDialog::Execute()
{
    if (!FMemo)
        return;
    const QString selected = FMemo->selectedText();
    // Only a selection without line breaks is taken, since the field holds one line.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
        edFindWhat->setText(selected);
    edFindWhat->selectAll();
    edFindWhat->setFocus();
    exec();
}

int TMemoFindAndReplaceDialog::SearchFlags() const
{
    int flags = 0;
    if (chkCaseSensitive->isChecked())
        flags |= Sci::SCFIND_MATCHCASE;
    if (chkWholeWord->isChecked())
        flags |= Sci::SCFIND_WHOLEWORD;
    // The C++11 engine is chosen for regular expressions; it only applies together with the
    // regular-expression flag.
    if (chkExpression->isChecked())
        flags |= Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX;
    return flags;
}

bool TMemoFindAndReplaceDialog::CheckMemo(bool replacing)
{
    // No editor or no text fails without a message; only a read-only editor is reported, and only
    // when replacing.
    if (!FMemo || edFindWhat->text().isEmpty())
        return false;
    if (replacing && FMemo->isReadOnly()) {
        FPrompter.ShowMessage(ReadOnlyText);
        return false;
    }
    return true;
}

bool TMemoFindAndReplaceDialog::FindNext()
{
    if (!CheckMemo(false))
        return false;
    TCodeEditor &editor = *FMemo;
    const bool forward = !rbUp->isChecked();
    // Going down from the selection's end, or up from its start, keeps the match already selected
    // from being found again.
    const long from = editor.SendScintilla(forward ? Sci::SCI_GETSELECTIONEND : Sci::SCI_GETSELECTIONSTART);
    TMatch match;
    try {
        match = NextMatch(editor, edFindWhat->text().toUtf8(), SearchFlags(), from, forward, chkWrap->isChecked());
    } catch (const TInvalidExpression &e) {
        FPrompter.ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    if (!match.Found()) {
        FPrompter.ShowMessage(FTexts.NotFound);
        return false;
    }
    // The caret goes to the end the search moves on from.
    if (forward)
        editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match.Start), match.End);
    else
        editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match.End), match.Start);
    // Brings the selected match into view.
    editor.SendScintilla(Sci::SCI_SCROLLCARET);
    return true;
}

bool TMemoFindAndReplaceDialog::ReplaceNext()
{
    if (!CheckMemo(true))
        return false;
    TCodeEditor &editor = *FMemo;
    const long start = editor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = editor.SendScintilla(Sci::SCI_GETSELECTIONEND);
    const bool expression = chkExpression->isChecked();
    try {
        // The selection is replaced only when a search inside it matches it exactly. Example:
        // selected "foo" with "fo" to find gives 5..7 against 5..8, so nothing is replaced and the
        // call only finds the next match; an empty selection is never replaced.
        const TMatch match = start == end ? TMatch{}
                                          : SearchIn(editor, edFindWhat->text().toUtf8(), SearchFlags(), start, end);
        if (match.Start == start && match.End == end) {
            const long replacedEnd = ReplaceTarget(editor, expression, edReplaceWith->text().toUtf8());
            // Going up, the next search starts before the replacement.
            const long caret = rbUp->isChecked() ? start : replacedEnd;
            // Collapsing the selection sets where FindNext starts; going down it starts after the
            // inserted text, so that text is not searched.
            editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(caret), caret);
        }
    } catch (const TInvalidExpression &e) {
        FPrompter.ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // Runs whether or not a replacement was made, and its result is what this call returns.
    return FindNext();
}

int TMemoFindAndReplaceDialog::ReplaceAll()
{
    if (!CheckMemo(false))
        return 0;
    std::vector<TCodeEditor *> targets;
    // Open editors are taken once each and closed ones are skipped; the current editor is always
    // included, put first when it is not in that list.
    if (rbAllOpenFiles->isChecked())
        for (const QPointer<TCodeEditor> &memo : FOpenMemos)
            if (memo && std::find(targets.begin(), targets.end(), memo.data()) == targets.end())
                targets.push_back(memo);
    // CheckMemo has made sure FMemo is not null, so it can be added here.
    if (std::find(targets.begin(), targets.end(), FMemo.data()) == targets.end())
        targets.insert(targets.begin(), FMemo);

    const QByteArray needle = edFindWhat->text().toUtf8();
    const QByteArray with = edReplaceWith->text().toUtf8();
    const int flags = SearchFlags();
    const bool expression = chkExpression->isChecked();
    const bool inSelection = rbSelection->isChecked();
    int count = 0;
    bool anyWritable = false;
    try {
        for (TCodeEditor *editor : targets) {
            // A read-only editor is passed over without a message; the message comes only when no
            // target could be written.
            if (editor->isReadOnly())
                continue;
            anyWritable = true;
            long start = 0;
            long end = TextLength(*editor);
            if (inSelection) {
                start = editor->SendScintilla(Sci::SCI_GETSELECTIONSTART);
                end = editor->SendScintilla(Sci::SCI_GETSELECTIONEND);
            }
            {
                TUndoAction undo(*editor);
                count += ReplaceRange(*editor, needle, flags, expression, with, start, end);
            }
            // The selection still covers what was selected, now replaced.
            if (inSelection)
                editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
        }
    } catch (const TInvalidExpression &e) {
        FPrompter.ShowMessage(QString::fromUtf8(e.what()));
        // Replacements made before the refusal stay in place, and their count is returned.
        return count;
    }
    // A read-only message is given only when every target was read-only; otherwise "not found" is
    // given when nothing was replaced.
    if (!anyWritable)
        FPrompter.ShowMessage(ReadOnlyText);
    else if (count == 0)
        FPrompter.ShowMessage(FTexts.NotFound);
    return count;
}
