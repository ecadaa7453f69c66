#include "uHelper.Levenshtein.h"

#include <gtest/gtest.h>

using ci::LevenshteinDistanceCheck;

namespace {

struct DistanceCase {
    const char *text;
    const char *name;
    int maximum;
    bool match;
};

void PrintTo(const DistanceCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" against \"" << c.name << "\" within " << c.maximum;
}

class EditDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(EditDistance, Check)
{
    const DistanceCase &c = GetParam();
    EXPECT_EQ(LevenshteinDistanceCheck(c.text, c.name, c.maximum), c.match);
}

INSTANTIATE_TEST_SUITE_P(
    ShortTextsArePrefixes, EditDistance,
    ::testing::Values(
        DistanceCase{"", "abc", 2, true},   // an empty text matches every name ...
        DistanceCase{"", "", 2, false},     // ... but an empty name never matches
        DistanceCase{"a", "", 2, false},
        DistanceCase{"ab", "AB", 2, true},
        DistanceCase{"Ab", "abcdef", 2, true},
        DistanceCase{"ab", "ac", 2, false}, // no tolerance below maximum + 1 characters
        DistanceCase{"ab", "a", 2, false},  // the name is shorter than the text
        DistanceCase{"a", "x", 1, false},
        DistanceCase{"", "a", 0, true}));

INSTANTIATE_TEST_SUITE_P(
    LongerTextsWithinTheDistance, EditDistance,
    ::testing::Values(
        DistanceCase{"abc", "abc", 2, true},
        DistanceCase{"abc", "ABD", 2, true},   // one substitution
        DistanceCase{"abc", "axz", 2, true},   // two
        DistanceCase{"abc", "xyz", 2, false},  // three
        DistanceCase{"abcd", "ab", 2, true},   // two deletions
        DistanceCase{"abcd", "a", 2, false},   // three
        DistanceCase{"abc", "abcde", 2, true}, // the whole name counts: two insertions
        DistanceCase{"abc", "abcdef", 2, false},
        DistanceCase{"ab", "ax", 1, true},     // two characters reach maximum + 1 = 2
        DistanceCase{"a", "a", 0, true},
        DistanceCase{"a", "b", 0, false},
        DistanceCase{"kitten", "sitting", 3, true},
        DistanceCase{"kitten", "sitting", 2, false},
        DistanceCase{"", "a", -1, false}));

INSTANTIATE_TEST_SUITE_P(
    UnicodeCaseAndUtf16Units, EditDistance,
    ::testing::Values(
        DistanceCase{"äöü", "ÄÖÜ", 2, true},
        DistanceCase{"straße", "STRASSE", 2, true}, // ß stays itself: one substitution, one insertion
        DistanceCase{"дом", "ДОМА", 2, true},
        DistanceCase{"σ", "Σ", 2, true},
        DistanceCase{"ς", "Σ", 2, true},
        DistanceCase{"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", 2, true}, // Deseret small and capital letter
        // U+1F600 and U+1F601 are two UTF-16 units each and differ only in the second: the text
        // is long enough for the distance rule, one substitution apart.
        DistanceCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", 1, true},
        DistanceCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", 0, false}));

TEST(EditDistanceUpperCase, CharacterByCharacter)
{
    EXPECT_EQ(ci::UpperCaseUtf16("abzAZ09_"), u"ABZAZ09_");
    EXPECT_EQ(ci::UpperCaseUtf16("ÿıǆ"), u"ŸIǄ");
    EXPECT_EQ(ci::UpperCaseUtf16("ß"), u"ß");
    EXPECT_EQ(ci::UpperCaseUtf16("\xF0\x90\x90\xA8"), u"\U00010400");
}

} // namespace
