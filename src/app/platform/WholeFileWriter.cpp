#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool WriteAllAt(int handle, QByteArrayView bytes, qint64 offset, QString &reason)
{
    // A write the system cuts short sets no error of its own: the write of the rest tells why.
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(handle, bytes.data(), static_cast<std::size_t>(bytes.size()), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            reason = qt_error_string(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes = bytes.sliced(written);
        offset += written;
    }
    return true;
}

namespace {

// Some file systems tell of a full disk only when the bytes go to it.
bool SyncToDisk(int handle, QString &reason)
{
    if (::fsync(handle) == 0)
        return true;
    reason = qt_error_string(errno);
    return false;
}

// The file's bytes become these, without truncating it first.
bool Overwrite(QFile &file, QByteArrayView bytes, QString &reason)
{
    if (!WriteAllAt(file.handle(), bytes, 0, reason))
        return false;
    if (!file.resize(bytes.size())) {
        reason = file.errorString();
        return false;
    }
    return SyncToDisk(file.handle(), reason);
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
    QString copyFailure;
    const bool copied = copy.open() && WriteAllAt(copy.handle(), old, 0, copyFailure)
                        && SyncToDisk(copy.handle(), copyFailure) && !copy.fileName().isEmpty();
    if (Overwrite(file, bytes, reason))
        return true;
    if (QString putBack; !Overwrite(file, old, putBack)) {
        reason += QStringLiteral("; the old text could not be put back: ") + putBack;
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
    QString failure;
    if (file.open(QIODevice::WriteOnly)) {
        if (exists)
            TakeOwner(file.handle(), old);
        if (WriteAllAt(file.handle(), bytes, 0, failure) && SyncToDisk(file.handle(), failure)) {
            if (file.commit())
                return true;
            failure = file.errorString();
        }
    } else {
        failure = file.errorString();
    }
    file.cancelWriting();
    // The temporary file could not be made or put in place (a folder closed to new files, a
    // name too long to take a suffix); the old file is still whole, so it may be overwritten
    // in place, which puts it back when that fails too.
    QString inPlace;
    if (QFileInfo(fileName).isFile() && WriteInPlace(fileName, bytes, inPlace))
        return true;
    // Why the file could not be replaced comes first; why writing in place failed as well
    // follows when that is another reason (it may name the copy that holds the old text).
    reason = failure;
    if (!inPlace.isEmpty() && inPlace != failure)
        reason += QStringLiteral("; writing in place: ") + inPlace;
    return false;
}
