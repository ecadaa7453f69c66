// pasparse: looks at Pascal files from the command line.
//   pasparse --tokens [--nojunk] [--platform NAME] FILE
// prints one line per token up to and including the first end-of-text token;
//   pasparse --check [--platform NAME] FILE...
// parses each file and prints "FILE: OK" or "FILE: [line, col] message" for its first
// error; the exit status is 0 only when every file parsed;
//   pasparse --summary --list LISTFILE [--clusters] [--failures] [--platform NAME]
//            [--watchdog-ms N]
// parses every file named in LISTFILE and prints "files=N ok=N failed=N ms=N", then with
// --clusters the most frequent first messages; --failures names each file that failed as
// "FILE: message" on standard error; a parse running past the watchdog (10 s)
// is named on standard error and ends the run with status 2;
//   pasparse --xml [--platform NAME] [--unformatted] FILE
// prints the syntax-tree XML of FILE, or its first error as "[line, col] message" on
// standard error with status 1. --check and --summary build the tree and write its XML
// the same way, unformatted. A file that does not fit into memory gets the verdict
// "out of memory" and the run goes on.

#include "Check.h"
#include "Summary.h"
#include "PasParser.Lexer.h"
#include "PasParser.Text.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: pasparse --tokens [--nojunk] [--platform NAME] FILE\n"
                 "       pasparse --xml [--platform NAME] [--unformatted] FILE\n"
                 "       pasparse --check [--platform NAME] FILE...\n"
                 "       pasparse --summary --list LISTFILE [--clusters] [--failures] [--platform NAME]"
                 " [--watchdog-ms N]\n";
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

int CheckFiles(const std::vector<std::string> &files, const std::string &platform)
{
    bool allOk = true;
    for (const std::string &file : files) {
        std::string verdict;
        // One file that does not fit into memory is that file's verdict: its memory is freed
        // by the time it is caught, and the next file starts afresh.
        try {
            std::string bytes;
            std::string error;
            if (!ReadFile(file, bytes, error)) {
                verdict = "cannot read: " + error;
                allOk = false;
            } else {
                // Nobody reads the XML here, so it is written the way the engine writes it.
                const pasparse::CheckResult result = pasparse::CheckSource(bytes, platform, false, false);
                verdict = pasparse::FormatResult(result);
                allOk = allOk && result.ok;
            }
        } catch (const std::bad_alloc &) {
            verdict = pasparse::FormatResult(pasparse::OutOfMemory());
            allOk = false;
        } catch (const std::exception &e) {
            verdict = std::string("parse failed: ") + e.what();
            allOk = false;
        }
        std::cout << file << ": " << verdict << '\n';
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "pasparse: cannot write the output: " << std::strerror(errno) << "\n";
        return 1;
    }
    return allOk ? 0 : 1;
}

int PrintXml(const std::string &file, const std::string &platform, bool formatted)
{
    std::string bytes;
    std::string error;
    if (!ReadFile(file, bytes, error)) {
        std::cerr << "pasparse: cannot read " << file << ": " << error << "\n";
        return 2;
    }
    const pasparse::CheckResult result = pasparse::CheckSource(bytes, platform, true, formatted);
    if (!result.ok) {
        std::cerr << pasparse::FormatResult(result) << "\n";
        return 1;
    }
    std::cout << result.xml;
    std::cout.flush();
    return std::cout ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Each parse allocates and frees a whole tree; keeping freed memory in the process
    // instead of handing it back to the system after every file saves a third of the time.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool tokens = false;
    bool check = false;
    bool summary = false;
    bool xml = false;
    bool unformatted = false;
    bool noJunk = false;
    pasparse::SummaryOptions summaryOptions;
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
        else if (a == "--summary")
            summary = true;
        else if (a == "--xml")
            xml = true;
        else if (a == "--unformatted")
            unformatted = true;
        else if (a == "--list" && i + 1 < args.size())
            summaryOptions.listFile = args[++i];
        else if (a == "--clusters")
            summaryOptions.clusters = true;
        else if (a == "--failures")
            summaryOptions.failures = true;
        else if (a == "--watchdog-ms" && i + 1 < args.size()) {
            char *end = nullptr;
            const long ms = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != 0 || ms < 0)
                return Usage();
            summaryOptions.watchdog = std::chrono::milliseconds(ms);
        }
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            files.push_back(a);
    }
    if (xml) {
        if (tokens || check || summary || noJunk || files.size() != 1 || summaryOptions.clusters || summaryOptions.failures ||
            !summaryOptions.listFile.empty())
            return Usage();
        return PrintXml(files[0], platform, !unformatted);
    }
    if (unformatted)
        return Usage();
    if (summary) {
        if (tokens || check || noJunk || !files.empty() || summaryOptions.listFile.empty())
            return Usage();
        summaryOptions.platform = platform;
        return pasparse::RunSummary(summaryOptions, std::cout, std::cerr);
    }
    if (summaryOptions.clusters || summaryOptions.failures || !summaryOptions.listFile.empty())
        return Usage();
    if (tokens == check || files.empty() || (check && noJunk))
        return Usage();
    if (check)
        return CheckFiles(files, platform);
    if (files.size() != 1)
        return Usage();
    std::string bytes;
    std::string error;
    if (!ReadFile(files[0], bytes, error)) {
        std::cerr << "pasparse: cannot read " << files[0] << ": " << error << "\n";
        return 2;
    }
    return PrintTokens(DecodeFile(bytes), noJunk, pas::Utf8ToUtf16(platform));
}
