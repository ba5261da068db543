// Holds a drawing program back to the period clock on a display: the screen is shown
// once per display frame, and never before the work drawn on it would have been done on
// the reference PC at the chosen speed. The session asks for the frames to go through
// after each drawing call and sleeps until each of them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pace/frame_grid.h"
#include "platform/pace/paced_time.h"
#include "platform/pace/period_clock.h"
#include "platform/pace/speed.h"

namespace qv {

class Pacer {
  public:
    Pacer(Speed speed, std::uint64_t frame_ms) : time_(speed), grid_(double(frame_ms)) {}

    // The work done so far (up to period time `period_ms`) is due now, the wall-clock
    // time `now_ms`; frames follow from now.
    void start(std::uint64_t now_ms, double period_ms);

    // A frame the program waits for before it goes on drawing: when it is, and whether it
    // shows the screen (the last frame before the screen is due) or only takes in events
    // while the earlier picture stays.
    struct Frame {
        std::uint64_t at_ms;
        bool show;
    };
    // When the program or the display has fallen behind, by more than a frame, the time
    // lost is dropped rather than made up in a rush: the screen is due now.
    void catch_up(std::uint64_t now_ms, double period_ms);

    // The next frame to wait for, or none when the screen is not due beyond the next
    // frame.
    std::optional<Frame> next_frame(double period_ms);

    // Whether the work done up to `period_ms` is due at the next frame or later: only then
    // is there a frame to wait for, and the wall clock worth reading.
    bool reaches_next_frame(double period_ms) const { return time_.due(period_ms) >= grid_.next(); }
    // While the period clock's cycles stay below this, the work does not reach the next
    // frame: a check that needs neither the period time nor the speed.
    std::uint64_t quiet_below_cycles() const { return quiet_below_cycles_; }

    // A present has just ended. A slow present moves the next frame on, so that presents
    // never follow each other back to back; half a frame keeps a present that waits for
    // the display's refresh on every refresh.
    void presented(std::uint64_t now_ms);

    // The time of the next frame: once next_frame has no more, the screen is due by then.
    std::uint64_t next_frame_ms() const;

    // A new speed at wall-clock time `now_ms`, with the work done up to `period_ms`: the
    // screen not yet due (the call being held) takes the rest of its time at the new
    // speed. Returns the period time due now, from where the new speed counts.
    double set_speed(Speed speed, std::uint64_t now_ms, double period_ms) {
        const double due_now = time_.set_speed(speed, double(now_ms), period_ms);
        update_quiet_bound();
        return due_now;
    }
    Speed speed() const { return time_.speed(); }

  private:
    // Follows every change of the time or the frames.
    void update_quiet_bound() {
        quiet_below_cycles_ = cycles_surely_before(time_.period_surely_before(grid_.next()));
    }

    PacedTime time_;
    FrameGrid grid_;
    std::uint64_t quiet_below_cycles_ = 0;
};

}  // namespace qv
