#pragma once
// A temporary folder per input for the targets whose readers take a file name.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string_view>

namespace qbfuzz {

// The bytes as a file of that name in the folder; false when it cannot be written.
inline bool WriteInput(const QTemporaryDir &dir, const QString &name, std::string_view bytes, QString &path)
{
    path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(bytes.data(), size) == size;
}

} // namespace qbfuzz
