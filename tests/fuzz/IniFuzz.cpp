// The settings file: whatever settings.ini holds, once loaded and written it loads again with
// the same sections, keys and values, and writing it again changes nothing. (The first write
// may change the text itself: a UTF-16 file is written as UTF-8, text that was not valid
// UTF-16 becomes U+FFFD.)

#include "FuzzCheck.h"
#include "OpenFaults.h"
#include "TempFile.h"

#include "MemIniFile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <utility>
#include <vector>

namespace {

struct TEntry {
    QString Section;
    QString Key;
    QString Value;
    bool operator==(const TEntry &) const = default;
};

std::vector<TEntry> Entries(const TMemIniFile &ini)
{
    std::vector<TEntry> entries;
    for (const QString &section : ini.ReadSections()) {
        entries.push_back({section, QString(), QString()});
        for (const QString &key : ini.ReadSection(section))
            entries.push_back({section, key, ini.ReadString(section, key, QString())});
    }
    return entries;
}

// A section header whose name is only blanks ("[]", "[ ]"), with the file read as the settings
// file reads it: UTF-16 by its mark, else UTF-8, else Latin-1; CR, LF or CRLF line ends.
bool HasEmptySectionHeader(std::string_view bytes)
{
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        text = QStringDecoder(raw.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
                   .decode(raw.mid(2));
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(raw);
        if (utf8.hasError())
            text = QString::fromLatin1(raw);
    }
    static const QRegularExpression Header(QStringLiteral("(?:^|[\r\n])\\s*\\[\\s*\\]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return Header.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = qbfuzz::Bytes(data, size);
    const QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !qbfuzz::WriteInput(dir, QStringLiteral("settings.ini"), bytes, path))
        return 0;

    const TMemIniFile first(path);
    if (!first.LoadError().isEmpty())
        return 0;
    first.UpdateFile();
    const TMemIniFile second(path);
    qbfuzz::Require(second.LoadError().isEmpty(), "a written settings file loads");
    if (!qbfuzz::EmptyIniSectionMended && HasEmptySectionHeader(bytes))
        return 0;
    if (first.ToText().startsWith(QChar(0xFEFF)) && !qbfuzz::TextStartingWithMarkMended)
        return 0;
    qbfuzz::Require(Entries(second) == Entries(first), "sections, keys and values survive a write");
    second.UpdateFile();
    const TMemIniFile third(path);
    if (second.ToText().startsWith(QChar(0xFEFF)) && !qbfuzz::TextStartingWithMarkMended)
        return 0;
    qbfuzz::Require(third.ToText() == second.ToText(), "a written settings file is written the same again");
    return 0;
}
