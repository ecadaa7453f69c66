// Where the unit cache goes when nobody says: the user's cache folder by the XDG rule.

#include "uCacheFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(CacheFolder, TheXdgRule)
{
    struct Case {
        const char *Xdg; // null: not set
        const char *Home;
        const char *Folder;
    };
    const Case cases[] = {
        {"/var/tmp/cache", "/home/ann", "/var/tmp/cache"},
        {"/var/tmp/cache/", "/home/ann", "/var/tmp/cache"},
        // Relative paths are not valid there: as if not set.
        {"cache", "/home/ann", "/home/ann/.cache"},
        {"./cache", "/home/ann", "/home/ann/.cache"},
        {nullptr, "/home/ann", "/home/ann/.cache"},
        {"", "/home/ann", "/home/ann/.cache"},
        {"", "/home/ann/", "/home/ann/.cache"},
        {nullptr, "/", "/.cache"},
        {"/var/tmp/cache", nullptr, "/var/tmp/cache"},
        // Without an absolute folder in either, there is no cache folder to name.
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"cache", "home/ann", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ci::XdgCacheHome(c.Xdg, c.Home), c.Folder)
            << (c.Xdg ? c.Xdg : "(unset)") << " / " << (c.Home ? c.Home : "(unset)");
}

TEST(CacheFolder, AFolderNamedAfterTheEditorInTheUsersCacheFolder)
{
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cacheHome, nullptr);
    EXPECT_EQ(ci::UserCacheHome(), cacheHome);
    EXPECT_EQ(ci::DefaultCacheBaseFolder(), std::string(cacheHome) + "/quillborn/");
}

} // namespace
