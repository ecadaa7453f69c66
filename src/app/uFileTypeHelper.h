#pragma once
// File types by extension, and the encodings and line ends of text documents.

#include <QByteArray>
#include <QString>

enum class TFileType { ftUnknown, ftBinary, ftArchive, ftImage, ftScript };

struct TFileTypeHelper {
    // The type of the first row of the extension table whose extension equals the name's (the
    // text from the last dot of the file name), ignoring case; ftUnknown when none does.
    static TFileType FileType(const QString &fileName);
};

// The line end of a file: "LF", "CRLF" or "CR" by its first line-end byte; empty when it has
// none or cannot be read.
QString GetFileLineEndStr(const QString &fileName);

// The encoding a file announces by its first three bytes ("UTF-8", "UTF-16 BE" or "UTF-16 LE"
// by a byte-order mark, otherwise "default") and its line end as GetFileLineEndStr gives it.
// False, with both left as they were, when the file cannot be read or is shorter than three
// bytes.
bool GetFileEncodingStr(const QString &fileName, QString &lineEnd, QString &encoding);

// The encodings a document is read and written in. A byte-order mark names "UTF-8",
// "UTF-16 LE" or "UTF-16 BE"; text without one is "default", which is UTF-8 without a mark.
struct TDecodedText {
    QString Text;
    QString Encoding;
};

// False with a message when the bytes are not valid text in the encoding they announce.
bool DecodeDocument(const QByteArray &bytes, TDecodedText &decoded, QString &error);

// The bytes of a document: its lines joined by the line end ("CRLF", "CR", otherwise LF), in
// its encoding with the byte-order mark that encoding carries.
QByteArray EncodeDocument(const QString &text, const QString &encoding, const QString &lineEnd);

// Writes the bytes to a temporary file beside the file and renames it over the file, so that a
// failed write leaves the old file as it was. Throws std::runtime_error naming the file.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes);
