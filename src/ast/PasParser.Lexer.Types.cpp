/*
 * Gives each token kind its declared name from a table built from the same list as the enum, and
 * marks comments, whitespace, line breaks and conditional and define directives as junk in a table
 * computed at compile time. Both tables are indexed by the enum's numeric value.
 */
#include "PasParser.Lexer.Types.h"

#include <array>

namespace pas {
namespace {

constexpr std::array<std::string_view, TokenKindCount> kTokenNames = {
#define X(name) #name,
    QB_TOKEN_KINDS(X)
#undef X
};

constexpr std::array<bool, TokenKindCount> MakeJunkTable()
{
    std::array<bool, TokenKindCount> junk{};
    for (TptTokenKind k : {ptAnsiComment, ptBorComment, ptCRLF, ptCRLFCo, ptDefineDirect,
                           ptElseDirect, ptEndIfDirect, ptIfDirect, ptIfEndDirect,
                           ptElseIfDirect, ptIfDefDirect, ptIfNDefDirect, ptIfOptDirect,
                           ptSlashesComment, ptSpace, ptUndefDirect})
        junk[static_cast<int>(k)] = true;
    return junk;
}

constexpr std::array<bool, TokenKindCount> kJunk = MakeJunkTable();

} // namespace

std::string_view ptTokenName(TptTokenKind value)
{
    return kTokenNames[static_cast<int>(value)];
}

std::string_view TokenName(TptTokenKind value)
{
    // The first two characters are dropped, so ptSemiColon becomes SemiColon.
    return ptTokenName(value).substr(2);
}

std::u16string TokenNameU16(TptTokenKind value)
{
    std::string_view n = TokenName(value);
    // Each character is widened one to one, which is exact because the declared names are plain
    // ASCII identifiers.
    return std::u16string(n.begin(), n.end());
}

bool IsTokenIDJunk(TptTokenKind value)
{
    return kJunk[static_cast<int>(value)];
}

} // namespace pas
