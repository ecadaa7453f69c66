// The explorer: opening a folder, clicks on the explorer tree, and the progress display of a
// folder listing.
#include "uMain.h"

#include "EventHook.h"
#include "Prompter.h"
#include "uFilesTree.h"
#include "uMemoHexView.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTreeWidget>
#include <functional>

void TfrmMain::BindExplorer()
{
    connect(actOpenFolder, &QAction::triggered, this, &TfrmMain::actOpenFolderExecute);
    connect(actExplore, &QAction::triggered, this, &TfrmMain::actExploreExecute);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TfrmMain::TreeView1Click);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmMain::TreeView1DblClick);
    // The first click of a double click may put a changed document away and so list a new
    // working file above the folder list, which then moves under the pointer: the second click
    // is still the double click of the file the first one was pressed on.
    new TEventHook(TreeView1->viewport(), QEvent::MouseButtonPress, [this](QEvent &event) {
        FPressedTreePoint = static_cast<QMouseEvent &>(event).position().toPoint();
        FPressedTreeItem = ItemPath(TreeView1->itemAt(FPressedTreePoint));
        return false;
    });
    new TEventHook(TreeView1->viewport(), QEvent::MouseButtonDblClick, [this](QEvent &event) {
        const QPoint point = static_cast<QMouseEvent &>(event).position().toPoint();
        const TTreeItemPath under = ItemPath(TreeView1->itemAt(point));
        QTreeWidgetItem *pressed = ItemAt(FPressedTreeItem);
        // Only the first click of this very double click counts: a press made elsewhere before
        // (the first click of a double click on an entry's close icon goes to the icon) does not.
        if (!pressed || under == FPressedTreeItem
            || (point - FPressedTreePoint).manhattanLength() > QApplication::startDragDistance())
            return false;
        TreeView1->setCurrentItem(pressed);
        TreeView1DblClick();
        return true;
    });
}

TfrmMain::TTreeItemPath TfrmMain::ItemPath(const QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    const QTreeWidgetItem *root = item;
    while (root->parent())
        root = root->parent();
    return {TreeView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(root)),
            item->data(0, Qt::UserRole).toString()};
}

QTreeWidgetItem *TfrmMain::ItemAt(const TTreeItemPath &path) const
{
    const std::function<QTreeWidgetItem *(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) -> QTreeWidgetItem * {
        if (item->data(0, Qt::UserRole).toString() == path.File)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = find(item->child(i)))
                return found;
        return nullptr;
    };
    QTreeWidgetItem *root = path.File.isEmpty() ? nullptr : TreeView1->topLevelItem(path.Root);
    return root ? find(root) : nullptr;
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
