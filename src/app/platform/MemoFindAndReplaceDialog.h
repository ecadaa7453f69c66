#pragma once
// The find-and-replace dialog of the code editor: finds the next match in one editor, replaces
// it, or replaces every match in the whole text, in the selection or in every open editor. A
// match may be plain text or a regular expression, whole words only, with or without regard to
// case; the search may go up or down and wrap at the end of the text. Messages go through the
// prompter.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCodeEditor;
class TPrompter;

// The texts the dialog shows: the message of a search that found nothing and every caption.
struct TFindAndReplaceTexts {
    QString NotFound;
    QString Caption;
    QString FindWhat;
    QString ReplaceWith;
    QString CaseSensitive;
    QString Expression;
    QString WholeWord;
    QString Wrap;
    QString Find;
    QString Replace;
    QString ReplaceAll;
    QString ReplaceAllRange;
    QString Close;
    QString More;
    QString Less;
    QString CurrentFile;
    QString Selection;
    QString AllOpenFiles;
    QString Direction;
    QString Up;
    QString Down;
};

class TMemoFindAndReplaceDialog : public QDialog {
    Q_OBJECT

public:
    TMemoFindAndReplaceDialog(TPrompter &prompter, const TFindAndReplaceTexts &texts, QWidget *parent = nullptr);

    const TFindAndReplaceTexts &Texts() const { return FTexts; }

    // The editor searched and replaced in.
    TCodeEditor *Memo() const { return FMemo; }
    void SetMemo(TCodeEditor *memo) { FMemo = memo; }
    // The editors that "all open files" replaces in.
    void SetOpenMemos(const std::vector<TCodeEditor *> &memos);

    // Shows the dialog modally on the editor; a selection within one line becomes the text to
    // find.
    void Execute();

    // What the buttons run. FindNext selects the next match and reports a search that found
    // nothing. ReplaceNext replaces the selection when it is a match, then finds the next one.
    // ReplaceAll returns the number of replacements; none is reported as not found.
    bool FindNext();
    bool ReplaceNext();
    int ReplaceAll();

    QLabel *lbFindWhat = nullptr;
    QLineEdit *edFindWhat = nullptr;
    QLabel *lbReplaceWith = nullptr;
    QLineEdit *edReplaceWith = nullptr;
    QCheckBox *chkCaseSensitive = nullptr;
    QCheckBox *chkExpression = nullptr;
    QCheckBox *chkWholeWord = nullptr;
    QCheckBox *chkWrap = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnMore = nullptr;
    QGroupBox *grpRange = nullptr;
    QRadioButton *rbCurrentFile = nullptr;
    QRadioButton *rbSelection = nullptr;
    QRadioButton *rbAllOpenFiles = nullptr;
    QGroupBox *grpDirection = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;

private:
    void CreateComponents();
    void ApplyTexts();
    void ShowMore(bool more);
    void UpdateButtons();
    int SearchFlags() const;
    // False after reporting why the editor cannot be searched or changed.
    bool CheckMemo(bool replacing);

    TPrompter &FPrompter;
    TFindAndReplaceTexts FTexts;
    QPointer<TCodeEditor> FMemo;
    std::vector<QPointer<TCodeEditor>> FOpenMemos;
    bool FMore = false;
};
