#include "uTextSearch.h"

#include <QFile>
#include <QStringDecoder>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Most source files are read and searched in one piece.
constexpr qint64 PieceSize = 4 << 20;

// The UTF-8 forms of the two letters that fold to ASCII ones: "ſ" to "s", the Kelvin sign to "k".
constexpr std::string_view LongS = "\xC5\xBF";
constexpr std::string_view KelvinSign = "\xE2\x84\xAA";

template <class TChar>
bool IsLineEnd(TChar c)
{
    return c == TChar('\n') || c == TChar('\r');
}

// The length of the text's complete lines: up to its last line end, or all of it at the end of
// the file.
template <class TChar>
qsizetype CompleteLength(const TChar *data, qsizetype size, bool atEnd)
{
    if (atEnd)
        return size;
    qsizetype length = size;
    // A CR at the end of what was read may be the first half of a CR LF.
    if (length > 0 && data[length - 1] == TChar('\r'))
        --length;
    while (length > 0 && !IsLineEnd(data[length - 1]))
        --length;
    return length;
}

// Line ends in [from, to) of a text of `size` characters: LF, CR LF, and CR alone.
template <class TChar>
int CountLineEnds(const TChar *data, qsizetype from, qsizetype to, qsizetype size)
{
    int count = 0;
    for (qsizetype i = from; i < to; ++i)
        if (data[i] == TChar('\n') || (data[i] == TChar('\r') && (i + 1 == size || data[i + 1] != TChar('\n'))))
            ++count;
    return count;
}

qsizetype CountByte(const uchar *data, qsizetype size, uchar byte)
{
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        count += std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted))));
    }
#endif
    for (; i < size; ++i)
        count += data[i] == byte ? 1 : 0;
    return count;
}

// Bytes are counted in blocks: the line feeds, and then each CR that no LF follows.
template <>
int CountLineEnds(const uchar *data, qsizetype from, qsizetype to, qsizetype size)
{
    auto count = static_cast<int>(CountByte(data + from, to - from, '\n'));
    const uchar *end = data + to;
    for (auto *cr = static_cast<const uchar *>(std::memchr(data + from, '\r', static_cast<std::size_t>(to - from))); cr;
         cr = static_cast<const uchar *>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(end - cr - 1))))
        if (cr + 1 == data + size || cr[1] != '\n')
            ++count;
    return count;
}

// The first position in [from, to) whose byte, with `caseBit` set, is `first`; -1 for none.
qsizetype FindFirst(const uchar *data, qsizetype from, qsizetype to, uchar first, uchar caseBit)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(first));
    const __m128i bit = _mm_set1_epi8(static_cast<char>(caseBit));
    for (; from + 16 <= to; from += 16) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from)), bit);
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))
            return from + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    for (; from < to; ++from)
        if ((data[from] | caseBit) == first)
            return from;
    return -1;
}

// Counts the lines of the text that hold a hit (`find` gives the next hit at or after a
// position, -1 for none) and lists the first of them (`lineText` cuts a line out). Lines are
// counted up to the listed ones, and to the end of the text when more text follows.
template <class TChar, class TFind, class TLineText>
void ScanLines(const TChar *data, qsizetype size, qsizetype length, bool more, TFind find, TLineText lineText,
               int &line, TSearchHits &hits)
{
    // Line ends before `counted` are in `line`.
    qsizetype counted = 0;
    const auto countLinesTo = [&](qsizetype end) {
        line += CountLineEnds(data, counted, end, size);
        counted = end;
    };
    // Always the start of a line: the text's, or the one after the last matching line.
    qsizetype from = 0;
    while (from < size) {
        const qsizetype hit = find(from);
        if (hit < 0)
            break;
        qsizetype start = hit;
        while (start > from && !IsLineEnd(data[start - 1]))
            --start;
        qsizetype end = hit + length;
        while (end < size && !IsLineEnd(data[end]))
            ++end;
        if (++hits.Count <= MaxSearchLines) {
            countLinesTo(start);
            hits.Lines.push_back({line, lineText(start, end)});
        }
        from = end + (end + 1 < size && data[end] == TChar('\r') && data[end + 1] == TChar('\n') ? 2 : 1);
    }
    if (more && hits.Count < MaxSearchLines)
        countLinesTo(size);
}

bool HasLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool IsAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

TTextSearch::TTextSearch(const QString &text, Qt::CaseSensitivity cs)
    : FMatcher(text, cs), FMatchesNothing(HasLineEnd(text))
{
    if (text.isEmpty() || !IsAscii(text))
        return;
    const bool foldCase = cs == Qt::CaseInsensitive;
    for (const QChar c : text) {
        const bool letter = foldCase && c.isLetter();
        FBytes += static_cast<char>((letter ? c.toLower() : c).unicode());
        FCaseBits += static_cast<char>(letter ? 0x20 : 0);
    }
    FFoldsFromWide = foldCase && (FBytes.contains('s') || FBytes.contains('k'));
}

qsizetype TTextSearch::FindBytes(const uchar *data, qsizetype from, qsizetype size) const
{
    const auto *bytes = reinterpret_cast<const uchar *>(FBytes.constData());
    const auto *caseBits = reinterpret_cast<const uchar *>(FCaseBits.constData());
    const qsizetype length = FBytes.size();
    const qsizetype lastStart = size - length;
    while (from <= lastStart) {
        from = FindFirst(data, from, lastStart + 1, bytes[0], caseBits[0]);
        if (from < 0)
            return -1;
        qsizetype i = 1;
        while (i < length && (data[from + i] | caseBits[i]) == bytes[i])
            ++i;
        if (i == length)
            return from;
        ++from;
    }
    return -1;
}

void TTextSearch::SearchDecoded(QStringView text, bool more, int &line, TSearchHits &hits) const
{
    ScanLines(
        text.utf16(), text.size(), FMatcher.pattern().size(), more,
        [&](qsizetype from) { return FMatcher.indexIn(text, from); },
        [&](qsizetype start, qsizetype end) { return text.sliced(start, end - start).toString(); }, line, hits);
}

void TTextSearch::SearchUtf8(QByteArrayView bytes, bool more, int &line, TSearchHits &hits) const
{
    const std::string_view view(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (FBytes.isEmpty() ||
        (FFoldsFromWide && (view.find(LongS) != std::string_view::npos || view.find(KelvinSign) != std::string_view::npos))) {
        // The piece ends at a line end, so it decodes as it would within the whole file.
        SearchDecoded(QString::fromUtf8(bytes), more, line, hits);
        return;
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    ScanLines(
        data, bytes.size(), FBytes.size(), more, [&](qsizetype from) { return FindBytes(data, from, bytes.size()); },
        [&](qsizetype start, qsizetype end) { return QString::fromUtf8(bytes.sliced(start, end - start)); }, line,
        hits);
}

bool TTextSearch::SearchFile(const QString &path, const std::atomic<bool> &cancel, TSearchHits &hits) const
{
    hits = {};
    // Opened without waiting and checked on the open handle, so that a pipe or a device, also
    // one put in the file's place after the walk saw it, is refused rather than read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    if (FMatchesNothing)
        return true;
    QByteArray bytes = file.read(PieceSize);
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    const bool utf8 = encoding == QStringConverter::Utf8;
    // The byte-order mark is no part of the first line.
    if (utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(encoding);
    // Read but not searched yet, as its last line may go on in the next piece.
    QByteArray pendingBytes;
    QString pendingText;
    int line = 0;
    for (;;) {
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        if (cancel)
            return false;
        const bool atEnd = bytes.isEmpty() || file.atEnd();
        if (utf8) {
            pendingBytes += bytes;
            const qsizetype complete = CompleteLength(pendingBytes.constData(), pendingBytes.size(), atEnd);
            SearchUtf8(QByteArrayView(pendingBytes).first(complete), !atEnd, line, hits);
            pendingBytes.remove(0, complete);
        } else {
            pendingText += decoder.decode(bytes);
            const qsizetype complete = CompleteLength(pendingText.utf16(), pendingText.size(), atEnd);
            SearchDecoded(QStringView(pendingText).first(complete), !atEnd, line, hits);
            pendingText.remove(0, complete);
        }
        if (atEnd)
            return !cancel;
        bytes = file.read(PieceSize);
    }
}
