/*
 * Wraps each dialog call of the inner prompter in Stand, which counts the open dialogs, so
 * Standing reports one while any call is still running.
 */
#include "StandingPrompter.h"

#include <QScopeGuard>

template <typename TCall> auto TStandingPrompter::Stand(TCall call)
{
    // Dialogs may open from behind one another (a Save As from a save question).
    ++FStanding;
    // The guard lowers the count even if the call throws. A count, not a flag, keeps Standing true
    // until the outermost dialog returns.
    const auto done = qScopeGuard([this] { --FStanding; });
    return call();
}

TModalResult TStandingPrompter::MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return Stand([&] { return FPrompter.MessageDlg(text, type, buttons); });
}

void TStandingPrompter::ShowMessage(const QString &text)
{
    Stand([&] { FPrompter.ShowMessage(text); });
}

TFileDialogResult TStandingPrompter::OpenFileDialog(const TFileDialogRequest &request)
{
    return Stand([&] { return FPrompter.OpenFileDialog(request); });
}

TFileDialogResult TStandingPrompter::SaveFileDialog(const TFileDialogRequest &request)
{
    return Stand([&] { return FPrompter.SaveFileDialog(request); });
}

QString TStandingPrompter::SelectDirectory(const QString &prompt, const QString &startFolder)
{
    return Stand([&] { return FPrompter.SelectDirectory(prompt, startFolder); });
}
