#include "uWorkFiles.h"

#include "CodeEditor.h"
#include "uMemoFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <stdexcept>

namespace {

bool SameFileName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TWorkItem::TWorkItem(QTreeWidgetItem *parent, const QString &fileName, TFileType fileType, int frameTag)
    : FFileType(fileType), FTreeViewItem(new QTreeWidgetItem(parent))
{
    SetFileName(fileName);
    SetTag(frameTag);
}

TWorkItem::~TWorkItem()
{
    delete FTreeViewItem;
}

QString TWorkItem::FileName() const
{
    return FTreeViewItem->data(0, Qt::UserRole).toString();
}

void TWorkItem::SetFileName(const QString &fileName)
{
    FTreeViewItem->setText(0, QFileInfo(fileName).fileName());
    FTreeViewItem->setData(0, Qt::UserRole, fileName);
    FTreeViewItem->setToolTip(0, fileName);
}

int TWorkItem::Tag() const
{
    return FTreeViewItem->data(0, Qt::UserRole + 1).toInt();
}

void TWorkItem::SetTag(int tag)
{
    FTreeViewItem->setData(0, Qt::UserRole + 1, tag);
}

void TWorkItem::SetModified(bool value)
{
    FModified = value;
    if (!value)
        FFileChanged = false;
}

TWorkFilesTree::TWorkFilesTree(QTreeWidget *treeView) : FTreeView(treeView) {}

TWorkFilesTree::~TWorkFilesTree()
{
    ClearWorkList();
}

void TWorkFilesTree::AddToWorkList(const QString &fileName, TFileType fileType, int frameTag)
{
    if (FilenameExists(fileName))
        return;
    QTreeWidgetItem *root = FTreeView->topLevelItem(0);
    FWorkList.push_back(std::make_unique<TWorkItem>(root, fileName, fileType, frameTag));
    if (root)
        root->setExpanded(true);
}

bool TWorkFilesTree::FilenameExists(const QString &fileName) const
{
    return IndexOfByFileName(fileName) >= 0;
}

int TWorkFilesTree::IndexOfByFileName(const QString &fileName) const
{
    for (std::size_t i = 0; i < FWorkList.size(); ++i)
        if (SameFileName(FWorkList[i]->FileName(), fileName))
            return static_cast<int>(i);
    return -1;
}

TWorkItem *TWorkFilesTree::WorkItemByFileName(const QString &fileName) const
{
    const int index = IndexOfByFileName(fileName);
    return index < 0 ? nullptr : FWorkList[static_cast<std::size_t>(index)].get();
}

int TWorkFilesTree::GetModifiedCount() const
{
    int count = 0;
    for (const auto &item : FWorkList)
        if (item->Modified())
            ++count;
    return count;
}

void TWorkFilesTree::DeleteFromWorkList(const QString &fileName, int frameTag)
{
    for (auto it = FWorkList.begin(); it != FWorkList.end(); ++it)
        if (SameFileName((*it)->FileName(), fileName) && (*it)->Tag() == frameTag) {
            FWorkList.erase(it);
            return;
        }
}

void TWorkFilesTree::RenameWorkItem(const QString &oldFileName, const QString &newFileName, int frameTag)
{
    for (const auto &item : FWorkList)
        if (SameFileName(item->FileName(), oldFileName) && item->Tag() == frameTag) {
            item->SetFileName(newFileName);
            return;
        }
}

void TWorkFilesTree::SetFileChanges(const QString &fileName, bool enabled)
{
    if (TWorkItem *item = WorkItemByFileName(fileName))
        item->FFileChanged = enabled;
}

void TWorkFilesTree::ReloadStream(const QString &fileName)
{
    TWorkItem *item = WorkItemByFileName(fileName);
    if (!item || !QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    TDecodedText decoded;
    QString error;
    if (!DecodeDocument(file.readAll(), decoded, error))
        throw std::runtime_error(error.toStdString());
    item->FStream = decoded.Text;
}

void TWorkFilesTree::MoveToMemoStream(TMemoFrame *frame)
{
    if (!frame)
        return;
    TWorkItem *item = WorkItemByFileName(frame->FPredFileName);
    if (!item)
        return;
    item->FStream.clear();
    if (frame->FMemoChanged || frame->TMSFMXMemo1->Modified())
        item->SetModified(true);
    item->FFileChanged = frame->FFileChanged;
    item->FStyler = frame->TMSFMXMemo1->SyntaxStyles();
    item->FStream = frame->TMSFMXMemo1->Text();
}

void TWorkFilesTree::ClearWorkList()
{
    FWorkList.clear();
}
