#pragma once
// Turns a flat list of file paths into folder nodes and file items: each folder of a path is
// handed once to a folder function, which makes (or chooses) the node that the folder's
// content goes under; each file is handed to a file procedure with the node of its folder.
// The builder makes no item itself, so the callers choose the items and the thread they are
// made on. Nodes are tree items; a tree's invisible root item stands for the tree itself.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QTreeWidgetItem;

class TTreeUtils {
public:
    // (folder name, folder key, parent node): the node under which the folder's content goes.
    // The key is the folder path up to and including the folder.
    using TDirFunc = std::function<QTreeWidgetItem *(const QString &, const QString &, QTreeWidgetItem *)>;
    // (file name, full path, index in the list, parent node).
    using TFileProc = std::function<void(const QString &, const QString &, int, QTreeWidgetItem *)>;

    static std::unique_ptr<TTreeUtils> GetTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc);

    // Stores the list, then builds from it.
    void BuildTreeFromFiles(QTreeWidgetItem *parent, const QStringList &files);
    // Walks the stored list in order; stops at once, also between the folders of one path, as
    // soon as Stopped answers True.
    void BuildTreeFromFiles(QTreeWidgetItem *parent);
    // True once a stop was asked for, or when either callback is missing.
    bool Stopped() const;
    // Asks a build running on another thread to stop; the next build clears the request.
    void Cancel() { FCancel = true; }

private:
    TTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc);

    std::atomic<bool> FCancel{false};
    QStringList FFiles;
    TDirFunc FDirFunc;
    TFileProc FFileProc;
};
