#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SyncToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// Overwrites the file's bytes without truncating it first, so that every block of the old
// text stays allocated until the new text is whole: putting the old bytes back after a failed
// write then needs no new space. A copy of the old bytes is kept beside the file until the new
// ones are whole, so that a program killed partway, or old bytes that cannot be put back, lose
// nothing; where no copy can be made (a folder closed to new files) the file is written all
// the same.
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
    // The copy may be made without a name until it is asked for: named only once it is whole.
    QTemporaryFile copy(fileName + QStringLiteral(".XXXXXX~"));
    const bool copied = copy.open() && copy.write(old) == old.size() && SyncToDisk(copy) && !copy.fileName().isEmpty();
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.flush() && file.resize(bytes.size())
        && SyncToDisk(file))
        return true;
    reason = file.errorString();
    file.unsetError();
    if (!(file.seek(0) && file.write(old) == old.size() && file.flush() && file.resize(old.size())
          && SyncToDisk(file))) {
        reason += QStringLiteral("; the old text could not be put back: ") + file.errorString();
        if (copied) {
            copy.setAutoRemove(false);
            reason += QStringLiteral("; it is kept in \"%1\"").arg(copy.fileName());
        }
    }
    return false;
}

// Gives the new file the old one's owner and group. Only root may give a file away; anyone may
// give it one of the user's own groups; whatever this user may not set stays the user's, as
// it would for a new file.
void TakeOwner(int handle, const struct stat &old)
{
    struct stat now {};
    if (::fstat(handle, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid))
        return;
    if (::fchown(handle, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
        (void)::fchown(handle, static_cast<uid_t>(-1), old.st_gid);
}

} // namespace

bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &reason)
{
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(fileName).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A new file in place of one with other names would leave those names on the old bytes.
    if (exists && old.st_nlink > 1)
        return WriteInPlace(fileName, bytes, reason);
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        if (exists)
            TakeOwner(file.handle(), old);
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
    }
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
