// The loader's folder listings: the same answers as a search of the folders, one listing for
// many lookups, and a new listing once a folder changed.

#include "EngineFixture.h"
#include "uSearchFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

using namespace ci;
using namespace citest;
namespace fs = std::filesystem;

namespace {

struct Answer {
    bool found = false;
    std::string name;
    TDateTime date;
    bool operator==(const Answer &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Answer &answer)
{
    return out << (answer.found ? "found " : "not found ") << answer.name;
}

Answer Listed(TSearchFolders &folders, const std::vector<std::string> &list, std::string_view name,
              std::string_view pattern = "*.pas")
{
    Answer answer;
    answer.found = folders.Find(list, name, pattern, answer.name, answer.date);
    return answer;
}

Answer Searched(const std::vector<std::string> &list, std::string_view name, std::string_view pattern = "*.pas")
{
    Answer answer;
    answer.found = TSerializerUtils::FindFIle(list, name, pattern, answer.name, answer.date);
    return answer;
}

TEST(SearchFolders, AnswersAsTheSearchOfTheFolders)
{
    TempFolder temp;
    // Files of a folder come before its subfolders, names in byte order, the first folder of
    // the list before the second.
    temp.Write("a/sub/Deep.pas", "");
    temp.Write("a/Deep.PAS", "");
    temp.Write("a/b_first/Twice.pas", "");
    temp.Write("a/c_second/twice.pas", "");
    temp.Write("a/c_second/Only.inc", "");
    temp.Write("a/DEEP.pas", "");
    temp.Write("a/App.Model.pas", "");
    temp.Write("a/Noext", "");
    temp.Write("a/Folder.pas/Inside.pas", "");
    temp.Write("b/Twice.pas", "");
    temp.Write("b/Second.pas", "");
    temp.Write("elsewhere/Linked.pas", "");
    temp.Write("elsewhere/Hidden.pas", "");
    fs::create_symlink(temp / "elsewhere/Linked.pas", temp / "a/Linked.pas");
    fs::create_directory_symlink(temp / "elsewhere", temp / "a/link");

    // A folder that does not exist, an empty line and a file are passed over.
    const std::vector<std::string> list = {temp / "missing", "", temp / "b/Second.pas", temp / "a", temp / "b"};
    struct Case {
        const char *name;
        const char *pattern;
    } cases[] = {
        {"Deep", "*.pas"},      {"deep", "*.pas"},     {"Twice", "*.pas"},    {"Only", "*.inc"},
        {"Only", "*.pas"},      {"App.Model", "*.pas"}, {"app.model", "*.PAS"}, {"Noext", "*"},
        {"Folder", "*.pas"},    {"Inside", "*.pas"},   {"Second", "*.pas"},   {"Linked", "*.pas"},
        {"Hidden", "*.pas"},    {"Nowhere", "*.pas"},  {"", "*.pas"},         {"Deep", "D*.p?s"},
    };
    TSearchFolders folders;
    for (const Case &c : cases)
        EXPECT_EQ(Listed(folders, list, c.name, c.pattern), Searched(list, c.name, c.pattern))
            << c.name << " " << c.pattern;
}

TEST(SearchFolders, OneListingServesEveryNameUntilAFolderChanges)
{
    TempFolder temp;
    for (const char *name : {"x/A.pas", "x/y/B.pas", "x/y/z/C.pas"})
        temp.Write(name, "");
    const std::vector<std::string> list = {temp / "x"};
    TSearchFolders folders;
    for (const char *name : {"A", "B", "C", "b", "A"})
        EXPECT_TRUE(Listed(folders, list, name).found) << name;
    EXPECT_EQ(folders.Listings(), 1u);

    // A name that is not there looks again; the file written meanwhile is found.
    EXPECT_FALSE(Listed(folders, list, "D").found);
    const std::string late = temp.Write("x/y/D.pas", "");
    EXPECT_EQ(Listed(folders, list, "D").name, late);

    // A file that is gone is not answered from the listing.
    fs::remove(temp / "x/y/B.pas");
    EXPECT_EQ(Listed(folders, list, "B"), Searched(list, "B"));

    // At the next load a file that now comes first is found.
    const std::string earlier = temp.Write("x/C.pas", "");
    folders.Recheck();
    EXPECT_EQ(Listed(folders, list, "C").name, earlier);
}

TEST(SearchFolders, RecheckAndKeepNeverWaitForALookup)
{
    // The editor's thread gives a new search path and the live parse starts a load while the
    // loader lists a tree: neither waits for that listing, held here until both are back.
    TempFolder temp;
    temp.Write("tree/Unit.pas", "");
    std::promise<void> begun;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TSearchFolders folders;
    folders.SetOnList([&](const std::string &) {
        begun.set_value();
        released.wait();
    });
    std::jthread lookup([&] { EXPECT_FALSE(Listed(folders, {temp / "tree"}, "Nowhere").found); });
    ASSERT_EQ(begun.get_future().wait_for(kLoadTimeout), std::future_status::ready);
    auto asked = std::async(std::launch::async, [&] {
        folders.Recheck();
        folders.Keep({temp / "tree"});
    });
    EXPECT_EQ(asked.wait_for(kLoadTimeout), std::future_status::ready);
    EXPECT_EQ(folders.Listings(), 0u);
    release.set_value();
    lookup.join();
    asked.wait();
    EXPECT_EQ(folders.Listings(), 1u);
}

class LoaderListings : public EngineFixture {};

TEST_F(LoaderListings, ALoadListsEachSearchFolderOnce)
{
    // Names in another case than their files: the shortcut of a file named after the unit does
    // not find them, the listing does.
    const char *names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    std::string uses;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string next = i + 1 < std::size(names) ? names[i + 1] : "";
        std::string text = "unit " + std::string(names[i]) + "; interface ";
        if (!next.empty())
            text += "uses " + next + "; ";
        folder.Write("rtl/pkg" + std::to_string(i) + "/" + StringTrieKey(names[i]) + ".pas",
                     text + "var In" + names[i] + ": Integer; implementation end.");
    }
    // The first load parses the sources and writes the cache files; the second one finds each
    // source to compare its age with the cache file's.
    for (const char *load : {"cold", "warm"}) {
        SCOPED_TRACE(load);
        engine = MakeEngine();
        ASSERT_TRUE(ParseCurrent("unit Main; interface uses Alpha; implementation end."));
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), (TStringList{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}));
        EXPECT_TRUE(InScope("InAlpha"));
    }
    // The cache files are named as the units are: only the folder of the sources was listed.
    EXPECT_EQ(engine->SearchFolders().Listings(), 1u);
}

TEST_F(LoaderListings, ANewSearchPathLooksForTheUnitsNotFoundAgain)
{
    ASSERT_TRUE(ParseCurrent("unit Main; interface uses Later; implementation end."));
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Later"});
    folder.Write("other/later.pas", "unit Later; interface var InLater: Integer; implementation end.");
    // The same path again changes nothing.
    engine->SetPathList({folder / "rtl", folder / "src"});
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(engine->ThreadLoad().FailedTasks(), TStringList{"Later"});

    engine->SetPathList({folder / "other", folder / "src"});
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(engine->ThreadLoad().FailedTasks().empty());
    EXPECT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Later"});
    EXPECT_TRUE(InScope("InLater"));
}

} // namespace
