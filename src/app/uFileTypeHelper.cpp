#include "uFileTypeHelper.h"

#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <stdexcept>

namespace {

struct TFileTypeRow {
    TFileType Type;
    const char *Extension;
};

// Searched from the top. ".log" stands twice and ".dproj.local" can never match (only the
// text from the last dot is compared); both are kept as the table has always been.
constexpr TFileTypeRow FileTypeTable[] = {
    {TFileType::ftImage, ".jpeg"}, {TFileType::ftImage, ".jpg"}, {TFileType::ftImage, ".jpe"},
    {TFileType::ftImage, ".tif"}, {TFileType::ftImage, ".tiff"}, {TFileType::ftImage, ".png"},
    {TFileType::ftImage, ".bmp"}, {TFileType::ftImage, ".ico"}, {TFileType::ftImage, ".gif"},
    {TFileType::ftBinary, ".exe"}, {TFileType::ftBinary, ".bin"}, {TFileType::ftBinary, ".dll"},
    {TFileType::ftBinary, ".dcu"}, {TFileType::ftBinary, ".res"}, {TFileType::ftBinary, ".bpl"},
    {TFileType::ftBinary, ".dcl"}, {TFileType::ftBinary, ".dmg"}, {TFileType::ftBinary, ".pkg"},
    {TFileType::ftBinary, ".a"},
    {TFileType::ftArchive, ".zip"}, {TFileType::ftArchive, ".apk"}, {TFileType::ftArchive, ".ipa"},
    {TFileType::ftScript, ".pas"}, {TFileType::ftScript, ".dpr"}, {TFileType::ftScript, ".dpk"},
    {TFileType::ftScript, ".dfm"}, {TFileType::ftScript, ".fmx"}, {TFileType::ftScript, ".inc"},
    {TFileType::ftScript, ".lpr"}, {TFileType::ftScript, ".spr"}, {TFileType::ftScript, ".cpp"},
    {TFileType::ftScript, ".h"}, {TFileType::ftScript, ".bas"}, {TFileType::ftScript, ".cs"},
    {TFileType::ftScript, ".js"}, {TFileType::ftScript, ".java"}, {TFileType::ftScript, ".css"},
    {TFileType::ftScript, ".xml"}, {TFileType::ftScript, ".php"}, {TFileType::ftScript, ".c"},
    {TFileType::ftScript, ".hpp"}, {TFileType::ftScript, ".xfm"}, {TFileType::ftScript, ".bpg"},
    {TFileType::ftScript, ".bpk"}, {TFileType::ftScript, ".m"}, {TFileType::ftScript, ".plist"},
    {TFileType::ftScript, ".xcscheme"}, {TFileType::ftScript, ".xcbkptlist"},
    {TFileType::ftScript, ".xcworkspacedata"}, {TFileType::ftScript, ".json"},
    {TFileType::ftScript, ".xib"}, {TFileType::ftScript, ".storyboard"}, {TFileType::ftScript, ".sh"},
    {TFileType::ftScript, ".txt"}, {TFileType::ftScript, ".log"}, {TFileType::ftScript, ".log"},
    {TFileType::ftScript, ".htm"}, {TFileType::ftScript, ".html"}, {TFileType::ftScript, ".pbxproj"},
    {TFileType::ftScript, ".pl"}, {TFileType::ftScript, ".bat"}, {TFileType::ftScript, ".vcproj"},
    {TFileType::ftScript, ".def"}, {TFileType::ftScript, ".gitignore"}, {TFileType::ftScript, ".am"},
    {TFileType::ftScript, ".csv"}, {TFileType::ftScript, ".mk"}, {TFileType::ftScript, ".dproj"},
    {TFileType::ftScript, ".deployproj"}, {TFileType::ftScript, ".lpi"}, {TFileType::ftScript, ".sproj"},
    {TFileType::ftScript, ".dsk"}, {TFileType::ftScript, ".sfm"}, {TFileType::ftScript, ".stat"},
    {TFileType::ftScript, ".todo"}, {TFileType::ftScript, ".vlb"}, {TFileType::ftScript, ".dproj.local"},
    {TFileType::ftScript, ".sql"},
};
static_assert(std::size(FileTypeTable) == 78);

constexpr QStringConverter::Flags NoMarkFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// Those with a mark first, in the order a mark is looked for.
constexpr TDocumentEncoding DocumentEncodings[] = {
    {"UTF-8", QStringConverter::Utf8, "\xEF\xBB\xBF"},
    {"UTF-16 LE", QStringConverter::Utf16LE, "\xFF\xFE"},
    {"UTF-16 BE", QStringConverter::Utf16BE, "\xFE\xFF"},
    {Latin8BitEncoding, QStringConverter::Latin1, {}},
};

// Decodes bytes that carry no mark (any mark is taken off before), so a U+FEFF at their start
// is text. True only when every byte is part of the text and the editor can hold that text as
// it is. A UTF-16 sequence cut short at the end is dropped by the decoder without an error, so
// that text must encode back to the same bytes. The decoder also passes on a surrogate without
// its partner, which the editor's UTF-8 has no form for: it would come back as "?" in a line
// nobody touched.
bool DecodeWhole(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    if (encoding == QStringConverter::Utf8) {
        if (!IsUtf8Text(bytes))
            return false;
        text = Utf8Text(bytes);
        return true;
    }
    QStringDecoder decoder(encoding, NoMarkFlags);
    text = decoder.decode(bytes);
    if (decoder.hasError() || !text.isValidUtf16())
        return false;
    QStringEncoder encoder(encoding, NoMarkFlags);
    return QByteArrayView(QByteArray(encoder.encode(text))) == bytes;
}

} // namespace

TFileType TFileTypeHelper::FileType(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return TFileType::ftUnknown;
    const QString extension = name.mid(dot);
    for (const TFileTypeRow &row : FileTypeTable)
        if (extension.compare(QLatin1String(row.Extension), Qt::CaseInsensitive) == 0)
            return row.Type;
    return TFileType::ftUnknown;
}

QString LineEndOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            return QStringLiteral("LF");
        if (text[i] == QLatin1Char('\r'))
            return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? QStringLiteral("CRLF")
                                                                           : QStringLiteral("CR");
    }
    return {};
}

QString GetFileLineEndStr(const QString &fileName)
{
    TDecodedText decoded;
    QString error;
    return DecodeFile(fileName, decoded, error) ? decoded.LineEnd : QString();
}

bool GetFileEncodingStr(const QString &fileName, QString &lineEnd, QString &encoding)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(3);
    if (start.size() < 3)
        return false;
    const TDocumentEncoding *marked = EncodingByMark(start);
    encoding = marked ? QLatin1String(marked->Name) : QStringLiteral("default");
    lineEnd = GetFileLineEndStr(fileName);
    return true;
}

const TDocumentEncoding *EncodingByMark(QByteArrayView bytes)
{
    for (const TDocumentEncoding &encoding : DocumentEncodings)
        if (!encoding.Mark.isEmpty() && bytes.startsWith(encoding.Mark))
            return &encoding;
    return nullptr;
}

bool IsUtf8Text(QByteArrayView bytes)
{
    return bytes.isValidUtf8();
}

QString Utf8Text(QByteArrayView bytes)
{
    return QStringDecoder(QStringConverter::Utf8, NoMarkFlags).decode(bytes);
}

bool DecodeDocument(const QByteArray &bytes, TDecodedText &decoded, QString &error)
{
    QString text, name;
    if (const TDocumentEncoding *marked = EncodingByMark(bytes)) {
        if (!DecodeWhole(marked->Converter, QByteArrayView(bytes).sliced(marked->Mark.size()), text)) {
            error = QStringLiteral("The file is not valid %1 text").arg(QLatin1String(marked->Name));
            return false;
        }
        name = QLatin1String(marked->Name);
    } else if (DecodeWhole(QStringConverter::Utf8, bytes, text)) {
        name = QStringLiteral("default");
    } else {
        // Older sources are often 8-bit text; read so, every byte survives a save.
        text = QString::fromLatin1(bytes);
        name = QLatin1String(Latin8BitEncoding);
    }
    QString lineEnd = LineEndOf(text);
    decoded = {std::move(text), std::move(name), std::move(lineEnd)};
    return true;
}

bool DecodeFile(const QString &fileName, TDecodedText &decoded, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return DecodeDocument(file.readAll(), decoded, error);
}

bool CanEncodeDocument(const QString &text, const QString &encoding)
{
    if (encoding != QLatin1String(Latin8BitEncoding))
        return true;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QByteArray EncodeDocument(const QString &text, const QString &encoding)
{
    for (const TDocumentEncoding &t : DocumentEncodings)
        if (encoding == QLatin1String(t.Name)) {
            // The mark is written by hand above: a U+FEFF that starts the text is text.
            QStringEncoder encoder(t.Converter, QStringConverter::Flag::ConvertInitialBom);
            QByteArray bytes = t.Mark.toByteArray() + QByteArray(encoder.encode(text));
            // A character the encoding has no byte for would be written as "?": refused instead.
            if (encoder.hasError())
                throw std::runtime_error(
                    QStringLiteral("The text holds characters that %1 cannot store").arg(encoding).toStdString());
            return bytes;
        }
    return text.toUtf8();
}

void WriteWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QString reason;
    if (!WriteWholeFile(fileName, bytes, reason))
        throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, reason).toStdString());
}
