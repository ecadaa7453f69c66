// The views of documents that are not text: binary files as hexadecimal text, images, and
// archives as the tree of their entries, with the status-bar progress of a conversion.
#include "uMain.h"

#include "CodeEditor.h"
#include "EventHook.h"
#include "ImageViewer.h"
#include "Prompter.h"
#include "uFileTypeHelper.h"
#include "uMemoFrame.h"
#include "uMemoHexView.h"
#include "uUtils.h"
#include "uWorkFiles.h"
#include "uZipView.h"

#include <QDir>
#include <QLayout>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Above this size the user is asked before a file is converted.
constexpr quint64 HexQuestionSize = 20971520;
// How often a view that is ready looks again whether the dialog it waits for was answered.
constexpr int DeferredViewDelay = 100;

QString ExtensionOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

void TfrmMain::CreateHexViewer()
{
    FHexViewer = std::make_unique<THexViewer>();
    FHexViewer->OnComposeBegin = [this](QObject *sender) { HexVWorkBegin(sender); };
    FHexViewer->OnComposing = [this](QObject *sender, qint64 bytesCount, int percent) {
        HexVProgress(sender, bytesCount, percent);
    };
    FHexViewer->OnComposeEnd = [this](QObject *sender) { HexVWorkEnd(sender); };
}

void TfrmMain::BindViews(TMemoFrame *frame)
{
    new TEventHook(frame->ImageViewer1->viewport(), QEvent::MouseButtonRelease, [this, frame] { MemoFrame2ImageViewer1MouseUp(frame->ImageViewer1); });
    new TEventHook(frame->treeZipView->viewport(), QEvent::MouseButtonRelease, [this, frame] { MemoFrame2treeZipViewMouseUp(frame->treeZipView); });
    connect(frame->treeZipView, &QTreeWidget::itemDoubleClicked, this,
            [this, frame] { actOpenZipFileExecute(frame->treeZipView); });
}

// Progress.

void TfrmMain::ProgressWorkBegin(QObject *, const QString &text, bool animated)
{
    // The work runs on other threads, so the event loop keeps the bar painted without being
    // driven from here.
    ProgressBar1->setValue(0);
    if (animated)
        fltnmtnPB->start();
    else
        fltnmtnPB->stop();
    ProgressBar1->show();
    txtHexViewProgress->setText(text);
    // The text is drawn over the bar: the bar grows to hold it whole.
    const QMargins margins = ProgressBar1->layout()->contentsMargins();
    ProgressBar1->setFixedWidth(std::max(ProgressBarWidth, txtHexViewProgress->sizeHint().width() + margins.left()
                                                               + margins.right()));
}

void TfrmMain::HexVWorkBegin(QObject *sender)
{
    ProgressWorkBegin(sender, QStringLiteral("Preparing hex data..."), false);
}

void TfrmMain::HexVProgress(QObject *, qint64, int percent)
{
    ProgressBar1->setValue(percent);
    ProgressBar1->update();
    txtHexViewProgress->setText(QString::number(percent));
    txtHexViewProgress->update();
}

void TfrmMain::HexVWorkEnd(QObject *)
{
    fltnmtnPB->stop();
}

// The hexadecimal view.

bool TfrmMain::ShowBinaryFile(const QString &fileName, TMemoFrame *frame, bool fromDisk)
{
    // The working-files mark covers this opening only, whichever way it ends.
    const bool addToWorkFiles = std::exchange(FAddToWorkFiles, false);
    if (!frame || FHexViewer->Busy())
        return false;
    if (!fromDisk && SameFile(frame->FPredFileName, fileName)) {
        if (addToWorkFiles)
            FWorkFiles->AddToWorkList(fileName, TFileType::ftBinary, frame->Tag());
        return true;
    }
    SetMemoFocus(frame);
    if (const TWorkItem *item = FWorkFiles->WorkItemByFileName(fileName); !fromDisk && item && item->HasText()) {
        // Shown from the parked text; the file is not read again. A change on disk noticed
        // meanwhile comes along, to be asked about as the document is shown, as for text.
        const bool changedOnDisk = item->FFileChanged;
        PresentHexText(*frame, fileName, item->FStream.toUtf8());
        frame->FFileChanged = changedOnDisk;
        return true;
    }
    if (fileName != FSizeAgreedFile && !AgreesToOpen(THexViewer::GetMapFileSize(fileName)))
        return false;
    FHexViewer->SetFileName(fileName);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    txtHexViewProgress->show();
    txtHexViewProgress->setText(QStringLiteral("Loading hex data..."));
    // The pane keeps its document until the text is ready, so nothing is lost when the
    // conversion fails or the pane takes another document meanwhile.
    const TShownBefore shownBefore{frame->FPredFileName, frame->FDocumentKey};
    // A pane shown for this view holds no document until the view comes: it takes no typing that
    // would have no document to go with, and it goes again if the view fails.
    std::optional<TPaneOpening> opening;
    if (FPaneOpening && FPaneOpening->Pane == frame) {
        opening = std::exchange(FPaneOpening, std::nullopt);
        frame->TMSFMXMemo1->setReadOnly(true);
    }
    FHexViewer->ComposeHexDataAsync(FTaskPool, [this, frame, fileName, shownBefore, addToWorkFiles, opening](
                                                   bool done, const QString &message) {
        HexViewComposed(frame, fileName, shownBefore, addToWorkFiles, opening, done, message);
    });
    return true;
}

bool TfrmMain::AgreesToOpen(quint64 size)
{
    if (size <= HexQuestionSize)
        return true;
    const QString question = QStringLiteral("File size is over 20 MB. (%1MB)").arg(QLocale().toString(size / 1048576))
                             + QStringLiteral("\nOpening the file takes a few seconds and depends file size.")
                             + QStringLiteral("\nContinue opening?");
    return FPrompter.MessageDlg(question, TMsgDlgType::Warning, TMsgDlgBtn::Yes | TMsgDlgBtn::No) == TModalResult::Yes;
}

void TfrmMain::HexViewComposed(TMemoFrame *frame, const QString &fileName, const TShownBefore &before,
                               bool addToWorkFiles, const std::optional<TPaneOpening> &opening, bool done,
                               const QString &message)
{
    const QString &shownBefore = before.FileName;
    // While a question or a file dialog of the window stands, the pane keeps the document it is
    // about: a save under a name being chosen, or a close being asked about, must not find the
    // view in its place. The view comes once the dialog is answered.
    if (FPrompter.Standing()) {
        QTimer::singleShot(DeferredViewDelay, this,
                           [this, frame, fileName, before, addToWorkFiles, opening, done, message] {
                               HexViewComposed(frame, fileName, before, addToWorkFiles, opening, done, message);
                           });
        return;
    }
    // A pane shown for the view that is still shown without a document, whichever way the view
    // failed to come, goes again once the failure is told.
    const auto takeBack = qScopeGuard([this, frame, &opening] {
        if (opening && !frame->isHidden() && frame->FPredFileName.isEmpty())
            TakeBackOpening(*opening);
    });
    HideProgressWhenIdle();
    txtHexViewProgress->clear();
    // Another document reached the pane while the text was made, or the pane was closed:
    // the pane stays as it is now, and the file is watched only if it is shown elsewhere. A
    // reload that ends so leaves the change to be asked about in the other panes on the file.
    // The document saved under another name meanwhile is still the one the view replaces.
    if (frame->FDocumentKey != before.Document || frame->isHidden()) {
        if (SameFile(shownBefore, fileName))
            LeaveChangeToAsk(*frame, fileName);
        StopWatchUnlessShown(fileName, nullptr);
        return;
    }
    if (!done) {
        StopWatchUnlessShown(fileName, nullptr);
        // A view made again for a reload that failed: the change is still to be asked about,
        // in every pane that shows the file so.
        if (SameFile(shownBefore, fileName)) {
            LeaveChangeToAsk(*frame, fileName);
            frame->FFileChanged = true;
        }
        FHexViewer->ClearLines();
        FPrompter.ShowMessage(message);
        return;
    }
    // A change on disk of the document going out is not asked about now: it goes with it.
    const QString leaving = frame->FPredFileName;
    const bool changedOnDisk = std::exchange(frame->FFileChanged, false);
    SetMemoFocus(frame);
    frame->FFileChanged = changedOnDisk;
    PresentHexText(*frame, fileName, FHexViewer->Text());
    // The view made again for a reload: the answer held for the other panes on the file too.
    if (SameFile(shownBefore, fileName))
        for (TMemoFrame *other : OtherHexViews(*frame, fileName)) {
            other->TMSFMXMemo1->LoadUtf8Text(FHexViewer->Text());
            other->FFileChanged = false;
        }
    // Text parked for the file (the view made again for a reload) is older than this one.
    if (TWorkItem *item = FWorkFiles->WorkItemByFileName(fileName); item && item->HasText()) {
        item->SetText(frame->TMSFMXMemo1->Text());
        item->MarkTaken();
    }
    AddToHistoryList(fileName);
    if (addToWorkFiles)
        FWorkFiles->AddToWorkList(fileName, TFileType::ftBinary, frame->Tag());
    if (!SameFile(leaving, fileName))
        StopWatchUnlessShown(leaving, nullptr);
}

bool TfrmMain::ShowsHexView(const TMemoFrame &frame)
{
    return !frame.TMSFMXMemo1->isHidden() && frame.TMSFMXMemo1->isReadOnly()
           && frame.FEncoding == QLatin1String("Hex");
}

std::vector<TMemoFrame *> TfrmMain::OtherHexViews(const TMemoFrame &frame, const QString &fileName) const
{
    std::vector<TMemoFrame *> views;
    for (TMemoFrame *other : PanesShowing(fileName))
        if (other != &frame && ShowsHexView(*other))
            views.push_back(other);
    return views;
}

void TfrmMain::LeaveChangeToAsk(const TMemoFrame &frame, const QString &fileName)
{
    for (TMemoFrame *other : OtherHexViews(frame, fileName))
        other->FFileChanged = true;
    FWorkFiles->SetFileChanges(fileName, true);
}

void TfrmMain::PresentHexText(TMemoFrame &frame, const QString &fileName, const QByteArray &text)
{
    TCodeEditor *editor = frame.TMSFMXMemo1;
    frame.ShowEditor();
    FWorkFiles->PutAwayDocument(&frame);
    frame.FFileChanged = false;
    ShowFileName(fileName);
    editor->SetSyntaxStyles(nullptr);
    editor->LoadUtf8Text(text);
    editor->setReadOnly(true);
    frame.FMemoChanged = false;
    frame.TakeDocument(fileName);
    frame.FEncoding = QStringLiteral("Hex");
    frame.FCRLF.clear();
    // The view holds no text read from the file: nothing is ever written back from it.
    frame.FDiskDigest.clear();
    lbStyleSetting->setText(QStringLiteral("Plain Text"));
    lbEncoding->setText(frame.FEncoding);
    lbCRLF->setText(frame.FCRLF);
    editor->update();
}

// The image view.

bool TfrmMain::ShowImage(const QString &fileName, TMemoFrame *frame, bool fromDisk)
{
    const bool addToWorkFiles = std::exchange(FAddToWorkFiles, false);
    if (!frame)
        frame = FSelectedFrame;
    if (!frame)
        return false;
    SetMemoFocus(frame);
    if (!fromDisk && SameFile(frame->FPredFileName, fileName)) {
        if (addToWorkFiles)
            FWorkFiles->AddToWorkList(fileName, TFileType::ftImage, frame->Tag());
        return false;
    }
    try {
        // Decoded before anything changes, so an image that cannot be read leaves the pane
        // as it was.
        const QPixmap bitmap = TImageViewer::ReadBitmap(fileName);
        FWorkFiles->PutAwayDocument(frame);
        frame->ImageViewer1->SetBitmap(bitmap);
        ShowFileName(fileName);
        frame->TMSFMXMemo1->hide();
        frame->TMSFMXMemo1->LoadText(QString());
        frame->pnlMemoFind->hide();
        frame->treeZipView->hide();
        frame->ImageViewer1->show();
        frame->FMemoChanged = false;
        frame->TakeDocument(fileName);
        frame->FEncoding = ExtensionOf(fileName);
        frame->FCRLF.clear();
        AddToHistoryList(fileName);
        if (addToWorkFiles)
            FWorkFiles->AddToWorkList(fileName, TFileType::ftImage, frame->Tag());
        return true;
    } catch (const std::exception &e) {
        FPrompter.ShowMessage(QStringLiteral("Error: Show image: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::MemoFrame2ImageViewer1MouseUp(QObject *sender)
{
    auto *viewer = qobject_cast<QWidget *>(sender);
    SetMemoFocus(viewer ? qobject_cast<TMemoFrame *>(viewer->parentWidget()) : nullptr);
    if (FSelectedFrame)
        ShowFileName(FSelectedFrame->FPredFileName);
    ShowCaretPos();
}

// The archive view.

void TfrmMain::ShowZipFile(const QString &fileName, TMemoFrame *frame)
{
    if (!frame)
        return;
    if (!QFileInfo::exists(fileName))
        throw std::runtime_error((QStringLiteral("File does not exists: \n") + fileName).toStdString());
    // Read before the pane changes: an archive that cannot be read, or holds nothing to show,
    // leaves the pane as it was.
    const std::vector<TZipEntry> entries = ReadZipEntries(fileName);
    if (entries.empty())
        throw std::runtime_error((QStringLiteral("ZIP archive is empty: \n") + fileName).toStdString());
    SetMemoFocus(frame);
    // The editor always holds a line, so the document is parked whatever it holds.
    FWorkFiles->MoveToMemoStream(frame);
    frame->TMSFMXMemo1->hide();
    frame->TMSFMXMemo1->LoadText(QString());
    frame->pnlMemoFind->hide();
    frame->ImageViewer1->hide();
    frame->ImageViewer1->ReleaseBitmap();
    frame->treeZipView->show();
    ShowFileName(fileName);
    frame->FMemoChanged = false;
    frame->TakeDocument(fileName);
    frame->FEncoding = QStringLiteral("ZIP");
    frame->FCRLF.clear();
    AddToHistoryList(fileName);
    FWorkFiles->AddToWorkList(fileName, TFileType::ftArchive, frame->Tag());
    ShowTree(frame->treeZipView, entries);
    BindTree(frame->treeZipView, fileName);
}

QString TfrmMain::ExtractFolder()
{
    if (!FExtractFolder) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("quillborn-XXXXXX")));
        if (!folder->isValid())
            throw std::runtime_error(
                QStringLiteral("Cannot create a temporary folder: %1").arg(folder->errorString()).toStdString());
        FExtractFolder = std::move(folder);
    }
    return FExtractFolder->path();
}

bool TfrmMain::InExtractFolder(const QString &path) const
{
    if (!FExtractFolder || path.isEmpty())
        return false;
    // The path as the file system resolves it, so that a link to the temporary folder or a
    // ".." does not make another file of the copy; a name not yet there is resolved through
    // its folder.
    const auto resolved = [](const QString &name) {
        const QFileInfo info(name);
        if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
            return canonical;
        const QString folder = info.absoluteDir().canonicalPath();
        return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
    };
    return resolved(path).startsWith(resolved(FExtractFolder->path()) + QLatin1Char('/'));
}

void TfrmMain::actOpenZipFileExecute(QObject *sender)
{
    auto *tree = qobject_cast<QTreeWidget *>(sender);
    if (!tree)
        return;
    const int tag = tree->property("Tag").toInt();
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    const QString archive = tree->property("TagString").toString();
    // Folder nodes and detail lines carry no entry name.
    if (selected.isEmpty() || selected.first()->data(0, ZipTagStringRole).toString().isEmpty() || archive.isEmpty())
        return;
    const int index = selected.first()->data(0, ZipTagRole).toInt();
    QString extracted;
    try {
        const std::optional<TZipEntry> entry = ReadZipEntry(archive, index);
        // Asked by the size the header gives, before anything is extracted, whatever view the
        // entry opens in; the extraction never goes beyond that size.
        if (!entry || !AgreesToOpen(entry->UncompressedSize))
            return;
        if (!ExtractFile(archive, index, ExtractFolder(), extracted))
            return;
    } catch (const std::exception &e) {
        FPrompter.ShowMessage(QString::fromUtf8(e.what()));
        return;
    }
    const TPaneLayout before = PaneLayout();
    TMemoFrame *pane = SplitEditor(tag);
    if (!pane)
        return;
    // The user has answered for this file's size already.
    FSizeAgreedFile = extracted;
    const bool shown = LoadIntoShownPane({pane, before}, extracted, 0, true);
    FSizeAgreedFile.clear();
    if (shown)
        ReArrangeMemoFrames();
}

void TfrmMain::MemoFrame2treeZipViewMouseUp(QObject *sender)
{
    auto *tree = qobject_cast<QWidget *>(sender);
    SetMemoFocus(tree ? qobject_cast<TMemoFrame *>(tree->parentWidget()) : nullptr);
    if (FSelectedFrame)
        ShowFileName(FSelectedFrame->FPredFileName);
    ShowCaretPos();
}
