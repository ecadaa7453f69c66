/*
 * Runs the Pascal syntax tree builder and checks the XML its writer makes. Build defines a
 * platform symbol plus the compiler's own defines, then parses inside RunWithLargeStack and
 * returns the root. Xml writes that root with the writer's second argument set to true, and the
 * golden files compare the result byte for byte. Other tests cover the cancel flag, root
 * positions, the first error's position with its partial tree, directives, shared field types,
 * forward declarations, and parses on several threads.
 */
#include "LexerTestUtil.h"
#include "PasParser.Builder.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace pas;
using namespace pastest;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<TSyntaxNode> Build(std::string_view source, const std::string &platform = "MSWINDOWS")
{
    std::unique_ptr<TSyntaxNode> root;
    // The lambda writes into root, which is returned once RunWithLargeStack finishes. An exception
    // from Run passes through to the caller.
    RunWithLargeStack([&] {
        TPasSyntaxTreeBuilder builder;
        builder.AddDefine(U(platform));
        builder.InitDefinesDefinedByCompiler();
        root = builder.Run(std::u16string_view(U(source)));
    });
    return root;
}

std::string Xml(std::string_view source)
{
    return TSyntaxTreeWriter::ToXMLUtf8(*Build(source), true);
}

std::string ReadAll(const fs::path &path)
{
    // The file is read in binary mode, so line endings are compared exactly.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each NAME.pas under fixtures/builder has its expected tree in NAME.xml. Set
// QB_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate change.
class GoldenTrees : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTrees, MatchExpectedXml)
{
    const fs::path dir = fs::path(QB_FIXTURES) / "builder";
    const std::string actual = Xml(ReadAll(dir / (GetParam() + ".pas")));
    const fs::path expectedPath = dir / (GetParam() + ".xml");
    // With the variable set to any value, the expected file is overwritten and the test passes
    // without comparing.
    if (std::getenv("QB_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadAll(expectedPath));
}

// Each parameter string doubles as the test's name.
INSTANTIATE_TEST_SUITE_P(Builder, GoldenTrees,
                         ::testing::Values("program_in_paths", "class_visibility", "statements",
                                           "expressions", "generics_attributes"),
                         [](const ::testing::TestParamInfo<std::string> &p) { return p.param; });

// The flag is looked at every so often: a parse or a writing stops soon after it is set, far
// before the end of a long text, and an unset flag changes nothing.
TEST(Builder, ASetCancelFlagStopsTheParseAndTheWritingSoon)
{
    // Five thousand statements make the text far longer than one cancel-check interval.
    std::string source = "unit c;\ninterface\nimplementation\nprocedure X;\nbegin\n";
    for (int i = 0; i < 5000; ++i)
        source += "  a := a + 1;\n";
    source += "end;\nend.\n";
    const std::u16string text = U(source);

    TCancelFlag cancel{false};
    std::unique_ptr<TSyntaxNode> root;
    RunWithLargeStack([&] {
        TPasSyntaxTreeBuilder builder;
        builder.SetCancelFlag(&cancel);
        root = builder.Run(std::u16string_view(text));
    });
    ASSERT_NE(root, nullptr);
    // With the flag unset, writing with and without it gives the same XML.
    const std::string xml = TSyntaxTreeWriter::ToXMLUtf8(*root, false, &cancel);
    EXPECT_EQ(xml, TSyntaxTreeWriter::ToXMLUtf8(*root, false));

    // The flag is set before the run, so the builder throws at its first check. The count it has
    // consumed by then equals CancelCheckTokens, which shows a check comes every that many tokens.
    cancel = true;
    unsigned long long consumed = 0;
    EXPECT_THROW(RunWithLargeStack([&] {
                     TPasSyntaxTreeBuilder builder;
                     builder.SetCancelFlag(&cancel);
                     try {
                         builder.Run(std::u16string_view(text));
                     } catch (...) {
                         consumed = builder.TokensConsumed();
                         throw;
                     }
                 }),
                 EParseCancelled);
    EXPECT_EQ(consumed, TpsSimplePasPar::CancelCheckTokens);
    EXPECT_THROW(TSyntaxTreeWriter::ToXMLUtf8(*root, false, &cancel), EParseCancelled);
}

TEST(Builder, RootPositions)
{
    const auto unit = Build("\n  unit A; interface implementation end.");
    EXPECT_EQ(unit->Line(), 2);
    EXPECT_EQ(unit->Col(), 3);
    for (const char *src : {"program P; begin end.", "library L; begin end.",
                            "package K; end."}) {
        const auto root = Build(src);
        EXPECT_EQ(root->Line(), -1) << src;
        EXPECT_EQ(root->Col(), -1) << src;
    }
}

TEST(Builder, FirstErrorCarriesPositionAndPartialTree)
{
    const std::string src = "unit A;\ninterface\nconst\n  C = 1;\n  D = 1 1;\nimplementation\nend.";
    try {
        Build(src);
        FAIL() << "no exception";
    } catch (const ESyntaxTreeException &e) {
        EXPECT_EQ(e.Line(), 5);
        EXPECT_EQ(e.Col(), 9);
        EXPECT_EQ(S(e.Message()), "'SemiColon' expected found '1'");
        ASSERT_NE(e.SyntaxTree(), nullptr);
        const std::string xml = TSyntaxTreeWriter::ToXMLUtf8(*e.SyntaxTree(), true);
        // The INTERFACE node was never closed, so its end position is written as 0, 0.
        EXPECT_THAT(xml, ::testing::HasSubstr("<INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"0\" end_col=\"0\">"));
    }
}

TEST(Builder, UnexpectedEndRaisesSyntaxError)
{
    EXPECT_THROW(Build("unit A; interface implementation end"), ESyntaxError);
}

TEST(Builder, UnsupportedDirectivesDoNotStopTheParse)
{
    EXPECT_NO_THROW(Build("unit A; {$R *.res} interface {$WARNINGS OFF} implementation end."));
}

TEST(Builder, FieldsShareOneTypeEach)
{
    // Three fields share one declared type, and each field gets its own TYPEARGS, giving three of
    // each.
    const std::string xml = Xml("unit A; interface type T = class a, b, c: TList<Integer>; end; implementation end.");
    std::size_t count = 0;
    for (std::size_t p = xml.find("<TYPEARGS"); p != std::string::npos; p = xml.find("<TYPEARGS", p + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    std::size_t fields = 0;
    for (std::size_t p = xml.find("<FIELD "); p != std::string::npos; p = xml.find("<FIELD ", p + 1))
        ++fields;
    EXPECT_EQ(fields, 3u);
}

TEST(Builder, SubrangeFieldAndVariableWithoutTypeNode)
{
    // The declared type is a subrange, which leaves no TYPE child behind.
    EXPECT_NO_THROW(Build("unit A; interface type T = record F: Mon..Fri; end; var V: 1..9; implementation end."));
}

TEST(Builder, ForwardDeclarationWritesForwardedBeforeName)
{
    // The forwarded attribute is written before name.
    EXPECT_THAT(Xml("unit A; interface type T = class; implementation end."),
                ::testing::HasSubstr("forwarded=\"true\" name=\"T\""));
}

TEST(Builder, ManyParsesOnManyThreadsAgree)
{
    const std::string src = ReadAll(fs::path(QB_FIXTURES) / "builder" / "statements.pas");
    // The expected XML is built on the calling thread first. Each of the four threads then builds
    // with its own builder and writes only its own slot in results.
    const std::string expected = Xml(src);
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = Xml(src); });
    for (auto &th : threads)
        th.join();
    for (const auto &r : results)
        EXPECT_EQ(r, expected);
}

} // namespace
