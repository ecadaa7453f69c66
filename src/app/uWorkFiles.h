#pragma once
// The working files: documents kept at hand besides what the panes show (new documents and
// documents parked when a pane took another one), each with its last text, its changed flags
// and its styler, listed under the explorer tree's "WORKING FILES" item.

#include "uFileTypeHelper.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TMemoFrame;
class TSyntaxStyler;

class TWorkItem {
public:
    TWorkItem(QTreeWidgetItem *parent, const QString &fileName, TFileType fileType, int frameTag);
    ~TWorkItem();
    TWorkItem(const TWorkItem &) = delete;
    TWorkItem &operator=(const TWorkItem &) = delete;

    QString FileName() const;
    void SetFileName(const QString &fileName);
    int Tag() const;
    void SetTag(int tag);
    bool Modified() const { return FModified; }
    // Clearing the modified flag also clears the changed-on-disk flag.
    void SetModified(bool value);
    QTreeWidgetItem *TreeViewItem() const { return FTreeViewItem; }

    QString FStream; // the parked text; empty until the document is first parked
    bool FFileChanged = false;
    QPointer<TSyntaxStyler> FStyler;
    TFileType FFileType;

private:
    QTreeWidgetItem *FTreeViewItem; // owned: removed from the tree with the entry
    bool FModified = false;
};

class TWorkFilesTree {
public:
    // The entries go under the tree's first top-level item.
    explicit TWorkFilesTree(QTreeWidget *treeView);
    ~TWorkFilesTree();

    // Adds nothing when the name is listed already, under whatever tag.
    void AddToWorkList(const QString &fileName, TFileType fileType, int frameTag);
    bool FilenameExists(const QString &fileName) const;
    int IndexOfByFileName(const QString &fileName) const;
    TWorkItem *WorkItemByFileName(const QString &fileName) const;
    int GetModifiedCount() const;
    // Removes the entry with that name and pane tag; nothing when none matches both.
    void DeleteFromWorkList(const QString &fileName, int frameTag);
    // Gives the entry with the old name and that pane tag the new name.
    void RenameWorkItem(const QString &oldFileName, const QString &newFileName, int frameTag);
    // Marks the entry of that name as changed on disk, or not; nothing when none has it.
    void SetFileChanges(const QString &fileName, bool enabled);
    // Replaces the entry's text with the file's present text; nothing when no entry has the
    // name or the file does not exist. Throws std::runtime_error, keeping the old text, when
    // the file cannot be read or decoded.
    void ReloadStream(const QString &fileName);
    // Parks the pane's document in its entry; a document without an entry is not parked.
    void MoveToMemoStream(TMemoFrame *frame);
    void ClearWorkList();
    int Count() const { return static_cast<int>(FWorkList.size()); }
    TWorkItem &Item(int index) const { return *FWorkList[static_cast<std::size_t>(index)]; }

private:
    QTreeWidget *FTreeView;
    std::vector<std::unique_ptr<TWorkItem>> FWorkList;
};
