/*
 * Builds the result tree items of a search in files and runs the search task. Walk lists the
 * selected files and their hits, keeping FSearchFiles and FHits in step. TTreeUtils then builds
 * the tree: dirFunc gives the parent item for each folder, and fileProc adds each file item with
 * its line items and advances the progress. Cancel raises one flag that the walk, the selection
 * test and both callbacks check.
 */
#include "uSearchTask.h"

#include "TreeViewItemData.h"
#include "uFileTypeHelper.h"
#include "uFilesTree.h"
#include "uTreeeUtils.h"

#include <QDirIterator>
#include <QTreeWidgetItem>

QTreeWidgetItem *AddSearchLine(const QString &ALine, const QString &AText, QTreeWidgetItem *AParent)
{
    // Constructing with the parent adds the item as its last child.
    auto *item = new QTreeWidgetItem(AParent);
    item->setText(0, AText);
    item->setData(0, TreeViewItemRole::TagString, AText);
    // A line number that is not numeric gives 0.
    item->setData(0, TreeViewItemRole::TagFloat, ALine.toDouble());
    // Line items are tagged 1, while file items carry their hit count in the same tag.
    item->setData(0, TreeViewItemRole::Tag, 1);
    return item;
}

QTreeWidgetItem *MakeSearchFileItem(const QString &fileName, const QString &path, int hits)
{
    // The item has no parent; the caller attaches it.
    auto *item = new QTreeWidgetItem;
    item->setText(0, fileName);
    item->setData(0, TreeViewItemRole::TagString, path);
    item->setData(0, TreeViewItemRole::TagFloat, SearchFileItemMarker);
    item->setData(0, TreeViewItemRole::Tag, hits);
    item->setData(0, TreeViewItemRole::StyleLookup, QLatin1String(TreeViewItemDetailStyle));
    TreeViewItemApplyStyleLookup(*item);
    return item;
}

void TreeViewItemApplyStyleLookup(QTreeWidgetItem &item)
{
    const int count = ItemTag(item);
    const QString digits = QString::number(count);
    // The badge shows for file items, or when the count exceeds MaxSearchLines. Its width is 5 per
    // digit plus 20, so a count of 12 gives 30.
    item.setData(0, TreeViewItemRole::DetailVisible, ItemTagFloat(item) == SearchFileItemMarker || count > MaxSearchLines);
    item.setData(0, TreeViewItemRole::DetailWidth, 5 * static_cast<int>(digits.size()) + 20);
    item.setData(0, TreeViewItemRole::DetailLabel, digits);
}

TSearchTask::TSearchTask(const TSearchOptions &options, const QString &searchString, const QString &dirName)
    : FOptions(options), FSearchString(searchString),
      FTextSearch(searchString, options.FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), FDirName(dirName),
      FResultRoot(std::make_unique<QTreeWidgetItem>())
{
    // The tree helper exists from construction on, so Cancel can reach it before Execute starts.
    CreateTreeUtils();
}

TSearchTask::~TSearchTask() = default;

void TSearchTask::Cancel()
{
    // The flag is raised first so the walk and the tree callbacks stop at their next check.
    FSearchCancel = true;
    FTreeUtils->Cancel();
}

void TSearchTask::Execute()
{
    FRunning = true;
    try {
        Walk();
        // A cancelled search builds no tree, leaving the result root empty.
        if (!FSearchCancel)
            FTreeUtils->BuildTreeFromFiles(FResultRoot.get(), FSearchFiles);
    } catch (...) {
        // Out of memory, most likely: the search ends with what it has built.
    }
    // OnEnd runs after a cancel or an exception too, and Running stays true until it returns.
    if (OnEnd)
        OnEnd();
    FRunning = false;
}

bool TSearchTask::IsFileSelected(const QString &path, TFileHits &hits) const
{
    if (FSearchCancel)
        return false;
    if (TFileTypeHelper::FileType(path) != TFileType::ftScript)
        return false;
    // For example, "/a/b/f" gives the folder "/a/b" and the name "f"; a path without "/" has an
    // empty folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!FOptions.IsFolderSearched(slash < 0 ? QString() : path.left(slash)))
        return false;
    if (!FOptions.IsMathFileName(path.mid(slash + 1)))
        return false;
    // A file that cannot be read counts as empty text.
    return FTextSearch.SearchFile(path, FSearchCancel, hits) && hits.Count > 0;
}

void TSearchTask::Walk()
{
    // Regular files only (a link to one counts: its target is what is read); pipes, devices and
    // sockets would block or never end. Links to folders are not followed.
    QDirIterator walk(FDirName, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The cancel flag is checked before each entry.
    while (walk.hasNext() && !FSearchCancel) {
        const QString path = walk.next();
        TFileHits hits;
        if (IsFileSelected(path, hits))
            AddFile(path, std::move(hits));
    }
}

void TSearchTask::AddFile(const QString &path, TFileHits hits)
{
    // FSearchFiles and FHits grow together, so index i of one belongs to index i of the other.
    ++FTotalFiles;
    FSearchFiles << path;
    FHits.push_back(std::move(hits));
}

void TSearchTask::CreateTreeUtils()
{
    auto dirFunc = [this](const QString &name, const QString &key, QTreeWidgetItem *parent) -> QTreeWidgetItem * {
        // Returning null on cancel gives the tree helper no parent for the folder.
        if (FSearchCancel)
            return nullptr;
        // Only folders below the searched one get a node; files right in it are top-level.
        if (!key.contains(FDirName))
            return FResultRoot.get();
        return TreeViewItemPath::CreateDir(parent, name);
    };
    auto fileProc = [this](const QString &name, const QString &path, int index, QTreeWidgetItem *parent) {
        if (FSearchCancel)
            return;
        // The index is taken as the file's position in FSearchFiles, the list handed to
        // BuildTreeFromFiles, which matches FHits.
        const TFileHits &hits = FHits[static_cast<std::size_t>(index)];
        // The file item is owned here until it is handed to the parent, so it is freed if adding a
        // line throws.
        std::unique_ptr<QTreeWidgetItem> item(MakeSearchFileItem(name, path, hits.Count));
        for (const TLine &line : hits.Lines)
            AddSearchLine(QString::number(line.Index), line.Text, item.get());
        parent->addChild(item.release());
        StepSearch();
    };
    FTreeUtils = TTreeUtils::GetTreeUtils({}, dirFunc, fileProc);
}

void TSearchTask::StepSearch()
{
    ++FCountFiles;
    // FTotalFiles is at least 1 here, since only added files reach this point. For example, 3 of 8
    // files gives 37, and a value is reported only when it changes.
    const int progress = static_cast<int>(static_cast<double>(FCountFiles) / FTotalFiles * 100);
    if (progress == FProgress)
        return;
    FProgress = progress;
    if (OnProgress)
        OnProgress(progress);
}
