#pragma once
// A fixed set of token kinds, built at compile time, so that the grammar's "the current
// token is one of ..." tests are data instead of long comparisons.

#include "PasParser.Lexer.Types.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace pas {

class TokenSet {
public:
    constexpr TokenSet(std::initializer_list<TptTokenKind> kinds)
    {
        for (TptTokenKind k : kinds) {
            const unsigned i = static_cast<unsigned>(k);
            FBits[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }

    constexpr bool Contains(TptTokenKind k) const
    {
        const unsigned i = static_cast<unsigned>(k);
        return (FBits[i / 64] >> (i % 64)) & 1u;
    }

private:
    std::array<std::uint64_t, (TokenKindCount + 63) / 64> FBits{};
};

} // namespace pas
