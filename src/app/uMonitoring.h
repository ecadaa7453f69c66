#pragma once
// The file-change watcher: notices when a file shown in a pane changes on disk and reports
// it, once per burst of notifications, half a second after the burst began. The program's own
// saves are announced beforehand (PauseWatch) so that they are not reported as outside
// changes.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QFileSystemWatcher;
class QTimer;

// What happened to a file, as a notification names it.
namespace TFileAction {
constexpr int Added = 1;
constexpr int Removed = 2;
constexpr int Modified = 3;
constexpr int RenamedOldName = 4;
constexpr int RenamedNewName = 5;
} // namespace TFileAction

// One notification: the action and the names it concerns (both the same name unless a file
// was renamed).
struct TInfoCallback {
    int FAction = 0;
    QString FDrive;
    QString FOldFileName;
    QString FNewFileName;
};

using TWatchFileSystemCallback = std::function<void(const TInfoCallback &)>;
using TFileChange = std::function<void(const QString &fileName)>;

class TMonitoring : public QObject {
public:
    explicit TMonitoring(QObject *parent = nullptr);
    ~TMonitoring() override;

    // Registers a file (nothing waiting for it yet) and watches it and its folder; a file that
    // does not exist yet is noticed when it appears in its folder.
    void StartWatch(const QString &fileName);
    // Forgets one file.
    void StopWatch(const QString &fileName);
    // Ends watching: every file is forgotten.
    void StopWatch();
    // The next change of the file is the program's own: it is not delivered.
    void PauseWatch(const QString &fileName);

    // A notification: every registered file it names waits for delivery, and delivery is
    // due half a second from now.
    void InfoCallback(const TInfoCallback &info);
    // Delivers every waiting file that was not paused, then forgets the pauses.
    void OnTimer();

    void SetOnFileChanges(TFileChange handler) { FOnFileChanges = std::move(handler); }

    const QString &Dir() const { return FDir; }
    bool IsWatched(const QString &fileName) const { return FFiles.count(fileName) != 0; }
    // True when a change of the file waits for delivery.
    bool IsChangeWaiting(const QString &fileName) const;
    const QStringList &IgnoreFiles() const { return FIgnoreFiles; }
    bool TimerActive() const;

private:
    void InitTimer();
    void DoOnFileChanges(const QString &fileName);
    void FileSystemChanged(const QString &path);
    void DirectoryChanged(const QString &folder);
    // Keeps the platform watcher's lists in step with the registered files.
    void UpdateWatchedPaths();

    QTimer *FTimer = nullptr;
    QString FDir;
    std::map<QString, bool> FFiles;
    QStringList FIgnoreFiles;
    TFileChange FOnFileChanges;
    QFileSystemWatcher *FWatcher = nullptr;
    TWatchFileSystemCallback FNotify;
};
