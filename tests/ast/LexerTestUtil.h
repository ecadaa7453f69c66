#pragma once
// Helpers shared by the lexer and parser tests.

#include "PasParser.Lexer.h"
#include "PasParser.Text.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pas {
// Lets test failures print token kinds by name.
inline void PrintTo(TptTokenKind kind, std::ostream *os)
{
    *os << ptTokenName(kind);
}
} // namespace pas

namespace pastest {

inline std::u16string U(std::string_view utf8)
{
    return pas::Utf8ToUtf16(utf8);
}

inline std::string S(std::u16string_view text)
{
    return pas::Utf16ToUtf8(text);
}

struct Tok {
    std::string kind;
    std::string text;
    bool operator==(const Tok &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Tok &t)
{
    return os << t.kind << "«" << t.text << "»";
}

// All tokens of the text by Next (or NextNoJunk), the closing ptNull excluded.
inline std::vector<Tok> Lex(std::string_view source, bool noJunk = false,
                            const std::vector<std::string> &defines = {})
{
    pas::TpsPasLex lexer;
    for (const auto &d : defines)
        lexer.AddDefine(U(d));
    lexer.SetOrigin(U(source));
    if (noJunk && lexer.IsJunk())
        lexer.NextNoJunk();
    std::vector<Tok> out;
    for (int guard = 0; lexer.TokenID() != pas::ptNull && guard < 100000; ++guard) {
        out.push_back({std::string(pas::ptTokenName(lexer.TokenID())), S(lexer.TokenView())});
        if (noJunk)
            lexer.NextNoJunk();
        else
            lexer.Next();
    }
    return out;
}

// A readable test-instance name from a case's text: its index, then its ASCII letters and
// digits with every other run of characters shown as one "_".
inline std::string CaseName(std::size_t index, std::string_view text)
{
    std::string name = std::to_string(index);
    bool gap = true;
    for (char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            if (gap)
                name += '_';
            name += c;
        }
        gap = !alnum;
        if (name.size() >= 32)
            break;
    }
    return name;
}

} // namespace pastest
