#pragma once
// The explorer's folder tree: the folder the user works in, listed one level at a time. A
// subfolder with entries gets a placeholder child and is listed when it is first expanded.
// Each level is read from disk on the window's thread pool and attached on the GUI thread in
// one step.

#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QThreadPool;
class QTreeWidget;
class TPrompter;
class TProtoFilesTree;

// A handler that gets the item it was raised for.
using TItemNotifyEvent = std::function<void(QTreeWidgetItem *sender)>;
// The begin and end events of a listing; the sender is the tree that lists.
using TFilesTreeNotifyEvent = std::function<void(TProtoFilesTree &sender)>;

// A name node of a tree of paths; a node without a full name stands for a folder.
class TPathItem {
public:
    TPathItem() = default;
    TPathItem(QString name, QString fullName);
    TPathItem(const TPathItem &) = delete;
    TPathItem &operator=(const TPathItem &) = delete;

    // Appends a new child and returns it; the node owns its children.
    TPathItem &Add(const QString &name, const QString &fullName);
    bool GetIsDirectory() const { return FFullName.isEmpty(); }

    std::vector<std::unique_ptr<TPathItem>> FItems;
    QString FName;
    QString FFullName;
};

// A folder or file item of the explorer and search trees. A folder item keeps its full path in
// FPath; a file item keeps its full path in its TagString (the item's Qt::UserRole data, which
// is how every file item of the sidebar trees carries its path) and leaves FPath empty.
class TreeViewItemPath : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    explicit TreeViewItemPath(QTreeWidgetItem *parent = nullptr);

    QString TagString() const;
    void SetTagString(const QString &path);

    // Adds the placeholder child that lists this folder (through enumDir) when found.
    void CreateFakeItem(TItemNotifyEvent enumDir);
    // True when the first child is the placeholder; then event takes its handler and the
    // placeholder is freed.
    bool FoundFakeItem(TItemNotifyEvent &event);
    // The expand button: lists the folder the first time, toggles it afterwards.
    void OnFolderClick();
    // A folder item of the search results: only its text is set.
    static TreeViewItemPath *CreateDir(QTreeWidgetItem *parent, const QString &dirName);

    QString FPath;
    std::unique_ptr<TPathItem> FPathItem = std::make_unique<TPathItem>();
};

// The text of a folder item's placeholder child.
QString FakeItemText();

class TProtoFilesTree {
public:
    // One entry of a folder level as read from disk.
    struct TEntry {
        QString Name;
        QString Path;
        bool HasEntries = false; // folders: the folder is not empty
    };
    // The subfolders and the regular files of a folder, each in the order the file system lists
    // them, and the message of an error that ended the reading early.
    struct TFolderLevel {
        std::vector<TEntry> Folders;
        std::vector<TEntry> Files;
        QString Error;
    };

    // Listings run on the pool; errors are told through the prompter.
    TProtoFilesTree(QTreeWidget *treeView, QThreadPool &pool, TPrompter &prompter);
    ~TProtoFilesTree();
    TProtoFilesTree(const TProtoFilesTree &) = delete;
    TProtoFilesTree &operator=(const TProtoFilesTree &) = delete;

    QTreeWidget *TreeView() const { return FTreeView; }

    // Lists the folder into the tree's second top-level item, the folder root.
    void EnumDir(const QString &dirName);
    // Empties the parent item at once and fills it with the folder's level when the reading,
    // done on the pool, ends; the call returns at once. A newer listing into the same item
    // wins over an older one, and a listing whose item is gone by then attaches nothing.
    void AsynchEnumDir(const QString &dirName, QTreeWidgetItem *parentItem);
    // Lists a folder item's folder into it; other items are ignored.
    void EnumFolder(QTreeWidgetItem *sender);
    // The paths of the file items below the folder root, depth first in tree order: only files
    // of folders that have been listed.
    QStringList GetFilesList() const;
    // True from the expansion or start of a listing until its items have been attached.
    bool Busy() const { return FRunning > 0 || FStarting > 0; }

    void SetOnBeginEnumDir(TFilesTreeNotifyEvent event) { FOnBeginEnumDir = std::move(event); }
    void SetOnEndEnumDir(TFilesTreeNotifyEvent event) { FOnEndENumDir = std::move(event); }

    // Reads one folder level, top level only: real subfolders (links to folders are not
    // followed) and regular files (also through a link); anything else is left out. Stops early
    // when cancelled. Runs on any thread.
    static TFolderLevel ReadFolderLevel(const QString &dirName, const std::atomic<bool> &cancelled);
    // Makes the items of a level under the parent: the folders, each with a placeholder (whose
    // handler is enumFolder) when it has entries, then the files. Touches no other item, so it
    // may run on any thread for a parent that is in no tree view.
    static void InternalEnumDir(const TFolderLevel &level, QTreeWidgetItem *parentItem,
                                const TItemNotifyEvent &enumFolder);

private:
    struct TLink;
    // A level's items, made under an item of no tree, and the reading's error.
    struct TMadeLevel {
        QTreeWidgetItem Items;
        QString Error;
    };

    static void InternalEnumFilesList(const QTreeWidgetItem &item, QStringList &files);
    static TItemNotifyEvent EnumFolderHandler(const std::weak_ptr<TLink> &link);
    void EndEnumDir(quint64 serial, TMadeLevel &made);
    void FolderExpanded(QTreeWidgetItem *item);
    void DoOnBeginEnumDir();
    void DoOnEndEnumDir();

    QTreeWidget *FTreeView;
    QThreadPool &FPool;
    TPrompter &FPrompter;
    TFilesTreeNotifyEvent FOnBeginEnumDir;
    TFilesTreeNotifyEvent FOnEndENumDir;
    // Receives the results of the listings and the tree's expand signal; freeing it drops
    // results not yet delivered.
    std::unique_ptr<QObject> FContext;
    // Shared with the listings on the pool: they post their results through it for as long as
    // this tree exists.
    std::shared_ptr<TLink> FLink;
    // The parent item of every listing still running, by the listing's serial number.
    std::map<quint64, QPersistentModelIndex> FPending;
    quint64 FSerial = 0;
    int FRunning = 0;
    // Listings of expanded folders that start once the view has finished expanding.
    int FStarting = 0;
};
