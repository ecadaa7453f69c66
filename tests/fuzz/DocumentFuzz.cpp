// A document's bytes to its text and back, as the editor opens and saves a file: whatever its
// encoding and its mix of line ends, an unedited document comes back byte for byte.

#include "FuzzCheck.h"

#include "uFileTypeHelper.h"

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
    const QByteArray saved = EncodeDocument(decoded.Text, decoded.Encoding);

    TDecodedText reopened;
    qbfuzz::Require(DecodeDocument(saved, reopened, error), "a saved document opens");
    qbfuzz::Require(reopened.Encoding == decoded.Encoding, "a saved document keeps its encoding");
    qbfuzz::Require(reopened.Text == decoded.Text, "a saved document keeps its text");
    qbfuzz::Require(saved == bytes, "an unedited document is saved byte for byte");
    return 0;
}
