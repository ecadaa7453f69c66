#include "uCacheFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ci {
namespace {

// The folder without the "/" at its end (the root stays "/"); empty unless it is absolute.
std::string AbsoluteFolder(const char *AValue)
{
    if (AValue == nullptr || AValue[0] != '/')
        return {};
    std::string folder(AValue);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The path of the entry below the absolute folder, without a doubled "/" below the root.
std::string Below(const std::string &AFolder, std::string_view AEntry)
{
    return (AFolder == "/" ? "" : AFolder) + "/" + std::string(AEntry);
}

std::string AccountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return AbsoluteFolder(found->pw_dir);
}

} // namespace

std::string XdgCacheHome(const char *AXdgCacheHome, const char *AHome)
{
    std::string folder = AbsoluteFolder(AXdgCacheHome);
    if (!folder.empty())
        return folder;
    folder = AbsoluteFolder(AHome);
    if (folder.empty())
        return {};
    return Below(folder, ".cache");
}

std::string UserCacheHome()
{
    std::string folder = XdgCacheHome(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        const std::string home = AccountHome();
        folder = XdgCacheHome(nullptr, home.empty() ? nullptr : home.c_str());
    }
    return folder;
}

std::string DefaultCacheBaseFolder()
{
    const std::string home = UserCacheHome();
    if (home.empty())
        return {};
    return Below(home, kUserCacheFolderName) + "/";
}

bool MakeCacheFolder(const std::string &AFolder)
{
    std::string folder = AFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return false;
    // The missing folders, from the innermost outwards.
    std::vector<std::string> missing;
    struct stat found {};
    for (std::string at = folder; !at.empty(); at = std::filesystem::path(at).parent_path().string()) {
        if (::stat(at.c_str(), &found) == 0) {
            if (!S_ISDIR(found.st_mode))
                return false;
            break;
        }
        if (errno != ENOENT)
            return false;
        missing.push_back(at);
        // The root has no parent to look at.
        if (at == "/")
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0)
            continue;
        // Another process may make the same folder meanwhile; it is there all the same.
        if (errno != EEXIST || ::stat(it->c_str(), &found) != 0 || !S_ISDIR(found.st_mode))
            return false;
    }
    return true;
}

} // namespace ci
