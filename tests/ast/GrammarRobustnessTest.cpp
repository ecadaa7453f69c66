// Every input ends its parse: no hang on tokens that start nothing, bounded recursion with
// a clear error past the limit, and no blow-up of nested look-ahead parses.
#include "ParseOutcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace pas;
using namespace pastest;

namespace {

std::string Repeat(std::string_view part, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += part;
    return out;
}

// Parses with the recording parser and with a plain one (no handler, as the look-ahead
// parser runs); returns the recording parser's outcome.
std::string ParseBoth(const std::string &source)
{
    // The plain parse's result is thrown away, and ESyntaxError is caught. That half of the check
    // passes as long as the parse returns.
    RunWithLargeStack([&] {
        TpsSimplePasPar plain;
        try {
            plain.Run(u"", std::u16string_view(U(source)));
        } catch (const ESyntaxError &) {
        }
    });
    // The returned outcome is the recording parser's, from a separate parse.
    return FirstError(source);
}

// The name labels the case, and make builds a source at the given depth.
struct DeepInput {
    const char *name;
    std::string (*make)(int depth);
};

// With this, gtest prints the case name instead of the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const DeepInput &c) { return os << c.name; }

std::string InProgram(const std::string &body) { return "program P; begin " + body + " end."; }

// Each entry nests one recursive statement or expression rule n times. Two entries nest
// declarations instead: anonymous methods inside assignments, and classes inside type sections.
const DeepInput kDeepInputs[] = {
    {"ElseIfChain",
     [](int n) { return InProgram("if A then B" + Repeat(" else if A then B", n)); }},
    {"NestedBegin", [](int n) { return InProgram(Repeat("begin ", n) + Repeat("end ", n)); }},
    {"Brackets",
     [](int n) { return InProgram("X := " + Repeat("(", n) + "1" + Repeat(")", n)); }},
    {"SetBrackets",
     [](int n) { return InProgram("X := " + Repeat("[", n) + "1" + Repeat("]", n)); }},
    {"Dereferences", [](int n) { return InProgram("X := P" + Repeat("^", n)); }},
    {"AddressOperators", [](int n) { return InProgram("X := " + Repeat("@", n) + "P"); }},
    {"UnaryMinus", [](int n) { return InProgram("X := " + Repeat("-", n) + "1"); }},
    {"NotChain", [](int n) { return InProgram("X := " + Repeat("not ", n) + "B"); }},
    {"Calls", [](int n) { return InProgram("F" + Repeat("()", n)); }},
    {"Indexes", [](int n) { return InProgram("X := A" + Repeat("[1]", n)); }},
    {"StringCasts",
     [](int n) { return InProgram("S := " + Repeat("string(", n) + "X" + Repeat(")", n)); }},
    {"WhileChain", [](int n) { return InProgram(Repeat("while A do ", n) + "B"); }},
    {"Labels", [](int n) { return InProgram(Repeat("L: ", n) + "B"); }},
    {"Generics",
     [](int n) { return InProgram("X := T" + Repeat("<T", n) + Repeat(">", n) + ".Create"); }},
    {"AnonymousMethods",
     [](int n) {
         // Each anonymous method's body holds the next assignment, and the n "end" words close
         // them all.
         return InProgram(Repeat("X := procedure begin ", n) + Repeat("end ", n));
     }},
    {"NestedClasses",
     [](int n) {
         // Class T0 declares T1, which declares T2, and so on. X is declared innermost, and n
         // "end;" close the classes.
         std::string s = "unit U; interface type ";
         for (int i = 0; i < n; ++i)
             s += "T" + std::to_string(i) + " = class type ";
         s += "X = Integer; ";
         s += Repeat("end; ", n);
         return s + "implementation end.";
     }},
};

class DeepInputs : public ::testing::TestWithParam<DeepInput> {};

TEST_P(DeepInputs, ModerateDepthParses)
{
    // At depth 100, every form must parse with no message.
    EXPECT_EQ(ParseBoth(GetParam().make(100)), "OK");
}

TEST_P(DeepInputs, ExcessiveDepthEndsWithAClearError)
{
    // At depth 20000, the nesting error may appear anywhere in the outcome. Only 200 characters
    // are printed on failure.
    const std::string outcome = ParseBoth(GetParam().make(20000));
    EXPECT_NE(outcome.find("Nesting too deep"), std::string::npos) << outcome.substr(0, 200);
}

// The name generator uses each entry's name, giving tests such as
// Grammar/DeepInputs.ModerateDepthParses/ElseIfChain.
INSTANTIATE_TEST_SUITE_P(Grammar, DeepInputs, ::testing::ValuesIn(kDeepInputs),
                         [](const auto &param) { return std::string(param.param.name); });

// Each file here once hung a parse (or would have, without the guard that now ends it).
TEST(HangRegressions, EveryFileEnds)
{
    const std::filesystem::path dir = std::filesystem::path(QB_FIXTURES) / "hangs";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        // The file is read in binary, so its bytes reach the parser unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        SCOPED_TRACE(entry.path().filename().string());
        const std::string outcome = ParseBoth(text.str());
        // Any outcome passes. The check is only that the parse returned.
        EXPECT_FALSE(outcome.empty());
        ++files;
    }
    // At least one file must be read, so an empty directory cannot pass without testing anything.
    EXPECT_GT(files, 0);
}

TEST(HangRegressions, CaretStatementEndsTheListWithoutAHandler)
{
    // "program P; begin " is 17 characters, so a lone caret stands at column 18. In "A; ^ ^ ^; B"
    // the first caret is at column 21, after A, ';' and a space.
    EXPECT_EQ(ParseBoth(InProgram("^")), "[1, 18] 'SemiColon' expected found '^'");
    EXPECT_EQ(ParseBoth(InProgram("A; ^ ^ ^; B")), "[1, 21] 'SemiColon' expected found '^'");
}

// Random sequences of words and symbols, alone and inside a statement part and a class
// body: every parse must end, with messages or with ESyntaxError, never otherwise.
TEST(TokenSoup, EveryParseEnds)
{
    static const char *const kVocabulary[] = {
        "begin", "end", "if", "then", "else", "case", "of", "for", "to", "downto", "do",
        "while", "repeat", "until", "with", "try", "except", "finally", "on", "raise", "at",
        "goto", "label", "asm", "inherited", "inline", "var", "const", "type", "class",
        "object", "record", "interface", "dispinterface", "property", "function", "procedure",
        "constructor", "destructor", "operator", "array", "set", "file", "string", "packed",
        "private", "public", "protected", "published", "strict", "helper", "sealed", "abstract",
        "read", "write", "default", "nodefault", "stored", "index", "name", "external",
        "implements", "dispid", "message", "virtual", "overload", "deprecated", "reference",
        "out", "in", "is", "as", "nil", "not", "and", "or", "div", "mod", "shl", "shr", "xor",
        "unit", "program", "implementation", "initialization", "finalization", "uses",
        "(", ")", "[", "]", ";", ":", ",", ".", "..", ":=", "=", "<", ">", "<=", ">=", "<>",
        "+", "-", "*", "/", "^", "@", "@@", "'x'", "#13", "1", "2.5", "X", "Y", "TFoo",
        "\"q\""};
    // There are 6 contexts: empty, a statement part, class, interface and object bodies, and an
    // assignment's right side.
    static const std::string kContexts[][2] = {
        {"", ""},
        {"program P; begin ", " end."},
        {"unit U; interface type T = class ", " end; implementation end."},
        {"unit U; interface type T = interface ", " end; implementation end."},
        {"unit U; interface type T = object ", " end; implementation end."},
        {"program P; begin X := ", " end."},
    };
    // With a fixed seed, the 600 texts are the same on every run. Each has 1 to 40 words, and each
    // context gets 100 of them.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> word(0, std::size(kVocabulary) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int i = 0; i < 600; ++i) {
        std::string soup;
        for (int n = length(random); n > 0; --n) {
            soup += kVocabulary[word(random)];
            soup += ' ';
        }
        const auto &context = kContexts[i % std::size(kContexts)];
        const std::string source = context[0] + soup + context[1];
        SCOPED_TRACE(source);
        // SCOPED_TRACE puts the source into any failure message.
        EXPECT_FALSE(ParseBoth(source).empty());
    }
}

} // namespace
