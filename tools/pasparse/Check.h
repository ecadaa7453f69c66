#pragma once
// Parses a file's bytes with the plain parser and tells whether it parsed without error,
// or where and why it stopped.

#include <string>
#include <string_view>

namespace pasparse {

struct CheckResult {
    bool ok = true;
    int line = 0;
    int column = 0;
    std::string message; // UTF-8
};

// Parses on a thread with a large stack, with the platform symbol and the fixed symbols
// defined; the first error message ends the parse.
CheckResult CheckSource(std::string_view bytes, const std::string &platform);

// "OK", or "[line, col] message".
std::string FormatResult(const CheckResult &result);

} // namespace pasparse
