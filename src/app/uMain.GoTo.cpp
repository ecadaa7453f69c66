// The go-to panel of the panes (files, a line, commands, code) and the history of the
// documents shown in the panes, walked with Back and Forward.
#include "uMain.h"

#include "CodeEditor.h"
#include "ListItemAppearance.h"
#include "Prompter.h"
#include "uMemoFrame.h"
#include "uFilesTree.h"
#include "uUtils.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

// History keeps the ten most recent names; AddToHistoryList drops the oldest first once this count
// is reached.
constexpr int FileHistoryCapacity = 10;
// Row height for lists whose items show a name with a second detail line, used for the file and
// line kinds.
constexpr int DetailItemHeight = 44;
// Row height for single-line lists, used for the command and code kinds.
constexpr int PlainItemHeight = 32;

// What the command list shows for an action: its hint, or its caption when it has none.
struct TCommandEntry {
    // Pointer to one of the form's action members, so the table is built once and each entry is
    // resolved against a TfrmMain instance with this->*Action.
    QAction *TfrmMain::*Action;
    const char *Caption;
    const char *Hint;

    // An empty hint falls back to the caption just as a null one does; for example, hint "" with
    // caption "Save" gives "Save".
    QString Text() const { return QString::fromUtf8(Hint && *Hint ? Hint : Caption); }
};

// QB_MAIN_ACTIONS expands to one entry per main action, in declaration order; CreateActions
// expands the same list, so this table and the created actions stay in step.
constexpr TCommandEntry CommandEntries[] = {
#define QB_COMMAND_ENTRY(name, caption, hint, shortcut) {&TfrmMain::name, caption, hint},
    QB_MAIN_ACTIONS(QB_COMMAND_ENTRY)
#undef QB_COMMAND_ENTRY
};

// Returns the first selected item, or null when nothing is selected.
QListWidgetItem *SelectedItem(const QListWidget &list)
{
    const QList<QListWidgetItem *> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// A whole decimal number as typed: an optional sign and digits, nothing around them.
bool ParseWholeNumber(const QString &text, int &value)
{
    // A single leading sign is skipped before the digit check, so an empty text, or one that holds
    // only "+" or "-", leaves i equal to the size and is refused.
    qsizetype i = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return false;
    // Any character outside 0 to 9 refuses the text, so " 12", "1.5" and "1e3" are all invalid,
    // and spaces are not trimmed away.
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    bool ok = false;
    // Digits alone can still overflow an int; "99999999999" passes the loop, but toInt then
    // reports failure through ok.
    value = text.toInt(&ok, 10);
    return ok;
}

// Gives the dynamic type name of the exception, demangled where possible; __cxa_demangle returns a
// malloc'ed buffer, hence free as the deleter, and a failed demangle (status not 0) falls back to
// the mangled name.
QString ExceptionClassName(const std::exception &e)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : typeid(e).name());
}

} // namespace

// Connects the go-to and history actions, then sets Back and Forward enabled from the history as
// it stands.
void TfrmMain::BindGoToActions()
{
    const std::pair<QAction *, void (TfrmMain::*)()> handlers[] = {
        {actGotoFile, &TfrmMain::actGotoFileExecute},
        {actGotoLine, &TfrmMain::actGotoLineExecute},
        {actGotoCommand, &TfrmMain::actGotoCommandExecute},
        {actGoToCode, &TfrmMain::actGoToCodeExecute},
        {actGoBack, &TfrmMain::actGoBackExecute},
        {actGoForward, &TfrmMain::actGoForwardExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    actGoBackUpdate();
    actGoForwardUpdate();
}

void TfrmMain::BindGoToPanel(TMemoFrame *frame)
{
    // Each pane's signals are forwarded with that pane itself, so the panel acts on the pane that
    // raised them rather than on FSelectedFrame.
    connect(frame, &TMemoFrame::GoToListExec, this, [this, frame](QObject *sender) { GoToListExec(sender, frame); });
    connect(frame, &TMemoFrame::GoToListHide, this, [this, frame] { GoToListHide(frame); });
    connect(frame, &TMemoFrame::GoToListUpDown, this, [this, frame](int key) { GoToListUpDown(key, frame); });
}

QStringList TfrmMain::GoToFilesList() const
{
    return FFilesTree->GetFilesList();
}

// A null pane means FSelectedFrame; with neither, nothing is shown.
void TfrmMain::GoToListShow(TGotoKind kind, TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    // The kind is stored on the pane first, because GoToListExec later branches on FGotoKind to
    // decide what Enter or a choice means.
    frame->SetGotoKind(kind);
    QListWidget &list = *frame->ListView1;
    // Painting is off while the list is refilled, so it is not redrawn once per added item.
    list.setUpdatesEnabled(false);
    list.clear();
    switch (kind) {
    case TGotoKind::gkFile:
        frame->lbGoToHint->setText(QStringLiteral("Type a file name."));
        SetListItemAppearance(list, QLatin1String(DetailItemAppearanceName), DetailItemHeight);
        for (const QString &path : GoToFilesList()) {
            // folderEnd is the position after the last "/": "/src/a.cpp" gives 5, so the name is
            // "a.cpp" and the detail "/src/"; a path with no "/" gives 0, an empty detail and the
            // whole path as the name.
            const qsizetype folderEnd = path.lastIndexOf(QLatin1Char('/')) + 1;
            AddListItem(list, path.mid(folderEnd), path.left(folderEnd));
        }
        break;
    case TGotoKind::gkLine: {
        SetListItemAppearance(list, QLatin1String(DetailItemAppearanceName), DetailItemHeight);
        // A pane that shows a picture or an archive has no editor to move in.
        const TCodeEditor *editor = frame->TMSFMXMemo1;
        // The upper bound in the hint is the editor's line count at the moment the panel opens.
        frame->lbGoToHint->setText(editor && !editor->isHidden()
                                       ? QStringLiteral("Type a line number between 1 and %1 to navigate to.")
                                             .arg(editor->LineCount())
                                       : QStringLiteral("Type a line number."));
        break;
    }
    case TGotoKind::gkCommand:
        frame->lbGoToHint->setText(QStringLiteral("Select a command."));
        SetListItemAppearance(list, QLatin1String(ListItemAppearanceName), PlainItemHeight);
        // Only visible actions are listed, so the ones CreateActions hides never appear as
        // commands.
        for (const TCommandEntry &entry : CommandEntries)
            if ((this->*entry.Action)->isVisible())
                AddListItem(list, entry.Text());
        break;
    case TGotoKind::gkCode:
        frame->lbGoToHint->setText(QStringLiteral("Goto Code"));
        SetListItemAppearance(list, QLatin1String(ListItemAppearanceName), PlainItemHeight);
        // The code list is built from the methods of the pane's FPredFileName.
        for (const QString &name : GetMethodsList(frame->FPredFileName))
            AddListItem(list, name);
        break;
    }
    // The filter field keeps its text, so the new list is filtered by it as well.
    frame->ApplyGoToFilter();
    list.setUpdatesEnabled(true);
    frame->pnlGoTo->show();
    frame->edGoToFilter->setFocus();
}

void TfrmMain::GoToListHide(TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    // Hiding the panel that holds the focus would pass it on to whatever widget comes next;
    // the pane's editor is where the user was before.
    const bool hadFocus = frame->pnlGoTo->isAncestorOf(QApplication::focusWidget());
    // Hiding clears both the list and the filter text, so the next opening starts from an empty
    // filter.
    frame->ListView1->clear();
    frame->edGoToFilter->setText(QString());
    frame->pnlGoTo->hide();
    // Focus goes back to the editor only if the panel had it and the editor is visible, which it
    // is not for a picture or archive view.
    if (hadFocus && frame->TMSFMXMemo1->isVisible())
        frame->TMSFMXMemo1->setFocus();
}

void TfrmMain::GoToListUpDown(int key, TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    // The index counts the items the filter lets through, as the user sees them.
    QListWidget &list = *frame->ListView1;
    // Only the rows the filter leaves visible are collected; for example, visible rows 0, 3 and 5
    // with row 3 selected give index 1, and Down then selects row 5.
    std::vector<int> rows;
    for (int row = 0; row < list.count(); ++row)
        if (!list.item(row)->isHidden())
            rows.push_back(row);
    const QListWidgetItem *selected = SelectedItem(list);
    int index = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (selected && list.item(rows[i]) == selected)
            index = static_cast<int>(i);
    // With no selection the index is -1: Up does nothing and Down picks the first visible row; at
    // either end the selection stays put.
    if (key == Qt::Key_Up && index > 0)
        --index;
    else if (key == Qt::Key_Down && index + 1 < static_cast<int>(rows.size()))
        ++index;
    if (index >= 0)
        list.setCurrentRow(rows[static_cast<std::size_t>(index)]);
}

void TfrmMain::GoToListExec(QObject *sender, TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    QListWidget &list = *frame->ListView1;
    // Enter in the filter field and a choice in the list reach here with different senders; the
    // file and code kinds read the typed text in the first case and the selected item in the
    // second.
    const bool fromFilter = sender == frame->edGoToFilter;
    switch (frame->FGotoKind) {
    case TGotoKind::gkFile:
        if (fromFilter) {
            const QString typed = frame->edGoToFilter->text();
            // An empty or all-blank filter opens nothing and leaves the panel open.
            if (typed.trimmed().isEmpty())
                return;
            // A name listed exactly as typed comes before one that differs in letter case only.
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
                for (int row = 0; row < list.count(); ++row) {
                    const QListWidgetItem &item = *list.item(row);
                    if (item.text().compare(typed, cs) != 0)
                        continue;
                    // The name as typed, unless it names no file where the listed spelling does (a
                    // file system that tells letter case apart).
                    const QString folder = ListItemDetail(item);
                    const QString asTyped = folder + typed;
                    // With "main.cpp" typed and only "Main.cpp" listed, the case-insensitive pass
                    // matches, and folder plus "main.cpp" is used if that exists, otherwise folder
                    // plus "Main.cpp".
                    GoToListFileName(QFileInfo::exists(asTyped) ? asTyped : folder + item.text(), frame);
                    return;
                }
        } else if (sender == &list) {
            if (const QListWidgetItem *item = SelectedItem(list))
                GoToListFileName(ListItemDetail(*item) + item->text(), frame);
        }
        // A file entry from any other sender, or a typed name that matches no listed name, does
        // nothing.
        return;
    case TGotoKind::gkLine: {
        const QString text = frame->edGoToFilter->text();
        int line = 0;
        // Text that is not a whole number shows a message and leaves the panel open for another
        // try.
        if (!ParseWholeNumber(text, line)) {
            FPrompter.ShowMessage(QStringLiteral("Invalid line number: ") + text);
            return;
        }
        GoToListHide(frame);
        // A number outside the editor's lines is dropped silently by GoToListLineNumber.
        GoToListLineNumber(line, frame);
        return;
    }
    case TGotoKind::gkCommand:
        GoToListCommand(frame);
        return;
    case TGotoKind::gkCode: {
        const QListWidgetItem *item = SelectedItem(list);
        // A name typed in the filter is trimmed first; with no typed name and no selection, an
        // empty string is searched for.
        GoToCode(fromFilter ? frame->edGoToFilter->text().trimmed() : item ? item->text() : QString());
        GoToListHide(frame);
        return;
    }
    }
}

void TfrmMain::GoToListFileName(const QString &fileName, TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    // The panel is hidden before the load, whether or not the file exists.
    GoToListHide(frame);
    if (QFileInfo::exists(fileName))
        LoadFrameFromFile(fileName, frame, 0, false);
    else
        FPrompter.ShowMessage(QStringLiteral("File doesn't exists: ") + fileName);
}

void TfrmMain::GoToListLineNumber(int lineNumber, TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    GoToListHide(frame);
    TCodeEditor *editor = frame->TMSFMXMemo1;
    // Line numbers are 1-based here; 0, a negative number or one past LineCount is ignored, as is
    // a pane whose editor is missing or hidden.
    if (!editor || editor->isHidden() || lineNumber < 1 || lineNumber > editor->LineCount())
        return;
    editor->ClearSelection();
    editor->SetCaret(1, lineNumber - 1);
    editor->ensureLineVisible(lineNumber - 1);
    editor->setFocus();
}

void TfrmMain::GoToListCommand(TMemoFrame *memoFrame)
{
    TMemoFrame *frame = memoFrame ? memoFrame : FSelectedFrame;
    if (!frame)
        return;
    const QListWidgetItem *item = SelectedItem(*frame->ListView1);
    if (!item)
        return;
    // Every action of that text runs, in declaration order.
    const QString text = item->text();
    // Captions and hints are compared without letter case, and the panel is hidden again after
    // each matching action is triggered.
    for (const TCommandEntry &entry : CommandEntries)
        if (entry.Text().compare(text, Qt::CaseInsensitive) == 0) {
            (this->*entry.Action)->trigger();
            GoToListHide(frame);
        }
}

void TfrmMain::GoToCode(const QString &methodName)
{
    // Searches the selected memo, not the pane the panel belongs to, and does nothing without one.
    if (!FSelectedFrame || !FSelectedMemo)
        return;
    try {
        TFindOptions options;
        options.CaseSensitive = false;
        options.Forward = true;
        options.Wrap = true;
        // The search ignores letter case, runs forward and wraps past the end, so the first match
        // after the caret is found even if it lies above it.
        FSelectedMemo->FindText(methodName, options);
        FSelectedMemo->setFocus();
    } catch (const std::exception &e) {
        // Any std::exception from the search is shown as "class name : message" instead of leaving
        // the handler.
        FPrompter.ShowMessage(ExceptionClassName(e) + QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::AddToHistoryList(const QString &fileName)
{
    // A name already listed, compared with SameFile, is not added again, and the current position
    // then stays where it was.
    if (std::any_of(FileHistory.cbegin(), FileHistory.cend(),
                    [&fileName](const QString &listed) { return SameFile(listed, fileName); }))
        return;
    // The oldest names make room, so the history always holds the most recent ones and Back
    // walks them one by one.
    while (FileHistory.size() >= FileHistoryCapacity)
        FileHistory.removeFirst();
    FileHistory.append(fileName);
    // Adding a name always makes the newest entry current, so Forward is disabled afterwards.
    FCurrHistPos = static_cast<int>(FileHistory.size()) - 1;
    actGoBackUpdate();
    actGoForwardUpdate();
}

void TfrmMain::RemoveFromHistoryList(const QString &fileName)
{
    // Only the first match is removed; AddToHistoryList never lists the same file twice.
    for (qsizetype i = 0; i < FileHistory.size(); ++i)
        if (SameFile(FileHistory[i], fileName)) {
            RemoveFromHistoryList(static_cast<int>(i));
            return;
        }
}

void TfrmMain::RemoveFromHistoryList(int index)
{
    if (index < 0 || index >= FileHistory.size())
        return;
    // FCurrHistPos is left as it is; Back and Forward are then recomputed from it against the
    // shorter list.
    FileHistory.removeAt(index);
    actGoBackUpdate();
    actGoForwardUpdate();
}

void TfrmMain::MoveHistoryBackward()
{
    // Already at the oldest entry, or with no history: nothing moves.
    if (FCurrHistPos <= 0)
        return;
    --FCurrHistPos;
    ShowHistoryFile();
    actGoBackUpdate();
    actGoForwardUpdate();
}

void TfrmMain::MoveHistoryForward()
{
    // Already at the newest entry: nothing moves.
    if (FCurrHistPos + 1 >= FileHistory.size())
        return;
    ++FCurrHistPos;
    ShowHistoryFile();
    actGoBackUpdate();
    actGoForwardUpdate();
}

void TfrmMain::ShowHistoryFile()
{
    if (FCurrHistPos < 0 || FCurrHistPos >= FileHistory.size() || !FSelectedFrame)
        return;
    // A copy: a load that fails takes the name out of the list.
    const QString fileName = FileHistory[FCurrHistPos];
    LoadFrameFromFile(fileName, FSelectedFrame, 0, false);
}

void TfrmMain::actGoBackUpdate()
{
    // Back is enabled only when an older entry exists before the current one.
    actGoBack->setEnabled(FCurrHistPos > 0);
}

void TfrmMain::actGoForwardUpdate()
{
    // Forward is enabled only when a newer entry follows: with three names it is on at position 1
    // and off at position 2.
    actGoForward->setEnabled(FileHistory.size() >= 2 && FCurrHistPos < FileHistory.size() - 1);
}

void TfrmMain::actGotoFileExecute()
{
    GoToListShow(TGotoKind::gkFile);
}

void TfrmMain::actGotoLineExecute()
{
    GoToListShow(TGotoKind::gkLine);
}

void TfrmMain::actGotoCommandExecute()
{
    GoToListShow(TGotoKind::gkCommand);
}

void TfrmMain::actGoToCodeExecute()
{
    GoToListShow(TGotoKind::gkCode);
}

void TfrmMain::actGoBackExecute()
{
    MoveHistoryBackward();
}

void TfrmMain::actGoForwardExecute()
{
    MoveHistoryForward();
}
