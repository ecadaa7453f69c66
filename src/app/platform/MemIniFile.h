#pragma once
// An INI file held in memory: loaded whole when created, changed in memory and written whole,
// atomically, by one update. Sections and keys are matched without regard to case and kept in
// file order; keys and comments that nobody reads are written back as they were.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>
#include <vector>

class EIniFileError : public std::runtime_error {
public:
    explicit EIniFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

class TMemIniFile {
public:
    // A missing file gives an empty one. A file that exists but cannot be read is remembered as
    // such: reads give their defaults and UpdateFile refuses to replace it. In a file that is
    // not text (bytes not valid in the encoding their mark names, a NUL character, or control
    // characters other than tab and line breaks in bytes that are not UTF-8) the lines that
    // hold control characters are no settings and are dropped; the rest is read, and the file
    // is kept beside before it is replaced.
    explicit TMemIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }
    const QString &LoadError() const { return FLoadError; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // A value that is not a whole number in the int range gives the default. Hexadecimal
    // "$FF000000" or "0xFF000000" is read as the signed value of its 32 bits.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // "1"/"0" (any whole number: not 0 is true) and "true"/"false"; anything else gives the default.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // A finite decimal number with "." or "," as separator; anything else gives the default.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    // Writes throw EIniFileError for a name or value that the file could not hold as one line.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    // The shortest text that reads back as the same number.
    void WriteFloat(const QString &section, const QString &key, double value);
    // The same for a single-precision value, so 45.3 is written "45.3", not its double digits.
    void WriteSingle(const QString &section, const QString &key, float value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // The whole file as it would be written.
    QString ToText() const;
    // Writes the whole file at once (through a temporary file beside it, or in place where
    // none can be made, WholeFileWriter.h); throws EIniFileError when that fails, the old file
    // then being as it was. A file that was not text is first copied to the first of
    // "<name>.bad", "<name>.bad.1" ... "<name>.bad.99" that is free or holds its bytes already,
    // so that no older copy is written over; with no copy made, the file is not replaced.
    void UpdateFile() const;

private:
    struct TLine {
        QString Key;   // empty for a comment or other text kept as it stood
        QString Value; // the value, or the whole kept line
    };
    struct TSection {
        QString Name;
        // False only for the lines before the first section header; a header may name no
        // section ("[]"), and its keys must stay under it.
        bool Header = true;
        std::vector<TLine> Lines;
        // Case-folded key to the index of its first line, so that a lookup does not walk a
        // long section; short sections, nearly all of them, are walked and carry no index.
        static constexpr std::size_t IndexedFrom = 16;
        QHash<QString, std::size_t> KeyIndex;

        void AddLine(TLine line);
        void Reindex();
    };

    void Parse(const QString &text, bool dropControlLines);
    void KeepCopyOfNonText() const;
    TSection &AddSection(const QString &name, bool header);
    void ReindexSections();
    const TSection *FindSection(const QString &name) const;
    TSection *FindSection(const QString &name);
    static const TLine *FindKey(const TSection &section, const QString &key);
    const QString *FindValue(const QString &section, const QString &key) const;

    QString FFileName;
    QString FLoadError;
    bool FUtf8Bom = false;
    // The bytes of a file that was not text; empty for any other.
    QByteArray FNonTextBytes;
    std::vector<TSection> FSections;
    // Case-folded section name to its index in FSections; headed sections only.
    QHash<QString, std::size_t> FSectionIndex;
};
