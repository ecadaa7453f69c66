// The plugin list file: a file that loads is saved and loads again with the same plugins, and
// one that does not load throws the plugin file error and is never written over.

#include "FuzzCheck.h"
#include "TempFile.h"

#include "uPlugin.h"

#include <memory>

namespace {

// Two lists match only when they hold the same number of plugins and, position by position, equal
// name, type, path, script and icon; order counts, so a save that reorders plugins fails the
// check.
bool SamePlugins(const TPlugins &a, const TPlugins &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        const TPlugin &x = a.Item(i);
        const TPlugin &y = b.Item(i);
        if (x.FName != y.FName || x.FType != y.FType || x.FPath != y.FPath || x.FScript != y.FScript ||
            x.FIcon != y.FIcon)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = qbfuzz::Bytes(data, size);
    const QTemporaryDir dir;
    QString path;
    if (!dir.isValid() || !qbfuzz::WriteInput(dir, QString::fromLatin1(PluginListFileName), bytes, path))
        return 0;

    std::unique_ptr<TPlugins> first;
    try {
        first = std::make_unique<TPlugins>(path);
    } catch (const EPluginFileError &) {
        // A fresh list pointed at the refused file: SetFileName may itself throw the plugin file
        // error, and either way the list must not claim it may write the file.
        TPlugins refused;
        try {
            refused.SetFileName(path);
        } catch (const EPluginFileError &) {
        }
        qbfuzz::Require(!refused.CanWriteFile(), "a file that does not load is not to be written over");
        return 0;
    }
    QString stored;
    // The JSON text of the first load is kept to compare with the second load's below.
    qbfuzz::Require(first->SaveToJson(stored), "a loaded plugin list can be stored");
    qbfuzz::Require(first->SaveToFile(), "a loaded plugin list can be saved");

    std::unique_ptr<TPlugins> second;
    try {
        second = std::make_unique<TPlugins>(path);
    } catch (const EPluginFileError &) {
        qbfuzz::Require(false, "a saved plugin list loads");
    }
    qbfuzz::Require(SamePlugins(*first, *second), "a saved plugin list loads with the same plugins");
    QString again;
    // The second list's JSON must equal the first's text for text, so one save and reload is a
    // fixed point of storing.
    qbfuzz::Require(second->SaveToJson(again) && again == stored, "a saved plugin list is stored the same again");
    return 0;
}
