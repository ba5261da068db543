// What both X back ends of the window module wait with: a monotonic clock in milliseconds,
// the emptying of the pipe that the signal handlers write to, and the sleep between frames.
#pragma once

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

// Sleeps until monotonic_ms() reaches deadline_ms, or until a signal arrives (true then),
// watching only the signal pipe (none: -1): what the server sends meanwhile waits in the
// connection for the next poll, so a frame's sleep wakes once, at its end.
inline bool sleep_until_signal(int wake_fd, std::uint64_t deadline_ms) {
    for (std::uint64_t now = monotonic_ms(); now < deadline_ms; now = monotonic_ms()) {
        pollfd pipe{wake_fd, POLLIN, 0};
        const int wait_ms = int(std::min<std::uint64_t>(deadline_ms - now, 1000));
        if (::poll(&pipe, wake_fd >= 0 ? 1 : 0, wait_ms) > 0 && (pipe.revents & POLLIN) != 0) {
            drain(wake_fd);
            return true;
        }
    }
    return false;
}

}  // namespace qv
