// The explorer: opening a folder, clicks on the explorer tree, and the progress display of a
// folder listing.
#include "uMain.h"

#include "Prompter.h"
#include "uFilesTree.h"
#include "uMemoHexView.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTreeWidget>

void TfrmMain::BindExplorer()
{
    connect(actOpenFolder, &QAction::triggered, this, &TfrmMain::actOpenFolderExecute);
    connect(actExplore, &QAction::triggered, this, &TfrmMain::actExploreExecute);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmMain::TreeView1Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmMain::TreeView1DblClick);
}

void TfrmMain::actOpenFolderExecute()
{
    if (Loading())
        return;
    TabControl1->show();
    TabControl1->setCurrentWidget(TabItem1);
    const QString folder = FPrompter.SelectDirectory(QStringLiteral("Open Folder"), FActiveProjectDir);
    if (folder.isEmpty())
        return;
    // Without a trailing "/", so that the caption and the folder root name the folder.
    FActiveProjectDir = QDir::cleanPath(folder);
    UpdateActiveProjectDir();
    ShowCaption();
    FFilesTree->EnumDir(FActiveProjectDir);
}

void TfrmMain::actExploreExecute()
{
    TabControl1->show();
    TabControl1->setCurrentWidget(TabItem1);
    QApplication::processEvents();
}

namespace {

// The item a click opens: a selected item below a top-level item that carries a file path.
QTreeWidgetItem *ClickedFileItem(const QTreeWidget &tree)
{
    const QList<QTreeWidgetItem *> selected = tree.selectedItems();
    QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.constFirst();
    if (!item || !item->parent() || item->data(0, Qt::UserRole).toString().isEmpty())
        return nullptr;
    return item;
}

} // namespace

void TfrmMain::TreeView1Click()
{
    if (Loading())
        return;
    if (QTreeWidgetItem *item = ClickedFileItem(*TreeView1))
        TreeViewClick(item);
}

void TfrmMain::TreeView1DblClick()
{
    if (Loading())
        return;
    if (QTreeWidgetItem *item = ClickedFileItem(*TreeView1)) {
        FAddToWorkFiles = true;
        TreeViewClick(item);
    }
    // The mark is for the opening this double click started, and for nothing later.
    FAddToWorkFiles = false;
}

void TfrmMain::TreeViewClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString path = item->data(0, Qt::UserRole).toString();
    if (path.isEmpty())
        return;
    // A working file that exists only in memory (a new document, or one whose file is gone)
    // opens from its parked text.
    const TWorkItem *parked = FWorkFiles->WorkItemByFileName(path);
    if (!QFileInfo(path).isFile() && !(parked && !parked->FStream.isEmpty()))
        return;
    LoadFrameFromFile(path, FSelectedFrame, 0, false);
    TryOpenFormUnit(path);
}

void TfrmMain::ProgressAnimenteBegin(QObject *sender)
{
    ProgressBar1->setValue(0);
    ProgressWorkBegin(sender, QStringLiteral("Preparing files data..."), true);
}

void TfrmMain::HideProgressWhenIdle()
{
    if ((FFilesTree && FFilesTree->Busy()) || (FHexViewer && FHexViewer->Busy()))
        return;
    ProgressBar1->hide();
}
