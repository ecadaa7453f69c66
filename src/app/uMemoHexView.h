#pragma once
// The hexadecimal view's text: a file turned into lines of 16 bytes each, written as 32
// upper-case hexadecimal digits. The last line holds the 0 to 15 bytes left over, so a file
// whose size is a multiple of 16 (an empty one too) ends with an empty line.

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

class THexViewer : public QObject {
    Q_OBJECT

public:
    using TOnComposeBegin = std::function<void(QObject *sender)>;
    using TOnComposing = std::function<void(QObject *sender, qint64 bytesCount, int percent)>;
    using TOnComposeEnd = std::function<void(QObject *sender)>;
    // The end of a conversion started with ComposeHexDataAsync: True with an empty message when
    // the lines are ready, False with the reason otherwise.
    using TOnComposed = std::function<void(bool done, const QString &message)>;

    explicit THexViewer(const QString &fileName = QString(), QObject *parent = nullptr);
    // Stops a running conversion and waits until its task has let go of this object.
    ~THexViewer() override;

    // The largest file whose hexadecimal text an editor can hold (just under 2 GB of text).
    static constexpr qint64 MaxFileSize = (qint64(0x7FFFFFFF) - 1) / 33 * 16;

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }

    // Converts the file on the calling thread, raising the events there; True when done.
    // Throws std::runtime_error when the file cannot be read or is too large, without raising
    // the end event.
    bool ComposeHexData();
    // Converts the file on a task of the pool. The begin event is raised before this returns;
    // progress, the end event and then `composed` follow on this object's thread. False, with
    // nothing started, while a conversion is running.
    bool ComposeHexDataAsync(QThreadPool &pool, TOnComposed composed);

    // The size of a file in bytes; 0 when it does not exist.
    static quint64 GetMapFileSize(const QString &fileName);

    bool Busy() const { return FBusy; }
    // The lines of the last conversion: none before the first one.
    qint64 GetLinesCount() const { return FLinesCount; }
    QString Line(qint64 index) const;
    // All lines, each but the last followed by a line feed.
    const QByteArray &Text() const { return FLinesList; }
    void ClearLines();

    TOnComposeBegin OnComposeBegin;
    TOnComposing OnComposing;
    TOnComposeEnd OnComposeEnd;

private:
    void BeginCompose();
    void EndCompose(bool done, QByteArray lines);
    void DoComposeBegin();
    void DoComposing(qint64 bytesCount, int percent);
    void DoComposeEnd();

    QString FFileName;
    QByteArray FLinesList;
    qint64 FLinesCount = 0;
    bool FBusy = false;
    // Set to end a running conversion early; each conversion gets a flag of its own.
    std::shared_ptr<std::atomic<bool>> FCancel;
    QFuture<void> FTask;
};
