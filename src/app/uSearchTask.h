#pragma once
// One search in files, run as a task of a thread pool: walks a folder and its subfolders
// (regular files only, also through a link; links to folders are not followed), selects the source files that pass the
// options and contain the text, and builds their result items (folder nodes, one item per
// file with its count of matching lines, and its first ten matching lines) as a detached
// tree, which the GUI thread attaches to its tree view at the end. Everything the task reads
// is its own copy, so it may outlive whoever started it.

#include "uSearchOptions.h"
#include "uTextSearch.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;
class TTreeUtils;

// The marker in a file item's number tag.
inline constexpr double SearchFileItemMarker = 123;

// A line item under AParent: text and tag string the line's text, number tag the line index
// read from ALine, tag 1.
QTreeWidgetItem *AddSearchLine(const QString &ALine, const QString &AText, QTreeWidgetItem *AParent);
// A file item: text the file name, tag string the path, number tag the file-item marker, drawn
// with the detail badge.
QTreeWidgetItem *MakeSearchFileItem(const QString &fileName, const QString &path, int hits);
// Sets the count badge of a file item from its tag.
void TreeViewItemApplyStyleLookup(QTreeWidgetItem &item);

class TSearchTask {
public:
    using TLine = TSearchLine;
    using TFileHits = TSearchHits;

    // ASearchString is compared letter by letter, ignoring case unless the options are case
    // sensitive. ADirName is the searched folder with its trailing delimiter.
    TSearchTask(const TSearchOptions &options, const QString &searchString, const QString &dirName);
    ~TSearchTask();
    TSearchTask(const TSearchTask &) = delete;
    TSearchTask &operator=(const TSearchTask &) = delete;

    // The task body. It calls OnProgress with each new percentage of result files built, and
    // OnEnd last, in every case; both run on the task's thread, so they only hand over to the
    // GUI thread and never wait for it.
    void Execute();
    std::function<void(int)> OnProgress;
    std::function<void()> OnEnd;

    // Any thread: the search is to stop; results not built yet are not built.
    void Cancel();
    bool Cancelled() const { return FSearchCancel; }
    bool Running() const { return FRunning; }

    // The selection test of one file by its full path.
    bool IsFileSelected(const QString &path, TFileHits &hits) const;

    // Read after the end only.
    const QStringList &SearchFiles() const { return FSearchFiles; }
    int TotalFiles() const { return FTotalFiles; }
    // The result items built; the caller takes their children.
    QTreeWidgetItem &ResultRoot() const { return *FResultRoot; }
    const QString &DirName() const { return FDirName; }
    const QString &SearchString() const { return FSearchString; }

private:
    void AddFile(const QString &path, TFileHits hits);
    void CreateTreeUtils();
    void StepSearch();
    void Walk();

    const TSearchOptions FOptions;
    const QString FSearchString;
    const TTextSearch FTextSearch;
    const QString FDirName;
    std::atomic<bool> FSearchCancel{false};
    std::atomic<bool> FRunning{false};
    std::unique_ptr<TTreeUtils> FTreeUtils;
    std::unique_ptr<QTreeWidgetItem> FResultRoot;
    QStringList FSearchFiles;
    std::vector<TFileHits> FHits;
    int FTotalFiles = 0;
    int FCountFiles = 0;
    int FProgress = 0;
};
