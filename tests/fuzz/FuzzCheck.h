#pragma once
// What every fuzz target shares: a failed property stops the run the way a crash does, so
// that libFuzzer saves the input and the replay driver fails.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qbfuzz {

inline void Require(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", property);
        std::abort();
    }
}

inline std::string_view Bytes(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

} // namespace qbfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
