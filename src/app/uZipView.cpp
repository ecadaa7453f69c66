/*
 * Reads ZIP archives through libzip for the archive view: it lists the entries, fills a tree
 * widget with folder nodes and file items, and extracts one file entry to disk. Each public
 * function opens the archive afresh and read-only through OpenArchive. The handle types close the
 * archive and any opened entry on every exit, throws included. Before extraction, an entry's sizes
 * are checked against a growth bound for its compression method, and the data is streamed into a
 * QSaveFile, so only a complete file is committed. File items carry their entry index and full
 * name under ZipTagRole and ZipTagStringRole, so a caller can hand the index back to ExtractFile.
 */
#include "uZipView.h"

#include "WholeFileWriter.h"
#include "uTreeeUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTreeWidget>
#include <limits>
#include <memory>
#include <zip.h>

namespace {

// Deleter of the archive handle. zip_discard closes the archive without writing anything back,
// which fits the ZIP_RDONLY open.
struct TZipCloser {
    // Opened for reading only: nothing to write back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

// Deleter of an opened entry's stream. In ExtractFile this handle is declared after the archive's,
// so it is destroyed, and the entry closed, before the archive.
struct TZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using TZipFileHandle = std::unique_ptr<zip_file_t, TZipFileCloser>;

// A file name may have this many bytes on the file systems we write to.
constexpr qsizetype MaxFileNameBytes = 255;

// How many times its packed size an entry's data can grow, by compression method: a header
// that claims more lies. Stored data does not grow; deflate codes a match of at most 258 bytes
// in no fewer than 2 bits. Other methods could pack runs of one byte tighter still, but they get
// the deflate bound: no text or source file comes near it.
struct TMethodRatio {
    quint16 Method;
    quint64 Ratio;
};
// Searched by MaxRatio; a method without a row here gets DefaultRatio.
constexpr TMethodRatio MethodRatios[] = {
    {ZIP_CM_STORE, 1},
    {ZIP_CM_DEFLATE, 1032},
};
// The deflate bound: at best 258 output bytes come from 2 bits, so one packed byte of 8 bits gives
// at most 258 × 4 = 1032 bytes.
constexpr quint64 DefaultRatio = 1032;

// Linear search of the table. For example, ZIP_CM_STORE gives 1 and ZIP_CM_DEFLATE gives 1032; an
// unlisted method also gives 1032.
quint64 MaxRatio(quint16 method)
{
    for (const TMethodRatio &entry : MethodRatios)
        if (entry.Method == method)
            return entry.Ratio;
    return DefaultRatio;
}

// Turns a libzip error code into its message. The error struct is set up from the code and
// released only after its text has been copied into the QString.
QString ErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Every read failure goes through here, so all their messages take the form "Cannot read the
// archive ...: reason".
[[noreturn]] void ThrowUnreadable(const QString &archivePath, const QString &reason)
{
    throw EZipError(QStringLiteral("Cannot read the archive \"%1\": %2").arg(archivePath, reason).toStdString());
}

// The archive opened for reading; none when the file is not a ZIP archive at all. Throws
// EZipError for an archive whose directory cannot be read.
TZipHandle OpenArchive(const QString &archivePath)
{
    // QFile::encodeName gives the path in the file system's 8-bit encoding, which libzip's char*
    // interface takes.
    const QByteArray native = QFile::encodeName(archivePath);
    int code = ZIP_ER_OK;
    TZipHandle archive(zip_open(native.constData(), ZIP_RDONLY, &code));
    if (archive)
        return archive;
    // A file that is not a ZIP, is missing, or cannot be opened gives an empty handle, and each
    // caller decides what that means: ReadZipEntries throws, the others return none or false. Any
    // other libzip code throws with libzip's message.
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return {};
    default:
        ThrowUnreadable(archivePath, ErrorText(code));
    }
}

QString EntryName(zip_t *archive, zip_uint64_t index, const QString &archivePath)
{
    // ZIP_FL_ENC_GUESS has libzip guess the stored name's encoding and hand back UTF-8. A null
    // name is a failure, reported with the archive's last error text.
    const char *name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!name)
        ThrowUnreadable(archivePath, QString::fromUtf8(zip_strerror(archive)));
    return QString::fromUtf8(name);
}

// The new item is appended to the parent, which owns it from then on.
QTreeWidgetItem *NewItem(QTreeWidgetItem *parent, const QString &text)
{
    return new QTreeWidgetItem(parent, QStringList{text});
}

// Fills a TZipEntry from zip_stat. A field whose valid bit is not set keeps the struct's default:
// zero, or an invalid QDateTime.
TZipEntry ReadEntry(zip_t *archive, zip_uint64_t index, const QString &archivePath)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, ZIP_FL_ENC_GUESS, &stat) != 0)
        ThrowUnreadable(archivePath, QString::fromUtf8(zip_strerror(archive)));
    TZipEntry entry;
    entry.Name = EntryName(archive, index, archivePath);
    if (stat.valid & ZIP_STAT_MTIME)
        entry.Modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
    if (stat.valid & ZIP_STAT_COMP_SIZE)
        entry.CompressedSize = stat.comp_size;
    if (stat.valid & ZIP_STAT_SIZE)
        entry.UncompressedSize = stat.size;
    if (stat.valid & ZIP_STAT_CRC)
        entry.Crc32 = stat.crc;
    if (stat.valid & ZIP_STAT_COMP_METHOD)
        entry.Method = stat.comp_method;
    return entry;
}

// A file entry of the archive, its sizes checked; none for no such entry or a folder.
std::optional<TZipEntry> FileEntry(zip_t *archive, int index, const QString &archivePath)
{
    // A negative index or one past the last entry gives none, not an exception.
    if (index < 0 || index >= zip_get_num_entries(archive, 0))
        return std::nullopt;
    TZipEntry entry = ReadEntry(archive, static_cast<zip_uint64_t>(index), archivePath);
    // A name ending in "/" is a folder entry; it has no data to extract.
    if (entry.Name.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const quint64 ratio = MaxRatio(entry.Method);
    // The first test keeps CompressedSize × ratio from overflowing quint64. The second rejects a
    // header that claims more data than the method can produce. For example, a deflate entry of
    // 1000 packed bytes may hold at most 1,032,000 bytes, so a header claiming 2,000,000 throws.
    if (entry.CompressedSize > std::numeric_limits<quint64>::max() / ratio
        || entry.UncompressedSize > entry.CompressedSize * ratio)
        ThrowUnreadable(archivePath, QStringLiteral("the entry \"%1\" is damaged").arg(entry.Name));
    return entry;
}

} // namespace

// Unlike ReadZipEntry and ExtractFile, a non-ZIP file throws here. Folder entries are included,
// and no size check is made.
std::vector<TZipEntry> ReadZipEntries(const QString &archivePath)
{
    TZipHandle archive = OpenArchive(archivePath);
    if (!archive)
        throw EZipError((QStringLiteral("Not a valid ZIP archive: \n") + archivePath).toStdString());
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<TZipEntry> entries;
    // A negative count is clamped to 0 for the reserve; the loop then runs no times and the list
    // is empty.
    entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i)
        entries.push_back(ReadEntry(archive.get(), static_cast<zip_uint64_t>(i), archivePath));
    return entries;
}

std::optional<TZipEntry> ReadZipEntry(const QString &archivePath, int index)
{
    // A missing path or a folder gives none before libzip is asked.
    if (!QFileInfo(archivePath).isFile())
        return std::nullopt;
    const TZipHandle archive = OpenArchive(archivePath);
    if (!archive)
        return std::nullopt;
    return FileEntry(archive.get(), index, archivePath);
}

QStringList ZipEntryDetails(const TZipEntry &entry)
{
    const QLocale locale;
    const QString modified = locale.toString(entry.Modified.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                             + locale.toString(entry.Modified.time(), QLocale::LongFormat);
    // For the two sizes, the first arg fills only %1, leaving "label %2" for the number. For the
    // CRC line, the value is written as 8 upper-case hex digits padded with zeros, so 0x1a2b gives
    // "00001A2B".
    const QString line = QStringLiteral("%1 %2");
    return {
        line.arg(QStringLiteral("Modified:"), modified),
        line.arg(QStringLiteral("Compressed size:")).arg(entry.CompressedSize),
        line.arg(QStringLiteral("Uncompressed size:")).arg(entry.UncompressedSize),
        line.arg(QStringLiteral("CRC32:"), QStringLiteral("%1").arg(entry.Crc32, 8, 16, QLatin1Char('0')).toUpper()),
    };
}

void ShowTree(QTreeWidget *tree, const std::vector<TZipEntry> &entries)
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (const TZipEntry &entry : entries)
        names << entry.Name;
    // Painting is turned off while the tree is cleared and refilled, and afterwards restored to
    // whatever it was before, not simply turned on.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    tree->clear();
    // Every entry goes to the builder, so a file's index in the list is its index in the
    // archive.
    const auto builder = TTreeUtils::GetTreeUtils(
        names, [](const QString &name, const QString &, QTreeWidgetItem *parent) { return NewItem(parent, name); },
        [&entries](const QString &name, const QString &fullPath, int index, QTreeWidgetItem *parent) {
            // File items keep their entry's index and full name as item data, and get their four
            // detail lines as children.
            QTreeWidgetItem *item = NewItem(parent, name);
            item->setData(0, ZipTagRole, index);
            item->setData(0, ZipTagStringRole, fullPath);
            for (const QString &detail : ZipEntryDetails(entries[static_cast<std::size_t>(index)]))
                NewItem(item, detail);
        });
    builder->BuildTreeFromFiles(tree->invisibleRootItem());
    tree->setUpdatesEnabled(updates);
}

void BindTree(QTreeWidget *tree, const QString &archivePath)
{
    // A null tree is ignored. The path is kept as the tree's dynamic "TagString" property, trimmed
    // of surrounding white space.
    if (tree)
        tree->setProperty("TagString", archivePath.trimmed());
}

QString SafeEntryFileName(const QString &entryName)
{
    // Both "/" and "\" count as separators. When neither occurs, lastIndexOf gives -1 and mid(0)
    // keeps the whole name; for example, "docs\a.txt" gives "a.txt" and "docs/" gives an empty
    // name.
    const qsizetype separator = std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
    const QString name = entryName.mid(separator + 1);
    // The 255-byte limit is measured in UTF-8, so 100 characters of three bytes each (300 bytes)
    // are rejected.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.toUtf8().size() > MaxFileNameBytes)
        return {};
    // C0 control characters and DEL make the name unusable.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    return name;
}

bool ExtractFile(const QString &archivePath, int index, const QString &folder, QString &extractedPath)
{
    if (!QFileInfo(archivePath).isFile())
        return false;
    TZipHandle archive = OpenArchive(archivePath);
    if (!archive)
        return false;
    const std::optional<TZipEntry> info = FileEntry(archive.get(), index, archivePath);
    if (!info)
        return false;
    const auto entryIndex = static_cast<zip_uint64_t>(index);
    const QString &entryName = info->Name;
    const QString fileName = SafeEntryFileName(entryName);
    if (fileName.isEmpty())
        throw EZipError(QStringLiteral("The archive entry \"%1\" has no name that can be used for a file").arg(entryName).toStdString());

    // The folder key is the first 16 hex digits of the SHA-1 of the absolute archive path, so
    // relative and absolute spellings of one archive share a folder. The entry index below it
    // separates entries, giving paths such as folder/key/7/name.
    const QByteArray archiveKey = QCryptographicHash::hash(QFileInfo(archivePath).absoluteFilePath().toUtf8(),
                                                           QCryptographicHash::Sha1).toHex().left(16);
    const QString target = QStringLiteral("%1/%2/%3").arg(folder, QString::fromLatin1(archiveKey)).arg(index);
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(target))
        throw EZipError(QStringLiteral("Cannot create the folder \"%1\"").arg(target).toStdString());
    const QString path = target + QLatin1Char('/') + fileName;

    TZipFileHandle entry(zip_fopen_index(archive.get(), entryIndex, 0));
    if (!entry)
        ThrowUnreadable(archivePath, QString::fromUtf8(zip_strerror(archive.get())));
    // Whole or not at all: a failed read leaves no part of the entry behind.
    QSaveFile out(path);
    // QSaveFile writes to a temporary file, and only commit replaces the target. When an exception
    // leaves this function first, the temporary file is discarded.
    if (!out.open(QIODevice::WriteOnly))
        throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(path, out.errorString()).toStdString());
    // Left uninitialized, since only the bytes each read fills are written out.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    // One byte past the size the header gives is enough to tell that the data lies about it.
    quint64 left = info->UncompressedSize + 1;
    qint64 written = 0;
    for (;;) {
        // Each read asks for no more than left, so at most one byte past the header's size is ever
        // read.
        const zip_int64_t read =
            zip_fread(entry.get(), buffer.data(), std::min<quint64>(left, static_cast<quint64>(buffer.size())));
        if (read < 0)
            ThrowUnreadable(archivePath, QString::fromUtf8(zip_file_strerror(entry.get())));
        // A read of 0 bytes is the end of the entry's data.
        if (read == 0)
            break;
        left -= static_cast<quint64>(read);
        if (left == 0)
            ThrowUnreadable(archivePath, QStringLiteral("the entry \"%1\" is damaged").arg(entryName));
        QString reason;
        // Each chunk is passed the count of bytes written so far as its offset; on failure, reason
        // carries the text for the message.
        if (!WriteAllAt(out.handle(), QByteArrayView(buffer.constData(), read), written, reason))
            throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(path, reason).toStdString());
        written += read;
    }
    // A failed commit throws, and the target file is not replaced.
    if (!out.commit())
        throw EZipError(QStringLiteral("Cannot write \"%1\": %2").arg(path, out.errorString()).toStdString());
    // extractedPath is set only on success; on a false return or a throw it keeps its old value.
    extractedPath = path;
    return true;
}
