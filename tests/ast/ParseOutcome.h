#pragma once
// Runs a whole-file parse the way the tools do (on a large stack) and reduces it to what
// the grammar tables compare: "OK", or the first error as "[line, col] message".

#include "ParserTestHarness.h"
#include "PasParser.Thread.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace pastest {

// One row of a table of whole files: a name for the test's title, the source, and what
// FirstError gives for it.
struct FileCase {
    const char *name;
    const char *source;
    const char *expected; // "OK" or "[line, col] first message"
};

inline std::ostream &operator<<(std::ostream &os, const FileCase &c) { return os << c.name; }

inline std::string FormatError(int line, int col, const std::string &message)
{
    return "[" + std::to_string(line) + ", " + std::to_string(col) + "] " + message;
}

inline std::string FirstError(RecordingParser &p, std::string_view source)
{
    std::string fatal;
    pas::RunWithLargeStack([&] {
        try {
            p.Parse(source);
        } catch (const pas::ESyntaxError &e) {
            fatal = FormatError(e.PosXY().Y, e.PosXY().X, S(e.Message()));
        }
    });
    for (const ParserMessage &m : p.Messages)
        if (m.type == pas::TMessageEventType::meError)
            return FormatError(m.y, m.x, m.text);
    return fatal.empty() ? "OK" : fatal;
}

inline std::string FirstError(std::string_view source)
{
    RecordingParser p;
    return FirstError(p, source);
}

// The rule trace of a parse, keeping only the events of the named rules.
inline std::vector<std::string> TraceOf(std::string_view source,
                                        const std::vector<std::string> &rules)
{
    RecordingParser p(true);
    FirstError(p, source);
    std::vector<std::string> out;
    for (const std::string &event : p.Trace)
        if (std::find(rules.begin(), rules.end(), event.substr(1)) != rules.end())
            out.push_back(event);
    return out;
}

inline bool Traces(std::string_view source, const std::string &rule)
{
    RecordingParser p(true);
    FirstError(p, source);
    return std::find(p.Trace.begin(), p.Trace.end(), ">" + rule) != p.Trace.end();
}

} // namespace pastest
