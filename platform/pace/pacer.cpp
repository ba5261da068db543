/*
 * Work is mapped to due times and compared with the frame grid; whatever moves either must refresh
 * the quiet bound that callers test first.
 */
#include "platform/pace/pacer.h"

#include <algorithm>
#include <cmath>

namespace qv {

void Pacer::start(std::uint64_t now_ms, double period_ms) {
    time_.restart(double(now_ms), period_ms);
    grid_.restart(double(now_ms));
    update_quiet_bound();
}

void Pacer::catch_up(std::uint64_t now_ms, double period_ms) {
    const double now = double(now_ms);
    const double interval = grid_.interval();
    if (grid_.next() + interval < now) grid_.restart(now);
    if (time_.due(period_ms) + interval < now) time_.restart(now, period_ms);
    update_quiet_bound();
}

std::optional<Pacer::Frame> Pacer::next_frame(double period_ms) {
    const double due = time_.due(period_ms);
    if (due < grid_.next()) return std::nullopt;
    const double at = grid_.next();
    grid_.advance();
    update_quiet_bound();
    // Due at 120 with frames at 100 and 116, the first only takes in events and the second shows.
    return Frame{.at_ms = std::uint64_t(std::ceil(at)), .show = due < grid_.next()};
}

void Pacer::presented(std::uint64_t now_ms) {
    // With 16 ms frames, a present ending at 112 pushes the next frame from 116 to 120.
    grid_.restart(std::max(grid_.next(), double(now_ms) + grid_.interval() / 2));
    update_quiet_bound();
}

std::uint64_t Pacer::next_frame_ms() const {
    return std::uint64_t(std::ceil(grid_.next()));
}

}  // namespace qv
