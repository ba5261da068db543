// What both X back ends of the window module wait with: a monotonic clock in milliseconds,
// the emptying of the pipe that the signal handlers write to, and the sleep between frames.
#pragma once

#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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

// Sleeps until monotonic_ms() reaches deadline_ms, or until a signal arrives (true then):
// a signal ends the sleep, and its handler leaves a note in the pipe (none: -1). What the
// server sends meanwhile waits in the connection for the next poll, so a frame's sleep
// wakes once, at its end; a timer costs less to sleep on than a poll of the pipe. A signal
// that comes just before the sleep starts is seen at its end, a frame later at most.
inline bool sleep_until_signal(int wake_fd, std::uint64_t deadline_ms) {
    const timespec until{time_t(deadline_ms / 1000), long(deadline_ms % 1000) * 1000000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        std::array<char, 64> bytes{};
        if (wake_fd >= 0 && read(wake_fd, bytes.data(), bytes.size()) > 0) {
            drain(wake_fd);
            return true;
        }
    }
    return false;
}

}  // namespace qv
