#pragma once
// The plugin list: named entries with a kind, a path or address, a script and an icon, and the
// file that keeps them ("filePlugins.plugins" in the per-user folder). The file is the UTF-8
// byte-order mark and the Base64 text of a compact JSON array, in lines of 76 characters.

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TJSONValue;

// The member names of a plugin's object in the file.
inline constexpr std::array<const char *, 5> PluginKeys = {"name", "icon", "type", "path", "script"};
// The kind names, indexed by TPlugin::FType.
const QStringList &PluginTypes();
// Stands for a backslash in stored paths.
inline constexpr char PluginBackslash[] = "21*56_41";
inline constexpr char PluginListFileName[] = "filePlugins.plugins";

// A plugin file that cannot be read, is not text or does not hold a plugin list, or a list
// that cannot be written.
class EPluginFileError : public std::runtime_error {
public:
    explicit EPluginFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// Base64 of the UTF-8 bytes (or of the bytes), in lines of 76 characters joined by line
// feeds, with none after the last line.
QString EncodeBase64Lines(const QByteArray &bytes);
// The bytes of Base64 text whose line breaks are skipped; ok is False when the rest is not
// Base64.
QByteArray DecodeBase64Lines(const QString &text, bool &ok);

class TPlugin {
public:
    TPlugin() = default;

    QString FName;
    // The script file (kind "plugin") or an address (kind "url").
    QString FPath;
    int FType = 0;
    QImage FIcon;
    int FIndex = 0;
    bool FChanged = false;
    // Plain text.
    QString FScript;

    // The object of the file: "name", "type", "path", "script", "icon", all strings.
    bool SaveToJson(TJSONValue &object) const;
    // False, with nothing changed, when the value is not an object. A script or icon whose
    // stored text cannot be decoded also gives False, with the reason in *error when given;
    // the members read before it keep their new values.
    bool LoadFromJson(const TJSONValue *value, QString *error = nullptr);

    // The script as the file stores it: empty, or Base64 lines of its UTF-8 bytes.
    QString GetScript() const;
    // Takes a stored script; False, with the script unchanged, when it is not Base64 of UTF-8.
    bool SetScript(const QString &stored);
};

class TPlugins {
public:
    TPlugins();
    // An empty list given that file (see SetFileName, which may throw).
    explicit TPlugins(const QString &fileName);
    TPlugins(const TPlugins &) = delete;
    TPlugins &operator=(const TPlugins &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TPlugin &Item(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
    bool GetIsEmpty() const { return FItems.empty(); }

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    // nullptr when the index lies outside the list.
    TPlugin *GetCurrent() const;
    void SetCurrent(const TPlugin *plugin);

    // Appends the plugin and makes it current; returns its index.
    int Add(std::unique_ptr<TPlugin> plugin);
    // Frees the current plugin, if any; the last plugin then becomes current.
    void RemoveCurrent();

    // The file the list reads and writes. A new name is loaded at once. A name whose file
    // does not exist still becomes the list's file (writing creates it). A file that cannot
    // be read as a plugin list throws EPluginFileError and keeps the list as it was: the list
    // goes on with its previous file, or, when it had none, keeps that name but never writes
    // over that file, so that nothing in it is lost.
    void SetFileName(const QString &name);
    const QString &FileName() const { return FFileName; }
    bool CanWriteFile() const { return FFileWritable; }

    // False when the file does not exist; throws EPluginFileError when it cannot be read, is
    // not text or does not hold a plugin list (the list is then unchanged).
    bool LoadFromFile(const QString &name);
    // The stored text of a file (Base64 lines); False, with the reason in LoadError() and the
    // list unchanged, when it is not a plugin list.
    bool LoadFromJson(const QString &text);
    // The plugins of a JSON array, replacing the list's; the last becomes current. An element
    // that is not an object gives an empty plugin of kind 0.
    bool LoadFromJson(const TJSONValue *value);
    const QString &LoadError() const { return FLoadError; }

    // False when the list has no file or the file's folder cannot be created; throws
    // EPluginFileError when the file is not to be written over or the writing fails (the old
    // file is then left as it was).
    bool SaveToFile();
    bool SaveToJson(QString &text) const;
    // True when the list holds what its file does not: plugins added, edited or removed since
    // the file was last read or written, or any plugin at all when the file holds no list (it
    // is missing, or could not be read as one).
    bool Unsaved() const;

    // Called with the new index whenever the current index changes.
    std::function<void(int)> FOnChangeCurrent;
    // Called after every addition and removal.
    std::function<void()> FOnNotify;

private:
    void Notify() const;

    std::vector<std::unique_ptr<TPlugin>> FItems;
    int FItemIndex = -1;
    QString FFileName;
    bool FFileWritable = true;
    QString FLoadError;
    // The stored text of the list its file holds, as of the last read or write.
    QString FStoredText;
};
