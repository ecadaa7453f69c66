// pasparse: looks at Pascal files from the command line.
//   pasparse --tokens [--nojunk] [--platform NAME] FILE
// prints one line per token up to and including the first end-of-text token.

#include "PasParser.Lexer.h"
#include "PasParser.Text.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: pasparse --tokens [--nojunk] [--platform NAME] FILE\n";
    return 2;
}

bool ReadFile(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return !in.bad();
}

std::u16string DecodeFile(const std::string &bytes)
{
    pas::TextEncoding enc;
    const std::size_t bom = pas::DetectByteOrderMark(bytes, enc);
    return pas::DecodeBytes(std::string_view(bytes).substr(bom), enc);
}

std::string Escape(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: pas::AppendUtf8(out, std::u16string_view(&c, 1));
        }
    }
    return out;
}

int PrintTokens(const std::u16string &text, bool noJunk, const std::u16string &platform)
{
    pas::TpsPasLex lexer;
    lexer.AddDefine(platform);
    lexer.InitDefinesDefinedByCompiler();
    lexer.SetOrigin(text);
    if (noJunk && lexer.IsJunk())
        lexer.NextNoJunk();
    std::string out;
    for (;;) {
        const pas::TTokenPoint p = lexer.PosXY();
        out += pas::ptTokenName(lexer.TokenID());
        out += '\t';
        out += pas::ptTokenName(lexer.ExID());
        out += '\t' + std::to_string(p.Y) + '\t' + std::to_string(p.X) + '\t';
        out += Escape(lexer.TokenView());
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        if (lexer.TokenID() == pas::ptNull)
            break;
        if (noJunk)
            lexer.NextNoJunk();
        else
            lexer.Next();
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool tokens = false;
    bool noJunk = false;
    std::string platform = "MSWINDOWS";
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--tokens")
            tokens = true;
        else if (a == "--nojunk")
            noJunk = true;
        else if (a == "--platform" && i + 1 < args.size())
            platform = args[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (file.empty())
            file = a;
        else
            return Usage();
    }
    if (!tokens || file.empty())
        return Usage();
    std::string bytes;
    if (!ReadFile(file, bytes)) {
        std::cerr << "pasparse: cannot read " << file << "\n";
        return 2;
    }
    return PrintTokens(DecodeFile(bytes), noJunk, pas::Utf8ToUtf16(platform));
}
