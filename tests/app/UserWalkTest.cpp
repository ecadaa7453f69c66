// Random walks through what a user does in the window: typing, Undo, clicks on working files
// and on files of the folder list, splitting and closing panes, closing working files, New,
// Open, Save, Save As, Save All, auto save, files changed or deleted by another program, and
// an answer to every question as it is asked. Every step is followed by the same checks:
//   1. every edit typed is on disk, in a pane or in a working file, unless the user let it go;
//   2. a pane or working file that shows its document as unchanged shows the file's text;
//   3. a question names the document the user acted on, and a close closes only its own pane
//      or working file;
//   4. no file is written that the user did not save.
// The default run walks a few fixed seeds. QB_WALK_SECONDS=600 walks fresh seeds for that long
// (QB_WALK_LENGTH steps each, 60 by default) and cuts each failure down to the steps it needs;
// QB_WALK_SEED replays one walk, whole or by the steps a report names (QB_WALK_STEPS=3,7,12-15).
#include "MainWindowFixture.h"

#include "Image.h"
#include "uMonitoring.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

struct TFailure {
    int Check = 0;
    // What a shorter walk has to fail with to stand for this one.
    std::string Kind;
    std::string Text;
};

struct TPaneState {
    bool Visible = false;
    QString Document;
    bool Selected = false;
};

// The panes and working files as a step found them.
struct TScene {
    std::array<TPaneState, 3> Panes;
    std::vector<std::pair<const TWorkItem *, QString>> Entries;
};

// One step: what the user did, and what that allows the window to ask and to write.
struct TStep {
    int Number = 0;
    std::mt19937_64 Rng;
    bool MakesCurrent = false;
    bool OpenDialog = false;
    bool SaveDialog = false;
    // The pane whose save question the step may bring, and the names such questions may carry.
    const TMemoFrame *Concerned = nullptr;
    QStringList TextQuestions;
    QStringList WorkFileQuestions;
    QStringList Overwrites;
    // Names given in save dialogs; the window may add an extension to them.
    QStringList Chosen;
    QStringList MayWrite;
    int ClosedPane = 0;
    const TWorkItem *ClosedEntry = nullptr;
    QString ClosedEntryName;
    TScene Before;
    std::map<QString, QByteArray> Disk;
    std::map<QString, QByteArray> Marks;
    std::vector<TFailure> Failures;

    std::size_t Pick(std::size_t count) { return count == 0 ? 0 : static_cast<std::size_t>(Rng() % count); }
    void Fail(int check, std::string kind, const std::string &text)
    {
        Failures.push_back({check, std::move(kind), text});
    }
};

struct TOutcome {
    bool Failed = false;
    // Index into the steps walked.
    std::size_t At = 0;
    std::vector<TFailure> Failures;
    std::vector<std::string> Trace;
};

// Which file a path names and when it was last written: a save of the same bytes still
// rewrites the file, and the panes on it hear of that.
QByteArray WriteMark(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(static_cast<qulonglong>(info.st_ino)) + ':' + QByteArray::number(info.st_mtim.tv_sec) + '.'
           + QByteArray::number(info.st_mtim.tv_nsec);
}

std::string S(const QString &text)
{
    return text.toStdString();
}

// A text as a trace line shows it: quoted, its line ends written out.
std::string Quoted(const QString &text)
{
    return "\"" + S(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\\n"))) + "\"";
}

std::string AnswerName(TModalResult answer)
{
    switch (answer) {
    case TModalResult::Yes: return "Yes";
    case TModalResult::No: return "No";
    case TModalResult::Cancel: return "Cancel";
    default: return "?";
    }
}

// The steps as a replay names them: runs of numbers as ranges ("0-17" or "3,7,12-15").
QString Stepped(const std::vector<int> &steps)
{
    QStringList parts;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t j = i;
        while (j + 1 < steps.size() && steps[j + 1] == steps[j] + 1)
            ++j;
        parts << (j == i ? QString::number(steps[i]) : QStringLiteral("%1-%2").arg(steps[i]).arg(steps[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

class UserWalkTest : public MainWindowFixture {
protected:
    struct TAction {
        const char *Name;
        int Weight;
        // Panes are made current, so a file changed on disk may be asked about.
        bool MakesCurrent;
        void (UserWalkTest::*Run)(TStep &);
    };

    static const std::vector<TAction> &Actions()
    {
        static const std::vector<TAction> actions = {
            {"type", 10, true, &UserWalkTest::ActType},
            {"undo", 3, false, &UserWalkTest::ActUndo},
            {"click working file", 4, true, &UserWalkTest::ActClickEntry},
            {"click in folder list", 4, true, &UserWalkTest::ActClickFile},
            {"double-click in folder list", 3, true, &UserWalkTest::ActDoubleClickFile},
            {"split", 3, true, &UserWalkTest::ActSplit},
            {"close pane", 3, true, &UserWalkTest::ActClosePane},
            {"close working file", 4, true, &UserWalkTest::ActCloseEntry},
            {"new", 2, true, &UserWalkTest::ActNew},
            {"open", 2, true, &UserWalkTest::ActOpen},
            {"save", 4, false, &UserWalkTest::ActSave},
            {"save as", 4, false, &UserWalkTest::ActSaveAs},
            {"save all", 2, false, &UserWalkTest::ActSaveAll},
            {"auto-save tick", 3, false, &UserWalkTest::ActTick},
            {"change on disk", 2, false, &UserWalkTest::ActChangeOnDisk},
            {"delete on disk", 1, false, &UserWalkTest::ActDeleteOnDisk},
            {"click pane", 3, true, &UserWalkTest::ActClickPane},
        };
        return actions;
    }

    QString Folder() const { return Home.path() + QStringLiteral("/Untitled Folder"); }

    // Walks the numbered steps of a seed in a new window; each step draws its choices from its
    // own generator, so that a walk with steps left out still takes the same choices at the
    // steps kept.
    TOutcome Walk(std::uint64_t seed, const std::vector<int> &steps)
    {
        Window.reset();
        QDir(Folder()).removeRecursively();
        // Short distinct texts; two end without a line end, so that they are one line long.
        const QString a = MakeFile("Untitled Folder/a.txt", "alpha");
        MakeFile("Untitled Folder/b.txt", "beta\n");
        MakeFile("Untitled Folder/c.txt", "gamma");
        // A name the editor shows in the hexadecimal view, which text may be saved over.
        MakeFile("Untitled Folder/d.md", "delta\n");
        Prompter.Answers.clear();
        Prompter.FileAnswers.clear();
        Prompter.Questions.clear();
        Prompter.QuestionButtons.clear();
        Prompter.FileRequests.clear();
        Prompter.Messages.clear();
        Live.clear();
        Declined.clear();
        EverChanged.clear();
        Trace.clear();
        Current = nullptr;

        TOutcome outcome;
        W = &Start({a});
        // Auto save stays on, but it ticks only where the walk says, so that a seed replays.
        TurnOnAutoSaveTickedByTest(*W);
        Prompter.OnQuestion = [this](const QString &question) { Answer(question); };
        Prompter.OnFileDialog = [this](const TFileDialogRequest &request) { return FileDialog(request); };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            std::vector<TFailure> failures = RunStep(seed, steps[i]);
            if (!failures.empty()) {
                outcome.Failed = true;
                outcome.At = i;
                outcome.Failures = std::move(failures);
                break;
            }
        }
        Prompter.OnQuestion = nullptr;
        Prompter.OnFileDialog = nullptr;
        outcome.Trace = Trace;
        Window.reset();
        W = nullptr;
        return outcome;
    }

    static std::string Report(std::uint64_t seed, const std::vector<int> &steps, const TOutcome &outcome)
    {
        std::string text = "seed " + std::to_string(seed) + ", step " + std::to_string(steps[outcome.At])
                           + " (replay: QB_WALK_SEED=" + std::to_string(seed) + " QB_WALK_STEPS="
                           + S(Stepped(std::vector<int>(steps.begin(), steps.begin() + static_cast<long>(outcome.At) + 1)))
                           + ")\n";
        for (const TFailure &failure : outcome.Failures)
            text += "  check " + std::to_string(failure.Check) + ": " + failure.Text + "\n";
        text += "trace:\n";
        for (const std::string &line : outcome.Trace)
            text += "  " + line + "\n";
        return text;
    }

    static bool SameKind(const TOutcome &outcome, const std::string &kind)
    {
        for (const TFailure &failure : outcome.Failures)
            if (failure.Kind == kind)
                return true;
        return false;
    }

    // The fewest steps found that still fail the same way: halves, then smaller pieces, left out
    // while the walk keeps failing so.
    std::vector<int> Shrink(std::uint64_t seed, std::vector<int> steps, const std::string &kind, int budget)
    {
        for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2);; chunk = std::max<std::size_t>(1, chunk / 2)) {
            for (std::size_t start = 0; start < steps.size() && steps.size() > 1 && budget > 0;) {
                std::vector<int> candidate(steps.begin(), steps.begin() + static_cast<long>(start));
                candidate.insert(candidate.end(), steps.begin() + static_cast<long>(std::min(start + chunk, steps.size())),
                                 steps.end());
                --budget;
                const TOutcome outcome = candidate.empty() ? TOutcome{} : Walk(seed, candidate);
                if (outcome.Failed && SameKind(outcome, kind))
                    steps.assign(candidate.begin(), candidate.begin() + static_cast<long>(outcome.At) + 1);
                else
                    start += chunk;
            }
            if (chunk == 1 || budget <= 0)
                return steps;
        }
    }

private:
    TfrmMain *W = nullptr;
    TStep *Current = nullptr;
    // The edits typed and not let go, and where each was typed.
    std::map<QString, std::string> Live;
    // Files whose change the user chose not to reload, with their bytes then: until the file
    // changes again its panes and working file may show the older text as unchanged.
    std::map<QString, QByteArray> Declined;
    // Files whose bytes changed during the walk, by the walk or by a save.
    std::set<QString> EverChanged;
    std::vector<std::string> Trace;
    // The trace line of the step under way; questions add lines below it.
    std::size_t StepLine = 0;

    std::vector<TMemoFrame *> Frames() const { return {W->MemoFrame1, W->MemoFrame2, W->MemoFrame3}; }

    // The documents of the panes and the working files.
    QStringList Documents() const
    {
        QStringList documents;
        for (const TMemoFrame *frame : Frames())
            documents << frame->FPredFileName;
        for (int i = 0; i < W->WorkFiles().Count(); ++i)
            documents << W->WorkFiles().Item(i).FileName();
        return documents;
    }

    static bool IsTextPane(const TMemoFrame *frame)
    {
        return !frame->isHidden() && !frame->TMSFMXMemo1->isHidden() && !frame->TMSFMXMemo1->isReadOnly();
    }

    std::string Short(const QString &path) const
    {
        if (path.isEmpty())
            return "-";
        if (path.startsWith(Folder() + QLatin1Char('/')))
            return S(path.mid(Folder().size() + 1));
        return S(QStringLiteral("~") + path.mid(Home.path().size()));
    }

    std::string PaneName(const TMemoFrame *frame) const
    {
        return "pane " + std::to_string(frame->Tag()) + " (" + Short(frame->FPredFileName) + ")";
    }

    void Note(const std::string &text) { Trace[StepLine] += text; }

    // The panes (a changed one marked *) and the working files (a modified one marked +), for
    // the trace.
    std::string Summary() const
    {
        std::string text = "panes";
        for (const TMemoFrame *frame : Frames())
            if (!frame->isHidden())
                text += " " + std::to_string(frame->Tag()) + ":" + Short(frame->FPredFileName) + (frame->Changed() ? "*" : "")
                        + (frame == W->SelectedFrame() ? "<" : "");
        text += "; working files";
        for (int i = 0; i < W->WorkFiles().Count(); ++i)
            text += " " + Short(W->WorkFiles().Item(i).FileName()) + (W->WorkFiles().Item(i).Modified() ? "+" : "");
        return text;
    }

    std::map<QString, QByteArray> ReadDisk() const
    {
        std::map<QString, QByteArray> disk;
        QDirIterator files(Folder(), QDir::Files | QDir::Hidden | QDir::System);
        while (files.hasNext()) {
            const QString path = files.next();
            disk[path] = ReadFile(path);
        }
        return disk;
    }

    TScene Scene() const
    {
        TScene scene;
        const std::vector<TMemoFrame *> frames = Frames();
        for (std::size_t i = 0; i < frames.size(); ++i)
            scene.Panes[i] = {!frames[i]->isHidden(), frames[i]->FPredFileName, frames[i] == W->SelectedFrame()};
        for (int i = 0; i < W->WorkFiles().Count(); ++i)
            scene.Entries.emplace_back(&W->WorkFiles().Item(i), W->WorkFiles().Item(i).FileName());
        return scene;
    }

    // A save earlier in the step may have changed the file under a pane with edits.
    static bool ChangedInStep(const TStep &s, const QString &path)
    {
        const auto before = s.Marks.find(path);
        const bool exists = QFileInfo(path).isFile();
        return before == s.Marks.end() ? exists : WriteMark(path) != before->second;
    }

    // A question names a file by its path, a new document by its name.
    static bool Names(const QString &document, const QString &named)
    {
        return !document.isEmpty() && (document == named || QFileInfo(document).fileName() == named);
    }

    // --- Letting edits go -------------------------------------------------------------------

    // Edits in the text may go. Unless even those a file holds may go (Undo takes them out of
    // the pane whatever the disk holds), an answer about a pane or working file takes nothing
    // off the disk: an edit a file holds stays to be found there.
    void LetGo(const QString &text, const std::string &why, bool evenOnDisk = true)
    {
        const std::map<QString, QByteArray> disk = evenOnDisk ? std::map<QString, QByteArray>() : ReadDisk();
        const auto onDisk = [&disk](const QString &marker) {
            return std::any_of(disk.begin(), disk.end(),
                               [&marker](const auto &file) { return file.second.contains(marker.toUtf8()); });
        };
        std::string gone;
        for (auto it = Live.begin(); it != Live.end();)
            if (text.contains(it->first) && !onDisk(it->first)) {
                gone += " " + S(it->first);
                it = Live.erase(it);
            } else {
                ++it;
            }
        if (!gone.empty())
            Trace.push_back("    lets go" + gone + " (" + why + ")");
    }

    // The file is written over with the user's consent, or by another program: edits that only
    // it holds go. A pane or working file without edits of its own shows what a file held when
    // it was read or saved (this one, or one written over or declined to be reloaded since): it
    // holds nothing of the user's that was not saved.
    void LetGoWhatOnlyTheFileHolds(const QString &path, const std::string &why)
    {
        const QByteArray bytes = ReadFile(path);
        const std::map<QString, QByteArray> disk = ReadDisk();
        std::vector<QString> gone;
        for (const auto &[marker, typed] : Live) {
            if (!bytes.contains(marker.toUtf8()))
                continue;
            bool held = false;
            for (const TMemoFrame *frame : Frames())
                if (IsTextPane(frame) && frame->Changed() && frame->TMSFMXMemo1->Text().contains(marker))
                    held = true;
            for (int i = 0; i < W->WorkFiles().Count(); ++i) {
                const TWorkItem &item = W->WorkFiles().Item(i);
                if (item.Modified() && item.FStream.contains(marker))
                    held = true;
            }
            for (const auto &[file, content] : disk)
                if (file != path && content.contains(marker.toUtf8()))
                    held = true;
            if (!held)
                gone.push_back(marker);
        }
        for (const QString &marker : gone)
            LetGo(marker, why);
    }

    void LetGoShown(const QString &named, bool panes, bool entries, const TMemoFrame *only, const std::string &why)
    {
        QString held;
        if (panes)
            for (const TMemoFrame *frame : Frames())
                if (IsTextPane(frame) && Names(frame->FPredFileName, named) && (!only || frame == only))
                    held += frame->TMSFMXMemo1->Text() + QLatin1Char('\n');
        if (entries)
            for (int i = 0; i < W->WorkFiles().Count(); ++i)
                if (Names(W->WorkFiles().Item(i).FileName(), named))
                    held += W->WorkFiles().Item(i).FStream + QLatin1Char('\n');
        LetGo(held, why, false);
    }

    // --- Questions and dialogs, answered as they come ----------------------------------------

    enum class TQuestion { Text, WorkFile, Reload, Overwrite, Replace, Other };

    static TQuestion Classify(const QString &question, QString &about)
    {
        static const std::pair<TQuestion, QRegularExpression> forms[] = {
            {TQuestion::Text, QRegularExpression(QStringLiteral("^Text of \"(.*)\" has been changed\\. Save changes\\?$"))},
            {TQuestion::WorkFile, QRegularExpression(QStringLiteral("^WorkFile \"(.*)\" has been changed\\. Save changes\\?$"))},
            {TQuestion::Reload, QRegularExpression(QStringLiteral(
                                    "^Module \"(.*)\" time/date changed\\. Reload\\?(\\nText has unsaved changes\\.)?$"))},
            {TQuestion::Overwrite, QRegularExpression(QStringLiteral("^Module \"(.*)\" time/date changed\\. Overwrite\\?$"))},
            {TQuestion::Replace, QRegularExpression(QStringLiteral("^(.*) already exists\\.\\nDo you want to replace it\\?$"))},
        };
        for (const auto &[kind, form] : forms) {
            const QRegularExpressionMatch match = form.match(question);
            if (match.hasMatch()) {
                about = match.captured(1);
                return kind;
            }
        }
        return TQuestion::Other;
    }

    void Answer(const QString &question)
    {
        if (!Current) {
            Prompter.Answers.push_back(TModalResult::Cancel);
            return;
        }
        TStep &s = *Current;
        QString about;
        const TQuestion kind = Classify(question, about);
        const std::string quoted = Quoted(QString(question).replace(Folder() + QLatin1Char('/'), QString()));
        switch (kind) {
        case TQuestion::Text:
            if (!std::any_of(s.TextQuestions.begin(), s.TextQuestions.end(),
                             [&about](const QString &d) { return Names(d, about); }))
                s.Fail(3, "save question about another document", quoted + " is not about what the step acted on");
            break;
        case TQuestion::WorkFile:
            if (!std::any_of(s.WorkFileQuestions.begin(), s.WorkFileQuestions.end(),
                             [&about](const QString &d) { return Names(d, about); }))
                s.Fail(3, "save question about another document", quoted + " is not about what the step acted on");
            break;
        case TQuestion::Reload:
            if (!s.MakesCurrent || !(EverChanged.count(about) || ChangedInStep(s, about)))
                s.Fail(3, "reload question out of place", quoted + " asked in a step that shows no file changed on disk");
            break;
        case TQuestion::Overwrite:
            if (!s.Overwrites.contains(about))
                s.Fail(3, "overwrite question about another document", quoted + " is not about a document being saved");
            break;
        case TQuestion::Replace:
            if (!std::any_of(s.Chosen.begin(), s.Chosen.end(),
                             [&about](const QString &c) { return about.startsWith(c + QLatin1Char('.')); }))
                s.Fail(3, "replace question out of place", quoted + " is not about a name given in a save dialog");
            break;
        case TQuestion::Other: s.Fail(3, "unexpected question", quoted + " was not expected at all"); break;
        }

        // A question stands: auto save may tick meanwhile.
        std::string tick;
        if (s.Pick(2) == 0)
            tick = TickWhileAsked(quoted);

        const TMsgDlgButtons buttons = Prompter.QuestionButtons.back();
        std::vector<TModalResult> offered;
        for (const auto &[button, result] : {std::pair{TMsgDlgBtn::Yes, TModalResult::Yes},
                                             std::pair{TMsgDlgBtn::No, TModalResult::No},
                                             std::pair{TMsgDlgBtn::Cancel, TModalResult::Cancel}})
            if (buttons.Has(button))
                offered.push_back(result);
        const TModalResult answer = offered.empty() ? TModalResult::Cancel : offered[s.Pick(offered.size())];
        Prompter.Answers.push_back(answer);
        Trace.push_back("    ? " + quoted + tick + " -> " + AnswerName(answer));

        switch (kind) {
        case TQuestion::Text:
        case TQuestion::WorkFile:
            if (answer == TModalResult::No) {
                // The pane asked about, where the step has one; every pane on the document else.
                const TMemoFrame *only =
                    kind == TQuestion::Text && s.Concerned && Names(s.Concerned->FPredFileName, about) ? s.Concerned : nullptr;
                LetGoShown(about, true, kind == TQuestion::WorkFile, only, "answered No");
            } else if (answer == TModalResult::Yes) {
                for (const QString &document : Documents())
                    if (Names(document, about)) {
                        s.MayWrite << document;
                        s.Overwrites << document;
                    }
                s.SaveDialog = true;
            }
            break;
        case TQuestion::Overwrite:
        case TQuestion::Replace:
            if (answer == TModalResult::Yes) {
                LetGoWhatOnlyTheFileHolds(about, "file written over with consent");
                s.MayWrite << about;
            }
            break;
        case TQuestion::Reload:
            if (answer == TModalResult::Yes)
                LetGoShown(about, true, true, nullptr, "reloaded");
            else
                Declined[about] = QFileInfo(about).isFile() ? ReadFile(about) : QByteArray("\0gone", 5);
            break;
        case TQuestion::Other: break;
        }
    }

    // While any question stands, its answer decides what is written: a tick writes nothing.
    std::string TickWhileAsked(const std::string &quoted)
    {
        TStep &s = *Current;
        const std::map<QString, QByteArray> before = ReadDisk();
        W->AutosaveTimerTimer();
        const std::map<QString, QByteArray> after = ReadDisk();
        std::set<QString> paths;
        for (const auto &[path, bytes] : before)
            paths.insert(path);
        for (const auto &[path, bytes] : after)
            paths.insert(path);
        for (const QString &path : paths) {
            const auto b = before.find(path);
            const auto a = after.find(path);
            if (b == before.end() || a == after.end() || b->second != a->second)
                s.Fail(4, "auto save wrote while asked",
                       "an auto-save tick wrote " + Short(path) + " while " + quoted + " stood");
        }
        return " [tick]";
    }

    TFileDialogResult FileDialog(const TFileDialogRequest &request)
    {
        if (!Current)
            return {};
        TStep &s = *Current;
        const bool open = request.Title == QLatin1String("Open File");
        if (open ? !s.OpenDialog : !s.SaveDialog)
            s.Fail(3, "dialog out of place", "the dialog \"" + S(request.Title) + "\" was not expected");
        const std::map<QString, QByteArray> disk = ReadDisk();
        std::vector<QString> files;
        for (const auto &[path, bytes] : disk)
            files.push_back(path);
        if (open) {
            if (files.empty() || s.Pick(8) == 0) {
                Trace.push_back("    open dialog -> cancel");
                return {};
            }
            const QString file = files[s.Pick(files.size())];
            Trace.push_back("    open dialog -> " + Short(file));
            return {true, file, request.FilterIndex};
        }

        // Names that collide with what the window holds come often.
        std::vector<QString> held;
        for (const TMemoFrame *frame : Frames())
            if (!frame->isHidden() && !frame->FPredFileName.isEmpty())
                held.push_back(frame->FPredFileName);
        for (int i = 0; i < W->WorkFiles().Count(); ++i)
            held.push_back(W->WorkFiles().Item(i).FileName());
        const QStringList filters = request.Filter.split(QLatin1Char('|'));
        const auto filterOf = [&filters](const QString &pattern) {
            for (qsizetype i = 1; i < filters.size(); i += 2)
                if (filters[i] == pattern)
                    return static_cast<int>(i / 2 + 1);
            return 0;
        };
        TFileDialogResult result{true, QString(), request.FilterIndex};
        switch (s.Pick(6)) {
        case 0:
            Trace.push_back("    save dialog -> cancel");
            return {};
        case 1: result.FileName = request.Folder + QLatin1Char('/') + request.FileName; break;
        case 2: result.FileName = files.empty() ? Folder() + "/a.txt" : files[s.Pick(files.size())]; break;
        case 3: result.FileName = Folder() + (s.Pick(2) == 0 ? "/d.txt" : "/e.txt"); break;
        case 4: {
            result.FileName = held.empty() ? Folder() + "/b.txt" : held[s.Pick(held.size())];
            // A name without extension stays as typed under the PHP filter, which adds none.
            if (QFileInfo(result.FileName).suffix().isEmpty())
                result.FilterIndex = filterOf(QStringLiteral("*.php"));
            break;
        }
        default: {
            // A unit's name typed without its extension, which the Pascal filter adds back.
            std::vector<QString> units;
            for (const QString &file : files)
                if (file.endsWith(QLatin1String(".pas")))
                    units.push_back(file.chopped(4));
            result.FileName = units.empty() ? request.Folder + QLatin1Char('/') + request.FileName : units[s.Pick(units.size())];
            result.FilterIndex = filterOf(QStringLiteral("*.pas"));
            break;
        }
        }
        Trace.push_back("    save dialog -> " + Short(result.FileName) + " (filter " + std::to_string(result.FilterIndex) + ")");
        s.Chosen << result.FileName;
        s.MayWrite << result.FileName;
        // A dialog that is answered with an existing file has asked to replace it.
        if (QFileInfo(result.FileName).isFile())
            LetGoWhatOnlyTheFileHolds(result.FileName, "replaced in the save dialog");
        return result;
    }

    // --- The actions ----------------------------------------------------------------------

    TMemoFrame *PickPane(TStep &s, bool (*fits)(const TMemoFrame *))
    {
        std::vector<TMemoFrame *> panes;
        for (TMemoFrame *frame : Frames())
            if (fits(frame))
                panes.push_back(frame);
        return panes.empty() ? nullptr : panes[s.Pick(panes.size())];
    }

    static bool Shown(const TMemoFrame *frame) { return !frame->isHidden(); }

    const TWorkItem *PickEntry(TStep &s)
    {
        const int count = W->WorkFiles().Count();
        return count == 0 ? nullptr : &W->WorkFiles().Item(static_cast<int>(s.Pick(static_cast<std::size_t>(count))));
    }

    // A pane that takes another document asks first about its own.
    void LoadsIntoSelected(TStep &s)
    {
        if (const TMemoFrame *selected = W->SelectedFrame()) {
            s.Concerned = selected;
            s.TextQuestions << selected->FPredFileName;
        }
    }

    void ActType(TStep &s)
    {
        TMemoFrame *frame = PickPane(s, IsTextPane);
        if (!frame)
            return Note(" (no text pane)");
        Note(" into " + PaneName(frame));
        ClickPane(*W, frame);
        if (!IsTextPane(frame))
            return Note(" (gone)");
        // A place that splits no earlier edit, so that each stays findable.
        const QStringList lines = frame->TMSFMXMemo1->Text().split(QLatin1Char('\n'));
        const int line = static_cast<int>(s.Pick(static_cast<std::size_t>(lines.size())));
        const QString text = QString(lines[line]).remove(QLatin1Char('\r'));
        std::vector<int> columns;
        static const QRegularExpression marker(QStringLiteral("Q\\d+Z"));
        for (int column = 0; column <= text.size(); ++column) {
            bool inside = false;
            for (QRegularExpressionMatchIterator it = marker.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                inside = inside || (column > m.capturedStart() && column < m.capturedEnd());
            }
            if (!inside)
                columns.push_back(column);
        }
        const int column = columns[s.Pick(columns.size())];
        frame->TMSFMXMemo1->SetCaret(column, line);
        const QString typed = QStringLiteral("Q%1Z").arg(s.Number);
        Type(frame, typed);
        Note(" at " + std::to_string(line) + ":" + std::to_string(column) + ": " + S(typed));
        if (frame->TMSFMXMemo1->Text().contains(typed))
            Live[typed] = "typed at step " + std::to_string(s.Number) + " into " + PaneName(frame);
        else
            Note(" (not taken)");
    }

    void ActUndo(TStep &)
    {
        TMemoFrame *frame = W->SelectedFrame();
        if (!frame || !W->actUndo->isEnabled())
            return Note(" (off)");
        Note(" in " + PaneName(frame));
        const QString before = frame->TMSFMXMemo1->Text();
        W->actUndo->trigger();
        const QString after = frame->TMSFMXMemo1->Text();
        QString undone;
        for (const auto &[typed, where] : Live)
            if (before.contains(typed) && !after.contains(typed))
                undone += typed + QLatin1Char(' ');
        LetGo(undone, "undone");
    }

    void ActClickEntry(TStep &s)
    {
        const TWorkItem *item = PickEntry(s);
        if (!item)
            return Note(" (none)");
        Note(" " + Short(item->FileName()));
        LoadsIntoSelected(s);
        ClickTreeItem(W->TreeView1, item->TreeViewItem());
    }

    QTreeWidgetItem *PickListedFile(TStep &s)
    {
        std::vector<QTreeWidgetItem *> listed;
        const QTreeWidgetItem *folder = W->TreeView1->topLevelItem(1);
        for (int i = 0; folder && i < folder->childCount(); ++i)
            if (!folder->child(i)->data(0, Qt::UserRole).toString().isEmpty())
                listed.push_back(folder->child(i));
        return listed.empty() ? nullptr : listed[s.Pick(listed.size())];
    }

    void ActClickFile(TStep &s)
    {
        QTreeWidgetItem *item = PickListedFile(s);
        if (!item)
            return Note(" (none)");
        Note(" " + S(item->text(0)));
        LoadsIntoSelected(s);
        ClickTreeItem(W->TreeView1, item);
    }

    void ActDoubleClickFile(TStep &s)
    {
        QTreeWidgetItem *item = PickListedFile(s);
        if (!item)
            return Note(" (none)");
        Note(" " + S(item->text(0)));
        LoadsIntoSelected(s);
        DoubleClickTreeItem(W->TreeView1, item);
    }

    void ActSplit(TStep &s)
    {
        TMemoFrame *frame = PickPane(s, [](const TMemoFrame *f) { return f->btnSplitEditor->isVisible(); });
        if (!frame)
            return Note(" (no split button)");
        Note(" " + PaneName(frame));
        QTest::mouseClick(frame->btnSplitEditor, Qt::LeftButton);
    }

    void ActClosePane(TStep &s)
    {
        TMemoFrame *frame = PickPane(s, Shown);
        if (!frame)
            return Note(" (none)");
        Note(" " + PaneName(frame));
        s.ClosedPane = frame->Tag();
        s.Concerned = frame;
        s.TextQuestions << frame->FPredFileName;
        QTest::mouseClick(frame->btnCloseFrame, Qt::LeftButton);
    }

    void ActCloseEntry(TStep &s)
    {
        const TWorkItem *item = PickEntry(s);
        if (!item)
            return Note(" (none)");
        Note(" " + Short(item->FileName()));
        s.ClosedEntry = item;
        s.ClosedEntryName = item->FileName();
        s.WorkFileQuestions << item->FileName();
        s.TextQuestions << item->FileName();
        W->WorkFiles().ItemMouseEnter(item->TreeViewItem());
        TImage *close = item->CloseImage();
        if (!close || close->isHidden())
            return Note(" (no close icon)");
        QTest::mouseClick(close, Qt::LeftButton);
    }

    void ActNew(TStep &s)
    {
        LoadsIntoSelected(s);
        W->actNewFile->trigger();
    }

    void ActOpen(TStep &s)
    {
        LoadsIntoSelected(s);
        s.OpenDialog = true;
        W->actOpenFile->trigger();
    }

    // The selected pane's document may be written, and asked about when it changed on disk.
    void SavesSelected(TStep &s)
    {
        s.SaveDialog = true;
        if (const TMemoFrame *selected = W->SelectedFrame()) {
            Note(" " + PaneName(selected));
            s.MayWrite << selected->FPredFileName;
            s.Overwrites << selected->FPredFileName;
        }
    }

    void ActSave(TStep &s)
    {
        SavesSelected(s);
        if (!W->actSaveFile->isEnabled())
            Note(" (off)");
        W->actSaveFile->trigger();
    }

    void ActSaveAs(TStep &s)
    {
        SavesSelected(s);
        if (!W->actSaveAs->isEnabled())
            Note(" (off)");
        W->actSaveAs->trigger();
    }

    void ActSaveAll(TStep &s)
    {
        s.SaveDialog = true;
        s.MayWrite << Documents();
        s.Overwrites << Documents();
        W->actSaveAll->trigger();
    }

    void ActTick(TStep &s)
    {
        if (const TMemoFrame *selected = W->SelectedFrame()) {
            Note(" " + PaneName(selected));
            s.MayWrite << selected->FPredFileName;
        }
        W->AutosaveTimerTimer();
    }

    void ActClickPane(TStep &s)
    {
        TMemoFrame *frame = PickPane(s, Shown);
        if (!frame)
            return Note(" (none)");
        Note(" " + PaneName(frame));
        ClickPane(*W, frame);
    }

    // Another program writes while the window's own saves are still being told apart from
    // outside changes: that write would pass for the window's own. A real user is never
    // that quick, so the walk waits for the watcher to be idle first.
    void WaitForWatcher()
    {
        const TMonitoring *watcher = W->Monitoring();
        EXPECT_TRUE(QTest::qWaitFor([watcher] { return !watcher->TimerActive(); }, 10000));
    }

    // The watcher tells of a change half a second after it; the walk lets it. A change it did
    // not hear of is noted in the trace.
    void LetWatcherDeliver(const QString &path)
    {
        const TMonitoring *watcher = W->Monitoring();
        if (!watcher->IsWatched(path))
            return;
        // A loaded machine (a sanitizer run beside others) may take its time to tell.
        if (!QTest::qWaitFor([watcher, &path] { return watcher->TimerActive() || watcher->IsChangeWaiting(path); }, 10000))
            Note(" (the watcher heard nothing)");
        if (!QTest::qWaitFor([watcher, &path] { return !watcher->TimerActive() && !watcher->IsChangeWaiting(path); }, 10000))
            Note(" (the watcher kept it)");
        QApplication::processEvents();
    }

    void ActChangeOnDisk(TStep &s)
    {
        // Existing files, and files a pane or working file names that are gone or not yet written.
        std::set<QString> candidates;
        for (const auto &[path, bytes] : s.Disk)
            candidates.insert(path);
        for (const TMemoFrame *frame : Frames())
            if (!frame->isHidden() && frame->FPredFileName.startsWith(Folder() + QLatin1Char('/')))
                candidates.insert(frame->FPredFileName);
        for (int i = 0; i < W->WorkFiles().Count(); ++i)
            if (W->WorkFiles().Item(i).FileName().startsWith(Folder() + QLatin1Char('/')))
                candidates.insert(W->WorkFiles().Item(i).FileName());
        if (candidates.empty())
            return Note(" (no file)");
        const std::vector<QString> paths(candidates.begin(), candidates.end());
        const QString path = paths[s.Pick(paths.size())];
        const QString number = QString::number(s.Number);
        const QString texts[] = {QString(), "disk " + number, "disk " + number + "\nmore\n"};
        const QByteArray text = texts[s.Pick(std::size(texts))].toUtf8();
        Note(" " + Short(path) + " to " + Quoted(QString::fromUtf8(text)));
        WaitForWatcher();
        LetGoWhatOnlyTheFileHolds(path, "changed by another program");
        s.MayWrite << path;
        WriteFile(path, text);
        LetWatcherDeliver(path);
    }

    void ActDeleteOnDisk(TStep &s)
    {
        if (s.Disk.empty())
            return Note(" (no file)");
        auto it = s.Disk.begin();
        std::advance(it, static_cast<long>(s.Pick(s.Disk.size())));
        const QString path = it->first;
        Note(" " + Short(path));
        WaitForWatcher();
        LetGoWhatOnlyTheFileHolds(path, "deleted by another program");
        s.MayWrite << path;
        QFile::remove(path);
        LetWatcherDeliver(path);
    }

    // --- One step and its checks -----------------------------------------------------------

    static std::mt19937_64 StepGenerator(std::uint64_t seed, int number)
    {
        std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                               static_cast<std::uint32_t>(number)};
        return std::mt19937_64(sequence);
    }

    std::vector<TFailure> RunStep(std::uint64_t seed, int number)
    {
        TStep s;
        s.Number = number;
        s.Rng = StepGenerator(seed, number);
        // Idle time between two things the user does.
        W->UpdateActions();
        s.Before = Scene();
        s.Disk = ReadDisk();
        for (const auto &[path, bytes] : s.Disk)
            s.Marks[path] = WriteMark(path);
        int total = 0;
        for (const TAction &action : Actions())
            total += action.Weight;
        int roll = static_cast<int>(s.Pick(static_cast<std::size_t>(total)));
        const TAction *action = &Actions().front();
        for (const TAction &candidate : Actions()) {
            if (roll < candidate.Weight) {
                action = &candidate;
                break;
            }
            roll -= candidate.Weight;
        }
        s.MakesCurrent = action->MakesCurrent;
        Trace.push_back("#" + std::to_string(number) + " " + action->Name);
        StepLine = Trace.size() - 1;
        Current = &s;
        (this->*action->Run)(s);
        Settle();
        for (const QString &message : Prompter.Messages)
            Trace.push_back("    message: " + S(message));
        Prompter.Messages.clear();
        Trace.push_back("    => " + Summary());
        Check(s);
        Current = nullptr;
        return s.Failures;
    }

    void Settle()
    {
        QApplication::processEvents();
        TfrmMain *w = W;
        if (!QTest::qWaitFor([w] { return !w->Loading() && !w->FilesTree().Busy(); }, 60000))
            Note(" (the window stayed busy)");
        QApplication::processEvents();
    }

    void Check(TStep &s)
    {
        const std::map<QString, QByteArray> disk = ReadDisk();
        const TScene after = Scene();
        const std::vector<TMemoFrame *> frames = Frames();
        auto &items = W->WorkFiles();

        // What the files became in this step.
        std::set<QString> touched;
        for (const auto &[path, bytes] : s.Disk) {
            const auto now = disk.find(path);
            if (now == disk.end() || now->second != bytes)
                touched.insert(path);
        }
        for (const auto &[path, bytes] : disk)
            if (!s.Disk.count(path))
                touched.insert(path);
        for (const auto &[path, mark] : s.Marks)
            if (WriteMark(path) != mark)
                EverChanged.insert(path);
        for (const QString &path : touched) {
            EverChanged.insert(path);
            const bool asked = s.MayWrite.contains(path)
                               || std::any_of(s.Chosen.begin(), s.Chosen.end(), [&path](const QString &c) {
                                      return path.startsWith(c + QLatin1Char('.'));
                                  });
            if (!asked)
                s.Fail(4, "unsaved write", Short(path) + " was written though the user saved nothing there");
        }
        for (auto it = Declined.begin(); it != Declined.end();) {
            const auto now = disk.find(it->first);
            const bool same = now == disk.end() ? it->second == QByteArray("\0gone", 5) : now->second == it->second;
            it = same ? std::next(it) : Declined.erase(it);
        }

        // 1. Every edit is somewhere.
        for (const auto &[typed, where] : Live) {
            bool found = false;
            for (const auto &[path, bytes] : disk)
                found = found || bytes.contains(typed.toUtf8());
            for (const TMemoFrame *frame : frames)
                found = found || (IsTextPane(frame) && frame->TMSFMXMemo1->Text().contains(typed));
            for (int i = 0; i < items.Count(); ++i)
                found = found || items.Item(i).FStream.contains(typed);
            if (!found)
                s.Fail(1, "edit lost", "the edit " + S(typed) + " (" + where + ") is nowhere: not on disk, in no pane, in no working file");
        }

        // 2. What is shown as unchanged is the file. A new document was never read from a file:
        // one that another program makes under its made-up name is not its text.
        const auto fileText = [&disk](const QString &path, QString &text) {
            const auto it = disk.find(path);
            if (it == disk.end())
                return false;
            text = QString::fromUtf8(it->second);
            return true;
        };
        for (const TMemoFrame *frame : frames) {
            QString text;
            if (!IsTextPane(frame) || frame->FDiskDigest.isEmpty() || frame->Changed() || frame->FFileChanged
                || Declined.count(frame->FPredFileName) || !fileText(frame->FPredFileName, text))
                continue;
            if (frame->TMSFMXMemo1->Text() != text)
                s.Fail(2, "pane shows other text",
                       PaneName(frame) + " shows " + Quoted(frame->TMSFMXMemo1->Text())
                           + " as unchanged, but the file holds " + Quoted(text));
        }
        for (int i = 0; i < items.Count(); ++i) {
            const TWorkItem &item = items.Item(i);
            QString text;
            // A file kept in the hexadecimal view keeps that view's text, not the file's.
            if (!item.HasText() || item.FDiskDigest.isEmpty() || item.Modified() || item.FFileChanged
                || item.FEncoding == QLatin1String("Hex") || Declined.count(item.FileName())
                || !fileText(item.FileName(), text))
                continue;
            if (item.FStream != text)
                s.Fail(2, "working file holds other text",
                       "the working file " + Short(item.FileName()) + " holds " + Quoted(item.FStream)
                           + " as unchanged, but the file holds " + Quoted(text));
        }

        // 3. A close closes its own pane or working file only; no pane goes otherwise.
        const auto entryGone = [&after](const TWorkItem *item) {
            return std::none_of(after.Entries.begin(), after.Entries.end(),
                                [item](const auto &entry) { return entry.first == item; });
        };
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const TPaneState &was = s.Before.Panes[i];
            const TPaneState &is = after.Panes[i];
            const std::string pane = "pane " + std::to_string(i + 1) + " (" + Short(was.Document) + ")";
            // An entry's close icon closes the selected pane alone, and that only when it shows
            // the entry's document; a pane on that document may take the name it is saved under.
            const bool closedHere = s.ClosedPane == static_cast<int>(i + 1);
            const bool entrysDocument =
                s.ClosedEntry && !s.ClosedEntryName.isEmpty() && was.Document == s.ClosedEntryName;
            if (was.Visible && !is.Visible && !closedHere && !(entrysDocument && was.Selected))
                s.Fail(3, "close hid another pane", pane + " was closed by this step");
            if ((s.ClosedPane || s.ClosedEntry) && !closedHere && !entrysDocument && was.Visible && is.Visible
                && was.Document != is.Document)
                s.Fail(3, "close changed another pane", pane + " now shows " + Short(is.Document));
        }
        if (s.ClosedPane || s.ClosedEntry) {
            const QString closedDocument = s.ClosedPane ? s.Before.Panes[static_cast<std::size_t>(s.ClosedPane - 1)].Document
                                                        : s.ClosedEntryName;
            for (const auto &[item, name] : s.Before.Entries)
                if (item != s.ClosedEntry && name != closedDocument && entryGone(item))
                    s.Fail(3, "close removed another working file", "the working file " + Short(name) + " went too");
        }
    }
};

// Steps 0 to count - 1.
std::vector<int> FirstSteps(int count)
{
    std::vector<int> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(i);
    return steps;
}

// "0-59" or "3,7,12-15", as failure reports print them.
std::vector<int> ParseSteps(const QByteArray &text)
{
    std::vector<int> steps;
    for (const QByteArray &part : text.split(',')) {
        const QList<QByteArray> ends = part.trimmed().split('-');
        const int first = ends.front().toInt();
        const int last = ends.back().toInt();
        for (int n = first; n <= last; ++n)
            steps.push_back(n);
    }
    return steps;
}

TEST_F(UserWalkTest, EveryStepKeepsEditsShowsFilesAsTheyAreAndWritesOnlyWhatWasSaved)
{
    const int length = qEnvironmentVariableIsSet("QB_WALK_LENGTH") ? qEnvironmentVariableIntValue("QB_WALK_LENGTH") : 60;
    if (qEnvironmentVariableIsSet("QB_WALK_SEED")) {
        const std::uint64_t seed = qgetenv("QB_WALK_SEED").toULongLong();
        const std::vector<int> steps =
            qEnvironmentVariableIsSet("QB_WALK_STEPS") ? ParseSteps(qgetenv("QB_WALK_STEPS")) : FirstSteps(length);
        const TOutcome outcome = Walk(seed, steps);
        if (outcome.Failed)
            ADD_FAILURE() << Report(seed, steps, outcome);
        else
            std::cout << "seed " << seed << ": " << steps.size() << " steps passed\n";
        return;
    }

    const int seconds = qEnvironmentVariableIntValue("QB_WALK_SECONDS");
    if (seconds <= 0) {
        for (const std::uint64_t seed : {1, 2, 3, 4, 5}) {
            const std::vector<int> steps = FirstSteps(30);
            const TOutcome outcome = Walk(seed, steps);
            if (outcome.Failed)
                ADD_FAILURE() << Report(seed, steps, outcome);
        }
        return;
    }

    // A long run: fresh seeds until the time is up, each failure cut short and told.
    QElapsedTimer clock;
    clock.start();
    std::random_device device;
    int walks = 0, failed = 0;
    long long walked = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) | device();
        // A crash reports nothing: the seed under way is on the last line.
        std::cout << "walking seed " << seed << std::endl;
        const std::vector<int> steps = FirstSteps(length);
        const TOutcome outcome = Walk(seed, steps);
        ++walks;
        walked += outcome.Failed ? static_cast<long long>(outcome.At) + 1 : static_cast<long long>(steps.size());
        if (!outcome.Failed)
            continue;
        ++failed;
        const std::vector<int> shrunk =
            Shrink(seed, std::vector<int>(steps.begin(), steps.begin() + static_cast<long>(outcome.At) + 1),
                   outcome.Failures.front().Kind, 120);
        const TOutcome replay = Walk(seed, shrunk);
        ADD_FAILURE() << "[" << outcome.Failures.front().Kind << "] "
                      << (replay.Failed ? Report(seed, shrunk, replay) : Report(seed, steps, outcome));
    }
    std::cout << walks << " walks, " << walked << " steps, " << failed << " failed\n";
}

} // namespace
