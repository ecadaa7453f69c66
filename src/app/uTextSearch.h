#pragma once
// Finds the lines of a text file that contain a text. Letters are compared one by one, folded
// to one case where the case is ignored, so a match is always as long as the text searched
// for ("ß" never matches "ss", as it would once both sides were upper-cased whole). The file is
// read in large pieces and searched as it stands; a line is cut out only for the few hits that
// are listed, and lines are counted only as far as those hits. Each file is read as the editor
// reads it when it opens it, so the lines that hold a hit and the texts listed are those the
// editor shows. A UTF-8 or 8-bit file is searched in its bytes when the text is ASCII, as an
// ASCII letter can then only match an ASCII byte (or one of the two UTF-8 letters that fold to
// ASCII, which send the piece holding them through the decoder).

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringMatcher>
#include <atomic>
#include <vector>

class QFile;

// Matching lines listed for a file; the count covers them all.
inline constexpr int MaxSearchLines = 10;

// A listed line longer than this (in UTF-16 units) keeps only this much of itself, from a little
// before its first hit on, so that the one line of a minified file costs no more to keep, lay out
// and draw than any other. Where the line is cut, the mark stands for what is left out.
inline constexpr qsizetype MaxSearchLineLength = 300;
inline constexpr qsizetype SearchLineLead = 40;
inline constexpr char16_t SearchLineCutMark = u'\u2026';

struct TSearchLine {
    int Index;    // 0 for the first line of the file
    QString Text; // the line, or the part of it around its first hit, marked where it is cut
};

struct TSearchHits {
    int Count = 0;                  // matching lines
    std::vector<TSearchLine> Lines; // the first MaxSearchLines of them, in file order
};

class TTextSearch {
public:
    TTextSearch(const QString &text, Qt::CaseSensitivity cs);

    // Reads the file as the editor does (UTF-8, UTF-16 LE or UTF-16 BE by its byte-order mark,
    // else UTF-8 when all of it is, else 8-bit text; a line ends at CR, LF or CR LF) and counts
    // the lines that hold the text. Memory stays bounded by a read piece and the longest line,
    // whatever the file's size. False, with no hits, when the file is not a regular file, cannot
    // be read, is refused by the editor (its text is not valid in the encoding its mark names,
    // is cut short inside a character, or holds half a UTF-16 character without the other),
    // or the cancel flag was raised.
    bool SearchFile(const QString &path, const std::atomic<bool> &cancel, TSearchHits &hits) const;

private:
    // These take text that ends at a line end or at the end of the file, and the index of its
    // first line; that index moves past the text's lines when more text follows.
    void SearchDecoded(QStringView text, bool more, int &line, TSearchHits &hits) const;
    void SearchUtf8(QByteArrayView bytes, bool more, int &line, TSearchHits &hits) const;
    void SearchEightBit(QByteArrayView bytes, bool more, int &line, TSearchHits &hits) const;
    // The ASCII text among the bytes; lineText turns a listed line's bytes into its text.
    void SearchBytes(QByteArrayView bytes, bool more, QString (*lineText)(QByteArrayView), int &line,
                     TSearchHits &hits) const;
    // The rest of the file from its first piece (the mark taken off). A file without a mark is
    // searched as UTF-8 until a piece turns out not to be; from then on it is 8-bit text, and
    // what was searched before is searched again.
    bool SearchByteText(QFile &file, QByteArray bytes, bool marked, const std::atomic<bool> &cancel,
                        TSearchHits &hits) const;
    bool SearchUtf16(QFile &file, QByteArray bytes, QStringConverter::Encoding encoding,
                     const std::atomic<bool> &cancel, TSearchHits &hits) const;
    qsizetype FindBytes(const uchar *data, qsizetype from, qsizetype size) const;

    QStringMatcher FMatcher;
    // A text with a line end in it can match no single line.
    bool FMatchesNothing;
    // The text as ASCII bytes, letters in lower case when the case is ignored, and per byte
    // the bit that folds an ASCII letter's case (0 for other bytes or when the case counts);
    // empty when the text is not ASCII.
    QByteArray FBytes;
    QByteArray FCaseBits;
    // The case is ignored and the text holds "s" or "k", which "ſ" and the Kelvin sign fold to.
    bool FFoldsFromWide = false;
};
