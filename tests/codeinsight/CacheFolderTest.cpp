// Where the unit cache goes when nobody says: the user's cache folder by the XDG rule. And the
// guard that keeps every test of this program out of the user's own cache folder.

#include "TempFolder.h"
#include "uCacheFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// An engine whose base folder a test does not set keeps its cache below a temporary folder of
// the test run, never in the cache folder of the user who runs the tests.
class TemporaryCacheHome final : public ::testing::Environment {
public:
    void SetUp() override
    {
        FFolder = std::make_unique<citest::TempFolder>();
        ::setenv("XDG_CACHE_HOME", FFolder->Path().c_str(), 1);
    }
    void TearDown() override { FFolder.reset(); }

private:
    std::unique_ptr<citest::TempFolder> FFolder;
};

// GoogleTest takes the environment over and frees it at exit.
[[maybe_unused]] ::testing::Environment *const CacheHome =
    ::testing::AddGlobalTestEnvironment(new TemporaryCacheHome);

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
