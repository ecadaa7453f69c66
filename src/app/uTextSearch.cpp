#include "uTextSearch.h"

#include "uFileTypeHelper.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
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

QString FromEightBit(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

template <class TChar>
bool IsLineEnd(TChar c)
{
    return c == TChar('\n') || c == TChar('\r');
}

// The length of the text's complete lines: up to its last line end, or all of it at the end of
// the file. The first `carried` characters are what the last piece left over; a line end among
// them (at most a CR at their end) is left for a later piece to end at, so that a line longer
// than a read is not scanned again with every read.
template <class TChar>
qsizetype CompleteLength(const TChar *data, qsizetype size, bool atEnd, qsizetype carried)
{
    if (atEnd)
        return size;
    qsizetype length = size;
    // A CR at the end of what was read may be the first half of a CR LF.
    if (length > carried && data[length - 1] == TChar('\r'))
        --length;
    while (length > carried && !IsLineEnd(data[length - 1]))
        --length;
    return length > carried ? length : 0;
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
    // Each lane counts its matches (a match is -1, subtracted) for at most 255 blocks; then the
    // lanes are summed.
    while (i + 16 <= size) {
        __m128i lanes = _mm_setzero_si128();
        const qsizetype stop = std::min(size - 15, i + 255 * 16);
        for (; i < stop; i += 16)
            lanes = _mm_sub_epi8(
                lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i)), wanted));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += _mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4);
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

// What a listed line shows: the whole line, or when it is too long (or is already a part of its
// line: cut before or after) at most MaxSearchLineLength units of it from a little before the hit
// on, never between the halves of a character, each cut side marked.
QString CutLine(QStringView line, qsizetype hit, bool cutBefore, bool cutAfter)
{
    if (!cutBefore && !cutAfter && line.size() <= MaxSearchLineLength)
        return line.toString();
    qsizetype from = std::max<qsizetype>(0, hit - SearchLineLead);
    qsizetype to = std::min(line.size(), from + MaxSearchLineLength);
    if (from > 0 && line[from].isLowSurrogate() && line[from - 1].isHighSurrogate())
        ++from;
    if (to < line.size() && line[to].isLowSurrogate() && line[to - 1].isHighSurrogate())
        --to;
    QString shown;
    shown.reserve(to - from + 2);
    if (cutBefore || from > 0)
        shown += QChar(SearchLineCutMark);
    shown += line.sliced(from, to - from);
    if (cutAfter || to < line.size())
        shown += QChar(SearchLineCutMark);
    return shown;
}

// CutLine of a line given as bytes, with an ASCII hit at `hit`. A UTF-16 unit takes at most three
// bytes, so a longer line has more units than are shown: only the bytes around the hit become
// text, four bytes for each unit CutLine keeps on either side. A UTF-8 character that these bytes
// cut in two turns into at most three stray units at their very edge, which CutLine never reaches.
QString CutByteLine(QByteArrayView line, qsizetype hit, QString (*lineText)(QByteArrayView))
{
    constexpr qsizetype MaxUnitBytes = 3;
    qsizetype from = 0;
    qsizetype to = line.size();
    if (line.size() > MaxUnitBytes * MaxSearchLineLength) {
        from = std::max<qsizetype>(0, hit - (MaxUnitBytes + 1) * SearchLineLead);
        to = std::min(line.size(), hit + (MaxUnitBytes + 1) * MaxSearchLineLength);
    }
    const QString before = lineText(line.sliced(from, hit - from));
    return CutLine(before + lineText(line.sliced(hit, to - hit)), before.size(), from > 0, to < line.size());
}

// Counts the lines of the text that hold a hit (`find` gives the next hit at or after a
// position, -1 for none) and lists the first of them (`lineText` gives what a listed line shows,
// from its start, its first hit and its end). Lines are counted up to the listed ones, and to the
// end of the text when more text follows.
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
            hits.Lines.push_back({line, lineText(start, hit, end)});
        }
        from = end + (end + 1 < size && data[end] == TChar('\r') && data[end + 1] == TChar('\n') ? 2 : 1);
    }
    if (more && hits.Count < MaxSearchLines)
        countLinesTo(size);
}

// Hands the file to `search` a piece at a time (the first piece already read), with whether it
// is the last. False when reading fails, the cancel flag is raised, or `search` gives up.
template <class TSearch>
bool ReadPieces(QFile &file, QByteArray bytes, const std::atomic<bool> &cancel, TSearch search)
{
    for (;;) {
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        if (cancel)
            return false;
        const bool atEnd = bytes.isEmpty() || file.atEnd();
        if (!search(bytes, atEnd))
            return false;
        if (atEnd)
            return !cancel;
        bytes = file.read(PieceSize);
    }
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
        [&](qsizetype start, qsizetype hit, qsizetype end) {
            return CutLine(text.sliced(start, end - start), hit - start, false, false);
        },
        line, hits);
}

void TTextSearch::SearchBytes(QByteArrayView bytes, bool more, QString (*lineText)(QByteArrayView), int &line,
                              TSearchHits &hits) const
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    ScanLines(
        data, bytes.size(), FBytes.size(), more, [&](qsizetype from) { return FindBytes(data, from, bytes.size()); },
        [&](qsizetype start, qsizetype hit, qsizetype end) {
            return CutByteLine(bytes.sliced(start, end - start), hit - start, lineText);
        },
        line, hits);
}

void TTextSearch::SearchUtf8(QByteArrayView bytes, bool more, int &line, TSearchHits &hits) const
{
    const std::string_view view(bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (FBytes.isEmpty() ||
        (FFoldsFromWide && (view.find(LongS) != std::string_view::npos || view.find(KelvinSign) != std::string_view::npos))) {
        // The piece ends at a line end, so it decodes as it would within the whole file.
        SearchDecoded(Utf8Text(bytes), more, line, hits);
        return;
    }
    SearchBytes(bytes, more, Utf8Text, line, hits);
}

void TTextSearch::SearchEightBit(QByteArrayView bytes, bool more, int &line, TSearchHits &hits) const
{
    // No 8-bit character folds to an ASCII letter, nor the other way round: an ASCII text is
    // found among the bytes as in UTF-8, where no wide letter can stand in for one.
    if (FBytes.isEmpty()) {
        SearchDecoded(FromEightBit(bytes), more, line, hits);
        return;
    }
    SearchBytes(bytes, more, FromEightBit, line, hits);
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
    // As the editor reads it: a byte-order mark names the encoding, and the text behind it must
    // be valid in it or the editor refuses the file; a file without a mark is UTF-8 when all of
    // it is, otherwise 8-bit text, one character per byte.
    const TDocumentEncoding *marked = EncodingByMark(bytes);
    // The mark is no part of the first line.
    if (marked)
        bytes.remove(0, marked->Mark.size());
    const bool read = marked && marked->Converter != QStringConverter::Utf8
                          ? SearchUtf16(file, std::move(bytes), marked->Converter, cancel, hits)
                          : SearchByteText(file, std::move(bytes), marked != nullptr, cancel, hits);
    if (!read)
        hits = {};
    return read;
}

bool TTextSearch::SearchByteText(QFile &file, QByteArray bytes, bool marked, const std::atomic<bool> &cancel,
                                 TSearchHits &hits) const
{
    bool utf8 = true;
    // Read but not searched yet, as its last line may go on in the next piece.
    QByteArray pending;
    int line = 0;
    bool searched = false;
    bool again = false;
    const auto search = [&](const QByteArray &read, bool atEnd) {
        const qsizetype carried = pending.size();
        pending += read;
        const QByteArrayView piece =
            QByteArrayView(pending).first(CompleteLength(pending.constData(), pending.size(), atEnd, carried));
        if (utf8 && !IsUtf8Text(piece)) {
            utf8 = false;
            // The editor refuses a marked file that is not UTF-8 behind its mark, and reads an
            // unmarked one as 8-bit text from its first byte: what was searched as UTF-8 is
            // searched again.
            again = !marked && searched;
            if (marked || again)
                return false;
        }
        if (utf8)
            SearchUtf8(piece, !atEnd, line, hits);
        else
            SearchEightBit(piece, !atEnd, line, hits);
        searched = true;
        // Only the rest is kept: cutting off what was searched would copy all of it while it
        // shares its bytes with the read.
        if (!piece.isEmpty())
            pending = QByteArrayView(pending).sliced(piece.size()).toByteArray();
        return true;
    };
    if (ReadPieces(file, std::move(bytes), cancel, search))
        return true;
    if (!again || !file.seek(0))
        return false;
    hits = {};
    line = 0;
    pending.clear();
    return ReadPieces(file, file.read(PieceSize), cancel, search);
}

bool TTextSearch::SearchUtf16(QFile &file, QByteArray bytes, QStringConverter::Encoding encoding,
                              const std::atomic<bool> &cancel, TSearchHits &hits) const
{
    // The mark is off: a U+FEFF behind it is a character, as in the editor.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString pending;
    int line = 0;
    qint64 size = 0;
    return ReadPieces(file, std::move(bytes), cancel, [&](const QByteArray &read, bool atEnd) {
        size += read.size();
        const qsizetype carried = pending.size();
        pending += decoder.decode(read);
        // An odd byte at the end is a character cut short, and the editor refuses the file; so
        // it does a surrogate without its partner. A first half that ends the read is checked
        // with the read after it.
        if (decoder.hasError() || (atEnd && size % 2 != 0))
            return false;
        const qsizetype from = carried > 0 && pending[carried - 1].isHighSurrogate() ? carried - 1 : carried;
        const qsizetype to = !atEnd && !pending.isEmpty() && pending.back().isHighSurrogate() ? pending.size() - 1
                                                                                              : pending.size();
        if (from < to && !QStringView(pending).sliced(from, to - from).isValidUtf16())
            return false;
        const qsizetype complete = CompleteLength(pending.utf16(), pending.size(), atEnd, carried);
        SearchDecoded(QStringView(pending).first(complete), !atEnd, line, hits);
        pending.remove(0, complete);
        return true;
    });
}
