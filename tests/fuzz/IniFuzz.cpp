// The settings file: whatever settings.ini holds, once loaded and written it loads again with
// the same sections, keys and values, and writing it again changes nothing. (The first write
// may change the text itself: a UTF-16 file is written as UTF-8, text that was not valid
// UTF-16 becomes U+FFFD.)

#include "FuzzCheck.h"
#include "TempFile.h"

#include "MemIniFile.h"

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
    qbfuzz::Require(Entries(second) == Entries(first), "sections, keys and values survive a write");
    second.UpdateFile();
    const TMemIniFile third(path);
    qbfuzz::Require(third.ToText() == second.ToText(), "a written settings file is written the same again");
    return 0;
}
