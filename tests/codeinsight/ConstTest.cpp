/*
 * Checks TConst: five single-character markers, the text constants, and the Pascal word list from
 * PASCAL_CONST. The list tests pin its size, three runs of spelling and its unsorted order, and
 * show that each call returns an array of its own.
 */
#include "uConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <concepts>
#include <regex>

using ci::TConst;

namespace {

// Checked at compile time, so a change of return type to a string breaks the build, not just a
// test.
static_assert(std::same_as<decltype(TConst::DELIMITER()), char16_t>,
              "the character members are single 16-bit characters, not strings");

TEST(Const, Characters)
{
    EXPECT_EQ(TConst::OPEN(), u'(');
    EXPECT_EQ(TConst::CLOSE(), u')');
    EXPECT_EQ(TConst::TEMP(), u'?');
    EXPECT_EQ(TConst::DELIMITER(), u'^');
    EXPECT_EQ(TConst::SPACE_REPLACE(), u'~');
}

TEST(Const, Texts)
{
    EXPECT_EQ(TConst::AST_STRING_BUG(), "string.string");
    EXPECT_EQ(TConst::AST_STRING_FIX(), "string");
    EXPECT_EQ(TConst::GUID_CLASS_HELPER(), "{B27E58E2-635E-43EC-A515-2816E810056C}");
    // Requires braces, uppercase hex digits and groups of 8-4-4-4-12 characters.
    EXPECT_TRUE(std::regex_match(TConst::GUID_CLASS_HELPER(),
                                 std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")));
}

// Expects a non-empty word, since word[0] is read without a size check.
bool InitialCapital(const std::string &word)
{
    // The unsigned char casts keep bytes above 127 from reaching isupper and islower as negative
    // values, which is undefined.
    return std::isupper(static_cast<unsigned char>(word[0])) &&
           std::all_of(word.begin() + 1, word.end(), [](unsigned char c) { return std::islower(c); });
}

bool AllCapitals(const std::string &word)
{
    // An empty word passes, because all_of over no characters is true.
    return std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isupper(c); });
}

TEST(Const, PascalWordsInThreeRuns)
{
    const auto words = TConst::PASCAL_CONST();
    ASSERT_EQ(words.size(), 118u);
    EXPECT_EQ(words.front(), "Absolute");
    EXPECT_EQ(words[76], "Xor");
    EXPECT_EQ(words[77], "ABSTRACT");
    EXPECT_EQ(words[101], "VIRTUAL");
    EXPECT_EQ(words[102], "Contains");
    EXPECT_EQ(words.back(), "Writeonly");
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Indices 77 through 101 are all capitals, so 77 "ABSTRACT" and 101 "VIRTUAL" pass
        // AllCapitals, while 102 "Contains" returns to InitialCapital.
        const bool capitals = i >= 77 && i < 102;
        EXPECT_TRUE(capitals ? AllCapitals(words[i]) : InitialCapital(words[i])) << i << " " << words[i];
    }
    // Both spellings stay: the list is neither sorted nor de-duplicated.
    EXPECT_NE(std::find(words.begin(), words.end(), "RESIDENT"), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), "Resident"), words.end());
    EXPECT_FALSE(std::is_sorted(words.begin(), words.end()));
}

TEST(Const, PascalWordsAreAFreshArrayEachCall)
{
    auto first = TConst::PASCAL_CONST();
    // Changing and shrinking the first copy must leave the second call's 118 words and first word
    // untouched.
    first[0] = "Changed";
    first.pop_back();
    const auto second = TConst::PASCAL_CONST();
    EXPECT_EQ(second.size(), 118u);
    EXPECT_EQ(second[0], "Absolute");
}

} // namespace
