/*
 * Tests the file helpers of TSerializerUtils against real files in a TempFolder. FindFIle searches
 * a list of folders for a unit name and a wildcard pattern, LoadString reads a text file into
 * LF-joined lines, and SaveString replaces a file, covering links, permissions and a write told
 * what it may replace. Each test builds its own temporary tree, so no test depends on another. The
 * permission tests drop root rights through AsOrdinaryUser and skip when that is not possible.
 */
#include "TempFolder.h"
#include "uSerializer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace ci;
using namespace citest;
namespace fs = std::filesystem;

namespace {

// --- FindFIle ------------------------------------------------------------------------------

struct Found {
    // What FindFIle returned; name and date receive its two out-parameters.
    bool found;
    std::string name;
    TDateTime date;
};

// The name is seeded with "unchanged" so a test can see that FindFIle overwrites it even on a
// miss, where it becomes empty.
Found Find(const std::vector<std::string> &folders, std::string_view name, std::string_view pattern)
{
    Found result{false, "unchanged", TDateTime{}};
    result.found = TSerializerUtils::FindFIle(folders, name, pattern, result.name, result.date);
    return result;
}

TEST(FindFile, NameIsComparedIgnoringCaseAndWithoutExtension)
{
    TempFolder temp;
    const std::string file = temp.Write("rtl/sysutils.pas", "unit SysUtils;");
    // "SysUtils" finds "sysutils.pas": the name is compared ignoring case and against the file
    // name without its extension.
    const Found found = Find({temp / "rtl"}, "SysUtils", "*.pas");
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.name, file);
    // The expected date is the last write time converted from the file clock to the system clock
    // and cut to microseconds, so the check passes only if FindFIle reports that same instant at
    // that precision.
    const auto written = std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::file_clock::to_sys(fs::last_write_time(file)));
    EXPECT_EQ(found.date, written);
}

TEST(FindFile, DottedUnitNameMatchesItsCacheFile)
{
    TempFolder temp;
    temp.Write("c/System.JDO", "{}");
    const std::string file = temp.Write("c/System.Classes.JDO", "{}");
    EXPECT_EQ(Find({temp / "c"}, "system.classes", "*.JDO").name, file);
    EXPECT_EQ(Find({temp / "c"}, "System", "*.JDO").name, temp / "c/System.JDO");
    // Only the last extension is dropped before comparing, so "System.Classes" matches
    // System.Classes.JDO, while a name that still carries the extension matches nothing.
    EXPECT_FALSE(Find({temp / "c"}, "System.Classes.JDO", "*.JDO").found);
}

TEST(FindFile, PatternSelectsTheFilesAndIgnoresCase)
{
    TempFolder temp;
    temp.Write("src/Unit1.txt", "");
    temp.Write("src/Unit1.pas.bak", "");
    // The pattern must match the whole file name, so neither ".txt" nor ".pas.bak" passes "*.pas".
    EXPECT_FALSE(Find({temp / "src"}, "Unit1", "*.pas").found);
    const std::string upper = temp.Write("src/Unit1.PAS", "");
    EXPECT_EQ(Find({temp / "src"}, "unit1", "*.pas").name, upper);
    // '?' stands for exactly one character, and the pattern, like the name, ignores case.
    EXPECT_EQ(Find({temp / "src"}, "Unit1", "U?it1.*").name, upper);
}

TEST(FindFile, SearchesBelowEachFolderAndTheEarlierFolderWins)
{
    TempFolder temp;
    temp.Write("second/Foo.pas", "");
    const std::string deep = temp.Write("first/a/b/c/Foo.pas", "");
    // A folder of the list that does not exist is passed over without error, and a match deep
    // inside the first existing folder beats a shallow match in a later one.
    EXPECT_EQ(Find({temp / "missing", temp / "first", temp / "second"}, "Foo", "*.pas").name, deep);
    // Within one folder its own files come before those of its subfolders.
    const std::string shallow = temp.Write("first/Foo.pas", "");
    EXPECT_EQ(Find({temp / "first"}, "foo", "*.pas").name, shallow);
}

TEST(FindFile, NoMatchLeavesNoNameAndTheEarliestDate)
{
    TempFolder temp;
    temp.Write("src/Bar.pas", "");
    temp.Write("src/Foo.pas/inside.pas", ""); // a folder is never the file found
    // An empty folder name and a path that names a file are both passed over without throwing, and
    // the folder called Foo.pas is not taken as a match.
    const Found found = Find({temp / "src", "", temp / "src/Bar.pas"}, "Foo", "*.pas");
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.name, "");
    EXPECT_EQ(found.date, MinDateTime());
    // On a miss the date is MinDateTime, which falls on 1 January of year 100.
    const std::chrono::year_month_day day(std::chrono::floor<std::chrono::days>(found.date));
    EXPECT_EQ(day, std::chrono::year(100) / std::chrono::January / 1);
}

TEST(FindFile, LinksToFoldersAreNotFollowed)
{
    TempFolder temp;
    temp.Write("elsewhere/Foo.pas", "");
    fs::create_directories(temp / "src");
    fs::create_directory_symlink(temp / "elsewhere", temp / "src/link");
    fs::create_directory_symlink(temp / "src", temp / "src/loop");
    // Neither link is descended, so the loop back to src cannot make the search recurse without
    // end.
    EXPECT_FALSE(Find({temp / "src"}, "Foo", "*.pas").found);
    // A link to a file is a file.
    fs::create_symlink(temp / "elsewhere/Foo.pas", temp / "src/Foo.pas");
    EXPECT_TRUE(Find({temp / "src"}, "Foo", "*.pas").found);
}

// Makes the test's file accesses those of an ordinary user, so that permissions apply even
// when the tests run as root.
class AsOrdinaryUser {
public:
    // Only an effective root user is switched, to a non-root group and user ID. The group goes
    // first, because once the user ID is dropped setegid is no longer permitted; FSwitched is true
    // only if both calls succeed.
    AsOrdinaryUser()
    {
        if (::geteuid() == 0)
            FSwitched = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsOrdinaryUser()
    {
        // Rights are restored in reverse order: the user ID must be root again before the group
        // can be set back. Failures are ignored because a destructor cannot report them.
        if (FSwitched) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Checks the current effective user, so this is true both when the tests never ran as root and
    // when the switch worked.
    bool Usable() const { return ::geteuid() != 0; }

private:
    bool FSwitched = false;
};

TEST(FindFile, UnreadableSubfolderIsPassedOver)
{
    TempFolder temp;
    temp.Write("src/a_locked/Foo.pas", "");
    const std::string file = temp.Write("src/b_open/Foo.pas", "");
    // Others get read and search rights on the temporary root so that the ordinary user can reach
    // src; a_locked then loses every right.
    fs::permissions(temp.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(temp / "src/a_locked", fs::perms::none);
    AsOrdinaryUser user;
    if (!user.Usable())
        GTEST_SKIP() << "cannot drop root rights";
    // An unlistable subfolder met during the search is skipped, and the search still finds the
    // match in b_open.
    EXPECT_EQ(Find({temp / "src"}, "Foo", "*.pas").name, file);
    // A folder of the list itself that cannot be listed is an error.
    EXPECT_THROW(Find({temp / "src/a_locked"}, "Foo", "*.pas"), ECacheError);
}

// --- LoadString ----------------------------------------------------------------------------

struct LoadCase {
    // Label printed for the case; bytes is the raw file content and text the expected result.
    const char *what;
    std::string bytes;
    std::string text;
};

// Lets gtest print a parameter as its label instead of dumping the raw bytes when a case fails.
void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.what; }

class LoadStringText : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadStringText, LinesJoinedWithLf)
{
    TempFolder temp;
    // Seeded so that the empty-file case shows LoadString really sets the result to an empty
    // string.
    std::string text = "unchanged";
    ASSERT_TRUE(TSerializerUtils::LoadString(temp.Write("f.txt", GetParam().bytes), text));
    EXPECT_EQ(text, GetParam().text);
}

// Any non-empty text ends in LF even without a final break, an empty file stays empty, and CR LF
// and a lone CR both become LF. Byte-order marks are dropped, UTF-16 input comes back as UTF-8,
// each malformed byte or cut-off sequence becomes the same three-byte replacement, and NUL bytes
// are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadStringText,
    ::testing::Values(LoadCase{"no final line break", "abc", "abc\n"}, LoadCase{"final LF", "abc\n", "abc\n"},
                      LoadCase{"empty file", "", ""}, LoadCase{"one empty line", "\n", "\n"},
                      LoadCase{"CR LF and lone CR", "a\r\nb\rc\r\n\r\n", "a\nb\nc\n\n"},
                      LoadCase{"UTF-8 mark", "\xEF\xBB\xBFx\xC3\xA4", "x\xC3\xA4\n"},
                      LoadCase{"UTF-16 LE mark", std::string("\xFF\xFE" "a\0\xE4\0\n\0", 8), "a\xC3\xA4\n"},
                      LoadCase{"UTF-16 BE mark", std::string("\xFE\xFF\0a\0\r\0b", 8), "a\nb\n"},
                      LoadCase{"malformed UTF-8", "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\n"},
                      LoadCase{"NUL kept", std::string("a\0b", 3), std::string("a\0b\n", 4)}));

TEST(LoadString, WhatCannotBeReadIsFalse)
{
    TempFolder temp;
    std::string text = "unchanged";
    // An empty name, a missing file, a folder and a FIFO all give false.
    EXPECT_FALSE(TSerializerUtils::LoadString("", text));
    EXPECT_FALSE(TSerializerUtils::LoadString(temp / "missing.txt", text));
    EXPECT_FALSE(TSerializerUtils::LoadString(temp.Path().string(), text));
    // A named pipe with no writer would block a plain open.
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(TSerializerUtils::LoadString(temp / "pipe", text));
    // None of the four failures touched the out-parameter.
    EXPECT_EQ(text, "unchanged");
}

// --- SaveString ----------------------------------------------------------------------------

TEST(SaveString, WritesTheTextAsItStandsMakingFolders)
{
    TempFolder temp;
    // None of a, b or c exists yet; SaveString must create them.
    const std::string file = temp / "a/b/c/out.JDO";
    ASSERT_TRUE(TSerializerUtils::SaveString("{\"x\":\"\xC3\xA4\"}", file));
    EXPECT_EQ(ReadBytes(file), "{\"x\":\"\xC3\xA4\"}");
    ASSERT_TRUE(TSerializerUtils::SaveString("second", file));
    EXPECT_EQ(ReadBytes(file), "second");
    // After two writes the folder holds only out.JDO, so no temporary or backup file is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp / "a/b/c"), fs::directory_iterator()), 1);
}

TEST(SaveString, ReplacedFileKeepsItsPermissions)
{
    TempFolder temp;
    const std::string file = temp.Write("f.txt", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(TSerializerUtils::SaveString("new", file));
    // The 0600 mode set before the write survives the replacement.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A file written over a link replaces the link and leaves its target alone; the mode of what
// stood there is read from the link itself, so no set-user-ID, set-group-ID or execute bit of
// the target comes over, whatever the target is.
TEST(SaveString, AReplacedLinkTakesNothingOfItsTargetsMode)
{
    struct Case {
        const char *name;
        // The mode given to the target; each case also sets up a link to it.
        mode_t targetMode; // 0: the link points nowhere
    };
    const Case cases[] = {
        {"set-user-ID executable", 04755},
        {"set-group-ID executable", 02711},
        {"plain executable", 0755},
        {"private file", 0600},
        {"dangling link", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string target = temp / "elsewhere/program";
        if (c.targetMode != 0) {
            temp.Write("elsewhere/program", "target's bytes");
            ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
            // The system may drop a set-group-ID bit for a group the user is not in.
            struct stat made {};
            ASSERT_EQ(::stat(target.c_str(), &made), 0);
            // A case whose mode the system would not set is skipped as a whole.
            if ((made.st_mode & 07777) != c.targetMode)
                continue;
        }
        const std::string file = temp / "Cache/U.JDO";
        fs::create_directories(temp / "Cache");
        fs::create_symlink(target, file);

        ASSERT_TRUE(TSerializerUtils::SaveString("{}", file));
        struct stat written {};
        // lstat looks at the entry itself, so the check shows a regular file now stands where the
        // link was.
        ASSERT_EQ(::lstat(file.c_str(), &written), 0);
        EXPECT_TRUE(S_ISREG(written.st_mode));
        // The same mode is expected whatever the target had, including for the dangling link.
        EXPECT_EQ(written.st_mode & 07777, 0644u);
        EXPECT_EQ(ReadBytes(file), "{}");
        if (c.targetMode != 0) {
            struct stat kept {};
            ASSERT_EQ(::stat(target.c_str(), &kept), 0);
            EXPECT_EQ(kept.st_mode & 07777, c.targetMode);
            EXPECT_EQ(ReadBytes(target), "target's bytes");
        } else {
            // Writing over a dangling link does not create its target.
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

// A write told what it may replace leaves any other file standing at the target, and no
// temporary file beside it.
TEST(SaveString, AWriteThatMayReplaceOnlyOneFileLeavesAnyOther)
{
    // What stands at the target path: nothing, the file whose stamp was taken, a different file
    // under that name, or a symbolic link.
    enum class Standing { Nothing, TheFileNamed, AnotherFile, ALink };
    struct Case {
        const char *name;
        Standing named;  // what the write was told stands
        Standing actual; // what stands when it ends
        // Whether SaveString is expected to write and return true.
        bool written;
    };
    const Case cases[] = {
        {"nothing, as told", Standing::Nothing, Standing::Nothing, true},
        {"the file named", Standing::TheFileNamed, Standing::TheFileNamed, true},
        {"a link, told nothing", Standing::Nothing, Standing::ALink, true},
        {"a file where nothing stood", Standing::Nothing, Standing::AnotherFile, false},
        {"another file in place of the one named", Standing::TheFileNamed, Standing::AnotherFile, false},
        {"the file named, gone", Standing::TheFileNamed, Standing::Nothing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string file = temp / "U.JDO";
        // Left without a standing stamp, the write is told that nothing stands at the path.
        TReplaceOnly only;
        if (c.named == Standing::TheFileNamed) {
            temp.Write("U.JDO", "named");
            only.standing = FileStamp(file);
            ASSERT_TRUE(only.standing.has_value());
        }
        // The file named is removed and possibly recreated after its stamp is taken, so another
        // file under the same name must still be told apart from the one stamped.
        if (c.actual != Standing::TheFileNamed)
            fs::remove(file);
        if (c.actual == Standing::AnotherFile)
            temp.Write("U.JDO", "another process's");
        if (c.actual == Standing::ALink)
            fs::create_symlink(temp / "target", file);
        const std::string before = c.actual == Standing::Nothing ? "" : ReadBytes(file);

        // A link where nothing was expected is replaced, while any mismatch between the stamp and
        // what stands makes the write refuse.
        EXPECT_EQ(TSerializerUtils::SaveString("new", file, nullptr, &only), c.written);
        // superseded is set exactly when the write was refused.
        EXPECT_EQ(only.superseded, !c.written);
        EXPECT_EQ(ReadBytes(file), c.written ? "new" : before);
        // An entry remains unless nothing stood there and the write was refused.
        EXPECT_EQ(fs::exists(fs::symlink_status(file)), c.written || c.actual != Standing::Nothing);
        // The folder holds at most that one entry, so a refused or completed write leaves no
        // temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()),
                  fs::exists(fs::symlink_status(file)) ? 1 : 0);
    }
}

TEST(SaveString, EmptyNameOrUnmakeableFolderIsFalse)
{
    TempFolder temp;
    // An empty name gives false without throwing.
    EXPECT_FALSE(TSerializerUtils::SaveString("x", ""));
    const std::string blocker = temp.Write("file", "x");
    // The parent path runs through a regular file, so the folders cannot be made; the result is
    // false and the blocking file stays unchanged.
    EXPECT_FALSE(TSerializerUtils::SaveString("x", blocker + "/sub/out.txt"));
    EXPECT_EQ(ReadBytes(blocker), "x");
}

TEST(SaveString, WriteIntoAFolderWithoutRightsRaises)
{
    TempFolder temp;
    const std::string file = temp.Write("ro/f.txt", "old");
    fs::permissions(temp.Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // The folder keeps read and search rights but loses write rights for everyone.
    fs::permissions(temp / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    AsOrdinaryUser user;
    if (!user.Usable())
        GTEST_SKIP() << "cannot drop root rights";
    // Unlike a folder that cannot be made, a folder that cannot be written to raises ECacheError,
    // and the old content is kept.
    EXPECT_THROW(TSerializerUtils::SaveString("new", file), ECacheError);
    EXPECT_EQ(ReadBytes(file), "old");
}

} // namespace
