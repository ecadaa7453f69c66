#include "uMonitoring.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace {

constexpr int DeliveryInterval = 500;

// Notifications name files by their absolute paths; registered names are matched by theirs.
QString WatchPath(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

QString FolderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

} // namespace

TMonitoring::TMonitoring(QObject *parent) : QObject(parent)
{
    InitTimer();
    FWatcher = new QFileSystemWatcher(this);
    FNotify = [this](const TInfoCallback &info) { InfoCallback(info); };
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &TMonitoring::FileSystemChanged);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &TMonitoring::DirectoryChanged);
}

TMonitoring::~TMonitoring()
{
    StopWatch();
}

void TMonitoring::InitTimer()
{
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(DeliveryInterval);
    connect(FTimer, &QTimer::timeout, this, &TMonitoring::OnTimer);
}

bool TMonitoring::TimerActive() const
{
    return FTimer->isActive();
}

bool TMonitoring::IsChangeWaiting(const QString &fileName) const
{
    const auto it = FFiles.find(fileName);
    return it != FFiles.end() && it->second;
}

void TMonitoring::StartWatch(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return;
    FFiles[fileName] = false;
    FDir = FolderOf(fileName);
    UpdateWatchedPaths();
}

void TMonitoring::StopWatch(const QString &fileName)
{
    if (FFiles.erase(fileName) != 0)
        UpdateWatchedPaths();
}

void TMonitoring::StopWatch()
{
    FFiles.clear();
    UpdateWatchedPaths();
}

void TMonitoring::PauseWatch(const QString &fileName)
{
    if (!FIgnoreFiles.contains(fileName))
        FIgnoreFiles << fileName;
    // A pause whose change never comes (a failed save, a file nobody watches) must not linger
    // and swallow a later change from outside: the next delivery forgets it.
    if (!FTimer->isActive())
        FTimer->start();
}

void TMonitoring::InfoCallback(const TInfoCallback &info)
{
    bool waiting = false;
    for (const QString &named : {info.FOldFileName, info.FNewFileName}) {
        if (named.isEmpty())
            continue;
        const QString path = WatchPath(named);
        for (auto &[fileName, changed] : FFiles)
            if (WatchPath(fileName) == path) {
                changed = true;
                waiting = true;
            }
    }
    if (waiting)
        FTimer->start();
}

void TMonitoring::OnTimer()
{
    FTimer->stop();
    for (const QString &ignored : std::as_const(FIgnoreFiles)) {
        const auto it = FFiles.find(ignored);
        if (it != FFiles.end())
            it->second = false;
    }
    FIgnoreFiles.clear();
    // The handler may register or forget files; the names are taken first.
    QStringList due;
    for (auto &[fileName, changed] : FFiles)
        if (changed) {
            changed = false;
            due << fileName;
        }
    for (const QString &fileName : std::as_const(due))
        DoOnFileChanges(fileName);
}

void TMonitoring::DoOnFileChanges(const QString &fileName)
{
    if (FOnFileChanges)
        FOnFileChanges(fileName);
}

void TMonitoring::FileSystemChanged(const QString &path)
{
    // A file replaced by a rename (as every save here is) or removed drops out of the
    // platform's list; it is watched again when it is back.
    UpdateWatchedPaths();
    const int action = QFileInfo::exists(path) ? TFileAction::Modified : TFileAction::Removed;
    FNotify({action, QString(), path, path});
}

void TMonitoring::DirectoryChanged(const QString &folder)
{
    // A registered file that is in its folder but not watched has just appeared there again.
    // One that is watched but no longer there was removed: the folder may be heard of first,
    // and the file's own notice is then lost with its watch.
    const QStringList watched = FWatcher->files();
    QStringList appeared, removed;
    for (const auto &[fileName, changed] : FFiles) {
        const QString path = WatchPath(fileName);
        if (FolderOf(fileName) != folder)
            continue;
        const bool there = QFileInfo(path).isFile();
        if (!watched.contains(path) && there)
            appeared << path;
        else if (watched.contains(path) && !there)
            removed << path;
    }
    UpdateWatchedPaths();
    for (const QString &path : std::as_const(appeared))
        FNotify({TFileAction::Added, QString(), path, path});
    for (const QString &path : std::as_const(removed))
        FNotify({TFileAction::Removed, QString(), path, path});
}

void TMonitoring::UpdateWatchedPaths()
{
    QSet<QString> files, folders;
    for (const auto &[fileName, changed] : FFiles) {
        const QFileInfo info(WatchPath(fileName));
        if (info.isFile())
            files.insert(info.absoluteFilePath());
        if (QFileInfo(info.absolutePath()).isDir())
            folders.insert(info.absolutePath());
    }
    QStringList stale;
    for (const QString &path : FWatcher->files())
        if (!files.contains(path))
            stale << path;
    for (const QString &path : FWatcher->directories())
        if (!folders.contains(path))
            stale << path;
    if (!stale.isEmpty())
        FWatcher->removePaths(stale);
    QStringList missing;
    const QStringList watchedFiles = FWatcher->files();
    const QStringList watchedFolders = FWatcher->directories();
    for (const QString &path : std::as_const(files))
        if (!watchedFiles.contains(path))
            missing << path;
    for (const QString &path : std::as_const(folders))
        if (!watchedFolders.contains(path))
            missing << path;
    if (!missing.isEmpty())
        FWatcher->addPaths(missing);
}
