#pragma once
// The per-user folder ("Quillborn" in the user's documents folder) and the checks of the JSON
// values read from the plugin list file.

#include <QByteArray>
#include <QString>

class QListWidget;
class TJSONValue;

// The text of a file's bytes: in the encoding its byte-order mark names, UTF-8 without one; the
// mark itself is dropped. False when the bytes are not text in that encoding.
bool DecodeFileText(const QByteArray &bytes, QString &text);

// The side of the square picture of a plugin list's item.
inline constexpr int PluginImageSize = 80;
// The look both plugin lists share: tall items with a large picture beside the name.
void SetPluginListAppearance(QListWidget &list);

// The per-user folder with a trailing "/"; with a sub-folder name, that sub-folder of it, also
// with a trailing "/".
QString GetPath(const QString &subFolder = QString());
// Makes the per-user folder, with any missing parent folders, unless it is a folder already
// (links followed). False when it cannot be made.
bool EnsureUserFolder();

// True when the value is unusable as an object (missing or not an object, null included);
// False when it is one, which is then handed back.
bool ValidateJSONObject(const TJSONValue *value, const TJSONValue *&object);
// The same test for an array.
bool ValidateJSONArray(const TJSONValue *value, const TJSONValue *&array);
