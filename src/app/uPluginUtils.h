#pragma once
// The per-user folder: "Quillborn" in the user's documents folder.

#include <QString>

// The per-user folder with a trailing "/"; with a sub-folder name, that sub-folder of it, also
// with a trailing "/".
QString GetPath(const QString &subFolder = QString());
