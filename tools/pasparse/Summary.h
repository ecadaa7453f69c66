#pragma once
// Parses every file of a list and sums up: how many parsed, how many failed, how long it
// took and, on request, which first messages were the most frequent. A watchdog makes a
// parse that hangs end the run instead of passing unnoticed.

#include <chrono>
#include <iosfwd>
#include <string>

namespace pasparse {

struct SummaryOptions {
    std::string listFile; // one path a line
    std::string platform = "MSWINDOWS";
    bool clusters = false;
    bool failures = false; // name each failed file with its first message
    std::chrono::milliseconds watchdog{10000};
};

inline constexpr int ClusterCount = 20;

// Prints "files=N ok=N failed=N ms=N" and, with clusters, the most frequent first messages
// as "COUNT<tab>MESSAGE" lines; with failures, each failed file as "FILE: MESSAGE" on err. Returns 0 when the run completes, whatever failed to parse;
// 2 when the list cannot be read. A parse that runs past the watchdog is named on err and
// ends the process at once with status 2.
int RunSummary(const SummaryOptions &options, std::ostream &out, std::ostream &err);

} // namespace pasparse
