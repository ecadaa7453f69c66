// pasparse --summary over a list of files: the counts line, the clusters, a list that
// cannot be read and the watchdog.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Like the check fixture, except that stderr is kept in Err, because failure lists and run errors
// are written there.
class SummaryRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = fs::path(::testing::TempDir()) /
               ("pasparse-summary-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }

    std::string Write(const std::string &name, const std::string &text)
    {
        const fs::path p = FDir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    static std::string Read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs pasparse with the arguments; returns its exit status (-1 when it did not exit).
    int Run(const std::string &args)
    {
        const std::string command = std::string(QB_PASPARSE) + " " + args + " >" +
                                    (FDir / "out").string() + " 2>" + (FDir / "err").string();
        const int status = std::system(command.c_str());
        Out = Read(FDir / "out");
        Err = Read(FDir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The counts line without its time, which varies.
    std::string Counts() const { return Out.substr(0, Out.find(" ms=")); }

    fs::path FDir;
    std::string Out;
    std::string Err;
};

// The list has a CRLF line end and a blank line, yet five files are counted, so blank lines are
// skipped and the CR is dropped from the name. Each failed file adds its first message to a
// cluster, printed as count, tab and text after the counts line. A missing file is its own
// cluster, and the exit status stays 0 despite failures.
TEST_F(SummaryRun, CountsFilesAndClustersFirstMessages)
{
    const std::string ok = Write("ok.pas", "unit A; interface implementation end.");
    const std::string bad1 = Write("bad1.pas", "program P; begin A B end.");
    const std::string bad2 = Write("bad2.pas", "program Q;\nbegin\n  X Y\nend.");
    const std::string bad3 = Write("bad3.pas", "program R; begin try A end end.");
    const std::string list = Write("list.txt", ok + "\n" + bad1 + "\r\n\n" + bad2 + "\n" + bad3 +
                                                   "\n" + (FDir / "missing.pas").string() + "\n");
    ASSERT_EQ(Run("--summary --clusters --list " + list), 0) << Err;
    EXPECT_EQ(Counts(), "files=5 ok=1 failed=4");
    EXPECT_NE(Out.find(" ms="), std::string::npos);
    const std::string clusters = Out.substr(Out.find('\n') + 1);
    EXPECT_EQ(clusters, "1\t'SemiColon' expected found 'B'\n"
                        "1\t'SemiColon' expected found 'Y'\n"
                        "1\tInvalidTryStatement found end\n"
                        "1\tcannot read file\n");
    EXPECT_TRUE(Err.empty());
}

// --failures writes each failed file and its first message to stderr, in list order, not by kind
// of failure.
TEST_F(SummaryRun, FailuresNameEachFailedFileInListOrder)
{
    const std::string ok = Write("ok.pas", "unit A; interface implementation end.");
    const std::string bad = Write("bad.pas", "program P; begin A B end.");
    const std::string missing = (FDir / "missing.pas").string();
    ASSERT_EQ(Run("--summary --failures --list " + Write("list.txt", bad + "\n" + ok + "\n" + missing)),
              0)
        << Err;
    EXPECT_EQ(Counts(), "files=3 ok=1 failed=2");
    EXPECT_EQ(Err, bad + ": 'SemiColon' expected found 'B'\n" + missing + ": cannot read file\n");
}

// Message k appears k + 1 times, so there are 25 · 26 / 2 = 325 files. Rows come by falling count,
// so row r holds k = 24 − r with count 25 − r; the list stops after 20 rows, which drops the
// messages for k = 0 to 4.
TEST_F(SummaryRun, OrdersClustersByCountAndKeepsTwenty)
{
    std::string list;
    // Message k appears k + 1 times, for 25 different messages.
    for (int k = 0; k < 25; ++k)
        for (int n = 0; n <= k; ++n)
            list += Write("f" + std::to_string(k) + "_" + std::to_string(n) + ".pas",
                          "program P; begin A B" + std::to_string(k) + " end.") +
                    "\n";
    // Each file name carries k and n, so all 325 files are distinct.
    ASSERT_EQ(Run("--summary --clusters --list " + Write("list.txt", list)), 0) << Err;
    EXPECT_EQ(Counts(), "files=325 ok=0 failed=325");
    std::istringstream lines(Out.substr(Out.find('\n') + 1));
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        const int k = 24 - rows;
        EXPECT_EQ(line, std::to_string(k + 1) + "\t'SemiColon' expected found 'B" +
                            std::to_string(k) + "'");
        ++rows;
    }
    EXPECT_EQ(rows, 20);
}

TEST_F(SummaryRun, WithoutClustersOnlyTheCounts)
{
    const std::string list = Write("list.txt", Write("a.pas", "program P; begin end.") + "\n");
    ASSERT_EQ(Run("--summary --list " + list), 0);
    EXPECT_EQ(Counts(), "files=1 ok=1 failed=0");
    // Only the counts line is written, so the output holds a single newline.
    EXPECT_EQ(std::count(Out.begin(), Out.end(), '\n'), 1);
}

// A folder cannot be read as a file, so it counts as failed while the run still exits 0.
TEST_F(SummaryRun, FolderInTheListIsAFailedFile)
{
    fs::create_directories(FDir / "folder.pas");
    ASSERT_EQ(Run("--summary --list " + Write("list.txt", (FDir / "folder.pas").string())), 0);
    EXPECT_EQ(Counts(), "files=1 ok=0 failed=1");
}

// Exit status 2 for a list that cannot be read, --summary without --list, --clusters with --check,
// and a watchdog time that is not a number.
TEST_F(SummaryRun, UnreadableListOrBadArguments)
{
    EXPECT_EQ(Run("--summary --list " + (FDir / "nope.txt").string()), 2);
    EXPECT_NE(Err.find("cannot read list"), std::string::npos);
    EXPECT_EQ(Run("--summary"), 2);
    EXPECT_EQ(Run("--check --clusters x.pas"), 2);
    EXPECT_EQ(Run("--summary --list x --watchdog-ms abc"), 2);
}

// With a watchdog of 1 ms, the run ends with status 2, names the slow file on stderr, and writes
// no counts line.
TEST_F(SummaryRun, WatchdogNamesTheSlowFileAndEndsTheRun)
{
    // A big file takes longer than a watchdog of one millisecond.
    std::string body = "program P; begin ";
    // 200,000 statements make several megabytes of source, far more than a millisecond of parsing.
    for (int i = 0; i < 200000; ++i)
        body += "X := A + B * (C - D); ";
    const std::string big = Write("big.pas", body + "end.");
    const std::string list = Write("list.txt", big + "\n" + big + "\n");
    EXPECT_EQ(Run("--summary --watchdog-ms 1 --list " + list), 2);
    EXPECT_NE(Err.find(big), std::string::npos) << Err;
    EXPECT_EQ(Out.find("files="), std::string::npos);
}

} // namespace
