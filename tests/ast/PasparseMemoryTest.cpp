// pasparse --check under a limit on its address space: an operator chain, which nests one level
// per operator, checks in memory linear in its size, and a file that does not fit is that
// file's verdict while the run goes on.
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

// Enough for the program and its parse thread's stack, far too little for text that grows with
// the square of the source.
constexpr int kLimitKiB = 320 * 1024;

class CheckUnderLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
        FDir = fs::path(::testing::TempDir()) /
               ("pasparse-memory-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    void TearDown() override
    {
        if (!FDir.empty())
            fs::remove_all(FDir);
    }

    std::string Write(const std::string &name, const std::string &text)
    {
        const fs::path p = FDir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // A unit assigning a+a+...+a with the given number of additions.
    std::string WriteChain(const std::string &name, std::size_t links)
    {
        std::string text = "unit Chain;\ninterface\nimplementation\nprocedure P;\nvar a, x: Integer;\nbegin\n  x := a";
        text.reserve(text.size() + 2 * links + 32);
        for (std::size_t i = 0; i < links; ++i)
            text += "+a";
        text += ";\nend;\nend.\n";
        return Write(name, text);
    }

    // Runs pasparse in a shell that limits its address space; returns its exit status (-1 when
    // it did not exit, as after an abort).
    int Run(const std::string &args)
    {
        const fs::path out = FDir / "out";
        const std::string command = "ulimit -v " + std::to_string(kLimitKiB) + " && " + QB_PASPARSE + " " + args +
                                    " >" + out.string() + " 2>/dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(out, std::ios::binary);
        Out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path FDir;
    std::string Out;
};

TEST_F(CheckUnderLimit, OperatorChainChecksInLinearMemory)
{
    // 25 KB of source, whose indented XML would take half a gigabyte.
    const std::string chain = WriteChain("chain.pas", 12500);
    EXPECT_EQ(Run("--check " + chain), 0);
    EXPECT_EQ(Out, chain + ": OK\n");
}

TEST_F(CheckUnderLimit, OutOfMemoryIsOneFilesVerdict)
{
    const std::string unit = "unit A;\ninterface\nimplementation\nend.\n";
    const std::string before = Write("before.pas", unit);
    const std::string huge = WriteChain("huge.pas", 4 * 1000 * 1000);
    const std::string after = Write("after.pas", unit);
    EXPECT_EQ(Run("--check " + before + " " + huge + " " + after), 1);
    EXPECT_EQ(Out, before + ": OK\n" + huge + ": out of memory\n" + after + ": OK\n");
}

} // namespace
