/*
 * Checks how the lexer classifies single words: the token kind from TokenID, the extended kind
 * from ExID, and that the whole word forms one token. A parameterised table covers reserved words,
 * which report their own kind with ExID ptUnknown. It also covers directive-like and type-name
 * words, which stay ptIdentifier but carry an extended kind. Separate tests check the
 * per-character hash values and the rules for identifier characters. They also check that every
 * listed reserved word is recognised in lower and in upper case.
 */
#include "LexerTestUtil.h"

#include <gtest/gtest.h>

using namespace pas;
using namespace pastest;

namespace {

// tokenID is what TokenID must report, and exID is what ExID must report. inline is the one row
// where both carry the same kind.
struct KeywordCase {
    const char *word;
    TptTokenKind tokenID;
    TptTokenKind exID;
};

class Keywords : public ::testing::TestWithParam<KeywordCase> {};

// Kinds are compared through ptTokenName, so a failure prints names. TokenLen is compared with the
// word's UTF-16 length, so "BeGiN2" must lex as one identifier of six units and "größe" as one of
// five.
TEST_P(Keywords, Classified)
{
    TpsPasLex lexer;
    lexer.SetOrigin(U(GetParam().word));
    EXPECT_EQ(ptTokenName(lexer.TokenID()), ptTokenName(GetParam().tokenID));
    EXPECT_EQ(ptTokenName(lexer.ExID()), ptTokenName(GetParam().exID));
    EXPECT_EQ(lexer.TokenLen(), static_cast<int>(U(GetParam().word).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keywords,
    ::testing::Values(
        KeywordCase{"begin", ptBegin, ptUnknown}, KeywordCase{"BEGIN", ptBegin, ptUnknown},
        KeywordCase{"Begin", ptBegin, ptUnknown},
        KeywordCase{"BeGiN2", ptIdentifier, ptUnknown},
        KeywordCase{"Int32", ptIdentifier, ptInt64}, KeywordCase{"Int16", ptIdentifier, ptInt64},
        KeywordCase{"Real32", ptIdentifier, ptReal48},
        KeywordCase{"virtual", ptIdentifier, ptVirtual},
        KeywordCase{"index", ptIdentifier, ptIndex}, KeywordCase{"name", ptIdentifier, ptName},
        KeywordCase{"message", ptIdentifier, ptMessage}, KeywordCase{"read", ptIdentifier, ptRead},
        KeywordCase{"write", ptIdentifier, ptWrite},
        KeywordCase{"Public", ptIdentifier, ptPublic},
        KeywordCase{"private", ptIdentifier, ptPrivate},
        KeywordCase{"protected", ptIdentifier, ptProtected},
        KeywordCase{"published", ptIdentifier, ptPublished},
        KeywordCase{"automated", ptIdentifier, ptAutomated},
        KeywordCase{"strict", ptStrict, ptUnknown}, KeywordCase{"inline", ptInline, ptInline},
        KeywordCase{"resourcestring", ptResourcestring, ptUnknown},
        KeywordCase{"stringresource", ptIdentifier, ptStringresource},
        KeywordCase{"größe", ptIdentifier, ptUnknown}, KeywordCase{"µs", ptIdentifier, ptUnknown},
        KeywordCase{"CustomerAddressList", ptIdentifier, ptUnknown},
        KeywordCase{"_If", ptIdentifier, ptUnknown}, KeywordCase{"if", ptIf, ptUnknown},
        KeywordCase{"array", ptArray, ptUnknown}, KeywordCase{"try", ptTry, ptUnknown},
        KeywordCase{"record", ptRecord, ptUnknown}, KeywordCase{"uses", ptUses, ptUnknown},
        KeywordCase{"unit", ptUnit, ptUnknown}, KeywordCase{"dword", ptIdentifier, ptDWORD},
        KeywordCase{"helper", ptIdentifier, ptHelper},
        KeywordCase{"boolean", ptIdentifier, ptBoolean},
        KeywordCase{"unsafe", ptUnsafe, ptUnknown},
        KeywordCase{"experimental", ptIdentifier, ptExperimental},
        KeywordCase{"implementation", ptImplementation, ptUnknown},
        KeywordCase{"constructor", ptConstructor, ptUnknown},
        KeywordCase{"shortstring", ptIdentifier, ptShortString},
        KeywordCase{"local", ptIdentifier, ptLocal}, KeywordCase{"delayed", ptIdentifier, ptDelayed},
        KeywordCase{"dispinterface", ptDispinterface, ptUnknown},
        KeywordCase{"runerror", ptIdentifier, ptRunError},
        KeywordCase{"A", ptIdentifier, ptUnknown}),
    [](const ::testing::TestParamInfo<KeywordCase> &p) { return CaseName(p.index, p.param.word); });

// Checks LetterValue entries for an upper-case letter, a lower-case letter, the underscore and a
// digit, and HashValue for a non-ASCII letter. It also checks which characters IsIdentifiers
// accepts: the underscore and an Arabic-Indic digit, but not a no-break space or a lone high
// surrogate.
TEST(KeywordHash, LetterValues)
{
    EXPECT_EQ(LetterValue['A'], 1);
    EXPECT_EQ(LetterValue['z'], 26);
    EXPECT_EQ(LetterValue['_'], 31);
    EXPECT_EQ(LetterValue['5'], 0);
    EXPECT_EQ(TpsBasePasLex::HashValue(u'ä'), 0xE4u);
    EXPECT_TRUE(TpsBasePasLex::IsIdentifiers(u'_'));
    EXPECT_TRUE(TpsBasePasLex::IsIdentifiers(u'٣')); // Arabic-Indic digit three
    EXPECT_FALSE(TpsBasePasLex::IsIdentifiers(u'\u00A0'));
    EXPECT_FALSE(TpsBasePasLex::IsIdentifiers(u'\xD800'));
}

// The kind is only checked not to be ptIdentifier, so the list need not carry each word's token
// kind. ExID must stay ptUnknown for every word.
TEST(KeywordHash, EveryKeywordOfTheVocabularyIsRecognisedInEitherCase)
{
    // Each keyword's own spelling is recognised, lower- and upper-cased.
    const char *words[] = {"and", "as", "asm", "case", "class", "const", "div", "do", "downto",
                           "else", "end", "except", "exports", "file", "finalization",
                           "finally", "for", "function", "goto", "initialization", "inherited",
                           "interface", "is", "label", "library", "mod", "nil", "not", "object",
                           "of", "or", "packed", "procedure", "program", "property", "raise",
                           "repeat", "sealed", "set", "shl", "shr", "string", "then",
                           "threadvar", "to", "type", "until", "var", "while", "with", "xor",
                           "destructor", "in", "begin"};
    for (const char *w : words) {
        std::string upper(w);
        // The cast to unsigned char keeps std::toupper defined for any char value.
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string &spelling : {std::string(w), upper}) {
            TpsPasLex lexer;
            lexer.SetOrigin(U(spelling));
            EXPECT_NE(lexer.TokenID(), ptIdentifier) << spelling;
            EXPECT_EQ(lexer.ExID(), ptUnknown) << spelling;
        }
    }
}

} // namespace
