#pragma once
// The archive view's reading side: the entries of a ZIP archive, the entry tree of a pane
// (folder nodes, file items and their detail lines) and the extraction of one entry.

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// An archive that is a ZIP archive but cannot be read, or an entry that cannot be extracted.
class EZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TZipEntry {
    QString Name; // as stored: folders included, "/" between them
    QDateTime Modified;
    quint64 CompressedSize = 0;
    quint64 UncompressedSize = 0;
    quint32 Crc32 = 0;
    quint16 Method = 0; // the compression method's number in the ZIP format
};

// The data of the entry tree's items: a file item's entry index and full name, and the
// archive path the tree shows.
inline constexpr int ZipTagStringRole = Qt::UserRole;
inline constexpr int ZipTagRole = Qt::UserRole + 1;

// The entries in the archive's order. Throws EZipError when the file is not a ZIP archive (or
// one cut short) or its directory cannot be read.
std::vector<TZipEntry> ReadZipEntries(const QString &archivePath);

// One file entry, read before it is extracted; none when the archive does not exist, is not a
// ZIP archive or has no such entry, or the entry names only a folder. Throws EZipError when the
// archive cannot be read or the entry's sizes cannot be true: its data would grow beyond what
// its compression method can make of it.
std::optional<TZipEntry> ReadZipEntry(const QString &archivePath, int index);

// The four detail lines of a file item, in order: modification time, compressed size,
// uncompressed size and CRC-32.
QStringList ZipEntryDetails(const TZipEntry &entry);

// Fills the tree (emptied first) with the entries: a node per folder, a collapsed file item
// per file entry with its index and full name, and the detail lines under each file item.
void ShowTree(QTreeWidget *tree, const std::vector<TZipEntry> &entries);

// Records the archive path (trimmed) that a double-click on the tree extracts from.
void BindTree(QTreeWidget *tree, const QString &archivePath);

// The file name an entry is extracted under: its name without folders. Empty when that
// cannot be a file name of its own: nothing, "." or "..", control characters, or longer than
// a file name may be.
QString SafeEntryFileName(const QString &entryName);

// Extracts one entry into a folder of its own below `folder` (one per archive and entry, so
// that entries of the same name never overwrite one another), written whole or not at all. The
// data streams to disk and never grows beyond the size the entry's header gives (the size the
// user was asked about), nor that size beyond what the compression method can make of the
// packed data. False when the archive does not exist, is not a ZIP archive or has no such
// entry, or the entry names only a folder. Throws EZipError when the entry's name cannot be a
// file name, its sizes cannot be true, or its data cannot be read or written.
bool ExtractFile(const QString &archivePath, int index, const QString &folder, QString &extractedPath);
