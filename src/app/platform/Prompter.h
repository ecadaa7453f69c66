#pragma once
// Every message box, question and file or folder picker of the application goes through one
// prompter, so that tests can answer them.

#include <QString>
#include <QStringList>

class QWidget;

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

enum class TMsgDlgBtn { Yes = 1, No = 2, Ok = 4, Cancel = 8 };

struct TMsgDlgButtons {
    unsigned Bits = 0;
    // The button that Return presses; 0 leaves the choice to the dialog.
    unsigned Default = 0;
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : Bits(static_cast<unsigned>(b)) {}
    constexpr TMsgDlgButtons operator|(TMsgDlgBtn b) const
    {
        TMsgDlgButtons r = *this;
        r.Bits |= static_cast<unsigned>(b);
        return r;
    }
    constexpr bool Has(TMsgDlgBtn b) const { return (Bits & static_cast<unsigned>(b)) != 0; }
    constexpr TMsgDlgButtons WithDefault(TMsgDlgBtn b) const
    {
        TMsgDlgButtons r = *this;
        r.Default = static_cast<unsigned>(b);
        return r;
    }
    constexpr bool IsDefault(TMsgDlgBtn b) const { return Default == static_cast<unsigned>(b); }
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b)
{
    return TMsgDlgButtons(a) | b;
}

// What a modal dialog returned; None when it was dismissed without a button.
enum class TModalResult { None, Yes, No, Ok, Cancel };

// A file dialog. The filter is a list of "caption|patterns" pairs joined by "|", as in
// "Pascal files (*.pas)|*.pas|Any files (*.*)|*.*"; FilterIndex counts its entries from 1.
struct TFileDialogRequest {
    QString Title;
    QString FileName; // preset file name (with or without folder)
    QString Folder;   // starting folder; empty for the dialog's own choice
    QString Filter;
    int FilterIndex = 1;
};

struct TFileDialogResult {
    bool Accepted = false;
    QString FileName;
    int FilterIndex = 1;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;

    virtual TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    virtual void ShowMessage(const QString &text) = 0;
    virtual TFileDialogResult OpenFileDialog(const TFileDialogRequest &request) = 0;
    virtual TFileDialogResult SaveFileDialog(const TFileDialogRequest &request) = 0;
    // The chosen folder, or an empty text when the user cancelled.
    virtual QString SelectDirectory(const QString &prompt, const QString &startFolder) = 0;
};

// Turns a "caption|patterns|caption|patterns" filter into the entries Qt's file dialogs take
// ("caption (patterns)"); a trailing unpaired caption is dropped.
QStringList FilterToQt(const QString &filter);
