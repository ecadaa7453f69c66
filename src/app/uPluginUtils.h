#pragma once
// The per-user folder ("Quillborn" in the user's documents folder) and the checks of the JSON
// values read from the plugin list file.

#include <QString>

class TJSONValue;

// The per-user folder with a trailing "/"; with a sub-folder name, that sub-folder of it, also
// with a trailing "/".
QString GetPath(const QString &subFolder = QString());

// True when the value is unusable as an object (missing or not an object, null included);
// False when it is one, which is then handed back.
bool ValidateJSONObject(const TJSONValue *value, const TJSONValue *&object);
// The same test for an array.
bool ValidateJSONArray(const TJSONValue *value, const TJSONValue *&array);
