// The plugin list of the main window: its panel, the options overlay's plugin page, the
// commands that add, edit, remove, load and save plugins, and the script a plugin runs.
#include "uMain.h"

#include "CodeEditor.h"
#include "EventHook.h"
#include "Prompter.h"
#include "ScriptEngine.h"
#include "uOptions.h"
#include "uPlugin.h"
#include "uPluginEdit.h"
#include "uPluginUtils.h"
#include "uScripts.h"

#include <QAction>
#include <QEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The icon drawn stretched over the item's whole picture.
QIcon PluginIcon(const QImage &icon)
{
    if (icon.isNull())
        return {};
    return QIcon(QPixmap::fromImage(
        icon.scaled(PluginImageSize, PluginImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

void TfrmMain::CreatePluginComponents()
{
    FrameOptions = new TOptionsFrame(*this, FPrompter, centralWidget());
    connect(FrameOptions->Button1, &QPushButton::clicked, this, &TfrmMain::FrameOptionsButton1Click);
    connect(FrameOptions->Button2, &QPushButton::clicked, this, &TfrmMain::FrameOptionsButton2Click);

    PluginsMenuBar = new QMenuBar(PluginsPanel);
    PluginsMenuBar->setObjectName(QStringLiteral("PluginsMenuBar"));
    PluginsMenuBar->setNativeMenuBar(false);
    PluginsMenuBar->addMenu(QStringLiteral("Preferences"))->addAction(actAddPlugin);
    if (auto *column = qobject_cast<QVBoxLayout *>(PluginsPanel->layout()))
        column->insertWidget(0, PluginsMenuBar);

    SetPluginListAppearance(*lvPlugins);
    connect(lvPlugins, &QListWidget::clicked, this, [this] { lvPluginsChange(lvPlugins); });
    connect(lvPlugins, &QListWidget::currentRowChanged, this, [this] { lvPluginsChange(lvPlugins); });
    connect(lvPlugins, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lvPluginsItemClick(lvPlugins, item); });
    connect(lvPlugins, &QListWidget::itemDoubleClicked, this, &TfrmMain::lvPluginsDblClick);
    // A shown panel follows every resize of the zoom layout and every zoom step (which runs
    // before this, as its handler was connected first).
    new TEventHook(ZoomLayout, QEvent::Resize, [this] { ShowPluginsPanel(!PluginsPanel->isHidden()); });
    for (QAction *zoom : {actZoomIn, actZoomOut})
        connect(zoom, &QAction::triggered, this, [this] { ShowPluginsPanel(!PluginsPanel->isHidden()); });

    const std::pair<QAction *, void (TfrmMain::*)()> handlers[] = {
        {actOptions, &TfrmMain::actOptionsExecute},
        {actTogglePluginBar, &TfrmMain::actTogglePluginBarExecute},
        {actAddPlugin, &TfrmMain::actAddPluginExecute},
        {actEditPlugin, &TfrmMain::actEditPluginExecute},
        {actRemovePlugin, &TfrmMain::actRemovePluginExecute},
        {actLoadPlugin, &TfrmMain::actLoadPluginExecute},
        {actSavePlugin, &TfrmMain::actSavePluginExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
}

void TfrmMain::InitPlugins()
{
    FPlugins = std::make_unique<TPlugins>();
    // A damaged file is reported and kept; the window starts with an empty list.
    try {
        FPlugins->SetFileName(GetPath() + QLatin1String(PluginListFileName));
    } catch (const EPluginFileError &e) {
        FPrompter.ShowMessage(e.Message());
    }
    FPlugins->FOnNotify = [this] { PluginChange(); };
    FPlugins->FOnChangeCurrent = [this](int index) {
        lvPlugins->setCurrentRow(index);
        FrameOptions->lvPlugins->setCurrentRow(index);
        FrameOptions->lvPluginsChange(FrameOptions->lvPlugins);
    };
    PluginLoadListView();
}

void TfrmMain::SavePluginsAtClose()
{
    // Written while the window stands, so that plugins that cannot be kept are told of: the
    // window's release writes the list again, but says nothing. The close goes on either way.
    if (!FPlugins || !FPlugins->Unsaved())
        return;
    try {
        if (!FPlugins->SaveToFile())
            FPrompter.ShowMessage(
                QStringLiteral("The plugins are not saved: the folder of \"%1\" cannot be created.").arg(FPlugins->FileName()));
    } catch (const EPluginFileError &e) {
        FPrompter.ShowMessage(e.Message());
    }
}

void TfrmMain::ReleasePlugins()
{
    if (!FPlugins)
        return;
    FPlugins->FOnNotify = nullptr;
    FPlugins->FOnChangeCurrent = nullptr;
    // The list is freed whatever the writing does.
    const std::unique_ptr<TPlugins> plugins = std::move(FPlugins);
    plugins->SaveToFile();
}

void TfrmMain::PluginLoadListView()
{
    for (QListWidget *list : {lvPlugins, FrameOptions->lvPlugins}) {
        // Refilling is no choice of the user: the current plugin stays what it is.
        const QSignalBlocker blocker(list);
        list->clear();
        for (int i = 0; i < FPlugins->Count(); ++i) {
            const TPlugin &plugin = FPlugins->Item(i);
            auto *item = new QListWidgetItem(plugin.FName, list);
            item->setIcon(PluginIcon(plugin.FIcon));
        }
        list->setCurrentRow(FPlugins->GetCurrent() ? FPlugins->ItemIndex() : -1);
    }
    FrameOptions->lvPluginsChange(FrameOptions->lvPlugins);
}

void TfrmMain::PluginChange()
{
    PluginLoadListView();
}

void TfrmMain::ShowPluginsPanel(bool show)
{
    // The window's dock keeps the panel at its right edge, as high as the area beside the
    // sidebar, and lays it out again at every resize; the panel takes the zoom of the panes.
    if (show)
        ApplyZoomScale(PluginsPanel);
    PluginsPanel->setVisible(show);
}

void TfrmMain::actTogglePluginBarExecute()
{
    ShowPluginsPanel(PluginsPanel->isHidden());
}

void TfrmMain::lvPluginsChange(QListWidget *sender)
{
    if (FPlugins)
        FPlugins->SetItemIndex(sender->currentRow());
}

void TfrmMain::lvPluginsItemClick(QListWidget *sender, QListWidgetItem *)
{
    lvPluginsChange(sender);
}

void TfrmMain::lvPluginsDblClick()
{
    PluginOpen();
}

void TfrmMain::PluginAdd()
{
    auto plugin = std::make_unique<TPlugin>();
    TfPluginEdit dialog(FPrompter, this);
    dialog.LoadPLugin(plugin.get());
    if (dialog.exec() == QDialog::Accepted)
        FPlugins->Add(std::move(plugin));
}

void TfrmMain::PluginEdit()
{
    TfPluginEdit dialog(FPrompter, this);
    // With no current plugin the dialog edits a new one of its own, discarded with it.
    dialog.LoadPLugin(FPlugins->GetCurrent());
    if (dialog.exec() == QDialog::Accepted)
        PluginLoadListView();
}

void TfrmMain::PluginRemove()
{
    FPlugins->RemoveCurrent();
}

void TfrmMain::PluginLoad()
{
    TFileDialogRequest request;
    request.Title = actLoadPlugin->text();
    const TFileDialogResult chosen = FPrompter.OpenFileDialog(request);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return;
    try {
        FPlugins->SetFileName(chosen.FileName);
    } catch (const EPluginFileError &e) {
        FPrompter.ShowMessage(e.Message());
    }
}

void TfrmMain::PluginSave()
{
    try {
        FPlugins->SaveToFile();
    } catch (const EPluginFileError &e) {
        FPrompter.ShowMessage(e.Message());
    }
}

void TfrmMain::PluginOpen()
{
    if (!FSelectedMemo)
        return;
    try {
        RunMemoUppercase(*FSelectedMemo, FPrompter);
    } catch (const EScriptError &e) {
        FPrompter.ShowMessage(e.Message());
    }
    RequestActionUpdate();
}
