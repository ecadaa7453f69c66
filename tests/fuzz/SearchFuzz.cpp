// Search in files against the editor: whatever a file's bytes, the search counts and lists the
// lines of the very text the editor shows once it opens the file, and finds nothing in a file
// the editor refuses to open. The first byte of an input picks the text searched for and
// whether case counts; the rest is the file.

#include "FuzzCheck.h"
#include "TempFile.h"

#include "uFileTypeHelper.h"
#include "uTextSearch.h"

#include <QStringList>
#include <array>
#include <atomic>

namespace {

// ASCII texts take the search's byte paths, the others its decoder; "ſ", "k" and "s" are the
// letters that fold across the ASCII border.
constexpr std::array<const char16_t *, 12> Texts = {
    u"x", u"E", u"begin", u"s", u"k", u"\u017F", u"\u00E9", u"\u00DF", u"STRA\u00DFE", u"\u0178", u"\u00E3", u"\uFEFF",
};

// The lines between CR LF, CR and LF, as the editor breaks them. Not by a regular expression,
// which takes no text with a lone surrogate in it.
QStringList Lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    lines << text.mid(start);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Not fromUtf16, which would take the U+FEFF for a byte-order mark and drop it.
    const QString text = QStringView(Texts[(data[0] & 0x7F) % Texts.size()]).toString();
    const Qt::CaseSensitivity cs = (data[0] & 0x80) != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const std::string_view raw = qbfuzz::Bytes(data + 1, size - 1);
    const QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !qbfuzz::WriteInput(dir, QStringLiteral("unit.pas"), raw, path))
        return 0;

    TSearchHits hits;
    const std::atomic<bool> cancel{false};
    const bool read = TTextSearch(text, cs).SearchFile(path, cancel, hits);

    TDecodedText decoded;
    QString error;
    const bool opens = DecodeDocument(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())), decoded, error);
    qbfuzz::Require(read == opens, "a file is searched exactly when the editor opens it");
    if (!opens) {
        qbfuzz::Require(hits.Count == 0 && hits.Lines.empty(), "a file the editor refuses has no hits");
        return 0;
    }

    const QStringList lines = Lines(decoded.Text);
    TSearchHits expected;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text, cs) && ++expected.Count <= MaxSearchLines)
            expected.Lines.push_back({static_cast<int>(i), lines[i]});
    qbfuzz::Require(hits.Count == expected.Count, "the lines holding the text are those the editor shows");
    qbfuzz::Require(hits.Lines.size() == expected.Lines.size(), "the first lines holding the text are listed");
    for (std::size_t i = 0; i < hits.Lines.size(); ++i) {
        qbfuzz::Require(hits.Lines[i].Index == expected.Lines[i].Index, "a listed line has the editor's line number");
        qbfuzz::Require(hits.Lines[i].Text == expected.Lines[i].Text, "a listed line reads as the editor shows it");
    }
    return 0;
}
