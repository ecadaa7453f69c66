// Drives the pascomplete program as a user does: a library folder, a file, a place and an
// expression in; entries and exit status out.

#include "EngineFixture.h"
#include "TempFolder.h"
#include "uCodeCompleteInfo.h"

#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

using citest::ReadBytes;
using citest::TempFolder;

struct RunResult {
    int exitCode = -1; // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

RunResult RunPascomplete(const TempFolder &folder, std::vector<std::string> args)
{
    const std::string outPath = folder / "stdout";
    const std::string errPath = folder / "stderr";
    args.insert(args.begin(), QB_PASCOMPLETE);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return {};
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(outPath), ReadBytes(errPath)};
}

class Pascomplete : public ::testing::Test {
protected:
    Pascomplete()
    {
        folder.Write("rtl/sub/Shapes.pas", "unit Shapes; interface type TShape = class public Width: Integer; "
                                           "procedure Resize(AWidth, AHeight: Integer); end; "
                                           "implementation procedure TShape.Resize(AWidth, AHeight: Integer); "
                                           "begin end; end.\n");
        folder.Write("src/Helper.pas", "unit Helper; interface var HelperValue: Integer; implementation end.\n");
        main = folder.Write("src/Main.pas", "unit Main;\ninterface\nuses Shapes, Helper;\n"
                                            "type TForm = class procedure Paint; end;\n"
                                            "{$IFDEF IOS} var IosOnly: Integer; {$ENDIF}\n"
                                            "implementation\nprocedure TForm.Paint;\nvar\n  S: TShape;\n"
                                            "begin\nend;\nend.\n");
    }

    RunResult Run(std::vector<std::string> args)
    {
        std::vector<std::string> all{"--rtl", folder / "rtl", "--cache", folder / "cache"};
        all.insert(all.end(), args.begin(), args.end());
        return RunPascomplete(folder, all);
    }

    TempFolder folder;
    std::string main;
};

TEST_F(Pascomplete, MembersThroughALocalOfTheRoutineAtThePlace)
{
    // Line 10 holds the routine's "begin"; its locals and its class's members are in scope.
    const RunResult members = Run({main, "10", "3", "S."});
    EXPECT_EQ(members.exitCode, 0) << members.err;
    EXPECT_EQ(members.out, "Width^:  Integer^field\nResize^( AWidth: Integer; AHeight: Integer);^procedure\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/Cache/MSWINDOWS/Shapes.JDO"));
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/Cache/MSWINDOWS/Helper.JDO"));

    // Undotted: scope names of the used units too, found in FILE's folder.
    const RunResult names = Run({main, "10", "3", "Hel"});
    EXPECT_EQ(names.exitCode, 0) << names.err;
    EXPECT_EQ(names.out, "HELPERVALUE\n");

    // Outside the routine its locals are gone.
    const RunResult outside = Run({main, "3", "0", "S."});
    EXPECT_EQ(outside.exitCode, 1) << outside.out;
    EXPECT_EQ(outside.out, "");
}

TEST_F(Pascomplete, ParameterListsAndPlatform)
{
    folder.Write("src/Client.pas", "unit Client;\ninterface\nuses Shapes;\nvar\n  Shape: TShape;\nimplementation\nend.\n");
    const RunResult plain = Run({folder / "src/Client.pas", "1", "0", "Shape.Re"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "Resize^( AWidth: Integer; AHeight: Integer);^procedure\n");
    const RunResult params = Run({folder / "src/Client.pas", "1", "0", "Shape.Re", "--params"});
    EXPECT_EQ(params.out, " AWidth: Integer; AHeight: Integer\n");

    EXPECT_EQ(Run({main, "1", "0", "IosOn"}).exitCode, 1);
    const RunResult ios = Run({"--platform", "IOS", main, "1", "0", "IosOn"});
    EXPECT_EQ(ios.exitCode, 0) << ios.err;
    EXPECT_EQ(ios.out, "IOSONLY\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "cache/Cache/IOS/Main.JDO"));
}

TEST_F(Pascomplete, Errors)
{
    EXPECT_EQ(RunPascomplete(folder, {}).exitCode, 2);
    EXPECT_EQ(Run({main, "0", "0", "X"}).exitCode, 2);
    EXPECT_EQ(Run({main, "1", "x", "X"}).exitCode, 2);
    const RunResult missing = Run({folder / "none.pas", "1", "0", "X"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    const std::string broken = folder.Write("src/Broken.pas", "unit Broken; interface var X: ; implementation end.\n");
    const RunResult syntax = Run({broken, "1", "0", "X"});
    EXPECT_EQ(syntax.exitCode, 2);
    EXPECT_NE(syntax.err.find("Broken.pas: [1, "), std::string::npos) << syntax.err;
}

TEST_F(Pascomplete, OnlyKnownPlatformsAndNothingWrittenOutsideTheCache)
{
    namespace fs = std::filesystem;
    // The platform names a folder below the cache folder: a name with a path in it would put
    // cache files anywhere.
    for (const char *platform : {"../../x", "../x", "/tmp/x", "a/b", "..", "windows", "mswindows", " IOS"}) {
        SCOPED_TRACE(platform);
        const RunResult run = Run({"--platform", platform, main, "1", "0", "IosOn"});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Unknown platform"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // "../../x" from the cache folder's "Cache" folder is the test folder's "x".
    EXPECT_FALSE(fs::exists(folder / "x"));
    EXPECT_FALSE(fs::exists(folder / "cache"));
    for (const char *platform : {"MSWINDOWS", "ANDROID", "MACOS", "IOS", "none"}) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(Run({"--platform", platform, main, "1", "0", "Hel"}).exitCode, 0);
        EXPECT_TRUE(fs::exists(fs::path(folder / "cache/Cache") / platform / "Main.JDO"));
    }
}

// The editor's engine and pascomplete share one cache. The editor read UnitB from its cache
// file; then UnitB's source gained a routine and pascomplete, parsing that newer source, wrote
// the file again. The editor's close must leave that newer file: written over with the unit the
// editor read, it would be newer than the source and every later run would read it.
TEST_F(Pascomplete, TheEditorsCloseLeavesACacheFileThatPascompleteWroteSince)
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    const auto now = fs::file_time_type::clock::now();
    const std::string unitB = folder.Write("src/UnitB.pas", "unit UnitB; interface type TBeta = class public "
                                                            "procedure BetaRun; end; implementation "
                                                            "procedure TBeta.BetaRun; begin end; end.\n");
    fs::last_write_time(unitB, now - 200s);
    const std::string unitA = folder.Write("src/UnitA.pas", "unit UnitA;\ninterface\nuses UnitB;\nvar\n  B: TBeta;\n"
                                                            "implementation\nend.\n");
    const auto members = [&] { return Run({unitA, "1", "0", "B."}); };
    ASSERT_EQ(members().out, "BetaRun^();^procedure\n");
    const std::string cacheFile = folder / "cache/Cache/MSWINDOWS/UnitB.JDO";
    ASSERT_TRUE(fs::exists(cacheFile));

    ci::TCodeCompleteInfo editor;
    editor.SetBaseFolder(folder / "cache");
    editor.SetPathList({folder / "rtl", folder / "src"});
    bool parsed = false;
    pas::RunWithLargeStack([&] { parsed = editor.ParseFromText(ReadBytes(unitA), true); });
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(editor.ThreadLoad().WaitIdle(citest::kLoadTimeout));
    ASSERT_EQ(editor.ThreadLoad().SuccessTasks(), ci::TStringList{"UnitB"});
    // UnitB came from its cache file: UnitA's text is the one parse.
    const ci::TStringList log = editor.Log();
    ASSERT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string &line) { return line.starts_with("TSyntaxNode.Parse Time"); }),
              1);

    folder.Write("src/UnitB.pas", "unit UnitB; interface type TBeta = class public procedure BetaRun; "
                                  "procedure BetaNew; end; implementation procedure TBeta.BetaRun; begin end; "
                                  "procedure TBeta.BetaNew; begin end; end.\n");
    fs::last_write_time(cacheFile, now - 300s);
    fs::last_write_time(unitB, now - 100s);
    const RunResult newer = members();
    ASSERT_EQ(newer.out, "BetaRun^();^procedure\nBetaNew^();^procedure\n");
    // pascomplete wrote the file anew: it is another file than the one the editor read.
    const std::string written = ReadBytes(cacheFile);
    ASSERT_NE(written.find("BetaNew"), std::string::npos);

    editor.SaveUnits();
    EXPECT_EQ(ReadBytes(cacheFile), written);
    EXPECT_EQ(members().out, newer.out);
}

} // namespace
