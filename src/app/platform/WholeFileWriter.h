#pragma once
// Writing a file whole, so that a failed write never leaves it truncated.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes the bytes to a temporary file beside the file and renames it over the file; the new
// file takes the old one's owner and group where this user may give them, as it takes its
// mode. A file known by more than one name (hard links) is written in place instead, so that
// every name shows the new bytes, and so is an existing file when no temporary file can be
// made beside it (a folder the user may not write to, a name too long to take a suffix). A
// write in place keeps a copy of the old bytes beside the file ("<name>.XXXXXX~") where one
// can be made, until the new bytes are whole: it stays there should the program die meanwhile;
// should the write fail, the old bytes are put back, and the copy is named in the reason when
// they cannot be. A symbolic link is followed: the file it names is written. False, with the
// reason, when the file could not be written; the old file is then as it was. The reason is the
// system's, also for a write it cut short (a full disk, a file-size limit): first why the file
// could not be replaced, then why writing it in place failed as well when that differs.
bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &reason);

// Writes every byte to the open file from the offset on, going on after a write the system
// cut short. False with the system's reason when not all could be written (a full disk, a
// file-size limit); ENOSPC when the system took no byte and gave no reason.
bool WriteAllAt(int handle, QByteArrayView bytes, qint64 offset, QString &reason);
