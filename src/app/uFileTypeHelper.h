#pragma once
// File types by extension, and the encodings and line ends of text documents.

#include <QByteArray>
#include <QString>
#include <QStringConverter>

enum class TFileType { ftUnknown, ftBinary, ftArchive, ftImage, ftScript };

struct TFileTypeHelper {
    // The type of the first row of the extension table whose extension equals the name's (the
    // text from the last dot of the file name), ignoring case; ftUnknown when none does.
    static TFileType FileType(const QString &fileName);
};

// The line end of a text: "LF", "CRLF" or "CR" by its first line end; empty when it has none.
QString LineEndOf(const QString &text);

// The line end of a file as LineEndOf finds it in the file's decoded text (so "\r\n" in
// UTF-16 is "CRLF"); empty when it has none or cannot be read.
QString GetFileLineEndStr(const QString &fileName);

// The encoding a file announces by its first three bytes ("UTF-8", "UTF-16 BE" or "UTF-16 LE"
// by a byte-order mark, otherwise "default") and its line end as GetFileLineEndStr gives it.
// False, with both left as they were, when the file cannot be read or is shorter than three
// bytes.
bool GetFileEncodingStr(const QString &fileName, QString &lineEnd, QString &encoding);

// The encodings a document is read and written in. A byte-order mark names "UTF-8",
// "UTF-16 LE" or "UTF-16 BE"; text without one is "default" (UTF-8 without a mark) when it is
// valid UTF-8, otherwise 8-bit text, Latin8BitEncoding, whose every byte is one character, so
// it comes back byte for byte. New documents are "default".
inline constexpr const char *Latin8BitEncoding = "ISO-8859-1";

// An encoding a document is read and written in: its name, Qt's converter for it, and the
// byte-order mark that starts its bytes (none for 8-bit text).
struct TDocumentEncoding {
    const char *Name;
    QStringConverter::Encoding Converter;
    QByteArrayView Mark;
};

// The encoding whose byte-order mark the bytes start with (UTF-8, UTF-16 LE, UTF-16 BE, looked
// for in this order); nullptr when they start with none. The editor and the search in files
// both take a file's encoding from it.
const TDocumentEncoding *EncodingByMark(QByteArrayView bytes);

// Whether bytes are UTF-8 text by the rule of Qt's decoder, which the editor and the search in
// files both follow: shortest forms only, no surrogates, nothing past U+10FFFF, no character
// cut short at the end.
bool IsUtf8Text(QByteArrayView bytes);

// The text of UTF-8 bytes that carry no mark (any mark is taken off before), so a U+FEFF at
// their start is a character.
QString Utf8Text(QByteArrayView bytes);

struct TDecodedText {
    QString Text;
    QString Encoding;
    QString LineEnd; // as LineEndOf finds it in Text
};

// False with a message when the bytes are not valid text in the encoding their byte-order
// mark announces; UTF-16 with a surrogate that lacks its partner is not.
bool DecodeDocument(const QByteArray &bytes, TDecodedText &decoded, QString &error);

// DecodeDocument of a file's bytes; false with a message when it cannot be read or decoded.
bool DecodeFile(const QString &fileName, TDecodedText &decoded, QString &error);

// Whether the encoding has bytes for every character of the text (only 8-bit text can lack
// some).
bool CanEncodeDocument(const QString &text, const QString &encoding);

// The bytes of a document: its text with every line break as it stands (a file may mix them,
// and lines nobody touched must come back as they were read), in its encoding with the
// byte-order mark that encoding carries. Throws std::runtime_error when the encoding cannot
// hold a character of the text.
QByteArray EncodeDocument(const QString &text, const QString &encoding);

// Writes the bytes whole or not at all (WholeFileWriter.h). Throws std::runtime_error naming
// the file.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes);
