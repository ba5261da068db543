// Feeds a recording the run as a user would have seen it at the chosen speed: frames at
// 25 per second of period time over the speed, and a pause at each wait for a key. The
// recording's clock is its own, so a run without a display records as fast as the
// machine goes and the same keys give the same frames.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/graph/framebuffer.h"
#include "platform/pace/frame_grid.h"
#include "platform/pace/paced_time.h"
#include "platform/recording.h"

namespace qv {

class RecordingTimeline {
  public:
    static constexpr double kFrameMs = 40;  // 25 frames per second
    // The longest a frame shows: what a GIF frame's delay can say, 65535 centiseconds.
    // A longer pause (a single drawing call that took longer at a slow speed) is cut to
    // this, and the recording goes on from there.
    static constexpr std::uint64_t kLongestFrameMs = 655'350;

    // The recording starts now, with graphics mode just open.
    // Its first frame is the screen at the first key read: the start screen comes up at
    // once, as on the display, and the drawing after that key takes its time.
    RecordingTimeline(Recording& recording, Speed speed);

    // After a drawing call: the screen as drawn up to period time `period_ms`.
    void drew(const Framebuffer& screen, double period_ms);

    // A drawing call has changed the screen, and its frame waits for drew() until the
    // call has been held back to its time (a speed key meanwhile re-times it); should the
    // run end before, its last frame still shows the change.
    void changed() {
        changed_ = true;
        drawn_since_key_ = true;
    }

    void set_speed(Speed speed, double period_ms) { time_.set_speed(speed, period_ms); }

    // A key is about to be read: the screen shows as it is. A read with nothing drawn
    // since the one before (the second half of an extended key) is no new wait.
    void key_read(const Framebuffer& screen, double period_ms);

    // The key has come after a wait of `pause_ms`; the drawing goes on from period
    // time `period_ms`.
    void key_taken(std::uint64_t pause_ms, double period_ms);

    // The run ends: its last frame is the screen as it is, shown for `hold_ms` where the
    // run keeps it a set while (the last figure of an autoplay round), else as the
    // recording holds its last frame.
    void end(const Framebuffer& screen, double period_ms,
             std::optional<std::uint64_t> hold_ms = std::nullopt);

  private:
    void show(const Framebuffer& screen, double at);
    // When the drawing done by period time `period_ms` shows: at 0 before the first key.
    double due(double period_ms) const { return key_was_read_ ? time_.due(period_ms) : 0; }

    Recording& recording_;
    PacedTime time_;
    FrameGrid grid_{kFrameMs};
    bool changed_ = true;  // the screen differs from the last frame (or there is none)
    bool drawn_since_key_ = true;
    bool waiting_ = false;  // this key read is a wait
    bool key_was_read_ = false;
    std::uint64_t last_frame_ms_ = 0;
    double cut_ms_ = 0;  // the time cut from pauses longer than a frame can show
};

}  // namespace qv
