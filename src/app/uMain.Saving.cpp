// Writing documents back: Save, Save All, auto save, the export as HTML, reloading a pane from
// disk, and the watcher that notices files changed on disk.
#include "uMain.h"

#include "CodeEditor.h"
#include "HtmlExport.h"
#include "Prompter.h"
#include "uFileTypeHelper.h"
#include "uMemoFrame.h"
#include "uMonitoring.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <stdexcept>

namespace {

const QString SaveErrorPrefix = QStringLiteral("Error: Save file: ");

// A pane whose editor is hidden (an image, an archive) or read-only (the hexadecimal view, a
// document opened for reading) holds no text of its file to write back: writing it would put
// a hex dump or nothing over the file.
bool HoldsWritableText(const TMemoFrame &frame)
{
    return frame.TMSFMXMemo1 && !frame.TMSFMXMemo1->isHidden() && !frame.TMSFMXMemo1->isReadOnly();
}

bool IsChanged(const TMemoFrame &frame)
{
    return frame.FMemoChanged || frame.TMSFMXMemo1->Modified();
}

bool HasExtension(const QString &fileName)
{
    return QFileInfo(fileName).fileName().contains(QLatin1Char('.'));
}

} // namespace

void TfrmMain::SaveDocument(TMemoFrame &frame)
{
    try {
        frame.SaveMemoLines();
    } catch (...) {
        frame.FMemoChanged = true;
        throw;
    }
    frame.TMSFMXMemo1->ClearUndoRedo();
    frame.TMSFMXMemo1->SetModified(false);
    frame.FMemoChanged = false;
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(frame.FPredFileName))
        item->SetModified(false);
    RequestActionUpdate();
}

bool TfrmMain::CanSaveInPlace(const TMemoFrame *frame) const
{
    // An untitled document has a made-up path that does not exist: only Save As writes it.
    return frame && !frame->FPredFileName.isEmpty() && QFileInfo::exists(frame->FPredFileName)
           && HoldsWritableText(*frame);
}

void TfrmMain::actSaveFileExecute()
{
    TMemoFrame *frame = FSelectedFrame;
    if (!CanSaveInPlace(frame))
        return;
    try {
        SaveDocument(*frame);
    } catch (const std::exception &e) {
        // The user asked for this save, so a failure is told; the document stays changed.
        FPrompter.ShowMessage(SaveErrorPrefix + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::actSaveFileUpdate()
{
    actSaveFile->setEnabled(FSelectedFrame && FSelectedMemo && IsChanged(*FSelectedFrame));
}

void TfrmMain::actSaveAsExecute()
{
    SaveAs(FSelectedFrame);
}

void TfrmMain::actSaveAsUpdate()
{
    actSaveAs->setEnabled(FSelectedFrame && FSelectedMemo && IsChanged(*FSelectedFrame));
}

void TfrmMain::actSaveAllExecute()
{
    SaveAll();
}

void TfrmMain::SaveAll()
{
    // Unchanged documents are written again; a pane that fails does not stop the others.
    for (TMemoFrame *frame : Frames()) {
        if (frame->isHidden() || frame->FPredFileName.isEmpty()
            || frame->FPredFileName.contains(QLatin1String("Untitled")) || !HoldsWritableText(*frame))
            continue;
        try {
            SaveDocument(*frame);
        } catch (const std::exception &e) {
            FPrompter.ShowMessage(SaveErrorPrefix + QString::fromUtf8(e.what()));
        }
    }
}

void TfrmMain::actAutoSaveExecute()
{
    FAutoSave = !FAutoSave;
    actAutoSave->setChecked(FAutoSave);
    if (FAutoSave)
        AutosaveTimer->start();
    else
        AutosaveTimer->stop();
}

void TfrmMain::AutosaveTimerTimer()
{
    TMemoFrame *frame = FSelectedFrame;
    // Nobody asked for this save: it stays silent, writes only what was edited, and never
    // overwrites a change made on disk that the user has not yet been asked about.
    if (!CanSaveInPlace(frame) || frame->FFileChanged || !IsChanged(*frame))
        return;
    try {
        SaveDocument(*frame);
    } catch (const std::exception &) {
        // The document stays marked changed; the next tick or the close question deals with it.
    }
}

void TfrmMain::actOnAfterSaveMemoExecute(TMemoFrame *sender)
{
    if (FMonitoring && sender)
        FMonitoring->PauseWatch(sender->FSaveFileName);
}

void TfrmMain::actExportToHTMLExecute()
{
    TMemoFrame *frame = FSelectedFrame;
    if (!frame || !FSelectedMemo)
        return;
    const QFileInfo document(frame->FPredFileName);
    TFileDialogRequest request;
    request.Title = QStringLiteral("Export to HTML");
    // The source's own name would put HTML over the source file after one confirmation.
    request.FileName = document.completeBaseName() + QStringLiteral(".html");
    request.Folder = document.absoluteDir().exists() ? document.absolutePath() : FActiveProjectDir;
    request.Filter = QStringLiteral("HTML file (*.html)|*.html");
    request.FilterIndex = 1;
    const TFileDialogResult result = FPrompter.SaveFileDialog(request);
    if (!result.Accepted || result.FileName.isEmpty())
        return;
    MemoExportFile(result.FileName, QStringLiteral(".html"));
}

bool TfrmMain::MemoExportFile(QString fileName, const QString &defaultExt)
{
    TMemoFrame *frame = FSelectedFrame;
    if (!frame || !FSelectedMemo)
        return false;
    if (!HasExtension(fileName))
        fileName += defaultExt;
    try {
        const QString title = QFileInfo(frame->FPredFileName).fileName();
        WriteWholeFile(fileName, ExportToHtml(*FSelectedMemo, title).toUtf8());
        return true;
    } catch (const std::exception &e) {
        frame->FMemoChanged = true;
        FPrompter.ShowMessage(SaveErrorPrefix + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::actReloadFrameExecute(TMemoFrame *sender)
{
    if (!sender)
        return;
    const QString path = sender->FPredFileName;
    try {
        sender->FFileChanged = false;
        FWorkFiles->SetFileChanges(path, false);
        FWorkFiles->ReloadStream(path);
        if (!QFileInfo::exists(path))
            return;
        TCodeEditor *editor = sender->TMSFMXMemo1;
        const int line = editor->CaretY();
        const bool readOnly = editor->isReadOnly();
        // Emptied so that the load does not take the pane for already showing the file.
        sender->FPredFileName.clear();
        LoadFrameFromFile(path, sender, line, readOnly);
        if (sender->FPredFileName.isEmpty()) {
            // The load refused the file and kept the old text: the pane keeps its document.
            sender->FPredFileName = path;
            throw std::runtime_error("The file was not reloaded");
        }
        TryOpenFormUnit(path);
    } catch (const std::exception &) {
        sender->FFileChanged = true;
        FWorkFiles->SetFileChanges(path, true);
    }
}

void TfrmMain::InitMonitoring()
{
    FMonitoring = std::make_unique<TMonitoring>();
    FMonitoring->SetOnFileChanges([this](const QString &fileName) { ChangeFile(fileName); });
}

void TfrmMain::ChangeFile(const QString &fileName)
{
    SetFileChanged(fileName);
}

void TfrmMain::SetFileChanged(const QString &fileName)
{
    const QString name = fileName.trimmed();
    for (TMemoFrame *frame : Frames())
        if (frame->FPredFileName.trimmed() == name)
            frame->FFileChanged = true;
    FWorkFiles->SetFileChanges(name, true);
}

void TfrmMain::CheckFileChanged(TMemoFrame *frame)
{
    if (!frame || !frame->FFileChanged)
        return;
    const QString path = frame->FPredFileName;
    const TModalResult answer =
        FPrompter.MessageDlg(QStringLiteral("Module \"%1\" time/date changed. Reload?").arg(path),
                             TMsgDlgType::Information, TMsgDlgBtn::Yes | TMsgDlgBtn::No);
    if (answer == TModalResult::Yes) {
        actReloadFrameExecute(frame);
        return;
    }
    frame->FFileChanged = false;
    FWorkFiles->SetFileChanges(path, false);
}

void TfrmMain::StopWatchUnlessShown(const QString &fileName, const TMemoFrame *leaving)
{
    if (!FMonitoring || fileName.isEmpty() || FWorkFiles->WorkItemByFileName(fileName))
        return;
    // Another pane may show the same file and still wants to hear of its changes.
    for (const TMemoFrame *frame : Frames())
        if (frame != leaving && !frame->isHidden() && frame->FPredFileName == fileName)
            return;
    FMonitoring->StopWatch(fileName);
}

void TfrmMain::WatchSavedAs(const QString &oldName, const QString &newName)
{
    if (!FMonitoring)
        return;
    StopWatchUnlessShown(oldName, nullptr);
    FMonitoring->StartWatch(newName);
}
