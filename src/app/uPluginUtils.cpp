#include "uPluginUtils.h"

#include "JsonValue.h"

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

bool ValidateJSONObject(const TJSONValue *value, const TJSONValue *&object)
{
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
