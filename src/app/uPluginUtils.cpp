/*
 * Helpers for the plugin screens: they decode a file's bytes to text using its byte-order mark,
 * give plugin lists their tall item look, and build and create the per-user folder path. They also
 * check JSON values read from the plugin list file. The two JSON checks use an inverted sense:
 * true means the value failed, and only a passing value is written back.
 */
#include "uPluginUtils.h"

#include "JsonValue.h"
#include "ListItemAppearance.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

constexpr int PluginItemHeight = 100;

} // namespace

bool DecodeFileText(const QByteArray &bytes, QString &text)
{
    // A byte-order mark in the bytes picks the encoding; bytes without one are decoded as UTF-8.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8),
                           QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    // One leading U+FEFF left in the decoded text is dropped, so it never becomes part of the
    // first line.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return true;
}

void SetPluginListAppearance(QListWidget &list)
{
    SetListItemAppearance(list, QStringLiteral("ImageListItem"), PluginItemHeight);
    list.setIconSize(QSize(PluginImageSize, PluginImageSize));
}

QString GetPath(const QString &subFolder)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When Qt reports no documents location, the home folder's "Documents" is used.
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    if (!documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    // For example, "/home/u/Documents" with sub-folder "Plugins" gives
    // "/home/u/Documents/Quillborn/Plugins/".
    QString path = documents + QStringLiteral("Quillborn/");
    if (!subFolder.isEmpty())
        path += subFolder + QLatin1Char('/');
    return path;
}

bool EnsureUserFolder()
{
    const QString folder = GetPath();
    // An existing folder returns true without calling mkpath.
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

bool ValidateJSONObject(const TJSONValue *value, const TJSONValue *&object)
{
    // On failure the out parameter is left as the caller set it.
    if (!value || !value->IsObject())
        return true;
    object = value;
    return false;
}

bool ValidateJSONArray(const TJSONValue *value, const TJSONValue *&array)
{
    if (!value || !value->IsArray())
        return true;
    array = value;
    return false;
}
