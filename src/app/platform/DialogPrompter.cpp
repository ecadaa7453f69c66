/*
 * Shows the application's modal message boxes and file dialogs on top of the parent widget and
 * turns their answers into the prompter's own result types. Message boxes run through RunGuarded,
 * which sets up a key input guard with the configured delay before the box is executed. Open and
 * save dialogs share one routine; the save flag picks the accept mode and whether the file must
 * already exist.
 */
#include "DialogPrompter.h"

#include "KeyInputGuard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// One row linking a prompter button to its Qt standard button and to the result it reports when
// pressed.
struct TButtonMap {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    TModalResult Result;
};

constexpr TButtonMap ButtonMap[] = {
    {TMsgDlgBtn::Yes, QMessageBox::Yes, TModalResult::Yes},
    {TMsgDlgBtn::No, QMessageBox::No, TModalResult::No},
    {TMsgDlgBtn::Ok, QMessageBox::Ok, TModalResult::Ok},
    {TMsgDlgBtn::Cancel, QMessageBox::Cancel, TModalResult::Cancel},
};

// Any type value outside the four handled cases gets no icon.
QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning: return QMessageBox::Warning;
    case TMsgDlgType::Error: return QMessageBox::Critical;
    case TMsgDlgType::Information: return QMessageBox::Information;
    case TMsgDlgType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The guard is created before exec so that it is already watching when the box first appears; exec
// returns the pressed standard button.
int TDialogPrompter::RunGuarded(QMessageBox &box) const
{
    new TKeyInputGuard(&box, FKeyDelay);
    return box.exec();
}

TModalResult TDialogPrompter::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // The box starts with no buttons; only those requested are added, in table order.
    QMessageBox box(IconOf(type), QStringLiteral("Quillborn"), text, QMessageBox::NoButton, FParent);
    for (const TButtonMap &m : ButtonMap)
        if (buttons.Has(m.Button)) {
            box.addButton(m.Standard);
            if (buttons.IsDefault(m.Button))
                box.setDefaultButton(m.Standard);
        }
    // A returned value matching no row in the table is reported as TModalResult::None.
    const auto pressed = static_cast<QMessageBox::StandardButton>(RunGuarded(box));
    for (const TButtonMap &m : ButtonMap)
        if (m.Standard == pressed)
            return m.Result;
    return TModalResult::None;
}

void TDialogPrompter::ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quillborn"), text, QMessageBox::Ok, FParent);
    RunGuarded(box);
}

// The request's filter index counts from 1: with three filters and FilterIndex 2, filters[1] is
// preselected; an index outside 1..size selects nothing.
TFileDialogResult TDialogPrompter::RunFileDialog(const TFileDialogRequest &request, bool save)
{
    QFileDialog dialog(FParent, request.Title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = FilterToQt(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    }
    if (!request.Folder.isEmpty())
        dialog.setDirectory(request.Folder);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);

    TFileDialogResult result;
    // A cancelled dialog, or one with no selected file, returns the result as default-constructed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.Accepted = true;
    result.FileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter not in the list, including when there are no filters, so the
    // reported index is then 0; otherwise it is 1-based like the request's.
    result.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return result;
}

TFileDialogResult TDialogPrompter::OpenFileDialog(const TFileDialogRequest &request)
{
    return RunFileDialog(request, false);
}

TFileDialogResult TDialogPrompter::SaveFileDialog(const TFileDialogRequest &request)
{
    return RunFileDialog(request, true);
}

QString TDialogPrompter::SelectDirectory(const QString &prompt, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(FParent, prompt, startFolder, QFileDialog::ShowDirsOnly);
}
