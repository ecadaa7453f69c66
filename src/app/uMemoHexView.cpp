#include "uMemoHexView.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int BytesPerLine = 16;
constexpr int LineStride = 2 * BytesPerLine + 1; // the digits and the line feed
// Read in larger pieces than a line; a whole number of lines, so pieces split no line.
constexpr qint64 ChunkSize = 4096 * BytesPerLine;

using TProgress = std::function<void(qint64 bytesCount, int percent)>;

void AppendHex(QByteArray &text, const unsigned char *bytes, qint64 count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (qint64 i = 0; i < count; ++i) {
        text.append(Digits[bytes[i] >> 4]);
        text.append(Digits[bytes[i] & 0x0F]);
    }
}

[[noreturn]] void ThrowTooLarge()
{
    throw std::runtime_error(QStringLiteral("The file is too large for the hexadecimal view (%1 MB at most)")
                                 .arg(THexViewer::MaxFileSize / 1048576)
                                 .toStdString());
}

// The hexadecimal text of a file; empty when the conversion was cancelled. Progress is the
// count of bytes written as whole lines and its integer percentage of the file size, reported
// each time the percentage changes.
QByteArray ComposeLines(const QString &fileName, const std::atomic<bool> &cancel, const TProgress &progress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    const qint64 size = file.size();
    if (size > THexViewer::MaxFileSize)
        ThrowTooLarge();
    QByteArray text;
    text.reserve(size / BytesPerLine * LineStride + 2 * BytesPerLine);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<unsigned char *>(chunk.data());
    qint64 count = 0;
    qint64 pending = 0; // bytes read that do not fill a line yet
    int lastPercent = -1;
    for (;;) {
        if (cancel)
            return {};
        const qint64 read = file.read(chunk.data() + pending, ChunkSize - pending);
        if (read < 0)
            throw std::runtime_error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString()).toStdString());
        const qint64 available = pending + read;
        const qint64 whole = available - available % BytesPerLine;
        for (qint64 offset = 0; offset < whole; offset += BytesPerLine) {
            AppendHex(text, bytes + offset, BytesPerLine);
            text.append('\n');
            count += BytesPerLine;
            // A file that grows while it is read must still fit the editor.
            if (count > THexViewer::MaxFileSize)
                ThrowTooLarge();
            // A file that reports no size (or grows) still shows, without a percentage
            // past 100.
            if (size > 0) {
                const int percent = static_cast<int>(std::min<qint64>(100, count * 100 / size));
                if (percent != lastPercent) {
                    lastPercent = percent;
                    progress(count, percent);
                }
            }
        }
        pending = available - whole;
        std::memmove(bytes, bytes + whole, static_cast<std::size_t>(pending));
        if (read == 0)
            break;
    }
    AppendHex(text, bytes, pending);
    return text;
}

} // namespace

THexViewer::THexViewer(const QString &fileName, QObject *parent) : QObject(parent), FFileName(fileName) {}

THexViewer::~THexViewer()
{
    if (FCancel)
        *FCancel = true;
    // Events the task has queued for this object die with it.
    FTask.waitForFinished();
}

quint64 THexViewer::GetMapFileSize(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? static_cast<quint64>(info.size()) : 0;
}

QString THexViewer::Line(qint64 index) const
{
    if (index < 0 || index >= FLinesCount)
        return {};
    const qint64 start = index * LineStride;
    const qint64 length = index + 1 < FLinesCount ? LineStride - 1 : FLinesList.size() - start;
    return QString::fromLatin1(FLinesList.constData() + start, length);
}

void THexViewer::ClearLines()
{
    FLinesList.clear();
    FLinesCount = 0;
}

bool THexViewer::ComposeHexData()
{
    if (FBusy)
        return false;
    BeginCompose();
    const std::atomic<bool> running{false};
    QByteArray lines;
    try {
        lines = ComposeLines(FFileName, running, [this](qint64 bytesCount, int percent) {
            DoComposing(bytesCount, percent);
        });
    } catch (...) {
        FBusy = false;
        throw;
    }
    EndCompose(true, std::move(lines));
    return true;
}

bool THexViewer::ComposeHexDataAsync(QThreadPool &pool, TOnComposed composed)
{
    if (FBusy)
        return false;
    BeginCompose();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    FCancel = cancel;
    // The task reaches this object only through queued calls, and the destructor waits for
    // the task, so no call can arrive at a freed object.
    FTask = QtConcurrent::run(&pool, [this, cancel, fileName = FFileName, composed = std::move(composed)] {
        bool done = false;
        QByteArray lines;
        QString message;
        try {
            lines = ComposeLines(fileName, *cancel, [this](qint64 bytesCount, int percent) {
                QMetaObject::invokeMethod(
                    this, [this, bytesCount, percent] { DoComposing(bytesCount, percent); }, Qt::QueuedConnection);
            });
            done = true;
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        if (*cancel)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, done, lines = std::move(lines), message, composed]() mutable {
                EndCompose(done, std::move(lines));
                if (composed)
                    composed(done, message);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void THexViewer::BeginCompose()
{
    ClearLines();
    DoComposeBegin();
    FBusy = true;
}

void THexViewer::EndCompose(bool done, QByteArray lines)
{
    FBusy = false;
    if (!done)
        return;
    FLinesCount = lines.size() / LineStride + 1;
    FLinesList = std::move(lines);
    DoComposeEnd();
}

void THexViewer::DoComposeBegin()
{
    if (OnComposeBegin)
        OnComposeBegin(this);
}

void THexViewer::DoComposing(qint64 bytesCount, int percent)
{
    if (OnComposing)
        OnComposing(this, bytesCount, percent);
}

void THexViewer::DoComposeEnd()
{
    if (OnComposeEnd)
        OnComposeEnd(this);
}
