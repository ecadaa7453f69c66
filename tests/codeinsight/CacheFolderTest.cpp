// Where the unit cache goes when nobody says: the user's cache folder by the XDG rule.

#include "TempFolder.h"
#include "uCacheFolder.h"
#include "uCodeCompleteInfo.h"

#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (null: unsets it) for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : FName(name)
    {
        if (const char *old = std::getenv(name))
            FOld = old;
        Set(value);
    }
    ~ScopedEnv() { Set(FOld ? FOld->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    void Set(const char *value) const
    {
        if (value != nullptr)
            ::setenv(FName, value, 1);
        else
            ::unsetenv(FName);
    }

    const char *FName;
    std::optional<std::string> FOld;
};

// The usual mask, under which a folder made with the default mode is readable by everyone.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : FOld(::umask(mask)) {}
    ~ScopedUmask() { ::umask(FOld); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t FOld;
};

// The folder's mode in octal, as ls and chmod show it.
std::string Mode(const fs::path &folder)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(fs::status(folder).permissions() & fs::perms::mask));
    return text;
}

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

namespace {

// The cache holds the model of the user's own code: every folder the engine makes for it, from
// the user's cache folder down to the platform's, is the user's alone. A folder that was there
// before keeps its mode.
TEST(CacheFolder, FoldersMadeForTheCacheAreTheUsersAlone)
{
    enum class Use { Parse, LoadUnits };
    struct Case {
        const char *Name;
        Use MadeBy;
        // Folders below the home folder made beforehand with the usual mode.
        std::vector<std::string> Before;
    };
    const Case cases[] = {
        {"a fresh home, a parse writes the first cache file", Use::Parse, {}},
        {"a fresh home, the cache is loaded", Use::LoadUnits, {}},
        {"the user's cache folder is there", Use::Parse, {".cache"}},
        {"the program's folder is there", Use::LoadUnits, {".cache", ".cache/quillborn"}},
    };
    const fs::perms usual = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
    const std::string usualMode = "0755";
    const ScopedUmask mask(022);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        citest::TempFolder temp;
        const fs::path home = temp.Path() / "home";
        fs::create_directory(home);
        fs::permissions(home, usual);
        for (const std::string &folder : c.Before) {
            fs::create_directory(home / folder);
            fs::permissions(home / folder, usual);
        }
        const ScopedEnv xdg("XDG_CACHE_HOME", nullptr);
        const ScopedEnv homeVariable("HOME", home.c_str());
        {
            ci::TCodeCompleteInfo engine;
            ASSERT_EQ(engine.BaseFolder(), (home / ".cache/quillborn/").string());
            if (c.MadeBy == Use::Parse)
                pas::RunWithLargeStack([&] {
                    engine.ParseFromText("unit Private; interface implementation end.", false);
                });
            else
                engine.LoadUnits();
        }
        ASSERT_TRUE(fs::is_directory(home / ".cache/quillborn/Cache/MSWINDOWS"));
        EXPECT_EQ(Mode(home), usualMode);
        for (const char *folder :
             {".cache", ".cache/quillborn", ".cache/quillborn/Cache", ".cache/quillborn/Cache/MSWINDOWS"}) {
            const bool before = std::find(c.Before.begin(), c.Before.end(), folder) != c.Before.end();
            EXPECT_EQ(Mode(home / folder), before ? usualMode : "0700") << folder;
        }
    }
}

} // namespace
