#pragma once
// Lowers the largest file the process may write while it lives, so that writes fail part of the
// way: the one failure of a cache-file write a test can bring about as any user.

#include <csignal>

#include <sys/resource.h>

namespace citest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int);
};

} // namespace citest
