// What both X back ends of the window module wait with: a monotonic clock in milliseconds
// and the emptying of the pipe that the signal handlers write to.
#pragma once

#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace qv {

inline std::uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

// Empties the signal pipe; the notes themselves wait for the session's look.
inline void drain(int fd) {
    std::array<char, 64> bytes{};
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

}  // namespace qv
