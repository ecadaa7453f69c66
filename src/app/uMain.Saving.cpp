// Writing documents back: Save, Save All, auto save, the export as HTML, reloading a pane from
// disk, and the watcher that notices files changed on disk.
#include "uMain.h"

#include "CodeEditor.h"
#include "HtmlExport.h"
#include "Prompter.h"
#include "uFileTypeHelper.h"
#include "uMemoFrame.h"
#include "uMemoHexView.h"
#include "uMonitoring.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

const QString SaveErrorPrefix = QStringLiteral("Error: Save file: ");
const QString ReloadQuestion = QStringLiteral("Module \"%1\" time/date changed. Reload?");
const QString OverwriteQuestion = QStringLiteral("Module \"%1\" time/date changed. Overwrite?");
const QString UnsavedEditsLine = QStringLiteral("\nText has unsaved changes.");
const QString ExtractFolderRefusal =
    QStringLiteral("Cannot write \"%1\": the folder of extracted archive entries is removed at the close");
const QString SaveAsUtf8Question = QStringLiteral("The text holds characters that %1 cannot store. Save as UTF-8?");

// A pane whose editor is hidden (an image, an archive) or read-only (the hexadecimal view, a
// document opened for reading) holds no text of its file to write back: writing it would put
// a hex dump or nothing over the file.
bool HoldsWritableText(const TMemoFrame &frame)
{
    return frame.TMSFMXMemo1 && !frame.TMSFMXMemo1->isHidden() && !frame.TMSFMXMemo1->isReadOnly();
}

bool IsChanged(const TMemoFrame &frame)
{
    return frame.Changed();
}

bool HasExtension(const QString &fileName)
{
    return QFileInfo(fileName).fileName().contains(QLatin1Char('.'));
}

} // namespace

void TfrmMain::TellOtherPanesOfSave(const TMemoFrame &saver)
{
    TellOtherPanesOfSave(saver.FPredFileName, {saver.TMSFMXMemo1->Text(), saver.FEncoding, saver.FCRLF},
                         saver.FDiskDigest, &saver);
}

void TfrmMain::TellOtherPanesOfSave(const QString &fileName, const TDecodedText &written, const QByteArray &digest,
                                    const TMemoFrame *saver)
{
    for (TMemoFrame *frame : Frames()) {
        if (frame == saver || frame->isHidden() || !SameFile(frame->FPredFileName, fileName))
            continue;
        // A pane without edits of its own simply shows what this window wrote: nothing to ask,
        // and the user may be typing there right now. One with edits learns of the new file as
        // of an outside change, and is asked when it is next made current.
        if (!IsChanged(*frame) && HoldsWritableText(*frame))
            ShowWrittenText(*frame, written, digest);
        else
            frame->FFileChanged = true;
    }
    // Written back after it was removed, the file lies in its folder again.
    FollowFileFolder(fileName);
}

void TfrmMain::ShowWrittenText(TMemoFrame &frame, const TDecodedText &written, const QByteArray &digest)
{
    TCodeEditor *editor = frame.TMSFMXMemo1;
    if (editor->Text() != written.Text) {
        // The caret and the view stay where they were, as far as the new text reaches; Undo
        // takes the pane back to the text it showed.
        const int line = editor->CaretY();
        const int column = editor->CaretX();
        const int top = editor->firstVisibleLine();
        editor->ReplaceText(written.Text);
        editor->SetCaret(column, line);
        editor->setFirstVisibleLine(top);
    }
    frame.FFileChanged = false;
    frame.FEncoding = written.Encoding;
    frame.SetLineEnd(written.LineEnd);
    frame.FDiskDigest = digest;
    if (&frame == FSelectedFrame) {
        lbEncoding->setText(frame.FEncoding);
        lbCRLF->setText(frame.FCRLF);
    }
}

bool TfrmMain::MayWriteOver(const QString &fileName, const QByteArray &digest)
{
    if (digest.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    const QByteArray onDisk = FileContentDigest(fileName);
    if (onDisk == digest)
        return true;
    // What cannot be read (a folder now, or a file without read rights) is no newer file: the
    // save fails, and nothing is written over it.
    if (onDisk.isEmpty()) {
        QFile file(fileName);
        QString reason = QStringLiteral("read error");
        if (!file.open(QIODevice::ReadOnly))
            reason = file.errorString();
        FPrompter.ShowMessage(SaveErrorPrefix + QStringLiteral("Cannot read \"%1\": %2").arg(fileName, reason));
        return false;
    }
    return FPrompter.MessageDlg(OverwriteQuestion.arg(fileName), TMsgDlgType::Warning,
                                (TMsgDlgBtn::Yes | TMsgDlgBtn::No).WithDefault(TMsgDlgBtn::No))
           == TModalResult::Yes;
}

bool TfrmMain::OfferUtf8(const QString &text, QString &encoding)
{
    if (CanEncodeDocument(text, encoding))
        return false;
    if (FPrompter.MessageDlg(SaveAsUtf8Question.arg(encoding), TMsgDlgType::Warning, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
        != TModalResult::Yes)
        return false;
    encoding = QStringLiteral("default");
    return true;
}

bool TfrmMain::WriteDocument(const TDocumentToSave &document, TSaveOptions options)
{
    const bool isNew = document.Digest.isEmpty();
    QString target = document.FileName;
    if (options.AskName || isNew) {
        // A new document has a made-up path that was never written: the user names its file.
        if (options.Silent)
            return false;
        const TFileDialogResult chosen = AskSaveAsFileName(document.FileName);
        if (!chosen.Accepted)
            return false;
        target = chosen.FileName;
    }
    // What is written into the extraction folder would go with it at the close, unsaid.
    if (InExtractFolder(target)) {
        if (!options.Silent)
            FPrompter.ShowMessage(SaveErrorPrefix + ExtractFolderRefusal.arg(target));
        return false;
    }
    if (!isNew && target == document.FileName) {
        // A file deleted meanwhile is written back; one changed meanwhile only when the user
        // says so. A save nobody asked for leaves both alone.
        const bool mayWrite = options.Silent ? !document.ChangedOnDisk && QFileInfo::exists(target)
                                                   && FileContentDigest(target) == document.Digest
                                             : MayWriteOver(target, document.Digest);
        if (!mayWrite)
            return false;
    }
    if (!options.Silent)
        OfferUtf8(document.Text, document.Encoding);
    // The watcher is not to report the program's own write as a change.
    if (FMonitoring)
        FMonitoring->PauseWatch(target);
    try {
        document.Write(target);
    } catch (const std::exception &e) {
        if (document.Failed)
            document.Failed();
        if (!options.Silent)
            FPrompter.ShowMessage(SaveErrorPrefix + QString::fromUtf8(e.what()));
        return false;
    }
    document.Written(target);
    return true;
}

bool TfrmMain::SaveFrame(TMemoFrame &frame, TSaveOptions options)
{
    // Save As may write a copy of any text; a save in place only text the pane may change.
    if (!frame.TMSFMXMemo1 || (!options.AskName && (frame.FPredFileName.isEmpty() || !HoldsWritableText(frame))))
        return false;
    const bool wasNew = frame.FDiskDigest.isEmpty();
    return WriteDocument({.FileName = frame.FPredFileName,
                          .Text = frame.TMSFMXMemo1->Text(),
                          .Encoding = frame.FEncoding,
                          .Digest = frame.FDiskDigest,
                          .ChangedOnDisk = frame.FFileChanged,
                          .Write =
                              [this, &frame](const QString &target) {
                                  // The user may just have taken UTF-8.
                                  if (&frame == FSelectedFrame)
                                      lbEncoding->setText(frame.FEncoding);
                                  frame.SaveMemoLines(target);
                              },
                          .Written = [this, &frame, wasNew](const QString &target) { FrameWritten(frame, target, wasNew); },
                          // The document stays changed.
                          .Failed = [&frame] { frame.FMemoChanged = true; }},
                         options);
}

void TfrmMain::FrameWritten(TMemoFrame &frame, const QString &target, bool wasNew)
{
    const QString oldName = frame.FPredFileName;
    const bool renamed = target != oldName;
    if (renamed) {
        // The document's entry goes with it to the new name, whichever pane it was made for:
        // left under the old one, it would show the text saved away as that file's. Edits
        // parked by a pane that left the document are not this pane's: they stay changed,
        // under the old name. An entry of the new name holding edits keeps them, told below
        // that the file changed under them.
        TWorkItem *own = FWorkFiles->WorkItemByFileName(oldName);
        if (own && !own->HoldsUntakenEdits()) {
            own->SetModified(false);
            FWorkFiles->RenameWorkItem(*own, target);
        }
        frame.DocumentSavedAs(target);
    }
    // The pane's file now lies in the folder it was written to: a new document's, one saved
    // under another name, and one written back after it was deleted on disk alike (the panes on
    // the file and the search path follow with the other panes below).
    frame.lbFileName->setText(QFileInfo(target).fileName());
    frame.TMSFMXMemo1->ClearUndoRedo();
    frame.TMSFMXMemo1->SetModified(false);
    frame.FMemoChanged = false;
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(target))
        item->TakeWrittenText(frame);
    TellOtherPanesOfSave(frame);
    if (renamed || wasNew)
        WatchSavedAs(oldName, target);
    RequestActionUpdate();
}

void TfrmMain::actSaveFileExecute()
{
    if (FSelectedFrame)
        SaveFrame(*FSelectedFrame);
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
    // Every changed document: the panes' first, then the changed working files that no pane
    // shows. Unchanged documents are not written, so a change made on disk meanwhile stays. A
    // document that fails does not stop the others; each failure is told.
    for (TMemoFrame *frame : Frames())
        if (!frame->isHidden() && HoldsWritableText(*frame) && IsChanged(*frame))
            SaveFrame(*frame);
    // An entry that a pane shows was that pane's to save: it is not asked about or told of twice.
    // Edits parked by a pane that left the document are the entry's own.
    for (TWorkItem *item : ChangedWorkItems())
        if (item->HoldsUntakenEdits() || !PaneShowingText(item->FileName(), nullptr))
            SaveWorkFile(*item);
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
    // Nobody asked for this save: it writes only what was edited, and a failure waits for the
    // next tick or the close question. The timer ticks on behind a dialog's own event loop:
    // while a question stands (one about saving these very edits, say), its answer decides.
    if (frame && !FPrompter.Standing() && !QApplication::activeModalWidget() && HoldsWritableText(*frame)
        && IsChanged(*frame))
        SaveFrame(*frame, {.Silent = true});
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
    // An extracted entry's folder goes at the close: the export is offered the project's.
    const bool ownFolder = document.absoluteDir().exists() && !InExtractFolder(frame->FPredFileName);
    request.Folder = ownFolder ? document.absolutePath() : FActiveProjectDir;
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
    if (InExtractFolder(fileName)) {
        FPrompter.ShowMessage(SaveErrorPrefix + ExtractFolderRefusal.arg(fileName));
        return false;
    }
    try {
        const QString title = QFileInfo(frame->FPredFileName).fileName();
        WriteWholeFile(fileName, ExportToHtml(*FSelectedMemo, title).toUtf8());
        return true;
    } catch (const std::exception &e) {
        // The document itself was not touched: it stays as changed as it was.
        FPrompter.ShowMessage(SaveErrorPrefix + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::actReloadFrameExecute(TMemoFrame *sender)
{
    if (!sender)
        return;
    const QString path = sender->FPredFileName;
    // Read again, the file may be one that came back; its syntax may be that of its name again.
    const auto follow = qScopeGuard([this, &path] { FollowFileFolder(path); });
    if (!HoldsWritableText(*sender)) {
        // A view that is no text to edit (the hexadecimal view, an image, an archive, a copy
        // opened for reading) is made again from the file by the file's kind, as opening it
        // makes it: read as text, the file's bytes would take the view's place. The other
        // panes that show the file so heard of the same change, and the answer holds for them
        // too: each is made again, a hexadecimal one as the sender's new text is ready.
        std::vector<TMemoFrame *> views{sender};
        for (TMemoFrame *frame : PanesShowing(path))
            if (frame != sender && !HoldsWritableText(*frame))
                views.push_back(frame);
        const auto mark = [this, &path](TMemoFrame &frame, bool changed) {
            frame.FFileChanged = changed;
            FWorkFiles->SetFileChanges(path, changed);
        };
        for (TMemoFrame *frame : views)
            mark(*frame, false);
        if (!QFileInfo::exists(path))
            return;
        const auto makeAgain = [this, &path](TMemoFrame &frame) {
            const TCodeEditor *editor = frame.TMSFMXMemo1;
            return DispatchToPane(path, &frame, editor->CaretY(), editor->isReadOnly(), true);
        };
        if (!makeAgain(*sender)) {
            for (TMemoFrame *frame : views)
                mark(*frame, true);
            return;
        }
        if (!ShowsHexView(*sender)) {
            for (TMemoFrame *frame : views)
                if (frame != sender && !makeAgain(*frame))
                    mark(*frame, true);
            // Each view made again made its pane current on the way.
            SetMemoFocus(sender);
            ShowFileName(sender->FPredFileName);
        }
        TryOpenFormUnit(path);
        return;
    }
    try {
        sender->FFileChanged = false;
        FWorkFiles->SetFileChanges(path, false);
        FWorkFiles->ReloadStream(path);
        if (!QFileInfo::exists(path))
            return;
        // Read from the file itself: another pane or the working files may hold an older text.
        // Unsaved edits are not thrown away: Undo brings them back.
        ReloadFromDisk(*sender, IsChanged(*sender));
        // The other panes on the file heard of the same change and are not asked again: one
        // without edits shows the text just read, one with edits keeps them (a save asks
        // before it writes them over the newer file).
        for (TMemoFrame *frame : Frames()) {
            if (frame == sender || frame->isHidden() || !SameFile(frame->FPredFileName, path) || !HoldsWritableText(*frame))
                continue;
            if (IsChanged(*frame))
                frame->FFileChanged = false;
            else
                ShowWrittenText(*frame, {sender->TMSFMXMemo1->Text(), sender->FEncoding, sender->FCRLF}, sender->FDiskDigest);
        }
        TryOpenFormUnit(path);
    } catch (const std::exception &) {
        sender->FFileChanged = true;
        FWorkFiles->SetFileChanges(path, true);
    }
}

void TfrmMain::ReloadFromDisk(TMemoFrame &frame, bool keepUndo)
{
    const QString path = frame.FPredFileName;
    QFile file(path);
    TDecodedText decoded;
    QString error;
    QByteArray bytes;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        bytes = file.readAll();
        read = DecodeDocument(bytes, decoded, error);
    } else {
        error = file.errorString();
    }
    if (!read) {
        FPrompter.ShowMessage(QStringLiteral("Error: Open file: ") + error);
        throw std::runtime_error(error.toStdString());
    }
    TCodeEditor *editor = frame.TMSFMXMemo1;
    const int line = editor->CaretY();
    if (keepUndo)
        editor->ReplaceText(decoded.Text);
    else
        editor->LoadText(decoded.Text);
    editor->SetCaret(0, std::min(line, editor->LineCount() - 1));
    frame.FMemoChanged = false;
    frame.FFileChanged = false;
    frame.FEncoding = decoded.Encoding;
    frame.SetLineEnd(decoded.LineEnd);
    frame.FDiskDigest = ContentDigest(bytes);
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(path))
        item->TakeWrittenText(frame);
    if (&frame == FSelectedFrame) {
        lbEncoding->setText(frame.FEncoding);
        lbCRLF->setText(frame.FCRLF);
    }
    RequestActionUpdate();
}

void TfrmMain::DropEdits(TMemoFrame &frame)
{
    TCodeEditor *editor = frame.TMSFMXMemo1;
    QFile file(frame.FPredFileName);
    TDecodedText decoded;
    QString error;
    // A new document, never written, goes back to empty: a file another program put under its
    // made-up name meanwhile is no text of its.
    const bool isNew = frame.FDiskDigest.isEmpty();
    bool shown = isNew || !file.exists();
    if (!isNew && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (DecodeDocument(bytes, decoded, error)) {
            frame.FEncoding = decoded.Encoding;
            frame.SetLineEnd(decoded.LineEnd);
            frame.FDiskDigest = ContentDigest(bytes);
            shown = true;
        }
    }
    // A file that cannot be read back leaves its text on screen, no longer counted as changed.
    // One read back is shown as it is now: a change on disk not yet asked about is in it.
    if (shown) {
        const int line = editor->CaretY();
        editor->LoadText(decoded.Text);
        editor->SetCaret(0, std::min(line, editor->LineCount() - 1));
        frame.FFileChanged = false;
    }
    editor->SetModified(false);
    frame.FMemoChanged = false;
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(frame.FPredFileName))
        item->TakeWrittenText(frame);
    if (&frame == FSelectedFrame) {
        lbEncoding->setText(frame.FEncoding);
        lbCRLF->setText(frame.FCRLF);
    }
    RequestActionUpdate();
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
    // A file removed from disk leaves its text only here: the text counts as unsaved, so that
    // nothing lets it go without asking.
    const bool gone = !QFileInfo::exists(name);
    for (TMemoFrame *frame : Frames())
        if (SameFile(frame->FPredFileName.trimmed(), name)) {
            frame->FFileChanged = true;
            if (gone && HoldsWritableText(*frame))
                frame->FMemoChanged = true;
        }
    FWorkFiles->SetFileChanges(name, true);
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(name); gone && item && item->HasText()
        && (item->FFileType == TFileType::ftScript || item->FFileType == TFileType::ftUnknown)
        && item->FEncoding != QLatin1String("Hex"))
        item->SetModified(true);
    FollowFileFolder(name);
}

void TfrmMain::CheckFileChanged(TMemoFrame *frame)
{
    if (!frame || !frame->FFileChanged)
        return;
    const QString path = frame->FPredFileName;
    // Asked once: a key or click that reaches the pane while the question stands asks nothing.
    frame->FFileChanged = false;
    QString question = ReloadQuestion.arg(path);
    TMsgDlgButtons buttons = TMsgDlgBtn::Yes | TMsgDlgBtn::No;
    if (IsChanged(*frame)) {
        // The user may be typing: Return must not throw the edits away.
        question += UnsavedEditsLine;
        buttons = buttons.WithDefault(TMsgDlgBtn::No);
    }
    const TModalResult answer = FPrompter.MessageDlg(question, TMsgDlgType::Information, buttons);
    if (answer == TModalResult::Yes) {
        actReloadFrameExecute(frame);
        return;
    }
    ForgetChangeOnDisk(path);
}

void TfrmMain::ForgetChangeOnDisk(const QString &fileName)
{
    // Another pane on the file (one split from this one takes its mark) would ask again.
    for (TMemoFrame *frame : Frames())
        if (!frame->isHidden() && SameFile(frame->FPredFileName, fileName))
            frame->FFileChanged = false;
    FWorkFiles->SetFileChanges(fileName, false);
}

void TfrmMain::StopWatchUnlessShown(const QString &fileName, const TMemoFrame *leaving)
{
    if (!FMonitoring || fileName.isEmpty() || FWorkFiles->WorkItemByFileName(fileName))
        return;
    // A hexadecimal view of the file being made is as good as shown: its end decides.
    if (FHexViewer && FHexViewer->Busy() && SameFile(FHexViewer->FileName(), fileName))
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
