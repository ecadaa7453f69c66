#pragma once
// Writing a file whole, so that a failed write never leaves it truncated.

#include <QByteArray>
#include <QString>

// Writes the bytes to a temporary file beside the file and renames it over the file. When no
// temporary file can be made there (a folder the user may not write to, a name too long to
// take a suffix) an existing file is written in place instead; should that write fail, the old
// bytes are put back. False, with the reason, when the file could not be written; the old file
// is then as it was.
bool WriteWholeFile(const QString &fileName, const QByteArray &bytes, QString &reason);
