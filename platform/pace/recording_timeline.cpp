#include "platform/pace/recording_timeline.h"

#include <algorithm>
#include <cmath>

namespace qv {

RecordingTimeline::RecordingTimeline(Recording& recording, Speed speed)
    : recording_(recording), time_(speed) {}

void RecordingTimeline::drew(const Framebuffer& screen, double period_ms) {
    changed();
    // At max speed, and before the first key, drawing takes no time: the screen shows at
    // the next key read.
    if (time_.speed().is_max() || !key_was_read_) return;
    if (const auto frame = grid_.take_frame_for(due(period_ms))) show(screen, *frame);
}

void RecordingTimeline::key_read(const Framebuffer& screen, double period_ms) {
    waiting_ = drawn_since_key_;
    drawn_since_key_ = false;
    if (changed_) show(screen, due(period_ms));
}

void RecordingTimeline::key_taken(std::uint64_t pause_ms, double period_ms) {
    if (!waiting_) return;  // the first key read is always a wait
    waiting_ = false;
    const double resume = due(period_ms) + double(pause_ms);
    key_was_read_ = true;
    time_.restart(resume, period_ms);
    grid_.restart(resume);
}

void RecordingTimeline::end(const Framebuffer& screen, double period_ms,
                            std::optional<std::uint64_t> hold_ms) {
    if (changed_) show(screen, due(period_ms));
    if (hold_ms) recording_.end(last_frame_ms_ + std::min(*hold_ms, kLongestFrameMs));
}

void RecordingTimeline::show(const Framebuffer& screen, double at) {
    // Whole milliseconds, never going back, and never further on than a frame can show.
    const double latest = double(last_frame_ms_ + kLongestFrameMs);
    const double time = std::max(double(last_frame_ms_), std::floor(at - cut_ms_));
    if (time > latest) cut_ms_ += time - latest;
    last_frame_ms_ = std::uint64_t(std::min(time, latest));
    recording_.frame(screen, last_frame_ms_);
    changed_ = false;
}

}  // namespace qv
