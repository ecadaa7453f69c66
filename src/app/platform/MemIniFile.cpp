/*
 * Holds an INI file in memory as sections of lines, keeping comments and other lines without a key
 * beside the key lines, so the file is written back in its own order. Section names are found
 * through a hash of case-folded names, and keys through a per-section hash once a section reaches
 * IndexedFrom lines, with a linear walk below that; both give the first of equal names. The
 * constructor decodes and parses the file, the Read and Write methods work on the lines, and
 * UpdateFile writes the whole text as UTF-8, refusing when the file could not be read and first
 * keeping a copy of a file that was not text.
 */
#include "MemIniFile.h"

#include "WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Folded(const QString &name)
{
    return name.toCaseFolded();
}

// The first of equal names wins, as a lookup by walking the file would find it.
void IndexFirst(QHash<QString, std::size_t> &index, const QString &name, std::size_t at)
{
    const QString key = Folded(name);
    if (!index.contains(key))
        index.insert(key, at);
}

bool HasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Control characters other than tab and line breaks: Latin-1 text that holds them is random
// bytes rather than text.
bool HoldsControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r');
    });
}

// Text of an INI file: a byte-order mark decides; otherwise UTF-8 when the bytes are valid
// UTF-8, else Latin-1, which maps every byte to a character so nothing is lost. isText is
// false where writing the text back would convert what the file holds: bytes not valid in
// the encoding their mark names, a NUL character (a binary file, or UTF-16 without its mark),
// and control characters in bytes read as Latin-1. Valid UTF-8 with other control characters
// is text: this class writes such values itself (a folder name may hold an escape character).
QString DecodeIniBytes(const QByteArray &bytes, bool &utf8Bom, bool &isText)
{
    utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    // The mark is taken off here: a U+FEFF that follows it is text, not a second mark.
    constexpr auto KeepInitialMark = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QString text;
    bool valid = true;
    if (utf8Bom || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = utf8Bom                      ? QStringConverter::Utf8
                              : bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE;
        // The body after the mark is both what is decoded and what the encoded text is compared
        // with.
        const QByteArray body = bytes.mid(utf8Bom ? 3 : 2);
        QStringDecoder decoder(encoding, KeepInitialMark);
        // Example: FF FE 41 00 42 holds one whole UTF-16 unit and one stray byte; the stray byte
        // is dropped, the text "A" encodes to 2 bytes against a body of 3, and the file is not
        // text.
        text = decoder.decode(body);
        // A sequence cut short at the end is dropped without an error: only text that encodes
        // back to the same bytes was read whole.
        valid = !decoder.hasError() && QByteArray(QStringEncoder(encoding, KeepInitialMark).encode(text)) == body;
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        // Any UTF-8 error sends the whole file to Latin-1, so every byte is kept as one character
        // rather than being replaced.
        if (utf8.hasError()) {
            text = QString::fromLatin1(bytes);
            valid = !HoldsControlCharacters(text);
        }
    }
    isText = valid && !text.contains(QChar(u'\0'));
    return text;
}

} // namespace

TMemIniFile::TMemIniFile(QString fileName) : FFileName(std::move(fileName))
{
    QFileInfo info(FFileName);
    // A missing file leaves the object empty with no error, so UpdateFile may create it.
    if (!info.exists())
        return;
    QFile file(FFileName);
    // A folder or an unreadable file sets FLoadError, which makes UpdateFile refuse to write over
    // it.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        FLoadError = QStringLiteral("Cannot read \"%1\": %2")
                         .arg(FFileName, info.isFile() ? file.errorString()
                                                       : QStringLiteral("not a regular file"));
        return;
    }
    const QByteArray bytes = file.readAll();
    bool isText = true;
    const QString text = DecodeIniBytes(bytes, FUtf8Bom, isText);
    // Lines of a non-text file that hold control characters are left out, and its bytes are kept
    // so that UpdateFile can save a copy before replacing it.
    Parse(text, !isText);
    if (!isText)
        FNonTextBytes = bytes;
}

void TMemIniFile::TSection::AddLine(TLine line)
{
    Lines.push_back(std::move(line));
    // Below IndexedFrom lines the section has no key index and FindKey walks the lines; on
    // reaching it the whole index is built once, and after that each new keyed line is added
    // alone.
    if (Lines.size() == IndexedFrom)
        Reindex();
    else if (Lines.size() > IndexedFrom && !Lines.back().Key.isEmpty())
        IndexFirst(KeyIndex, Lines.back().Key, Lines.size() - 1);
}

void TMemIniFile::TSection::Reindex()
{
    KeyIndex.clear();
    if (Lines.size() < IndexedFrom)
        return;
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (!Lines[i].Key.isEmpty())
            IndexFirst(KeyIndex, Lines[i].Key, i);
}

TMemIniFile::TSection &TMemIniFile::AddSection(const QString &name, bool header)
{
    // Only sections with a header can be found by name; the nameless section of lines before the
    // first header is never indexed.
    if (header)
        FSectionIndex.insert(Folded(name), FSections.size());
    FSections.push_back({name, header, {}, {}});
    return FSections.back();
}

void TMemIniFile::ReindexSections()
{
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (FSections[i].Header)
            IndexFirst(FSectionIndex, FSections[i].Name, i);
}

void TMemIniFile::Parse(const QString &text, bool dropControlLines)
{
    QString normalised = text;
    // Every line-end style becomes a line feed before splitting: CR LF first, so it counts as one
    // break, then any lone CR.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));

    // An index, not a pointer: adding a section may move the others.
    std::size_t current = 0;
    bool inSection = false;
    for (const QString &raw : lines) {
        // Lines are trimmed and empty ones dropped, so indentation and blank lines are not kept;
        // ToText writes its own blank line between sections.
        const QString line = raw.trimmed();
        if (line.isEmpty() || (dropControlLines && HoldsControlCharacters(line)))
            continue;
        // A header needs both brackets on the trimmed line: "[Main]" is a header, while "[Main] ;
        // x" is kept as a line without a key.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section that appears twice is one section: its keys join the first one.
            const auto found = FSectionIndex.constFind(Folded(name));
            if (found != FSectionIndex.cend()) {
                current = *found;
            } else {
                AddSection(name, true);
                current = FSections.size() - 1;
            }
            inSection = true;
            continue;
        }
        // Lines before any header go into a nameless section without a header, which is written
        // back but cannot be read by name.
        if (!inSection) {
            AddSection(QString(), false);
            current = FSections.size() - 1;
            inSection = true;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
        // Comments, lines without "=" and lines starting with "=" are kept whole, with an empty
        // key.
        if (comment || eq <= 0) {
            FSections[current].AddLine({QString(), line});
            continue;
        }
        // Splits at the first "=": "Name = a=b" gives the key Name and the value a=b.
        FSections[current].AddLine({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

const TMemIniFile::TSection *TMemIniFile::FindSection(const QString &name) const
{
    const auto found = FSectionIndex.constFind(Folded(name));
    return found == FSectionIndex.cend() ? nullptr : &FSections[*found];
}

TMemIniFile::TSection *TMemIniFile::FindSection(const QString &name)
{
    return const_cast<TSection *>(std::as_const(*this).FindSection(name));
}

const TMemIniFile::TLine *TMemIniFile::FindKey(const TSection &section, const QString &key)
{
    // The walk and the index both return the first line whose key matches.
    if (section.Lines.size() < TSection::IndexedFrom) {
        for (const TLine &l : section.Lines)
            if (!l.Key.isEmpty() && SameName(l.Key, key))
                return &l;
        return nullptr;
    }
    const auto found = section.KeyIndex.constFind(Folded(key));
    return found == section.KeyIndex.cend() ? nullptr : &section.Lines[*found];
}

const QString *TMemIniFile::FindValue(const QString &section, const QString &key) const
{
    // An empty section name finds nothing, so the nameless section and a "[]" header stay out of
    // every read.
    if (section.isEmpty())
        return nullptr;
    const TSection *s = FindSection(section);
    if (!s)
        return nullptr;
    const TLine *l = FindKey(*s, key);
    return l ? &l->Value : nullptr;
}

QString TMemIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const QString *v = FindValue(section, key);
    return v ? *v : def;
}

int TMemIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString *v = FindValue(section, key);
    if (!v)
        return def;
    QString text = v->trimmed();
    bool ok = false;
    // Hexadecimal takes "$" or "0x" in either case and at most 8 digits, read unsigned and then
    // cast, so "$FFFFFFFF" gives -1 and "$100000000" gives the default.
    if (text.startsWith(QLatin1Char('$')) || text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(text.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(QLatin1Char('+'))
            || digits.startsWith(QLatin1Char('-')))
            return def;
        const uint bits = digits.toUInt(&ok, 16);
        return ok ? static_cast<int>(bits) : def;
    }
    // Decimal text outside the int range fails toInt and gives the default.
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool TMemIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const QString *v = FindValue(section, key);
    if (!v)
        return def;
    const QString text = v->trimmed();
    // True and false in any case are tested first; other text counts as a whole number, so "2" is
    // true, "0" is false and "yes" gives the default.
    if (SameName(text, QStringLiteral("true")))
        return true;
    if (SameName(text, QStringLiteral("false")))
        return false;
    bool ok = false;
    const long long number = text.toLongLong(&ok, 10);
    return ok ? number != 0 : def;
}

double TMemIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const QString *v = FindValue(section, key);
    if (!v)
        return def;
    QString text = v->trimmed();
    // A decimal comma becomes a point, so "1,5" reads as 1.5, while "1,000.5" turns into "1.000.5"
    // and gives the default.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : def;
}

void TMemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // Parse trims names, breaks lines at CR and LF, splits a key line at its first "=", takes a
    // ";" or "#" line as a comment and may take a "[" line as a header; the checks below refuse
    // names that would not read back the same.
    if (section.trimmed().isEmpty() || section != section.trimmed() || HasLineBreak(section)
        || section.contains(QLatin1Char(']')))
        throw EIniFileError(QStringLiteral("Invalid section name \"%1\"").arg(section));
    if (key.trimmed().isEmpty() || key != key.trimmed() || HasLineBreak(key)
        || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('['))
        || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('#')))
        throw EIniFileError(QStringLiteral("Invalid key name \"%1\" in section \"%2\"").arg(key, section));
    if (HasLineBreak(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" in section \"%2\" holds a line break")
                                .arg(key, section));

    TSection *s = FindSection(section);
    if (!s)
        s = &AddSection(section, true);
    // An existing key keeps its place and only its value changes; a new key is appended at the end
    // of the section.
    if (TLine *l = const_cast<TLine *>(FindKey(*s, key))) {
        l->Value = value;
        return;
    }
    s->AddLine({key, value});
}

void TMemIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TMemIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    // Written as 1 and 0, which ReadBool reads back through its number branch.
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

template <typename Number> QString ShortestText(Number value)
{
    // std::to_chars without a precision writes the shortest text that reads back as the same
    // value: 0.1f gives "0.1" and 1e300 gives "1e+300"; 64 characters hold any double or float in
    // that form.
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, static_cast<qsizetype>(result.ptr - digits));
}

} // namespace

void TMemIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // NaN and infinities are refused before any name check, since ReadFloat would not read them
    // back.
    if (!std::isfinite(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" in section \"%2\" is not a finite number")
                                .arg(key, section));
    WriteString(section, key, ShortestText(value));
}

void TMemIniFile::WriteSingle(const QString &section, const QString &key, float value)
{
    if (!std::isfinite(value))
        throw EIniFileError(QStringLiteral("The value of \"%1\" in section \"%2\" is not a finite number")
                                .arg(key, section));
    WriteString(section, key, ShortestText(value));
}

bool TMemIniFile::SectionExists(const QString &section) const
{
    return !section.isEmpty() && FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &key) const
{
    return FindValue(section, key) != nullptr;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection &s : FSections)
        if (!s.Name.isEmpty())
            names << s.Name;
    return names;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const TSection *s = section.isEmpty() ? nullptr : FindSection(section))
        for (const TLine &l : s->Lines)
            if (!l.Key.isEmpty())
                keys << l.Key;
    return keys;
}

void TMemIniFile::DeleteKey(const QString &section, const QString &key)
{
    TSection *s = section.isEmpty() ? nullptr : FindSection(section);
    if (!s)
        return;
    // Only the first matching line goes; a later duplicate stays and becomes the one that reads
    // find.
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it)
        if (!it->Key.isEmpty() && SameName(it->Key, key)) {
            s->Lines.erase(it);
            // The erase moves every later line down by one, so the index is rebuilt.
            s->Reindex();
            return;
        }
}

void TMemIniFile::EraseSection(const QString &section)
{
    if (section.isEmpty())
        return;
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (it->Header && SameName(it->Name, section)) {
            FSections.erase(it);
            ReindexSections();
            return;
        }
}

QString TMemIniFile::ToText() const
{
    QString text;
    for (const TSection &s : FSections) {
        // A blank line separates sections: [a] holding x=1 and [b] holding y=2 give "[a]", "x=1",
        // an empty line, "[b]", "y=2", each ended by a line feed.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (s.Header)
            text += QLatin1Char('[') + s.Name + QLatin1String("]\n");
        for (const TLine &l : s.Lines) {
            if (l.Key.isEmpty())
                text += l.Value;
            else
                text += l.Key + QLatin1Char('=') + l.Value;
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void TMemIniFile::KeepCopyOfNonText() const
{
    // Candidate names are the file name plus .bad, then .bad.1 up to .bad.99.
    constexpr int MaxNumber = 99;
    for (int number = 0; number <= MaxNumber; ++number) {
        const QString copy = FFileName + QStringLiteral(".bad")
                             + (number == 0 ? QString() : QStringLiteral(".%1").arg(number));
        const QFileInfo info(copy);
        // isSymLink also catches a link whose target is missing, which exists() reports as absent;
        // such a name is passed over.
        if (info.exists() || info.isSymLink()) {
            QFile kept(copy);
            // A regular file already holding these very bytes is the copy, so nothing more is
            // written; any other file under the name is passed over.
            if (info.isFile() && kept.open(QIODevice::ReadOnly) && kept.readAll() == FNonTextBytes)
                return;
            continue;
        }
        QString reason;
        if (!WriteWholeFile(copy, FNonTextBytes, reason))
            throw EIniFileError(QStringLiteral("\"%1\" is not text, and no copy of it could be kept as \"%2\": %3; "
                                               "it is not overwritten")
                                    .arg(FFileName, copy, reason));
        return;
    }
    throw EIniFileError(QStringLiteral("\"%1\" is not text, and every name for a copy of it is taken up to \"%1.bad.%2\"; "
                                       "it is not overwritten")
                            .arg(FFileName, QString::number(MaxNumber)));
}

void TMemIniFile::UpdateFile() const
{
    // A file that could not be read at load is never written, so its content stays as it is.
    if (!FLoadError.isEmpty())
        throw EIniFileError(FLoadError + QStringLiteral("; it is not overwritten"));
    // FNonTextBytes is set only for a file that was not text; the copy has to exist before the
    // original is replaced, and a failure to keep it throws before anything is written.
    if (!FNonTextBytes.isEmpty())
        KeepCopyOfNonText();
    const QString text = ToText();
    // The text is always written as UTF-8, so a file read as UTF-16 or Latin-1 is converted; the
    // UTF-8 mark is kept when the file had one.
    QByteArray bytes = text.toUtf8();
    // Text that starts with U+FEFF needs the mark in front, or it would be read as the mark.
    if (FUtf8Bom || text.startsWith(QChar(0xFEFF)))
        bytes.prepend("\xEF\xBB\xBF");
    QString reason;
    if (!WriteWholeFile(FFileName, bytes, reason))
        throw EIniFileError(QStringLiteral("Cannot write \"%1\": %2").arg(FFileName, reason));
}
