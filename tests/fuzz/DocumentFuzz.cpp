// A document's bytes to its text and back, as the editor opens and saves a file: the text
// reads back from what is saved, and a document whose line ends are all alike comes back byte
// for byte, in every encoding the editor tells apart.

#include "FuzzCheck.h"
#include "TempFile.h"

#include "uFileTypeHelper.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &LineBreak()
{
    static const QRegularExpression Break(QStringLiteral("\r\n|\r|\n"));
    return Break;
}

QString WithLineFeeds(QString text)
{
    return text.replace(LineBreak(), QStringLiteral("\n"));
}

bool LineEndsAlike(const QString &text)
{
    QString first;
    for (QRegularExpressionMatchIterator it = LineBreak().globalMatch(text); it.hasNext();) {
        const QString end = it.next().captured();
        if (first.isEmpty())
            first = end;
        else if (end != first)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view raw = qbfuzz::Bytes(data, size);
    const QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !qbfuzz::WriteInput(dir, QStringLiteral("document.txt"), raw, path))
        return 0;
    const QByteArray bytes(raw.data(), static_cast<qsizetype>(raw.size()));

    TDecodedText decoded;
    QString error;
    if (!DecodeDocument(bytes, decoded, error)) {
        qbfuzz::Require(!error.isEmpty(), "a document that cannot be opened says why");
        return 0;
    }
    const QString lineEnd = GetFileLineEndStr(path);
    const QByteArray saved = EncodeDocument(decoded.Text, decoded.Encoding, lineEnd);

    TDecodedText reopened;
    qbfuzz::Require(DecodeDocument(saved, reopened, error), "a saved document opens");
    qbfuzz::Require(reopened.Encoding == decoded.Encoding, "a saved document keeps its encoding");
    qbfuzz::Require(WithLineFeeds(reopened.Text) == WithLineFeeds(decoded.Text), "a saved document keeps its text");

    if (LineEndsAlike(decoded.Text))
        qbfuzz::Require(saved == bytes, "an unedited document is saved byte for byte");
    return 0;
}
