#pragma once
// Parses a file's bytes into a syntax tree and tells whether it parsed without error, or
// where and why it stopped.

#include <string>
#include <string_view>

namespace pasparse {

struct CheckResult {
    bool ok = true;
    int line = 0;
    int column = 0;
    std::string message; // UTF-8
    std::string xml;     // the syntax-tree XML (UTF-8) when asked for and the parse succeeded
    // The parse stopped for want of memory, not at a place in the text.
    bool outOfMemory = false;
};

// Builds the syntax tree on a thread with a large stack, with the platform symbol and the
// fixed symbols defined, and writes it as XML, formatted as asked; the first syntax error
// ends the parse. With keepXml false the XML is written and dropped.
CheckResult CheckSource(std::string_view bytes, const std::string &platform, bool keepXml, bool formatted);

// The same on the calling thread, which must have a large stack; for runs that parse many
// files on one such thread. The XML is written into xml, replacing its text: a run keeps one
// string for every file and so reuses its memory.
CheckResult ParseSource(std::string_view bytes, const std::string &platform, std::string &xml, bool formatted);

// The verdict on a file that did not fit into memory.
CheckResult OutOfMemory();

// "OK", "out of memory", or "[line, col] message".
std::string FormatResult(const CheckResult &result);

} // namespace pasparse
