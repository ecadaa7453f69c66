// Drives the pasparse program the way a user does: arguments in, token lines and exit status out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Passed to posix_spawn, so the child gets this process's environment.
extern char **environ;

namespace {

// A file in the test's temporary folder, removed when it goes out of scope.
class TempFile {
public:
    TempFile()
    {
        std::string pattern = ::testing::TempDir() + "pasparse-XXXXXX";
        // mkstemp replaces the XXXXXX in pattern and returns -1 on failure; the object then holds
        // -1, and the destructor leaves the file system alone.
        fd_ = mkstemp(pattern.data());
        path_ = pattern;
    }
    ~TempFile()
    {
        if (fd_ >= 0) {
            close(fd_);
            unlink(path_.c_str());
        }
    }
    // A copy would close the descriptor and unlink the file a second time.
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    int fd() const { return fd_; }
    std::string Contents() const
    {
        // Reads by path, so it sees what the child wrote through its duplicate of the descriptor.
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    int fd_ = -1;
    std::string path_;
};

struct RunResult {
    int exitCode = -1; // -1 when the program did not exit normally (crash, signal)
    std::string out;
    std::string err;
};

// Runs pasparse with the arguments; its output goes to stdoutPath when one is given.
RunResult RunPasparse(const std::vector<std::string> &args, const char *stdoutPath = nullptr)
{
    TempFile out;
    TempFile err;
    // The early return leaves exitCode at -1, so the caller's checks fail as well.
    if (out.fd() < 0 || err.fd() < 0) {
        ADD_FAILURE() << "cannot create temporary files in " << ::testing::TempDir();
        return {};
    }
    // argv points into these strings, so they must outlive the spawn call; the list ends with the
    // null pointer that posix_spawn requires.
    std::vector<std::string> argStrings{QB_PASPARSE};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the child with O_WRONLY and no O_CREAT, so the path must already exist, as
    // /dev/full does.
    if (stdoutPath != nullptr)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd(), 2);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be the full program path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return {};
    }
    int status = 0;
    // Blocks until the child ends; only a normal exit yields a status, and a signal leaves -1.
    waitpid(pid, &status, 0);
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = out.Contents();
    r.err = err.Contents();
    return r;
}

std::string Fixture(const std::string &name)
{
    return std::string(QB_FIXTURES) + "/pasparse/" + name;
}

// Every token by Next: the columns count UTF-16 units (the string holds a surrogate pair) and
// are taken after the token, so a line end and a comment across lines sit on the next line.
constexpr const char *kAllTokens =
    "ptUnit\tptUnknown\t1\t1\tunit\n"
    "ptSpace\tptUnknown\t1\t5\t \n"
    "ptIdentifier\tptUnknown\t1\t6\tGröße\n"
    "ptSemiColon\tptUnknown\t1\t11\t;\n"
    "ptCRLF\tptUnknown\t2\t-1\t\\r\\n\n"
    "ptBorComment\tptUnknown\t3\t-6\t{ a\\\\b\\r\\n  }\n"
    "ptConst\tptUnknown\t3\t4\tconst\n"
    "ptSpace\tptUnknown\t3\t9\t \n"
    "ptIdentifier\tptIndex\t3\t10\tIndex\n"
    "ptSpace\tptUnknown\t3\t15\t \n"
    "ptEqual\tptUnknown\t3\t16\t=\n"
    "ptSpace\tptUnknown\t3\t17\t \n"
    "ptStringConst\tptUnknown\t3\t18\t'it''s\U0001D11E'\n"
    "ptAsciiChar\tptUnknown\t3\t27\t#13\n"
    "ptAsciiChar\tptUnknown\t3\t30\t#10\n"
    "ptSemiColon\tptUnknown\t3\t33\t;\n"
    "ptCRLF\tptUnknown\t4\t0\t\\n\n"
    "ptSpace\tptUnknown\t4\t1\t\\t\n"
    "ptIdentifier\tptUnknown\t4\t2\tX\n"
    "ptSpace\tptUnknown\t4\t3\t \n"
    "ptEqual\tptUnknown\t4\t4\t=\n"
    "ptSpace\tptUnknown\t4\t5\t \n"
    "ptIntegerConst\tptUnknown\t4\t6\t$FF\n"
    "ptSemiColon\tptUnknown\t4\t9\t;\n"
    "ptSpace\tptUnknown\t4\t10\t \n"
    "ptSlashesComment\tptUnknown\t4\t11\t// end\n"
    "ptCRLF\tptUnknown\t5\t0\t\\n\n"
    "ptNull\tptUnknown\t5\t1\t\n";

// The same tokens without spaces, line ends and comments; their lines and columns do not change
// when the junk is dropped.
constexpr const char *kTokensNoJunk =
    "ptUnit\tptUnknown\t1\t1\tunit\n"
    "ptIdentifier\tptUnknown\t1\t6\tGröße\n"
    "ptSemiColon\tptUnknown\t1\t11\t;\n"
    "ptConst\tptUnknown\t3\t4\tconst\n"
    "ptIdentifier\tptIndex\t3\t10\tIndex\n"
    "ptEqual\tptUnknown\t3\t16\t=\n"
    "ptStringConst\tptUnknown\t3\t18\t'it''s\U0001D11E'\n"
    "ptAsciiChar\tptUnknown\t3\t27\t#13\n"
    "ptAsciiChar\tptUnknown\t3\t30\t#10\n"
    "ptSemiColon\tptUnknown\t3\t33\t;\n"
    "ptIdentifier\tptUnknown\t4\t2\tX\n"
    "ptEqual\tptUnknown\t4\t4\t=\n"
    "ptIntegerConst\tptUnknown\t4\t6\t$FF\n"
    "ptSemiColon\tptUnknown\t4\t9\t;\n"
    "ptNull\tptUnknown\t5\t1\t\n";

// The same text in each encoding the program reads yields the same tokens.
class PasparseEncodings : public ::testing::TestWithParam<const char *> {};

TEST_P(PasparseEncodings, TokensWithJunk)
{
    const RunResult r = RunPasparse({"--tokens", Fixture(GetParam())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kAllTokens);
    EXPECT_EQ(r.err, "");
}

TEST_P(PasparseEncodings, TokensWithoutJunk)
{
    const RunResult r = RunPasparse({"--tokens", "--nojunk", Fixture(GetParam())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kTokensNoJunk);
}

// The test name is the part between '-' and '.', so "tokens-utf8bom.pas" gives "utf8bom".
INSTANTIATE_TEST_SUITE_P(Pasparse, PasparseEncodings,
                         ::testing::Values("tokens-utf8.pas", "tokens-utf8bom.pas", "tokens-utf16le.pas"),
                         [](const ::testing::TestParamInfo<const char *> &p) {
                             std::string name = p.param;
                             name = name.substr(name.find('-') + 1);
                             return name.substr(0, name.find('.'));
                         });

// The malformed bytes become a single U+FFFD, taken as a one-column ptUnknown token between x and
// y, and the run still exits 0.
TEST(Pasparse, MalformedUtf8BecomesReplacementCharacter)
{
    const RunResult r = RunPasparse({"--tokens", Fixture("invalid-utf8.pas")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ptIdentifier\tptUnknown\t1\t1\tx\n"
                     "ptUnknown\tptUnknown\t1\t2\t\uFFFD\n"
                     "ptIdentifier\tptUnknown\t1\t3\ty\n"
                     "ptNull\tptUnknown\t1\t4\t\n");
}

struct PlatformCase {
    std::vector<std::string> options;
    const char *tokens;
};

class PasparsePlatform : public ::testing::TestWithParam<PlatformCase> {};

// The platform symbol decides which branch of a conditional block is text and which is junk.
TEST_P(PasparsePlatform, ChoosesTheActiveBranch)
{
    std::vector<std::string> args{"--tokens", "--nojunk"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back(Fixture("platform.pas"));
    const RunResult r = RunPasparse(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().tokens);
}

// "LINUX" and "linux" pick the same branch, so the platform name is matched without regard to
// case. With no option, the result equals MSWINDOWS.
INSTANTIATE_TEST_SUITE_P(
    Pasparse, PasparsePlatform,
    ::testing::Values(
        PlatformCase{{"--platform", "LINUX"},
                     "ptIdentifier\tptUnknown\t1\t15\tLinux\nptNull\tptUnknown\t1\t40\t\n"},
        PlatformCase{{"--platform", "linux"},
                     "ptIdentifier\tptUnknown\t1\t15\tLinux\nptNull\tptUnknown\t1\t40\t\n"},
        PlatformCase{{"--platform", "MSWINDOWS"},
                     "ptIdentifier\tptUnknown\t1\t27\tOther\nptNull\tptUnknown\t1\t40\t\n"},
        PlatformCase{{}, "ptIdentifier\tptUnknown\t1\t27\tOther\nptNull\tptUnknown\t1\t40\t\n"}),
    [](const ::testing::TestParamInfo<PlatformCase> &p) {
        if (p.param.options.empty())
            return std::string("Default");
        std::string name = p.param.options.back();
        // A name that starts with a lowercase letter gets "Lower", which keeps "linux" apart from
        // "LINUX".
        return name + (name[0] >= 'a' ? "Lower" : "");
    });

struct FailureCase {
    const char *name;
    std::vector<std::string> args;
    const char *message; // expected in the error output
};

class PasparseFailures : public ::testing::TestWithParam<FailureCase> {};

// Every failure exits non-zero, writes its message to stderr and nothing to stdout.
TEST_P(PasparseFailures, ExitNonZeroWithMessageAndNoTokens)
{
    const RunResult r = RunPasparse(GetParam().args);
    EXPECT_GT(r.exitCode, 0);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Pasparse, PasparseFailures,
    ::testing::Values(
        FailureCase{"MissingFile", {"--tokens", Fixture("no-such-file.pas")},
                    "cannot read " QB_FIXTURES "/pasparse/no-such-file.pas: No such file or directory"},
        FailureCase{"Folder", {"--tokens", QB_FIXTURES}, "cannot read " QB_FIXTURES ": Is a directory"},
        FailureCase{"NoArguments", {}, "usage: pasparse"},
        FailureCase{"NoMode", {Fixture("platform.pas")}, "usage: pasparse"},
        FailureCase{"PlatformWithoutName", {"--tokens", "--platform"}, "usage: pasparse"},
        FailureCase{"UnknownOption", {"--tokens", "--xml", Fixture("platform.pas")}, "usage: pasparse"},
        FailureCase{"TwoFiles", {"--tokens", Fixture("platform.pas"), Fixture("platform.pas")},
                    "usage: pasparse"}),
    [](const ::testing::TestParamInfo<FailureCase> &p) { return std::string(p.param.name); });

// Under --check, read errors are verdict lines on stdout and make exit status 1, unlike the usage
// failures above.
TEST(Pasparse, CheckNamesEachUnreadableFileWithItsReason)
{
    const std::string missing = Fixture("no-such-file.pas");
    const RunResult r = RunPasparse({"--check", QB_FIXTURES, missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, std::string(QB_FIXTURES) + ": cannot read: Is a directory\n" + missing +
                         ": cannot read: No such file or directory\n");
}

// Output that cannot be written is a failure, not a success with lost tokens.
TEST(Pasparse, FullDiskIsReported)
{
    // Every write to /dev/full fails, so the token output cannot be written; the program must
    // notice and exit non-zero with "cannot write".
    const RunResult r = RunPasparse({"--tokens", Fixture("tokens-utf8.pas")}, "/dev/full");
    EXPECT_GT(r.exitCode, 0);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
