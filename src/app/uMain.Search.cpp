// Search in files: the search tab's commands, its options panel and opening a result.
#include "uMain.h"

#include "EventHook.h"
#include "Prompter.h"
#include "TreeViewDetailDelegate.h"
#include "TreeViewItemData.h"
#include "uFilesTree.h"
#include "uMemoFrame.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>

void TfrmMain::BindSearch()
{
    const std::pair<QAction *, void (TfrmMain::*)()> handlers[] = {
        {actSearchInFiles, &TfrmMain::actSearchInFilesExecute},
        {actSearchRefresh, &TfrmMain::actSearchRefreshExecute},
        {actSwitchToSearch, &TfrmMain::actSwitchToSearchExecute},
        {actClearSearch, &TfrmMain::actClearSearchExecute},
        {actExpandAllSearch, &TfrmMain::actExpandAllSearchExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    connect(edFindInFiles, &QLineEdit::returnPressed, this, &TfrmMain::actSearchInFilesExecute);
    connect(TreeView2, &QTreeWidget::itemClicked, this, &TfrmMain::TreeView2Click);
    TreeView2->setItemDelegate(new TTreeViewDetailDelegate(TreeView2));

    new TEventHook(Label3, QEvent::MouseButtonRelease, [this] { ShowSearchOptions(pnlSearchOption->isHidden()); },
                   TEventHook::TPass::Taken);
    // The sidebar's width changed: the panel follows it, shown or not.
    new TEventHook(SearchLayout, QEvent::Resize, [this] { ShowSearchOptions(!pnlSearchOption->isHidden()); });
}

void TfrmMain::actSearchInFilesExecute()
{
    if (FSearchTree->SearchRunning() || FActiveProjectDir.isEmpty())
        return;
    FSearchTree->SetFilesPattern(edFileNameMask->text().trimmed());
    FSearchTree->SetIncludeFolders(edFoldersInclude->text().trimmed());
    FSearchTree->SetExcludeFolders(edFoldersExclude->text().trimmed());
    FSearchTree->SetCaseSensitive(chkCaseSensitive->isChecked());
    FSearchTree->SetRtlPathes(FSearchPath);
    ShowSearchOptions(false);
    if (edFindInFiles->text().trimmed().isEmpty())
        return;
    FSearchTree->TaskEnumDirSearch(edFindInFiles->text(), FActiveProjectDir);
}

void TfrmMain::actSearchRefreshExecute()
{
    actSearchInFiles->trigger();
}

void TfrmMain::actSwitchToSearchExecute()
{
    if (TabControl1->isHidden())
        TabControl1->show();
    TabControl1->setCurrentWidget(TabItem2);
    edFindInFiles->setFocus();
    QApplication::processEvents();
    if (FSearchTree->SearchRunning())
        return;
    edFindInFiles->clear();
    if (!FActiveProjectDir.isEmpty())
        return;
    TFileDialogRequest request;
    request.Title = QStringLiteral("Open");
    const TFileDialogResult chosen = FPrompter.OpenFileDialog(request);
    if (chosen.Accepted && !chosen.FileName.isEmpty())
        FActiveProjectDir = QFileInfo(chosen.FileName).absolutePath();
}

void TfrmMain::actClearSearchExecute()
{
    FSearchTree->Clear();
    edFindInFiles->clear();
}

void TfrmMain::actExpandAllSearchExecute()
{
    FSearchTree->ExpandAll();
}

void TfrmMain::ShowSearchOptions(bool AShow)
{
    if (AShow) {
        ApplyZoomScale(pnlSearchOption);
        pnlSearchOption->setGeometry(0, pnlSearch->y() + pnlSearch->height(), SearchLayout->width(),
                                     pnlSearchOption->sizeHint().height());
        pnlSearchOption->raise();
    }
    pnlSearchOption->setVisible(AShow);
}

void TfrmMain::TreeView2Click()
{
    QTreeWidgetItem *item = TreeView2->currentItem();
    if (!item)
        return;
    int line = 0;
    // A line item stands for its file at its line. A file item with a single hit has the tag 1
    // too; its look tells it apart.
    if (ItemTag(*item) == 1 && ItemStyleLookup(*item) != QLatin1String(TreeViewItemDetailStyle) && item->parent()) {
        line = static_cast<int>(ItemTagFloat(*item));
        item = item->parent();
    }
    // A folder node names no file: the pane keeps its document.
    const QString fileName = ItemTagString(*item);
    if (!fileName.isEmpty()) {
        // A file gone since the search (or no longer a file) still opens from edits kept in the
        // working files, or where the pane shows it already; otherwise the user is told.
        const TWorkItem *kept = FWorkFiles->WorkItemByFileName(fileName);
        const bool shown = FSelectedFrame && SameFile(FSelectedFrame->FPredFileName, fileName);
        if (!QFileInfo(fileName).isFile() && !(kept && !kept->FStream.isEmpty()) && !shown) {
            FPrompter.ShowMessage(QStringLiteral("File doesn't exists: ") + fileName);
            return;
        }
        LoadFrameFromFile(fileName, FSelectedFrame, line, false);
        // A file that could not be read (the loader has said why) left the pane with another
        // document, whose caret a find would move for nothing.
        if (FSelectedFrame && !SameFile(FSelectedFrame->FPredFileName, fileName))
            return;
    }
    if (!FSelectedFrame)
        return;
    FSelectedFrame->edFindText->setText(TreeView2->property("TagString").toString());
    // The action's idle update has not seen the text yet; a disabled action would not run.
    actFindTextUpdate();
    actFindText->trigger();
}
