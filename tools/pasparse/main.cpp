// pasparse: looks at Pascal files from the command line.
//   pasparse --tokens [--nojunk] [--platform NAME] FILE
// prints one line per token up to and including the first end-of-text token.

#include "PasParser.Lexer.h"
#include "PasParser.Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: pasparse --tokens [--nojunk] [--platform NAME] FILE\n";
    return 2;
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// Reads the whole file; on failure returns the reason (a directory is refused by the read).
bool ReadFile(const std::string &path, std::string &bytes, std::string &error)
{
    const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.append(chunk, n);
    if (std::ferror(f.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::u16string DecodeFile(const std::string &bytes)
{
    pas::TextEncoding enc;
    const std::size_t bom = pas::DetectByteOrderMark(bytes, enc);
    return pas::DecodeBytes(std::string_view(bytes).substr(bom), enc);
}

// Characters other than the escaped ones are converted in runs, so that a surrogate pair
// stays one character.
std::string Escape(std::u16string_view text)
{
    std::string out;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char *escape = nullptr;
        switch (text[i]) {
        case '\r': escape = "\\r"; break;
        case '\n': escape = "\\n"; break;
        case '\t': escape = "\\t"; break;
        case '\\': escape = "\\\\"; break;
        default: continue;
        }
        pas::AppendUtf8(out, text.substr(runStart, i - runStart));
        out += escape;
        runStart = i + 1;
    }
    pas::AppendUtf8(out, text.substr(runStart));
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
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::cerr << "pasparse: cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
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
    std::string error;
    if (!ReadFile(file, bytes, error)) {
        std::cerr << "pasparse: cannot read " << file << ": " << error << "\n";
        return 2;
    }
    return PrintTokens(DecodeFile(bytes), noJunk, pas::Utf8ToUtf16(platform));
}
