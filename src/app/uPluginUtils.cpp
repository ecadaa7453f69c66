#include "uPluginUtils.h"

#include <QDir>
#include <QStandardPaths>

QString GetPath(const QString &subFolder)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    if (!documents.endsWith(QLatin1Char('/')))
        documents += QLatin1Char('/');
    QString path = documents + QStringLiteral("Quillborn/");
    if (!subFolder.isEmpty())
        path += subFolder + QLatin1Char('/');
    return path;
}
