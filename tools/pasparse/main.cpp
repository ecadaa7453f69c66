// pasparse: looks at Pascal files from the command line.
//   pasparse --tokens [--nojunk] [--platform NAME] FILE
// prints one line per token up to and including the first end-of-text token;
//   pasparse --check [--platform NAME] FILE...
// parses each file and prints "FILE: OK" or "FILE: [line, col] message" for its first
// error; the exit status is 0 only when every file parsed.

#include "Check.h"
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
    std::cerr << "usage: pasparse --tokens [--nojunk] [--platform NAME] FILE\n"
                 "       pasparse --check [--platform NAME] FILE...\n";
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

int CheckFiles(const std::vector<std::string> &files, const std::string &platform)
{
    bool allOk = true;
    for (const std::string &file : files) {
        std::string bytes;
        std::string verdict;
        if (!ReadFile(file, bytes)) {
            verdict = "cannot read";
            allOk = false;
        } else {
            const pasparse::CheckResult result = pasparse::CheckSource(bytes, platform);
            verdict = pasparse::FormatResult(result);
            allOk = allOk && result.ok;
        }
        std::cout << file << ": " << verdict << '\n';
    }
    std::cout.flush();
    return allOk ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool tokens = false;
    bool check = false;
    bool noJunk = false;
    std::string platform = "MSWINDOWS";
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--tokens")
            tokens = true;
        else if (a == "--check")
            check = true;
        else if (a == "--nojunk")
            noJunk = true;
        else if (a == "--platform" && i + 1 < args.size())
            platform = args[++i];
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
    if (tokens == check || files.empty() || (check && noJunk))
        return Usage();
    if (check)
        return CheckFiles(files, platform);
    if (files.size() != 1)
        return Usage();
    std::string bytes;
    if (!ReadFile(files[0], bytes)) {
        std::cerr << "pasparse: cannot read " << files[0] << "\n";
        return 2;
    }
    return PrintTokens(DecodeFile(bytes), noJunk, pas::Utf8ToUtf16(platform));
}
