/*
 * Reads a list of paths, parses each file on one thread with a large stack and keeps each file's
 * first message, while the calling thread acts as watchdog over that parse. The two share a
 * Progress record under its mutex: the parser stores the index and start time of each file and
 * notifies, and the watcher waits until that start plus the watchdog time, ending the process when
 * a file outlasts it. Only after the parser is joined are the messages counted, the totals printed
 * and, when asked, the most frequent messages ranked.
 */
#include "Summary.h"

#include "Check.h"
#include "PasParser.Thread.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace pasparse {
namespace {

// A trailing CR is cut so CRLF lists read the same, and blank lines, including lone "\r" lines,
// are skipped; false only when the file cannot be opened or a read fails, not at end of file.
bool ReadLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return !in.bad();
}

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

// A folder opens but fails to read, so it is refused like any unreadable file.
bool ReadBytes(const std::string &path, std::string &bytes)
{
    const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    // 64 KiB chunks are appended until fread returns 0; ferror then tells a failed read from end
    // of file.
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.append(chunk, n);
    return !std::ferror(f.get());
}

// The first message of one file, or nothing when it parsed; its XML goes to xml.
std::string FirstMessage(const std::string &path, const std::string &platform, std::string &xml)
{
    try {
        std::string bytes;
        if (!ReadBytes(path, bytes))
            return "cannot read file";
        // The same xml string serves every file of the run, so its memory is reused.
        const CheckResult result = ParseSource(bytes, platform, xml, false);
        return result.ok ? std::string() : result.message;
    } catch (const std::bad_alloc &) {
        return OutOfMemory().message;
    } catch (const std::exception &e) {
        return std::string("parse failed: ") + e.what();
    }
}

// What the parsing thread shares with the watchdog.
struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    // Both current and started are written together under the mutex, so the watcher always
    // computes a deadline for the file it reads.
    std::size_t current = 0; // index of the file being parsed
    std::chrono::steady_clock::time_point started;
    bool done = false;
};

} // namespace

int RunSummary(const SummaryOptions &options, std::ostream &out, std::ostream &err)
{
    std::vector<std::string> files;
    if (!ReadLines(options.listFile, files)) {
        err << "pasparse: cannot read list " << options.listFile << '\n';
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    // Sized up front so the parser writes only its own slot; the calling thread reads them only
    // after join.
    std::vector<std::string> firstMessages(files.size());
    Progress progress;
    progress.started = start;
    // One thread with a large stack parses every file.
    std::thread parser([&] {
        pas::RunWithLargeStack([&] {
        std::string xml;
        for (std::size_t i = 0; i < files.size(); ++i) {
            {
                std::lock_guard lock(progress.mutex);
                progress.current = i;
                // Each file's deadline counts from its own start; before the first update it
                // counts from the run's start.
                progress.started = std::chrono::steady_clock::now();
            }
            progress.changed.notify_all();
            firstMessages[i] = FirstMessage(files[i], options.platform, xml);
        }
        });
        {
            std::lock_guard lock(progress.mutex);
            // Set only after the whole loop, so the watcher waits until every file is parsed.
            progress.done = true;
        }
        progress.changed.notify_all();
    });

    {
        std::unique_lock lock(progress.mutex);
        while (!progress.done) {
            // The snapshot lets the predicate tell a move to the next file from a spurious wake.
            // With a 10000 ms watchdog and file 3 started at t, the wait ends at t+10 s; if
            // current is still 3 and done is false, file 3 is named.
            const std::size_t watched = progress.current;
            const auto deadline = progress.started + options.watchdog;
            const bool moved = progress.changed.wait_until(lock, deadline, [&] {
                return progress.done || progress.current != watched;
            });
            if (!moved) {
                // A parse cannot be interrupted: name the file and end the whole run.
                out.flush();
                err << "pasparse: " << files[watched] << ": parse runs past "
                    << options.watchdog.count() << " ms\n";
                err.flush();
                // _Exit ends at once without unwinding, so the running parser thread is never
                // joined; the streams are flushed by hand just before because nothing flushes them
                // afterwards.
                std::_Exit(2);
            }
        }
    }
    parser.join();

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::map<std::string, int> counts;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string &message = firstMessages[i];
        if (!message.empty()) {
            ++failed;
            // Keyed by the message text, so the map holds the messages in text order.
            ++counts[message];
            if (options.failures)
                err << files[i] << ": " << message << '\n';
        }
    }
    out << "files=" << files.size() << " ok=" << files.size() - failed << " failed=" << failed
        << " ms=" << ms.count() << '\n';
    if (options.clusters) {
        // The vector comes out of the map in text order, and stable_sort keeps that order among
        // equal counts.
        std::vector<std::pair<std::string, int>> ranked(counts.begin(), counts.end());
        // Most frequent first; equal counts in message order, so the output is stable.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        if (ranked.size() > ClusterCount)
            ranked.resize(ClusterCount);
        for (const auto &[message, count] : ranked)
            out << count << '\t' << message << '\n';
    }
    out.flush();
    // Returns 0 whatever number of files failed; only an unreadable list or the watchdog gives 2.
    return 0;
}

} // namespace pasparse
