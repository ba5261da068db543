/*
 * Opening always builds a new pacer, but key_was_read_ survives it, so a display opened later can
 * be paced immediately.
 */
#include "platform/pace/frame_timing.h"

namespace qv {

void FrameTiming::open(Speed speed, std::uint64_t frame_ms, std::uint64_t now_ms,
                       double period_ms) {
    frame_ms_ = frame_ms;
    shown_ms_ = now_ms;
    pacer_.emplace(speed, frame_ms);
    pacer_->start(now_ms, period_ms);
}

void FrameTiming::presented(std::uint64_t now_ms, bool paced) {
    shown_ms_ = now_ms;
    if (paced) pacer_->presented(now_ms);
}

void FrameTiming::key_taken(std::uint64_t now_ms, double period_ms, bool after_wait) {
    // After the first key, one taken without waiting leaves the pacer's schedule untouched.
    if (pacer_ && (after_wait || !key_was_read_)) pacer_->start(now_ms, period_ms);
    key_was_read_ = true;
}

}  // namespace qv
