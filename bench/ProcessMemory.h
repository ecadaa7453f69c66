#pragma once
// Memory figures of one process, and the benchmark program run again as a child process of its
// own, so that a figure such as the peak resident size belongs to one scenario alone.
//
// The peak is the kernel's high-water mark of the process (VmHWM); ResetPeak lowers it to the
// present resident size, so that one process can report the peaks of phases one after another.
// The peak a parent is told of through its child's resource usage would not do: it starts from
// the parent's own peak, as the child was spawned from its memory.

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace qbbench {

inline std::string ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A size line of a process's status ("VmHWM:", "VmRSS:") in KiB, of this process unless a
// process id is given; -1 when there is none.
inline long StatusKiB(std::string_view field, const std::string &process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stol(line.substr(field.size()));
    return -1;
}

inline long PeakKiB(const std::string &process = "self")
{
    return StatusKiB("VmHWM:", process);
}

inline long ResidentKiB()
{
    return StatusKiB("VmRSS:");
}

// Lowers the peak to the present resident size; False where the kernel does not allow it.
inline bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct ChildRun {
    bool ok = false;
    // What the child wrote on its standard output.
    std::string output;
    double seconds = 0;
};

// Runs this program again with the arguments, its standard output going to the report file;
// ok when it exits with 0 and wrote something.
inline ChildRun RunSelf(const std::vector<std::string> &arguments, const std::filesystem::path &report)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> owned = arguments;
    std::vector<char *> argv{self.data()};
    for (std::string &argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return {};
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::string output = ReadAll(report);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !output.empty();
    return {ok, std::move(output), elapsed.count()};
}

} // namespace qbbench
