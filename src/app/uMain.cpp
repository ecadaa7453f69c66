#include "uMain.h"

#include "CodeEditor.h"
#include "EventHook.h"
#include "ImageViewer.h"
#include "PasParser.Thread.h"
#include "Prompter.h"
#include "Splitter.h"
#include "SyntaxStyler.h"
#include "Theme.h"
#include "uCodeCompleteInfo.h"
#include "uConst.h"
#include "uFilesTree.h"
#include "uMemoFrame.h"
#include "uMemoHexView.h"
#include "uMonitoring.h"
#include "uOptions.h"
#include "uPlugin.h"
#include "uPluginUtils.h"
#include "uUtils.h"
#include "uThread.h"
#include "uWorkFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <stdexcept>

namespace {

// The last path component; empty for a path that ends with "/".
QString LastPathComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

TfrmMain::TfrmMain(TPrompter &prompter, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent), FPrompter(prompter), FMemoGutterLightFontColor(TAlphaColors::Black),
      FMemoGutterDarkFontColor(TAlphaColors::DarkGray)
{
    // Live parses recurse deeply on nested text.
    FTaskPool.setStackSize(static_cast<uint>(pas::ParseStackSize));
    for (const TStylerDef &def : SystemStylerDefs())
        FStylers.push_back(std::make_unique<TSyntaxStyler>(def));
    CreateComponents();
    // The look the window has before any theme command runs.
    ApplyThemeLook(DarkTheme(), FMemoGutterDarkFontColor);
    OnCreateEvent(arguments);
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::OnCreateEvent(const QStringList &arguments)
{
    const QString userFolder = GetPath();
    if (!EnsureUserFolder())
        throw std::runtime_error(QStringLiteral("Cannot create the folder \"%1\"").arg(userFolder).toStdString());

    SetMemoFocus(MemoFrame2);
    FNewFileCount = 0;
    for (TMemoFrame *frame : Frames()) {
        frame->pnlGoTo->hide();
        BindCodeCompletion(frame);
        frame->FOnAfterSave = [this](TMemoFrame &saved) { actOnAfterSaveMemoExecute(&saved); };
    }

    FFilesTree = std::make_unique<TProtoFilesTree>(TreeView1, FTaskPool, FPrompter);
    FFilesTree->SetOnBeginEnumDir([this](TProtoFilesTree &) { ProgressAnimenteBegin(nullptr); });
    FFilesTree->SetOnEndEnumDir([this](TProtoFilesTree &) {
        HexVWorkEnd(nullptr);
        HideProgressWhenIdle();
    });
    FWorkFiles = std::make_unique<TWorkFilesTree>(TreeView1, *this);
    FSearchTree = std::make_unique<TProtoFilesTree>(TreeView2, FTaskPool, FPrompter);
    FSearchTree->SetSearchProgressBar(SearchProgressBar);
    FSelectedFrame->lbFileName->setText(QStringLiteral("Untitled%1").arg(FNewFileCount));
    CreateHexViewer();
    EmptyButtonsText();
    lbStyleSetting->setText(QStringLiteral("Plain Text"));
    FActiveProjectDir = userFolder;
    UpdateActiveProjectDir();
    if (FSelectedMemo) {
        FSelectedMemo->SetCaret(0, 0);
        NewFile(FSelectedFrame);
    }
    for (TMemoFrame *frame : Frames())
        AddHints(frame);
    for (TMemoFrame *frame : Frames())
        frame->ImageViewer1->hide();
    ProgressBar1->hide();
    FAutoSave = false;
    AddHints(this);
    LoadSettings();
    rectAbout->hide();
    pnlSearchOption->hide();
    InitPlugins();
    InitMonitoring();
    InitLiveParse();
    CreateCodeInfo();
    QStringList pascalWords;
    for (const std::string &word : ci::TConst::PASCAL_CONST())
        pascalWords << QString::fromStdString(word);
    PascalStyler().AddAutoCompletionWords(pascalWords);
    FCodeInfo->SetPathListText(FRTLPath.toStdString());
    FrameOptions->FormCreate(FrameOptions);
    if (!arguments.isEmpty())
        OpenArgument(arguments.constFirst());
}

void TfrmMain::OpenArgument(const QString &argument)
{
    const QFileInfo file(argument);
    if (!file.exists())
        FPrompter.ShowMessage(QStringLiteral("cannot open %1: no such file").arg(argument));
    else if (file.isDir())
        FPrompter.ShowMessage(QStringLiteral("%1 is a folder").arg(argument));
    else
        OpenFile(file.absoluteFilePath());
}

void TfrmMain::CreateCodeInfo()
{
    // The worker wakes the event loop, which runs whatever it handed over; a wake-up that
    // arrives after the window is gone finds no window and is dropped.
    QPointer<TfrmMain> window(this);
    auto wake = [window] {
        if (window)
            QMetaObject::invokeMethod(window.data(), [window] {
                if (window && window->FCodeInfoBridge)
                    window->FCodeInfoBridge->ProcessPending();
            }, Qt::QueuedConnection);
    };
    FCodeInfoBridge = std::make_shared<ci::TQueuedGuiBridge>(wake);
    // Its cache goes where the engine keeps it by default: "quillborn" in the user's cache
    // folder, never beside the installed executable.
    FCodeInfo = std::make_unique<ci::TCodeCompleteInfo>(FCodeInfoBridge);
}

void TfrmMain::FormDestroy()
{
    // Every step runs even when an earlier one failed; background tasks end before anything
    // they use is freed, and the engine goes last.
    RunEachStep({
        // The hooks call into this window, but the widgets they watch live on until the base
        // class frees them, after this window's own part is gone.
        [this] { qDeleteAll(findChildren<TEventHook *>()); },
        [this] { ParseTimer->stop(); },
        // Nobody reads what a parse under way would bring: it stops soon instead of being
        // waited for below, and writes no cache file.
        [this] {
            if (FCodeInfo)
                FCodeInfo->StopParsing();
        },
        [this] { FActionUpdate->stop(); },
        // A conversion still running is stopped rather than waited for.
        [this] { FHexViewer.reset(); },
        [this] { FSearchTree.reset(); },
        // Listings still reading stop early and deliver nothing.
        [this] { FFilesTree.reset(); },
        [this] { FTaskPool.waitForDone(); },
        [this] { FWorkFiles.reset(); },
        [this] { ReleasePlugins(); },
        [this] { FMonitoring.reset(); },
        [this] {
            if (FCodeInfo)
                FCodeInfo->SaveUnits();
        },
        [this] { FCodeList.reset(); },
        [this] { FCodeInfo.reset(); },
    });
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    SetTheme(FThemeIndex);
    ShowCaption();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

void TfrmMain::FormCloseQuery(bool &canClose)
{
    SaveSettings();
    // Every question is answered before any edits go: a Cancel, or a save that does not go
    // through, at any of them leaves each document as it was. What a Yes saved stays saved.
    std::vector<TMemoFrame *> dropping;
    for (TMemoFrame *frame : Frames())
        switch (AskToSave(frame)) {
        case TSaveAnswer::Keep:
            // Nothing more is asked.
            canClose = false;
            return;
        case TSaveAnswer::Drop: dropping.push_back(frame); break;
        default: break;
        }
    const std::vector<TWorkItem *> changed = ChangedWorkItems(dropping);
    if (!changed.empty())
        switch (FPrompter.MessageDlg(QStringLiteral("There are some unsaved WorkFiles. Save changes?"),
                                     TMsgDlgType::Warning, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel)) {
        case TModalResult::No: canClose = true; break;
        case TModalResult::Yes: canClose = SaveWorkFiles(changed); break;
        default:
            // Cancel, or a question dismissed without an answer.
            canClose = false;
            break;
        }
    if (!canClose)
        return;
    // The window goes: only now do the edits answered No go, and nothing that runs as it goes
    // finds them.
    for (TMemoFrame *frame : dropping)
        DropEdits(*frame);
    SavePluginsAtClose();
}

bool TfrmMain::SaveWorkFiles(const std::vector<TWorkItem *> &items)
{
    for (TWorkItem *item : items)
        if (!SaveWorkFile(*item))
            return false;
    return true;
}

std::vector<TWorkItem *> TfrmMain::ChangedWorkItems() const
{
    std::vector<TWorkItem *> changed;
    for (int i = 0; i < FWorkFiles->Count(); ++i)
        if (FWorkFiles->Item(i).Modified())
            changed.push_back(&FWorkFiles->Item(i));
    return changed;
}

std::vector<TWorkItem *> TfrmMain::ChangedWorkItems(const std::vector<TMemoFrame *> &dropping) const
{
    // Dropping a pane's edits leaves its entry with none, unless the entry holds edits that
    // another pane left there.
    std::vector<TWorkItem *> changed = ChangedWorkItems();
    const auto dropped = [this, &dropping](const TWorkItem *item) {
        return std::any_of(dropping.begin(), dropping.end(), [this, item](const TMemoFrame *frame) {
            return FWorkFiles->WorkItemByFileName(frame->FPredFileName) == item;
        });
    };
    std::erase_if(changed, [&dropped](const TWorkItem *item) { return !item->HoldsUntakenEdits() && dropped(item); });
    return changed;
}

TfrmMain::TSaveAnswer TfrmMain::AskToSave(TMemoFrame *frame)
{
    if (!frame || !frame->TMSFMXMemo1 || !frame->Changed() || frame->TMSFMXMemo1->isHidden())
        return TSaveAnswer::NothingToAsk;
    // A file by its path, as the other questions about files name it; a new document by the
    // name its pane shows.
    const QString name = frame->FDiskDigest.isEmpty() ? QFileInfo(frame->FPredFileName).fileName() : frame->FPredFileName;
    switch (FPrompter.MessageDlg(QStringLiteral("Text of \"%1\" has been changed. Save changes?").arg(name),
                                 TMsgDlgType::Warning, TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel)) {
    case TModalResult::Yes:
        // Saved as File > Save saves it. A cancelled, refused or failed save keeps the edits.
        return SaveFrame(*frame) ? TSaveAnswer::Saved : TSaveAnswer::Keep;
    case TModalResult::No: return TSaveAnswer::Drop;
    default:
        // Cancel, or a question dismissed without an answer.
        return TSaveAnswer::Keep;
    }
}

bool TfrmMain::MemoCheckModified(TMemoFrame *frame)
{
    switch (AskToSave(frame)) {
    case TSaveAnswer::Drop: DropEdits(*frame); return true;
    case TSaveAnswer::Keep: return false;
    default: return true;
    }
}

bool TfrmMain::MayPutAwayDocument(TMemoFrame &frame)
{
    if (frame.isHidden() || !FWorkFiles->ParkingReplacesEdits(frame))
        return true;
    // One entry holds one text: the user saves or drops these edits, and the parked ones stay.
    frame.FMemoChanged = true;
    return MemoCheckModified(&frame);
}

void TfrmMain::ShowCaption()
{
    setWindowTitle(QStringLiteral("%1 - Quillborn v%2").arg(LastPathComponent(FActiveProjectDir), GetFileVersionStr()));
}

void TfrmMain::UpdateActiveProjectDir()
{
    if (QTreeWidgetItem *project = TreeView1->topLevelItem(1))
        project->setText(0, LastPathComponent(FActiveProjectDir));
}

void TfrmMain::EmptyButtonsText()
{
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setText(QString());
}

void TfrmMain::AddHints(QWidget *component)
{
    for (QToolButton *button : component->findChildren<QToolButton *>())
        button->setToolTip(button->text());
    for (QPushButton *button : component->findChildren<QPushButton *>())
        button->setToolTip(button->text());
}

bool TfrmMain::Loading() const
{
    return !ProgressBar1->isHidden();
}

void TfrmMain::actQuitExecute()
{
    close();
}

void TfrmMain::actToggleFullscreenExecute()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void TfrmMain::actToggleSideBarExecute()
{
    TabControl1->setVisible(TabControl1->isHidden());
    Splitter1->setVisible(Splitter1->isHidden());
}

void TfrmMain::RequestActionUpdate()
{
    FActionUpdate->start();
}

void TfrmMain::UpdateActions()
{
    ShowCaretPos();
    // Commands held while the options overlay is open come back when it closes.
    if (!FSelectedMemo || !FActionsHeldByOptions.empty())
        return;
    actUndoUpdate();
    actRedoUpdate();
    actCutUpdate();
    actCopyUpdate();
    actReplaceUpdate();
    actFindUpdate();
    actFindTextUpdate();
    actSaveFileUpdate();
    actSaveAsUpdate();
}

TSyntaxStyler &TfrmMain::PascalStyler() const
{
    return *FStylers.front();
}

std::vector<TMemoFrame *> TfrmMain::Frames() const
{
    return {MemoFrame1, MemoFrame2, MemoFrame3};
}
