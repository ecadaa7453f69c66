#pragma once
// A prompter that hands every dialog on to another one and knows whether one of them stands.
// A dialog runs an event loop of its own, so timers go on ticking behind it; work that must
// not run while the user is being asked (a save nobody asked for) looks here first.

#include "Prompter.h"

class TStandingPrompter final : public TPrompter {
public:
    explicit TStandingPrompter(TPrompter &prompter) : FPrompter(prompter) {}

    // A message box, question or picker is open and not yet answered.
    bool Standing() const { return FStanding > 0; }

    TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString &text) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest &request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest &request) override;
    QString SelectDirectory(const QString &prompt, const QString &startFolder) override;

private:
    template <typename TCall> auto Stand(TCall call);

    TPrompter &FPrompter;
    int FStanding = 0;
};
