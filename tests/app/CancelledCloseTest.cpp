// The window's close asks about every changed document before it lets any go: a Cancel, or a
// Yes whose save does not go through, at any question leaves each document as it was (its text,
// undo history, changed mark and parked edits). A No takes effect only when the window closes.
#include "MainWindowFixture.h"

#include "uWorkFiles.h"

#include <QAction>
#include <deque>
#include <functional>

namespace {

// A document with unsaved edits when the close begins.
struct TDocument {
    QString File;   // empty for a new document
    int Pane = 0;   // the pane that shows it, 0 when it is parked in the working files
    QString Original;
    QString Edited;
    // Checked by saving it after the close was refused; a second pane on the same file would
    // then see the file as changed on disk.
    bool SaveAfterwards = true;
};

// Documents set up in the window, and the close questions they make, in order.
struct TScene {
    std::vector<TDocument> Documents;
    QStringList Questions;
};

class CancelledCloseTest : public MainWindowFixture {
protected:
    static QString SaveQuestion(const QString &name)
    {
        return "Text of \"" + name + "\" has been changed. Save changes?";
    }

    static QString WorkFilesQuestion() { return QStringLiteral("There are some unsaved WorkFiles. Save changes?"); }

    void OpenByDialog(TfrmMain &w, const QString &file)
    {
        Prompter.FileAnswers = {{true, file, 1}};
        w.actOpenFile->trigger();
        WaitForListings(w);
    }

    static std::string Text(TMemoFrame *frame) { return frame->TMSFMXMemo1->Text().toStdString(); }

    QString Folder() const { return Home.path() + "/d"; }

public:
    // The scenes, which the table of cases names.

    // `quillborn d/a.txt d/b.txt`; a.txt is typed in, b.txt is clicked in the folder list and
    // typed in: a.txt waits in the working files, b.txt is in the pane.
    TScene ParkedAndShown()
    {
        const QString a = MakeFile("d/a.txt", "a\n");
        const QString b = MakeFile("d/b.txt", "b\n");
        TfrmMain &w = Restart({a, b});
        Type(w.MemoFrame2, "A");
        ClickInFolderList(w, "b.txt");
        Type(w.MemoFrame2, "B");
        return {{{a, 0, "a\n", "Aa\n"}, {b, 2, "b\n", "Bb\n"}}, {SaveQuestion(b), WorkFilesQuestion()}};
    }

    // Split panes: the left one shows b.txt (clicked in the folder list), the right one a.txt.
    TScene TwoPanesTwoFiles()
    {
        const QString a = MakeFile("d/a.txt", "a\n");
        const QString b = MakeFile("d/b.txt", "b\n");
        TfrmMain &w = Restart({a});
        w.actSplitEditorExecute(2);
        ClickInFolderList(w, "b.txt");
        EXPECT_EQ(w.MemoFrame1->FPredFileName, b);
        Type(w.MemoFrame1, "B");
        Type(w.MemoFrame2, "A");
        return {{{b, 1, "b\n", "Bb\n"}, {a, 2, "a\n", "Aa\n"}}, {SaveQuestion(b), SaveQuestion(a)}};
    }

    // Split panes on one file, each with edits of its own.
    TScene TwoPanesOneFile()
    {
        const QString a = MakeFile("d/a.txt", "a\n");
        TfrmMain &w = Restart({a});
        w.actSplitEditorExecute(2);
        Type(w.MemoFrame1, "L");
        Type(w.MemoFrame2, "R");
        return {{{a, 1, "a\n", "La\n"}, {a, 2, "a\n", "Ra\n", false}}, {SaveQuestion(a), SaveQuestion(a)}};
    }

    // A new document typed in and then parked by File > Open; the opened file typed in.
    TScene NewDocumentParked()
    {
        const QString a = MakeFile("d/a.txt", "a\n");
        TfrmMain &w = Restart();
        Type(w.MemoFrame2, "N");
        OpenByDialog(w, a);
        Type(w.MemoFrame2, "A");
        return {{{QString(), 0, "", "N"}, {a, 2, "a\n", "Aa\n"}}, {SaveQuestion(a), WorkFilesQuestion()}};
    }

    // Split panes: the left one shows a.txt, the right one a new document (File > New File).
    TScene FileAndNewDocument()
    {
        const QString a = MakeFile("d/a.txt", "a\n");
        TfrmMain &w = Restart({a});
        w.actSplitEditorExecute(2);
        ClickPane(w, w.MemoFrame2);
        w.actNewFile->trigger();
        Type(w.MemoFrame1, "A");
        Type(w.MemoFrame2, "N");
        const QString untitled = QFileInfo(w.MemoFrame2->FPredFileName).fileName();
        return {{{a, 1, "a\n", "Aa\n"}, {QString(), 2, "", "N"}}, {SaveQuestion(a), SaveQuestion(untitled)}};
    }

protected:
    // The files a closed window must not have touched.
    void ExpectNothingWritten(const TScene &scene, const std::string &trace)
    {
        for (const TDocument &d : scene.Documents) {
            if (!d.File.isEmpty()) {
                EXPECT_EQ(ReadFile(d.File).toStdString(), d.Original.toStdString()) << trace;
            }
        }
        EXPECT_FALSE(QFileInfo::exists(Home.path() + "/new.txt")) << trace;
        const QStringList untitled = QDir(UserFolder()).entryList({"Untitled*"}, QDir::Files);
        EXPECT_TRUE(untitled.isEmpty()) << trace << " " << untitled.join(' ').toStdString();
    }

    // Every document still has its edits, its undo history and its changed mark, and File >
    // Save writes them.
    void ExpectKept(TfrmMain &w, const std::vector<TDocument> &documents, const std::string &trace)
    {
        for (const TDocument &d : documents) {
            if (d.Pane == 0) {
                const QString name = d.File.isEmpty() ? UntitledParked(w) : d.File;
                const TWorkItem *item = w.WorkFiles().WorkItemByFileName(name);
                ASSERT_NE(item, nullptr) << trace;
                EXPECT_TRUE(item->Modified()) << trace;
                EXPECT_EQ(item->FStream.toStdString(), d.Edited.toStdString()) << trace;
                continue;
            }
            TMemoFrame *f = w.GetMemoFrameByTag(d.Pane);
            ClickPane(w, f);
            const std::string where = trace + ", pane " + std::to_string(d.Pane);
            EXPECT_EQ(Text(f), d.Edited.toStdString()) << where;
            EXPECT_TRUE(f->Changed()) << where;
            w.UpdateActions();
            EXPECT_TRUE(w.actSaveFile->isEnabled()) << where;
            EXPECT_TRUE(w.actUndo->isEnabled()) << where;
            w.actUndo->trigger();
            EXPECT_EQ(Text(f), d.Original.toStdString()) << where;
            w.UpdateActions();
            w.actRedo->trigger();
            EXPECT_EQ(Text(f), d.Edited.toStdString()) << where;
        }
        // The pane documents first: showing a parked one parks the pane's.
        for (const bool parked : {false, true})
            for (const TDocument &d : documents) {
                if ((d.Pane == 0) != parked || !d.SaveAfterwards)
                    continue;
                if (parked)
                    ClickWorkingFile(w, d.File.isEmpty() ? UntitledParked(w) : d.File);
                else
                    ClickPane(w, w.GetMemoFrameByTag(d.Pane));
                TMemoFrame *f = w.SelectedFrame();
                EXPECT_EQ(Text(f), d.Edited.toStdString()) << trace;
                const QString target = d.File.isEmpty() ? Home.path() + "/new.txt" : d.File;
                if (d.File.isEmpty())
                    Prompter.FileAnswers = {{true, target, 1}};
                w.UpdateActions();
                w.actSaveFile->trigger();
                EXPECT_EQ(ReadFile(target).toStdString(), d.Edited.toStdString()) << trace;
                EXPECT_FALSE(f->Changed()) << trace;
                QFile::remove(Home.path() + "/new.txt");
            }
    }

    // The name of the parked new document.
    static QString UntitledParked(TfrmMain &w)
    {
        for (int i = 0; i < w.WorkFiles().Count(); ++i)
            if (w.WorkFiles().Item(i).Modified() && w.WorkFiles().Item(i).FileName().contains("Untitled"))
                return w.WorkFiles().Item(i).FileName();
        return {};
    }
};

// Two documents with edits, each close question answered, in every arrangement of panes and
// working files.
TEST_F(CancelledCloseTest, OnlyAWindowThatClosesLetsEditsGo)
{
    using TSetUp = TScene (CancelledCloseTest::*)();
    struct TCase {
        const char *Name;
        TSetUp SetUp;
        std::deque<TModalResult> Answers;
        // The Save As dialog of a new document: cancelled when empty; a name in a missing
        // folder, which cannot be written.
        bool SaveAsIntoMissingFolder;
        bool Closes;
        bool FirstWritten; // the document asked about first was saved by its Yes
        const char *Message; // the start of the one message told, or empty
    };
    using R = TModalResult;
    const TSetUp parkedAndShown = &CancelledCloseTest::ParkedAndShown;
    const TSetUp twoPanes = &CancelledCloseTest::TwoPanesTwoFiles;
    const TSetUp oneFile = &CancelledCloseTest::TwoPanesOneFile;
    const TSetUp newParked = &CancelledCloseTest::NewDocumentParked;
    const TSetUp newShown = &CancelledCloseTest::FileAndNewDocument;
    const TCase cases[] = {
        {"parked and shown: No, Cancel", parkedAndShown, {R::No, R::Cancel}, false, false, false, ""},
        {"parked and shown: No, No", parkedAndShown, {R::No, R::No}, false, true, false, ""},
        {"parked and shown: Yes, Cancel", parkedAndShown, {R::Yes, R::Cancel}, false, false, true, ""},
        {"two panes: No, Cancel", twoPanes, {R::No, R::Cancel}, false, false, false, ""},
        {"two panes: No, No", twoPanes, {R::No, R::No}, false, true, false, ""},
        {"two panes: Yes, Cancel", twoPanes, {R::Yes, R::Cancel}, false, false, true, ""},
        {"two panes, one file: No, Cancel", oneFile, {R::No, R::Cancel}, false, false, false, ""},
        {"two panes, one file: No, No", oneFile, {R::No, R::No}, false, true, false, ""},
        // Yes at the working files' question saves the new document: its Save As is cancelled.
        {"new document parked: No, Yes not saved", newParked, {R::No, R::Yes}, false, false, false, ""},
        {"new document parked: No, No", newParked, {R::No, R::No}, false, true, false, ""},
        // Yes at the new document's own question: its Save As names a folder that is not there.
        {"new document shown: No, Yes failing", newShown, {R::No, R::Yes}, true, false, false, "Error: Save file: "},
        {"new document shown: No, No", newShown, {R::No, R::No}, false, true, false, ""},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        QDir(Folder()).removeRecursively();
        QDir(UserFolder()).removeRecursively();
        const TScene scene = (this->*c.SetUp)();
        TfrmMain &w = *Window;
        Prompter.Questions.clear();
        Prompter.Messages.clear();
        Prompter.FileRequests.clear();
        Prompter.Answers = c.Answers;
        Prompter.FileAnswers.clear();
        if (c.SaveAsIntoMissingFolder)
            Prompter.FileAnswers = {{true, Home.path() + "/missing/new.txt", 1}};

        EXPECT_EQ(Close(), c.Closes) << trace;
        EXPECT_EQ(Prompter.Questions, scene.Questions) << trace;
        EXPECT_TRUE(Prompter.Answers.empty()) << trace;
        if (*c.Message) {
            ASSERT_EQ(Prompter.Messages.size(), 1) << trace;
            EXPECT_TRUE(Prompter.Messages[0].startsWith(c.Message)) << Prompter.Messages[0].toStdString();
        } else {
            EXPECT_TRUE(Prompter.Messages.isEmpty()) << trace;
        }
        // The documents are told apart by the order of the questions: the pane questions go in
        // pane order, the working files' question comes last.
        const TDocument &first = scene.Documents[0].Pane == 0 ? scene.Documents[1] : scene.Documents[0];
        const TDocument &second = &first == &scene.Documents[0] ? scene.Documents[1] : scene.Documents[0];
        if (c.Closes) {
            ExpectNothingWritten(scene, trace);
            // Nothing that runs as the window goes writes the dropped edits either.
            Window.reset();
            ExpectNothingWritten(scene, trace);
            continue;
        }
        if (c.FirstWritten) {
            EXPECT_EQ(ReadFile(first.File).toStdString(), first.Edited.toStdString()) << trace;
            EXPECT_FALSE(w.GetMemoFrameByTag(first.Pane)->Changed()) << trace;
            ExpectKept(w, {second}, trace);
        } else {
            ExpectKept(w, scene.Documents, trace);
        }
        EXPECT_TRUE(Prompter.Answers.empty()) << trace;
    }
}

// Auto save ticks on while a later question stands (its event loop runs the timers): the edits
// of the current pane, answered No, are not written, whether the close then goes through or not.
TEST_F(CancelledCloseTest, AutoSaveWritesNothingWhileTheQuestionsStand)
{
    for (const TModalResult last : {TModalResult::Cancel, TModalResult::No}) {
        const std::string trace = last == TModalResult::Cancel ? "No, Cancel" : "No, No";
        QDir(Folder()).removeRecursively();
        const TScene scene = TwoPanesTwoFiles();
        TfrmMain &w = *Window;
        ClickPane(w, w.MemoFrame1);
        TurnOnAutoSaveTickedByTest(w);
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::No, last};
        Prompter.OnQuestion = [&w](const QString &) { w.AutosaveTimerTimer(); };
        const bool closed = Close();
        Prompter.OnQuestion = nullptr;
        EXPECT_EQ(closed, last == TModalResult::No) << trace;
        EXPECT_EQ(Prompter.Questions, scene.Questions) << trace;
        ExpectNothingWritten(scene, trace);
        if (closed)
            continue;
        // Once the close is refused, auto save is back at work on the current pane.
        w.AutosaveTimerTimer();
        EXPECT_EQ(ReadFile(scene.Documents[0].File).toStdString(), scene.Documents[0].Edited.toStdString()) << trace;
        ExpectKept(w, {scene.Documents[1]}, trace);
    }
}

} // namespace
