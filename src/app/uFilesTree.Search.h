#pragma once
// The search part of the folder tree: the options of a search in files, starting one on a
// thread pool, showing its progress and its results in the tree view, stopping it, and the
// result items' looks. All of it runs on the GUI thread; the search itself is a TSearchTask
// with its own copy of what it needs, so a task that outlives this object never reaches it:
// what the task hands over afterwards is dropped.

#include "uSearchOptions.h"

#include <QString>
#include <QStringList>
#include <memory>

class QProgressBar;
class QThreadPool;
class QTreeWidget;
class QTreeWidgetItem;
class TSearchTask;

class TFilesTreeSearch {
public:
    explicit TFilesTreeSearch(QTreeWidget *treeView);
    // Stops a running search without waiting for it.
    ~TFilesTreeSearch();
    TFilesTreeSearch(const TFilesTreeSearch &) = delete;
    TFilesTreeSearch &operator=(const TFilesTreeSearch &) = delete;

    // Where searches run (the default pool until set) and the bar that shows their progress
    // (none until set). The pool's owner waits for its tasks before it frees the tree view.
    void SetTaskPool(QThreadPool *pool) { FTaskPool = pool; }
    void SetSearchProgressBar(QProgressBar *bar) { FSearchProgressBar = bar; }

    // Options, as texts separated by ";".
    void SetFilesPattern(const QString &AValue);
    void SetIncludeFolders(const QString &AValue);
    void SetExcludeFolders(const QString &AValue);
    void SetRtlPathes(const QString &AValue);
    static void SetOptionsList(const QString &AValue, QStringList &AList);
    void ClearSearchOptions();
    // The list's items joined with ",".
    QString GetFilesPattern() const;
    QString GetIncludeFolders() const;
    QString GetExcludeFolders() const;
    QString GetRtlPathes() const;
    void SetCaseSensitive(bool value) { FSearchOptions.FCaseSensitive = value; }
    bool CaseSensitive() const { return FSearchOptions.FCaseSensitive; }
    bool IsDirExcludes(const QString &AName) const { return FSearchOptions.IsDirExcludes(AName); }
    bool IsDirIncludes(const QString &AName) const { return FSearchOptions.IsDirIncludes(AName); }
    bool IsMathFileName(const QString &AFileName) const { return FSearchOptions.IsMathFileName(AFileName); }

    // The text searched for, as typed; the case of its letters counts only when case-sensitive.
    void SetSearchString(const QString &AValue);
    const QString &SearchString() const { return FSearchString; }
    const QString &DirName() const { return FDirName; }

    // Starts a search of the folder and its subfolders unless one is running (or there is no
    // text or no folder); returns at once.
    void TaskEnumDirSearch(const QString &ASearchString, const QString &ADirName);
    void AsynchEnumDirSearch(const QString &ASearchString, const QString &ADirName);
    bool SearchRunning() const { return FSearchRunning; }
    // The task of the current search; null after StopSearch.
    const std::shared_ptr<TSearchTask> &GetTask() const { return FTasks; }

    // Stops the running search, waiting about a second at most (while the event loop runs) for
    // it to end; a search stopped this way removes its results when it ends. The results of a
    // finished search stay.
    void StopSearch();
    void Clear() { StopSearch(); }
    void ExpandAll();

    // A line item under AParent, the tree itself when null.
    QTreeWidgetItem *AddSearchLine(const QString &ALine, const QString &AText, QTreeWidgetItem *AParent);
    static void TreeViewItemApplyStyleLookup(QTreeWidgetItem &item);

private:
    void BeginSearch();
    void AddTask(std::shared_ptr<TSearchTask> task);
    void EndSearch(TSearchTask &task);
    void ShowProgress(int value);

    QTreeWidget *FTreeView;
    QThreadPool *FTaskPool;
    QProgressBar *FSearchProgressBar = nullptr;
    TSearchOptions FSearchOptions;
    QStringList FRtlDirList;
    std::shared_ptr<TSearchTask> FTasks;
    // The search whose end clears the running flag; it stays known after StopSearch lets go of
    // the task.
    const TSearchTask *FRunningTask = nullptr;
    QString FSearchString;
    QString FDirName;
    bool FSearchRunning = false;
    // Hand-overs from tasks hold it weakly: once it is gone, so is this object.
    std::shared_ptr<char> FAlive;
};
