#pragma once
// The prompter of the running application: Qt's modal message boxes and file dialogs. A message
// box takes no key in its first moment on screen, so that keys typed before it appeared answer
// nothing.

#include "Prompter.h"

class QMessageBox;

#include <QPointer>
#include <QWidget>
#include <chrono>

class TDialogPrompter final : public TPrompter {
public:
    // Keys reaching a message box sooner than this after it appeared were typed before anyone
    // could have read it.
    static constexpr std::chrono::milliseconds DefaultKeyDelay{500};

    explicit TDialogPrompter(std::chrono::milliseconds keyDelay = DefaultKeyDelay) : FKeyDelay(keyDelay) {}

    // Dialogs are centred on the parent, which may be set later (it usually is the main window).
    void SetParent(QWidget *parent) { FParent = parent; }

    TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString &text) override;
    TFileDialogResult OpenFileDialog(const TFileDialogRequest &request) override;
    TFileDialogResult SaveFileDialog(const TFileDialogRequest &request) override;
    QString SelectDirectory(const QString &prompt, const QString &startFolder) override;

private:
    TFileDialogResult RunFileDialog(const TFileDialogRequest &request, bool save);

    int RunGuarded(QMessageBox &box) const;

    std::chrono::milliseconds FKeyDelay;
    QPointer<QWidget> FParent;
};
