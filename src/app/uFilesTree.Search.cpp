/*
 * Keeps the options of a search in files and runs each search as a TSearchTask on a thread pool,
 * bringing its progress and its end back to the GUI thread. A search goes TaskEnumDirSearch,
 * AsynchEnumDirSearch, BeginSearch, AddTask, then EndSearch once the task has run. Every call
 * posted from a task checks FAlive through a weak pointer, so nothing runs after this object is
 * gone. EndSearch also checks FRunningTask, so a replaced search cannot touch the tree.
 * FSearchRunning is set by BeginSearch and cleared only by EndSearch of the current task.
 */
#include "uFilesTree.Search.h"

#include "TreeViewItemData.h"
#include "uSearchTask.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QThreadPool>
#include <QTreeWidget>

namespace {

// StopSearch waits at most 10 steps of 100 ms, about one second in all.
constexpr int StopWaitSteps = 10;
constexpr int StopWaitStepMs = 100;

// Runs the call on the GUI thread later; the application object outlives every task, as the
// pools' owners wait for their tasks.
void PostToGui(std::function<void()> call)
{
    // A queued call to the application object runs on the GUI thread's event loop, whichever pool
    // thread posts it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

} // namespace

// FAlive is used only through its weak pointers, which expire when this object is destroyed.
TFilesTreeSearch::TFilesTreeSearch(QTreeWidget *treeView)
    : FTreeView(treeView), FTaskPool(QThreadPool::globalInstance()), FAlive(std::make_shared<char>())
{
}

TFilesTreeSearch::~TFilesTreeSearch()
{
    // The end call of a cancelled task that is still queued finds FAlive expired and does nothing.
    if (FTasks)
        FTasks->Cancel();
}

void TFilesTreeSearch::SetFilesPattern(const QString &AValue)
{
    SetOptionsList(AValue, FSearchOptions.FFilesPatternList);
}

void TFilesTreeSearch::SetIncludeFolders(const QString &AValue)
{
    SetOptionsList(AValue, FSearchOptions.FIncludeDirList);
}

void TFilesTreeSearch::SetExcludeFolders(const QString &AValue)
{
    SetOptionsList(AValue, FSearchOptions.FExcludeDirlist);
}

void TFilesTreeSearch::SetRtlPathes(const QString &AValue)
{
    SetOptionsList(AValue, FRtlDirList);
}

void TFilesTreeSearch::SetOptionsList(const QString &AValue, QStringList &AList)
{
    TSearchOptions::SetOptionsList(AValue, AList);
}

void TFilesTreeSearch::ClearSearchOptions()
{
    FSearchOptions.FFilesPatternList.clear();
    FSearchOptions.FIncludeDirList.clear();
    FSearchOptions.FExcludeDirlist.clear();
}

QString TFilesTreeSearch::GetFilesPattern() const
{
    return FSearchOptions.FFilesPatternList.join(QLatin1Char(','));
}

QString TFilesTreeSearch::GetIncludeFolders() const
{
    return FSearchOptions.FIncludeDirList.join(QLatin1Char(','));
}

QString TFilesTreeSearch::GetExcludeFolders() const
{
    return FSearchOptions.FExcludeDirlist.join(QLatin1Char(','));
}

QString TFilesTreeSearch::GetRtlPathes() const
{
    return FRtlDirList.join(QLatin1Char(','));
}

void TFilesTreeSearch::SetSearchString(const QString &AValue)
{
    FSearchString = AValue;
    FTreeView->setProperty("TagString", AValue);
}

void TFilesTreeSearch::TaskEnumDirSearch(const QString &ASearchString, const QString &ADirName)
{
    if (FSearchRunning)
        return;
    // An empty text would list every line, and an empty folder would search from the root.
    if (ASearchString.trimmed().isEmpty() || ADirName.trimmed().isEmpty())
        return;
    AsynchEnumDirSearch(ASearchString, ADirName);
}

void TFilesTreeSearch::AsynchEnumDirSearch(const QString &ASearchString, const QString &ADirName)
{
    if (FSearchRunning)
        return;
    BeginSearch();
    SetSearchString(ASearchString.trimmed());
    FDirName = ADirName.trimmed();
    // A folder such as "/src" becomes "/src/".
    if (!FDirName.endsWith(QLatin1Char('/')))
        FDirName += QLatin1Char('/');
    AddTask(std::make_shared<TSearchTask>(FSearchOptions, FSearchString, FDirName));
}

void TFilesTreeSearch::BeginSearch()
{
    FSearchRunning = true;
    ShowProgress(0);
    if (FSearchProgressBar)
        FSearchProgressBar->show();
    FTreeView->clear();
    // Lets the cleared tree and the shown bar paint before the search starts.
    QCoreApplication::processEvents();
}

void TFilesTreeSearch::AddTask(std::shared_ptr<TSearchTask> task)
{
    // A task still running is cancelled, and its later progress and end are dropped because
    // FRunningTask now names the new task.
    if (FTasks && FTasks->Running())
        FTasks->Cancel();
    FTasks = task;
    FRunningTask = task.get();
    std::weak_ptr<char> alive = FAlive;
    std::weak_ptr<TSearchTask> weakTask = task;
    task->OnProgress = [this, alive, weakTask](int value) {
        PostToGui([this, alive, weakTask, value] {
            const std::shared_ptr<TSearchTask> current = weakTask.lock();
            // Progress counts only while this object lives and the task is still the current,
            // uncancelled search.
            if (!alive.expired() && current && current.get() == FRunningTask && !current->Cancelled())
                ShowProgress(value);
        });
    };
    task->OnEnd = [this, alive, weakTask] {
        // The hand-over keeps the task, and so its result items, until it has run.
        PostToGui([this, alive, ended = weakTask.lock()] {
            if (!alive.expired() && ended)
                EndSearch(*ended);
        });
    };
    // The pool's job holds the task, so it lives through Execute even after StopSearch lets go of
    // FTasks.
    FTaskPool->start([task] { task->Execute(); });
}

void TFilesTreeSearch::EndSearch(TSearchTask &task)
{
    // Only the end of the search that is running counts: a newer search wins.
    if (&task != FRunningTask)
        return;
    FRunningTask = nullptr;
    ShowProgress(0);
    if (FSearchProgressBar)
        FSearchProgressBar->hide();
    // A cancelled search shows nothing, not the partial results it found.
    if (task.Cancelled()) {
        FTreeView->clear();
    } else {
        FTreeView->setUpdatesEnabled(false);
        // The items move out of the task's result root into the view; with updates off, the view
        // repaints once instead of once per item.
        FTreeView->addTopLevelItems(task.ResultRoot().takeChildren());
        FTreeView->setUpdatesEnabled(true);
    }
    FSearchRunning = false;
}

void TFilesTreeSearch::ShowProgress(int value)
{
    if (!FSearchProgressBar)
        return;
    FSearchProgressBar->setValue(value);
    // Repaints at once, since the GUI thread may not return to its event loop soon.
    FSearchProgressBar->repaint();
}

void TFilesTreeSearch::StopSearch()
{
    if (FTasks)
        FTasks->Cancel();
    for (int i = 0; i < StopWaitSteps && FSearchRunning; ++i) {
        // Events are processed so that a queued EndSearch can run and clear the flag.
        QCoreApplication::processEvents();
        if (!FSearchRunning)
            break;
        QThread::msleep(StopWaitStepMs);
    }
    // FRunningTask stays set, so an end that arrives later still clears the running flag.
    FTasks.reset();
}

void TFilesTreeSearch::ExpandAll()
{
    FTreeView->setUpdatesEnabled(false);
    FTreeView->expandAll();
    FTreeView->setUpdatesEnabled(true);
}

QTreeWidgetItem *TFilesTreeSearch::AddSearchLine(const QString &ALine, const QString &AText, QTreeWidgetItem *AParent)
{
    // A null parent makes the line a top-level item.
    return ::AddSearchLine(ALine, AText, AParent ? AParent : FTreeView->invisibleRootItem());
}

void TFilesTreeSearch::TreeViewItemApplyStyleLookup(QTreeWidgetItem &item)
{
    ::TreeViewItemApplyStyleLookup(item);
}
