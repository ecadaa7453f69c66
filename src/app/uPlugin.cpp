/*
 * Reads and writes the plugin list's stored text, which is Base64 in 76-character lines over the
 * compact JSON array of the plugins. Each TPlugin turns itself into and out of one JSON object.
 * TPlugins holds the plugins, the current index and the file. FStoredText keeps the list's text as
 * of the last read or write, and Unsaved compares it with a fresh encoding. SetFileName loads a
 * new file at once and then refreshes FStoredText, and SaveToFile writes the file and then
 * refreshes it.
 */
#include "uPlugin.h"

#include "JsonValue.h"
#include "WholeFileWriter.h"
#include "uPluginUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr qsizetype Base64LineLength = 76;
// Far beyond any list of plugins; a bigger file is refused rather than read into memory.
constexpr qint64 MaxPluginFileSize = 256ll * 1024 * 1024;

// Indexes PluginKeys, so 0 to 4 give "name", "icon", "type", "path" and "script".
QString Key(int index)
{
    return QString::fromLatin1(PluginKeys[static_cast<std::size_t>(index)]);
}

const QString KeyName = Key(0);
const QString KeyIcon = Key(1);
const QString KeyType = Key(2);
const QString KeyPath = Key(3);
const QString KeyScript = Key(4);

// Strict UTF-8: bytes that are not UTF-8 give False.
bool DecodeUtf8(const QByteArray &bytes, QString &text)
{
    // Stateless, so each call decodes its bytes on their own, and any byte sequence that is not
    // UTF-8 sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString MemberText(const TJSONValue &object, const QString &key)
{
    const TJSONValue *member = object.Find(key);
    // A missing member, or one that is neither a string nor a number, reads as an empty string.
    return member && (member->IsString() || member->IsNumber()) ? member->Text() : QString();
}

// The stored text of a list that holds no plugins.
QString EmptyListText()
{
    // The baseline for a file that holds no list. Against it, an empty list is not Unsaved, and a
    // list with any plugin is.
    return EncodeBase64Lines(ToCompactJSON(TJSONValue::Array()).toUtf8());
}

QByteArray IconToPng(const QImage &icon)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return bytes;
}

} // namespace

const QStringList &PluginTypes()
{
    static const QStringList types{QStringLiteral("url"), QStringLiteral("plugin")};
    return types;
}

// Empty bytes give an empty string, because the loop never runs. For example, 100 bytes give 136
// Base64 characters, which become one line of 76 and one of 60, joined by a single line feed.
QString EncodeBase64Lines(const QByteArray &bytes)
{
    const QString encoded = QString::fromLatin1(bytes.toBase64());
    QStringList lines;
    for (qsizetype i = 0; i < encoded.size(); i += Base64LineLength)
        lines << encoded.mid(i, Base64LineLength);
    return lines.join(QLatin1Char('\n'));
}

QByteArray DecodeBase64Lines(const QString &text, bool &ok)
{
    QByteArray compact;
    compact.reserve(text.size());
    // Line breaks are dropped before decoding. For example, "QUJD\nRA==" becomes "QUJDRA==", which
    // decodes to "ABCD".
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r')
            continue;
        // A character above 127 is refused here, since narrowing it to a char would turn it into
        // some other byte.
        if (c.unicode() > 127) {
            ok = false;
            return {};
        }
        compact += static_cast<char>(c.unicode());
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
    return ok ? decoded.decoded : QByteArray();
}

// Members are written in the order name, type, path, script, icon. The type is a decimal string,
// and each backslash in the path becomes PluginBackslash. A null icon stores an empty string, and
// any other icon stores Base64 lines of its PNG bytes.
bool TPlugin::SaveToJson(TJSONValue &object) const
{
    object = TJSONValue::Object();
    object.AddPair(KeyName, TJSONValue::String(FName));
    object.AddPair(KeyType, TJSONValue::String(QString::number(FType)));
    QString path = FPath;
    object.AddPair(KeyPath, TJSONValue::String(path.replace(QLatin1Char('\\'), QLatin1String(PluginBackslash))));
    object.AddPair(KeyScript, TJSONValue::String(GetScript()));
    object.AddPair(KeyIcon, TJSONValue::String(FIcon.isNull() ? QString() : EncodeBase64Lines(IconToPng(FIcon))));
    return true;
}

bool TPlugin::LoadFromJson(const TJSONValue *value, QString *error)
{
    const TJSONValue *object = nullptr;
    // A truthy result from ValidateJSONObject means the value is not an object. This returns false
    // without an error text, so TPlugins keeps such an element as a fresh plugin.
    if (ValidateJSONObject(value, object))
        return false;
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    FName = MemberText(*object, KeyName);
    // An empty or missing icon leaves FIcon as it was. Text that decodes as Base64 but is not an
    // image is also ignored, and only a Base64 failure stops the load.
    if (const TJSONValue *icon = object->Find(KeyIcon); icon && icon->IsString() && !icon->Text().isEmpty()) {
        bool ok = false;
        const QByteArray png = DecodeBase64Lines(icon->Text(), ok);
        if (!ok)
            return fail(QStringLiteral("the icon of \"%1\" is not Base64 text").arg(FName));
        QImage image;
        if (image.loadFromData(png))
            FIcon = image;
    }
    // A type whose text is not an integer leaves FType unchanged.
    if (const TJSONValue *type = object->Find(KeyType); type && (type->IsString() || type->IsNumber())) {
        bool ok = false;
        const int kind = type->Text().toInt(&ok);
        if (ok)
            FType = kind;
    }
    FPath = MemberText(*object, KeyPath);
    FPath.replace(QLatin1String(PluginBackslash), QLatin1String("\\"), Qt::CaseInsensitive);
    if (const TJSONValue *script = object->Find(KeyScript); script && script->IsString())
        if (!SetScript(script->Text()))
            return fail(QStringLiteral("the script of \"%1\" is not Base64 of UTF-8 text").arg(FName));
    // Every plugin that loads in full ends with an index of -1 and is marked changed.
    FIndex = -1;
    FChanged = true;
    return true;
}

QString TPlugin::GetScript() const
{
    return FScript.isEmpty() ? QString() : EncodeBase64Lines(FScript.toUtf8());
}

// The script changes only when both the Base64 step and the UTF-8 step succeed. An empty stored
// text decodes to an empty script, matching what GetScript writes for one.
bool TPlugin::SetScript(const QString &stored)
{
    bool ok = false;
    const QByteArray bytes = DecodeBase64Lines(stored, ok);
    QString text;
    if (!ok || !DecodeUtf8(bytes, text))
        return false;
    FScript = text;
    return true;
}

TPlugins::TPlugins() : FStoredText(EmptyListText()) {}

TPlugins::TPlugins(const QString &fileName) : TPlugins()
{
    SetFileName(fileName);
}

void TPlugins::Notify() const
{
    if (FOnNotify)
        FOnNotify();
}

// No range check is made, and GetCurrent turns an index outside the list into nullptr. The
// callback fires only when the value actually changes.
void TPlugins::SetItemIndex(int index)
{
    const int old = FItemIndex;
    FItemIndex = index;
    if (old != index && FOnChangeCurrent)
        FOnChangeCurrent(index);
}

TPlugin *TPlugins::GetCurrent() const
{
    return FItemIndex >= 0 && FItemIndex < Count() ? FItems[static_cast<std::size_t>(FItemIndex)].get() : nullptr;
}

// A null plugin, or one not held by this list, makes the index -1.
void TPlugins::SetCurrent(const TPlugin *plugin)
{
    int index = -1;
    for (int i = 0; plugin && i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].get() == plugin)
            index = i;
    SetItemIndex(index);
}

// Notify runs before the index moves, so listeners see the new count first. With two plugins
// already, the added one gets index 2.
int TPlugins::Add(std::unique_ptr<TPlugin> plugin)
{
    FItems.push_back(std::move(plugin));
    Notify();
    SetItemIndex(Count() - 1);
    return Count() - 1;
}

void TPlugins::RemoveCurrent()
{
    if (GetCurrent()) {
        FItems.erase(FItems.begin() + FItemIndex);
        Notify();
    }
    // This runs even when nothing was removed. For example, removing index 0 of three plugins
    // leaves two, and index 1 becomes current. An emptied list gets -1.
    SetItemIndex(Count() - 1);
}

void TPlugins::SetFileName(const QString &name)
{
    if (name == FFileName)
        return;
    const QString oldName = FFileName;
    const bool oldWritable = FFileWritable;
    // The name is taken before loading, so a missing file still becomes the list's file.
    FFileName = name;
    FFileWritable = true;
    try {
        // The stored text is rebuilt by this code's own writer rather than copied from the file. A
        // file with other line lengths then does not count as unsaved. When the file is missing,
        // the plugins already held stay, and the empty-list baseline makes them unsaved.
        if (LoadFromFile(name))
            SaveToJson(FStoredText);
        else
            FStoredText = EmptyListText();
    } catch (...) {
        // With no earlier file, the new name stays but is never written over. Otherwise the old
        // name and its writability come back. Either way the exception is passed on.
        if (oldName.isEmpty()) {
            FFileWritable = false;
            FStoredText = EmptyListText();
        } else {
            FFileName = oldName;
            FFileWritable = oldWritable;
        }
        throw;
    }
}

bool TPlugins::LoadFromFile(const QString &name)
{
    const QFileInfo info(name);
    if (!info.exists())
        return false;
    if (!info.isFile())
        throw EPluginFileError(QStringLiteral("The plugin file \"%1\" is not a file.").arg(name));
    // The size is checked before reading, against the 256 MiB limit.
    if (info.size() > MaxPluginFileSize)
        throw EPluginFileError(QStringLiteral("The plugin file \"%1\" is too large to be a plugin list.").arg(name));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw EPluginFileError(QStringLiteral("Cannot read the plugin file \"%1\": %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EPluginFileError(QStringLiteral("Cannot read the plugin file \"%1\": %2").arg(name, file.errorString()));

    QString text;
    if (!DecodeFileText(bytes, text))
        throw EPluginFileError(QStringLiteral("The plugin file \"%1\" is not text.").arg(name));
    // CRLF and then lone CR become LF, so every line break reaches the decoder as a line feed.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!LoadFromJson(text))
        throw EPluginFileError(
            QStringLiteral("The plugin file \"%1\" does not hold a plugin list: %2. It is kept as it is.").arg(name, FLoadError));
    return true;
}

bool TPlugins::LoadFromJson(const QString &text)
{
    // Each stage that fails leaves its own reason in FLoadError for the exception text in
    // LoadFromFile.
    FLoadError.clear();
    bool ok = false;
    const QByteArray bytes = DecodeBase64Lines(text, ok);
    if (!ok) {
        FLoadError = QStringLiteral("its text is not Base64");
        return false;
    }
    QString json;
    if (!DecodeUtf8(bytes, json)) {
        FLoadError = QStringLiteral("its decoded text is not UTF-8");
        return false;
    }
    QString error;
    const std::optional<TJSONValue> value = ParseJSON(json, &error);
    if (!value) {
        FLoadError = QStringLiteral("its decoded text is not JSON (%1)").arg(error);
        return false;
    }
    return LoadFromJson(&*value);
}

bool TPlugins::LoadFromJson(const TJSONValue *value)
{
    const TJSONValue *array = nullptr;
    // A truthy result from ValidateJSONArray means the value is not an array.
    if (ValidateJSONArray(value, array)) {
        FLoadError = QStringLiteral("its decoded text is not a JSON array");
        return false;
    }
    // The plugins are read aside, so that a damaged element leaves the list as it was.
    std::vector<std::unique_ptr<TPlugin>> loaded;
    for (const TJSONValue &element : array->Items()) {
        auto plugin = std::make_unique<TPlugin>();
        QString error;
        plugin->LoadFromJson(&element, &error);
        // Only an error text rejects the whole list. The count is 1-based, so a failure at the
        // third element reports "plugin 3".
        if (!error.isEmpty()) {
            FLoadError = QStringLiteral("plugin %1: %2").arg(loaded.size() + 1).arg(error);
            return false;
        }
        loaded.push_back(std::move(plugin));
    }
    FLoadError.clear();
    // The plugins are replaced only after every element has loaded.
    FItems = std::move(loaded);
    Notify();
    SetItemIndex(Count() - 1);
    return true;
}

bool TPlugins::SaveToJson(QString &text) const
{
    TJSONValue array = TJSONValue::Array();
    for (const auto &plugin : FItems) {
        TJSONValue object;
        plugin->SaveToJson(object);
        array.Append(std::move(object));
    }
    // Plugins are written in list order, so reordering alone changes the text that Unsaved
    // compares.
    text = EncodeBase64Lines(ToCompactJSON(array).toUtf8());
    return true;
}

// Only the members that SaveToJson writes matter here, so FIndex and FChanged never make the list
// unsaved.
bool TPlugins::Unsaved() const
{
    QString text;
    SaveToJson(text);
    return text != FStoredText;
}

bool TPlugins::SaveToFile()
{
    if (FFileName.isEmpty())
        return false;
    // Set in SetFileName when a file that could not be read had no earlier name to fall back to.
    if (!FFileWritable)
        throw EPluginFileError(
            QStringLiteral("The plugins are not saved: \"%1\" could not be read as a plugin list and is kept as it is.")
                .arg(FFileName));
    if (!QDir().mkpath(QFileInfo(FFileName).absolutePath()))
        return false;
    QString text;
    SaveToJson(text);
    // The file is the UTF-8 byte-order mark, then each Base64 line followed by a line feed,
    // including the last. toLatin1 loses nothing because Base64 is ASCII.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : text.split(QLatin1Char('\n')))
        bytes += line.toLatin1() + '\n';
    // It lies beside the settings file, in a folder that may take no new files.
    QString reason;
    if (!WriteWholeFile(FFileName, bytes, reason))
        throw EPluginFileError(QStringLiteral("The plugins are not saved: cannot write \"%1\": %2").arg(FFileName, reason));
    // FStoredText is updated only after a successful write, so a failed save leaves the list
    // Unsaved.
    FStoredText = text;
    return true;
}
