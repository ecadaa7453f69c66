#include "uCacheFolder.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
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

} // namespace ci
