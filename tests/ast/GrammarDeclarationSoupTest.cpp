// Random sequences of declaration and type words in the places where declarations and
// types stand: every parse must end (with messages or with ESyntaxError), and reporting
// errors must not change the path of the parse.
#include "ParserTestHarness.h"
#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

using namespace pas;
using namespace pastest;

namespace {

// Where the parse stopped: the token offset, or the end-of-text error.
std::string EndOf(TpsSimplePasPar &parser, const std::u16string &text)
{
    // The run either throws ESyntaxError, whose message becomes the result, or returns normally,
    // in which case the lexer's token offset records where it stopped. Two parsers of one text
    // give equal strings only when they end at the same offset or with the same error.
    try {
        parser.Run(u"", std::u16string_view(text));
    } catch (const ESyntaxError &e) {
        // The "raised" and "stopped at" prefixes keep an error message from ever comparing equal
        // to an offset.
        return "raised " + S(e.Message());
    }
    return "stopped at " + std::to_string(parser.Lexer().TokenPos());
}

TEST(DeclarationSoup, EveryParseEndsTheSameWithAndWithoutMessages)
{
    static const char *const kVocabulary[] = {
        "unit", "program", "library", "package", "interface", "implementation", "uses", "in",
        "requires", "contains", "type", "const", "var", "threadvar", "resourcestring", "label",
        "exports", "procedure", "function", "constructor", "destructor", "class", "record",
        "object", "dispinterface", "array", "of", "set", "file", "packed", "string", "case",
        "begin", "end", "initialization", "finalization", "forward", "external", "name", "index",
        "resident", "absolute", "deprecated", "platform", "experimental", "reference", "to",
        "helper", "for", "operator", "stdcall", "cdecl", "inline", "asm", "constructor",
        "Integer", "Byte", "Double", "AnsiString", "Variant", "Cardinal", "X", "T", "TList",
        ";", ":", ",", ".", "..", "=", "<", ">", ">=", "(", ")", "[", "]", "^", "@", "+", "-",
        "*", "div", "1", "2.5", "'s'", "'abc'", "#13", ":="};
    // Each pair is a prefix and a suffix put around the soup. These include the empty pair, a unit
    // interface, a type right side, generic parameters, a typed constant, an implementation part,
    // a library, a package and a variable's type.
    static const std::string kContexts[][2] = {
        {"", ""},
        {"unit A; interface ", " implementation end."},
        {"unit A; interface type T = ", "; implementation end."},
        {"unit A; interface type T<", " = class end; implementation end."},
        {"const C: T = (", ");"},
        {"unit A; interface implementation ", " end."},
        {"library L; ", " begin end."},
        {"package P; ", " end."},
        {"var X: ", ";"},
    };
    // A fixed seed gives the same 900 texts on every run, so a failing text can be reproduced.
    std::mt19937 random(20240617);
    std::uniform_int_distribution<std::size_t> word(0, std::size(kVocabulary) - 1);
    std::uniform_int_distribution<int> length(1, 50);
    std::vector<std::pair<std::string, std::string>> ends;
    std::vector<std::u16string> texts;
    // Both parses of every text run inside the lambda. Their ends and texts are collected there
    // and only compared after it returns.
    RunWithLargeStack([&] {
        for (int i = 0; i < 900; ++i) {
            std::string soup;
            // Each word is followed by a space, so ":" next to "=" stays two tokens and does not
            // lex as ":=".
            for (int n = length(random); n > 0; --n) {
                soup += kVocabulary[word(random)];
                soup += ' ';
            }
            // The context index cycles as i % 9, so each of the 9 contexts gets 100 of the 900
            // texts.
            const auto &context = kContexts[i % std::size(kContexts)];
            const std::u16string text = U(context[0] + soup + context[1]);
            // The reporting parser and the plain one read the same text. The pair keeps the
            // reporting end first and the plain end second.
            RecordingParser reporting;
            TpsSimplePasPar plain;
            const std::string reported = EndOf(reporting, text);
            ends.emplace_back(reported, EndOf(plain, text));
            texts.push_back(text);
        }
    });
    // The comparisons run after all parses have finished. On a mismatch, the text that caused it
    // is printed.
    for (std::size_t i = 0; i < ends.size(); ++i)
        EXPECT_EQ(ends[i].first, ends[i].second) << S(texts[i]);
}

} // namespace
