#include "uFilesTree.h"

#include "Prompter.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

namespace fs = std::filesystem;

// The serial number of the latest listing into an item; an older listing that ends later
// finds another number there and attaches nothing.
constexpr int ListingRole = Qt::UserRole + 16;

// A folder item's placeholder: it stands for the entries not listed yet and holds the handler
// that lists them.
class TFakeItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 2;

    TFakeItem(QTreeWidgetItem *parent, TItemNotifyEvent onClick)
        : QTreeWidgetItem(parent, {FakeItemText()}, Type), OnClick(std::move(onClick))
    {
    }

    TItemNotifyEvent OnClick;
};

QString JoinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool HasEntries(const fs::path &folder)
{
    std::error_code error;
    const fs::directory_iterator entries(folder, error);
    // A folder that cannot be read cannot be listed either: it gets no expand button.
    return !error && entries != fs::directory_iterator();
}

} // namespace

QString FakeItemText()
{
    return QString::fromUtf16(u"\u00E8\u00BD|");
}

TPathItem::TPathItem(QString name, QString fullName) : FName(std::move(name)), FFullName(std::move(fullName)) {}

TPathItem &TPathItem::Add(const QString &name, const QString &fullName)
{
    return *FItems.emplace_back(std::make_unique<TPathItem>(name, fullName));
}

TreeViewItemPath::TreeViewItemPath(QTreeWidgetItem *parent) : QTreeWidgetItem(parent, Type) {}

QString TreeViewItemPath::TagString() const
{
    return data(0, Qt::UserRole).toString();
}

void TreeViewItemPath::SetTagString(const QString &path)
{
    setData(0, Qt::UserRole, path);
}

void TreeViewItemPath::CreateFakeItem(TItemNotifyEvent enumDir)
{
    new TFakeItem(this, std::move(enumDir));
}

bool TreeViewItemPath::FoundFakeItem(TItemNotifyEvent &event)
{
    if (childCount() == 0 || child(0)->text(0) != FakeItemText() || child(0)->type() != TFakeItem::Type)
        return false;
    const std::unique_ptr<QTreeWidgetItem> fake(takeChild(0));
    event = static_cast<TFakeItem &>(*fake).OnClick;
    return true;
}

void TreeViewItemPath::OnFolderClick()
{
    TItemNotifyEvent event;
    if (FoundFakeItem(event) && event)
        event(this);
    else
        setExpanded(!isExpanded());
}

TreeViewItemPath *TreeViewItemPath::CreateDir(QTreeWidgetItem *parent, const QString &dirName)
{
    auto *item = new TreeViewItemPath(parent);
    item->setText(0, dirName);
    return item;
}

struct TProtoFilesTree::TLink {
    std::mutex Mutex;
    // Where the listings post their results; null once the tree is going. Guarded by Mutex.
    QObject *Context = nullptr;
    std::atomic<bool> Cancelled{false};
    // The tree, for the placeholders' handlers; read and cleared on the GUI thread only.
    TProtoFilesTree *Owner = nullptr;
};

TProtoFilesTree::TProtoFilesTree(QTreeWidget *treeView, QThreadPool &pool, TPrompter &prompter)
    : TFilesTreeSearch(treeView), FTreeView(treeView), FPool(pool), FPrompter(prompter),
      FContext(std::make_unique<QObject>()), FLink(std::make_shared<TLink>())
{
    SetTaskPool(&pool);
    FLink->Context = FContext.get();
    FLink->Owner = this;
    QObject::connect(FTreeView, &QTreeWidget::itemExpanded, FContext.get(),
                     [this](QTreeWidgetItem *item) { FolderExpanded(item); });
}

TProtoFilesTree::~TProtoFilesTree()
{
    {
        const std::lock_guard lock(FLink->Mutex);
        FLink->Context = nullptr;
    }
    FLink->Cancelled = true;
    FLink->Owner = nullptr;
}

void TProtoFilesTree::EnumDir(const QString &dirName)
{
    AsynchEnumDir(dirName, FTreeView->topLevelItem(1));
}

void TProtoFilesTree::AsynchEnumDir(const QString &dirName, QTreeWidgetItem *parentItem)
{
    if (!parentItem || parentItem->treeWidget() != FTreeView)
        return;
    const quint64 serial = ++FSerial;
    FPending.emplace(serial, QPersistentModelIndex(FTreeView->indexFromItem(parentItem)));
    parentItem->setData(0, ListingRole, serial);
    qDeleteAll(parentItem->takeChildren());
    ++FRunning;
    DoOnBeginEnumDir();

    FPool.start([link = FLink, dirName, serial] {
        // The items are made here too, under an item that is in no tree, so that a folder of
        // many entries costs the GUI thread only their attaching.
        auto made = std::make_shared<TMadeLevel>();
        const TFolderLevel level = ReadFolderLevel(dirName, link->Cancelled);
        made->Error = level.Error;
        if (!link->Cancelled)
            InternalEnumDir(level, &made->Items, EnumFolderHandler(link));
        const std::lock_guard lock(link->Mutex);
        if (!link->Context)
            return;
        // Runs only while the context exists, and the context lives no longer than the tree.
        TProtoFilesTree *tree = link->Owner;
        QMetaObject::invokeMethod(
            link->Context, [tree, serial, made] { tree->EndEnumDir(serial, *made); }, Qt::QueuedConnection);
    });
}

void TProtoFilesTree::EndEnumDir(quint64 serial, TMadeLevel &made)
{
    --FRunning;
    const auto pending = FPending.find(serial);
    const QPersistentModelIndex parentIndex = pending != FPending.end() ? pending->second : QPersistentModelIndex();
    if (pending != FPending.end())
        FPending.erase(pending);

    if (!made.Error.isEmpty())
        FPrompter.ShowMessage(made.Error);
    DoOnEndEnumDir();

    // The message box and the end event may have let other events run: the parent is looked up
    // only now.
    QTreeWidgetItem *parent = parentIndex.isValid() ? FTreeView->itemFromIndex(parentIndex) : nullptr;
    if (!parent || parent->data(0, ListingRole).toULongLong() != serial)
        return;
    parent->addChildren(made.Items.takeChildren());
    parent->setExpanded(true);
}

TProtoFilesTree::TFolderLevel TProtoFilesTree::ReadFolderLevel(const QString &dirName,
                                                               const std::atomic<bool> &cancelled)
{
    TFolderLevel level;
    std::error_code error;
    fs::directory_iterator entry(fs::path(QFile::encodeName(dirName).toStdString()), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (cancelled.load(std::memory_order_relaxed))
            return level;
        std::error_code statError;
        const fs::file_status own = entry->symlink_status(statError);
        if (statError)
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry->path().filename().native()));
        if (fs::is_directory(own)) {
            level.Folders.push_back({name, JoinPath(dirName, name), HasEntries(entry->path())});
        } else if (fs::is_regular_file(own)
                   || (fs::is_symlink(own) && fs::is_regular_file(entry->status(statError)) && !statError)) {
            level.Files.push_back({name, JoinPath(dirName, name), false});
        }
    }
    if (error)
        level.Error = QStringLiteral("Cannot read the folder \"%1\": %2")
                          .arg(dirName, QString::fromLocal8Bit(error.message().c_str()));
    // The file system's own order is arbitrary; people look for a name.
    const auto byName = [](const TEntry &a, const TEntry &b) {
        const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    };
    std::sort(level.Folders.begin(), level.Folders.end(), byName);
    std::sort(level.Files.begin(), level.Files.end(), byName);
    return level;
}

void TProtoFilesTree::InternalEnumDir(const TFolderLevel &level, QTreeWidgetItem *parentItem,
                                      const TItemNotifyEvent &enumFolder)
{
    for (const TEntry &folder : level.Folders) {
        auto *item = new TreeViewItemPath(parentItem);
        item->FPath = folder.Path;
        item->setText(0, folder.Name);
        if (folder.HasEntries)
            item->CreateFakeItem(enumFolder);
    }
    for (const TEntry &file : level.Files) {
        auto *item = new TreeViewItemPath(parentItem);
        item->SetTagString(file.Path);
        item->setText(0, file.Name);
    }
}

TItemNotifyEvent TProtoFilesTree::EnumFolderHandler(const std::weak_ptr<TLink> &link)
{
    // The placeholder may outlive this tree inside the tree view.
    return [link](QTreeWidgetItem *sender) {
        if (const std::shared_ptr<TLink> alive = link.lock(); alive && alive->Owner)
            alive->Owner->EnumFolder(sender);
    };
}

void TProtoFilesTree::EnumFolder(QTreeWidgetItem *sender)
{
    if (sender && sender->type() == TreeViewItemPath::Type)
        AsynchEnumDir(static_cast<TreeViewItemPath *>(sender)->FPath, sender);
}

void TProtoFilesTree::FolderExpanded(QTreeWidgetItem *item)
{
    if (!item || item->type() != TreeViewItemPath::Type)
        return;
    TItemNotifyEvent event;
    if (!static_cast<TreeViewItemPath *>(item)->FoundFakeItem(event) || !event)
        return;
    // The listing starts once the view has finished expanding, not inside its signal.
    const QPersistentModelIndex index(FTreeView->indexFromItem(item));
    ++FStarting;
    QMetaObject::invokeMethod(
        FContext.get(),
        [this, index, event] {
            --FStarting;
            if (index.isValid())
                event(FTreeView->itemFromIndex(index));
        },
        Qt::QueuedConnection);
}

QStringList TProtoFilesTree::GetFilesList() const
{
    QStringList files;
    if (const QTreeWidgetItem *root = FTreeView->topLevelItem(1))
        InternalEnumFilesList(*root, files);
    return files;
}

void TProtoFilesTree::InternalEnumFilesList(const QTreeWidgetItem &item, QStringList &files)
{
    for (int i = 0; i < item.childCount(); ++i) {
        const QTreeWidgetItem &child = *item.child(i);
        const QString path = child.data(0, Qt::UserRole).toString();
        if (path.isEmpty())
            InternalEnumFilesList(child, files);
        else
            files << path;
    }
}

void TProtoFilesTree::DoOnBeginEnumDir()
{
    if (FOnBeginEnumDir)
        FOnBeginEnumDir(*this);
}

void TProtoFilesTree::DoOnEndEnumDir()
{
    if (FOnEndENumDir)
        FOnEndENumDir(*this);
}
