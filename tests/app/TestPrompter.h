#pragma once
// A prompter that answers from a script and records what it was asked.

#include "Prompter.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>

class TTestPrompter final : public TPrompter {
public:
    std::deque<TModalResult> Answers;
    std::deque<TFileDialogResult> FileAnswers;
    QStringList Questions;
    // The buttons of each question, in the order asked.
    std::vector<TMsgDlgButtons> QuestionButtons;
    QStringList Messages;
    // Runs as each question stands, before it is answered: what the window does meanwhile.
    std::function<void(const QString &)> OnQuestion;
    std::vector<TFileDialogRequest> FileRequests;
    // Answers a file dialog once FileAnswers has none left, so that the answer can depend on
    // what the window shows as the dialog opens.
    std::function<TFileDialogResult(const TFileDialogRequest &)> OnFileDialog;

    TModalResult MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons buttons) override
    {
        Questions << text;
        QuestionButtons.push_back(buttons);
        if (OnQuestion)
            OnQuestion(text);
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return TModalResult::Cancel;
        }
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    void ShowMessage(const QString &text) override { Messages << text; }

    TFileDialogResult OpenFileDialog(const TFileDialogRequest &request) override { return NextFile(request); }
    TFileDialogResult SaveFileDialog(const TFileDialogRequest &request) override { return NextFile(request); }

    // Folder pickers answer from FolderAnswers (cancelled when it is empty) and are recorded
    // as "prompt|start folder".
    std::deque<QString> FolderAnswers;
    QStringList FolderRequests;

    QString SelectDirectory(const QString &prompt, const QString &startFolder) override
    {
        FolderRequests << prompt + QLatin1Char('|') + startFolder;
        if (FolderAnswers.empty())
            return {};
        const QString answer = FolderAnswers.front();
        FolderAnswers.pop_front();
        return answer;
    }

private:
    TFileDialogResult NextFile(const TFileDialogRequest &request)
    {
        FileRequests.push_back(request);
        if (FileAnswers.empty())
            return OnFileDialog ? OnFileDialog(request) : TFileDialogResult{};
        TFileDialogResult answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
};
