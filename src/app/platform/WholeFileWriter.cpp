#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace {

bool SyncToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// Overwrites the file's bytes without truncating it first, so that every block of the old
// text stays allocated until the new text is whole: putting the old bytes back after a failed
// write then needs no new space.
bool WriteInPlace(const QString &fileName, const QByteArray &bytes, QString &reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite)) {
        reason = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.flush() && file.resize(bytes.size())
        && SyncToDisk(file))
        return true;
    reason = file.errorString();
    file.unsetError();
    if (!(file.seek(0) && file.write(old) == old.size() && file.flush() && file.resize(old.size())
          && SyncToDisk(file)))
        reason += QStringLiteral("; the old text could not be put back: ") + file.errorString();
    return false;
}

} // namespace

bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &reason)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    QString failure = file.errorString();
    file.cancelWriting();
    // The temporary file could not be made or put in place (a folder closed to new files, a
    // name too long to take a suffix); the old file is still whole, so it may be overwritten
    // in place, which puts it back when that fails too.
    if (QFileInfo(fileName).isFile() && WriteInPlace(fileName, bytes, failure))
        return true;
    reason = failure;
    return false;
}
