#include "uSearchTask.h"

#include "TreeViewItemData.h"
#include "uFileTypeHelper.h"
#include "uTreeeUtils.h"

#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>
#include <QTreeWidgetItem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a file as text, one line at a time (a line ends at CR, LF or CR LF; a last line end
// makes no empty line after it), in the encoding its byte-order mark names, else UTF-8 with
// undecodable bytes replaced. Memory stays bounded by the longest line, whatever the file's
// size. False when the file cannot be read or the cancel flag was raised.
template <class TOnLine>
bool ForEachLine(const QString &path, const std::atomic<bool> &cancel, TOnLine onLine)
{
    constexpr qint64 ChunkSize = 1 << 16;
    // Opened without waiting and checked on the open handle, so that a pipe or a device, also
    // one put in the file's place after the walk saw it, is refused rather than read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    QStringDecoder decoder;
    QString pending;
    qsizetype scan = 0; // where the search for a line end goes on in pending
    int index = 0;
    for (;;) {
        if (cancel)
            return false;
        const QByteArray bytes = file.read(ChunkSize);
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        const bool atEnd = bytes.isEmpty();
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        pending += decoder.decode(bytes);
        qsizetype start = 0;
        for (; scan < pending.size(); ++scan) {
            const QChar c = pending[scan];
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                continue;
            // A CR at the end of what was read may be the first half of a CR LF.
            if (c == QLatin1Char('\r') && scan + 1 == pending.size() && !atEnd)
                break;
            onLine(index++, pending.mid(start, scan - start));
            if (c == QLatin1Char('\r') && scan + 1 < pending.size() && pending[scan + 1] == QLatin1Char('\n'))
                ++scan;
            start = scan + 1;
        }
        pending.remove(0, start);
        scan -= start;
        if (atEnd) {
            if (!pending.isEmpty())
                onLine(index, pending);
            return true;
        }
    }
}

} // namespace

QTreeWidgetItem *AddSearchLine(const QString &ALine, const QString &AText, QTreeWidgetItem *AParent)
{
    auto *item = new QTreeWidgetItem(AParent);
    item->setText(0, AText);
    item->setData(0, TreeViewItemRole::TagString, AText);
    item->setData(0, TreeViewItemRole::TagFloat, ALine.toDouble());
    item->setData(0, TreeViewItemRole::Tag, 1);
    return item;
}

QTreeWidgetItem *MakeSearchFileItem(const QString &fileName, const QString &path, int hits)
{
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
    item.setData(0, TreeViewItemRole::DetailVisible, ItemTagFloat(item) == SearchFileItemMarker || count > MaxSearchLines);
    item.setData(0, TreeViewItemRole::DetailWidth, 5 * static_cast<int>(digits.size()) + 20);
    item.setData(0, TreeViewItemRole::DetailLabel, digits);
}

TSearchTask::TSearchTask(const TSearchOptions &options, const QString &searchString, const QString &dirName)
    : FOptions(options), FSearchString(searchString), FDirName(dirName), FResultRoot(std::make_unique<QTreeWidgetItem>())
{
    CreateTreeUtils();
}

TSearchTask::~TSearchTask() = default;

void TSearchTask::Cancel()
{
    FSearchCancel = true;
    FTreeUtils->Cancel();
}

void TSearchTask::Execute()
{
    FRunning = true;
    try {
        Walk();
        if (!FSearchCancel)
            FTreeUtils->BuildTreeFromFiles(FResultRoot.get(), FSearchFiles);
    } catch (...) {
        // Out of memory, most likely: the search ends with what it has built.
    }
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
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!FOptions.IsFolderSearched(slash < 0 ? QString() : path.left(slash)))
        return false;
    if (!FOptions.IsMathFileName(path.mid(slash + 1)))
        return false;
    hits = {};
    const bool read = ForEachLine(path, FSearchCancel, [&](int index, const QString &line) {
        if (!(FOptions.FCaseSensitive ? line : line.toUpper()).contains(FSearchString))
            return;
        if (++hits.Count <= MaxSearchLines)
            hits.Lines.push_back({index, line});
    });
    // A file that cannot be read counts as empty text.
    return read && hits.Count > 0;
}

void TSearchTask::Walk()
{
    // Regular files only (a link to one counts: its target is what is read); pipes, devices and
    // sockets would block or never end. Links to folders are not followed.
    QDirIterator walk(FDirName, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext() && !FSearchCancel) {
        const QString path = walk.next();
        TFileHits hits;
        if (IsFileSelected(path, hits))
            AddFile(path, std::move(hits));
    }
}

void TSearchTask::AddFile(const QString &path, TFileHits hits)
{
    ++FTotalFiles;
    FSearchFiles << path;
    FHits.push_back(std::move(hits));
}

void TSearchTask::CreateTreeUtils()
{
    auto dirFunc = [this](const QString &name, const QString &key, QTreeWidgetItem *parent) -> QTreeWidgetItem * {
        if (FSearchCancel)
            return nullptr;
        // Only folders below the searched one get a node; files right in it are top-level.
        if (!key.contains(FDirName))
            return FResultRoot.get();
        auto *node = new QTreeWidgetItem(parent);
        node->setText(0, name);
        return node;
    };
    auto fileProc = [this](const QString &name, const QString &path, int index, QTreeWidgetItem *parent) {
        if (FSearchCancel)
            return;
        const TFileHits &hits = FHits[static_cast<std::size_t>(index)];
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
    const int progress = static_cast<int>(static_cast<double>(FCountFiles) / FTotalFiles * 100);
    if (progress == FProgress)
        return;
    FProgress = progress;
    if (OnProgress)
        OnProgress(progress);
}
