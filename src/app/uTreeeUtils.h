#pragma once
// Builds a tree of folder nodes and file items from a flat list of paths: each folder gets
// one node however many paths pass through it, and each file goes under the node of its
// folder. What a node is, and what a file item holds, is left to the two callbacks.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class QTreeWidgetItem;

class TTreeUtils {
public:
    // (folder name, folder key, parent node): the node under which the folder's content goes;
    // none ends the path. The key is the folder path up to and including the folder.
    using TDirFunc = std::function<QTreeWidgetItem *(const QString &name, const QString &key, QTreeWidgetItem *parent)>;
    // (file name, full path, index in the list, parent node).
    using TFileProc = std::function<void(const QString &name, const QString &fullPath, int index, QTreeWidgetItem *parent)>;

    static std::unique_ptr<TTreeUtils> GetTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc);

    // Builds under the parent (a tree's invisible root item for top-level nodes).
    void BuildTreeFromFiles(QTreeWidgetItem *parent, const QStringList &files);
    void BuildTreeFromFiles(QTreeWidgetItem *parent);
    // Asks a running build to stop; safe from any thread.
    void Cancel() { FCancel = true; }
    bool Stopped() const { return FCancel || !FDirFunc || !FFileProc; }

private:
    TTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc);

    std::atomic<bool> FCancel{false};
    QStringList FFiles;
    TDirFunc FDirFunc;
    TFileProc FFileProc;
};
