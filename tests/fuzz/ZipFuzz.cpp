// The archive view: any file gives a list of entries, none, or the archive error, and
// extracting its entries writes only below the folder it is given.

#include "FuzzCheck.h"
#include "TempFile.h"

#include "uZipView.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace {

// Enough entries to meet names that repeat or clash, few enough to keep each run short.
constexpr std::size_t MaxExtracted = 16;

bool IsBelow(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(folder + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QTemporaryDir dir;
    QString archive;
    if (!dir.isValid() || !qbfuzz::WriteInput(dir, QStringLiteral("input.zip"), qbfuzz::Bytes(data, size), archive))
        return 0;
    const QString outName = QStringLiteral("out");
    if (!QDir(dir.path()).mkdir(outName))
        return 0;
    const QString out = QFileInfo(dir.filePath(outName)).canonicalFilePath();

    std::optional<std::vector<TZipEntry>> entries;
    try {
        entries = ReadZipEntries(archive);
    } catch (const EZipError &) {
        return 0;
    }
    if (!entries)
        return 0;
    const std::size_t count = std::min(entries->size(), MaxExtracted);
    for (std::size_t i = 0; i < count; ++i) {
        qbfuzz::Require(ZipEntryDetails((*entries)[i]).size() == 4, "a file item has four detail lines");
        QString extracted;
        try {
            if (ExtractFile(archive, static_cast<int>(i), out, extracted))
                qbfuzz::Require(IsBelow(extracted, out), "an entry is extracted below the folder given");
        } catch (const EZipError &) {
        }
    }

    const QStringList top = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot, QDir::Name);
    qbfuzz::Require(top == QStringList({QStringLiteral("input.zip"), outName}), "nothing is written beside the folder");
    for (QDirIterator it(out, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo info(it.next());
        qbfuzz::Require(!info.isSymLink(), "extraction makes no links");
    }
    return 0;
}
