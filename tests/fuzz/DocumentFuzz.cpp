// A document's bytes to its text and back, as the editor opens and saves a file: whatever its
// encoding and its mix of line ends, an unedited document comes back byte for byte, and once
// one of its lines is edited every other line comes back byte for byte; a document that could
// not come back so is refused when it opens. On the way the text takes the editor's own form
// of it, UTF-8 (CodeEditor), as it does in the window.

#include "FuzzCheck.h"

#include "uFileTypeHelper.h"

#include <vector>

namespace {

// The text as the editor holds and gives it back.
QString ThroughTheEditor(const QString &text)
{
    return Utf8Text(text.toUtf8());
}

// Where each line ends, before its line end (CR LF, CR or LF) or at the end, among count units
// of which unit(i) gives the i-th.
template <typename Unit>
std::vector<qsizetype> LineEnds(qsizetype count, Unit unit)
{
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = unit(i);
        if (c != u'\n' && c != u'\r')
            continue;
        ends.push_back(i);
        if (c == u'\r' && i + 1 < count && unit(i + 1) == u'\n')
            ++i;
    }
    ends.push_back(count);
    return ends;
}

// The line ends of a file's bytes, as byte offsets, read unit by unit in its encoding: UTF-16
// two bytes at a time behind its mark, the others byte by byte. Not through a decoder, so that
// they show what the file holds.
std::vector<qsizetype> ByteLineEnds(const QByteArray &bytes)
{
    const TDocumentEncoding *marked = EncodingByMark(bytes);
    const qsizetype start = marked ? marked->Mark.size() : 0;
    const bool wide = marked && marked->Converter != QStringConverter::Utf8;
    const bool bigEndian = wide && marked->Converter == QStringConverter::Utf16BE;
    const qsizetype width = wide ? 2 : 1;
    const auto unit = [&](qsizetype i) -> char16_t {
        const qsizetype at = start + i * width;
        if (!wide)
            return static_cast<uchar>(bytes[at]);
        const auto first = static_cast<uchar>(bytes[at]), second = static_cast<uchar>(bytes[at + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::vector<qsizetype> ends = LineEnds((bytes.size() - start) / width, unit);
    for (qsizetype &end : ends)
        end = start + end * width;
    return ends;
}

// The bytes of "X" in the encoding.
QByteArray TypedX(const QString &encoding)
{
    if (encoding == QLatin1String("UTF-16 LE"))
        return QByteArray("X\0", 2);
    if (encoding == QLatin1String("UTF-16 BE"))
        return QByteArray("\0X", 2);
    return "X";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view raw = qbfuzz::Bytes(data, size);
    const QByteArray bytes(raw.data(), static_cast<qsizetype>(raw.size()));

    TDecodedText decoded;
    QString error;
    if (!DecodeDocument(bytes, decoded, error)) {
        qbfuzz::Require(!error.isEmpty(), "a document that cannot be opened says why");
        return 0;
    }
    const QString shown = ThroughTheEditor(decoded.Text);
    const QByteArray saved = EncodeDocument(shown, decoded.Encoding);

    TDecodedText reopened;
    qbfuzz::Require(DecodeDocument(saved, reopened, error), "a saved document opens");
    qbfuzz::Require(reopened.Encoding == decoded.Encoding, "a saved document keeps its encoding");
    qbfuzz::Require(reopened.Text == decoded.Text, "a saved document keeps its text");
    qbfuzz::Require(saved == bytes, "an unedited document is saved byte for byte");

    // "X" typed at the end of a line, picked by the input: only those bytes are new.
    const std::vector<qsizetype> textEnds = LineEnds(shown.size(), [&](qsizetype i) { return shown[i].unicode(); });
    const std::vector<qsizetype> byteEnds = ByteLineEnds(bytes);
    qbfuzz::Require(textEnds.size() == byteEnds.size(), "the document has the lines of its file");
    const std::size_t line = size % textEnds.size();
    const QString edited = ThroughTheEditor(QString(shown).insert(textEnds[line], QLatin1Char('X')));
    const qsizetype at = byteEnds[line];
    const QByteArray expected = bytes.left(at) + TypedX(decoded.Encoding) + bytes.mid(at);
    qbfuzz::Require(EncodeDocument(edited, decoded.Encoding) == expected, "the lines not edited are saved byte for byte");
    return 0;
}
