// pasparse --check: one verdict line per file and an exit status that is 0 only when every
// file parsed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a folder named by process id and test name, runs pasparse through the shell into
// a file there, and removes the folder afterwards.
class CheckRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = fs::path(::testing::TempDir()) /
               ("pasparse-check-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }

    std::string Write(const std::string &name, const std::string &text)
    {
        const fs::path p = FDir / name;
        // Binary mode writes the text byte for byte, so the line ends and positions are exactly
        // the ones given.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // Runs pasparse with the arguments; returns its exit status (-1 when it did not exit).
    int Run(const std::string &args)
    {
        const fs::path out = FDir / "out";
        const std::string command = std::string(QB_PASPARSE) + " " + args + " >" + out.string() + " 2>/dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(out, std::ios::binary);
        Out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // std::system returns a wait status; only a normal exit yields a number that can be
        // compared.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path FDir;
    std::string Out;
};

// Each file gets one line in argument order, as "[line, column] message" or a read error with the
// system's reason. A missing file does not stop the run, and any failure gives exit status 1.
TEST_F(CheckRun, OneVerdictPerFile)
{
    const std::string good = Write("good.pas", "unit A;\ninterface\ntype T = Integer;\nimplementation\nend.\n");
    const std::string bad = Write("bad.pas", "unit A;\ninterface\nuses B in 'b.pas';\nimplementation\nend.\n");
    const std::string cut = Write("cut.pas", "unit A;\ninterface\nimplementation\nend");
    const std::string missing = (FDir / "missing.pas").string();

    EXPECT_EQ(Run("--check " + good), 0);
    EXPECT_EQ(Out, good + ": OK\n");

    EXPECT_EQ(Run("--check " + good + " " + bad + " " + cut + " " + missing), 1);
    EXPECT_EQ(Out, good + ": OK\n" +
                   bad + ": [3, 8] 'SemiColon' expected found 'in'\n" +
                   cut + ": [4, 4] 'Point' expected found 'end of file'\n" +
                   missing + ": cannot read: No such file or directory\n");
}

// By default LINUX is undefined and "!!" is junk. With --platform LINUX, the first "!" is text at
// column 34, where the unit heading expects the implementation keyword.
TEST_F(CheckRun, PlatformChoosesTheActiveText)
{
    const std::string file = Write("p.pas", "unit A; interface {$IFDEF LINUX} !! {$ENDIF} implementation end.");
    EXPECT_EQ(Run("--check " + file), 0);
    EXPECT_EQ(Run("--check --platform LINUX " + file), 1);
    EXPECT_EQ(Out, file + ": [1, 34] 'Implementation' expected found '!'\n");
}

// Exit status 2 marks usage errors: --check needs files and does not combine with --tokens or
// --nojunk.
TEST_F(CheckRun, UsageErrors)
{
    EXPECT_EQ(Run("--check"), 2);
    EXPECT_EQ(Run("--check --tokens x.pas"), 2);
    EXPECT_EQ(Run("--check --nojunk x.pas"), 2);
}

} // namespace
