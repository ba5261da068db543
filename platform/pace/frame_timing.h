// When the screen goes to an interactive display. While a figure draws it is shown once
// per display frame; from the first key read on, at a speed other than max, the drawing
// is also held back to the period clock (the pacer) and the frames are the pacer's. The
// session asks this whether a present is due and tells it when one has ended.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pace/pacer.h"
#include "platform/pace/speed.h"

namespace qv {

class FrameTiming {
  public:
    // An interactive display with frames of `frame_ms` opened at wall-clock time `now_ms`,
    // with the work done up to period time `period_ms`: the screen counts as shown now.
    void open(Speed speed, std::uint64_t frame_ms, std::uint64_t now_ms, double period_ms);
    // There is no interactive display (none yet, closed, or one that shows nothing).
    void close() { pacer_.reset(); }
    bool has_display() const { return pacer_.has_value(); }

    // The drawing is held back to the period clock: on a display, from the first key read
    // on, at a speed other than max.
    bool paced() const { return pacer_ && key_was_read_ && !pacer_->speed().is_max(); }

    // Unpaced: a display frame has gone by since the screen was last shown.
    bool frame_over(std::uint64_t now_ms) const { return now_ms - shown_ms_ >= frame_ms_; }

    // A present has just ended at `now_ms`: the next frame counts from its end, so that a
    // slow present cannot take every frame. A paced present also moves the pacer's frames.
    void presented(std::uint64_t now_ms, bool paced);

    // A wait for input ended at `now_ms` with nothing drawn meanwhile: the display has
    // shown the screen as it is all along, so the next frame counts from now.
    void waited(std::uint64_t now_ms) { shown_ms_ = now_ms; }

    // A key has been read at `now_ms` with the work done up to `period_ms`. At the first
    // key, and after a wait, the drawing starts afresh from now.
    void key_taken(std::uint64_t now_ms, double period_ms, bool after_wait);

    // The pacer's frames, paced: see Pacer.
    void catch_up(std::uint64_t now_ms, double period_ms) { pacer_->catch_up(now_ms, period_ms); }
    std::optional<Pacer::Frame> next_frame(double period_ms) {
        return pacer_->next_frame(period_ms);
    }
    bool reaches_next_frame(double period_ms) const {
        return pacer_->reaches_next_frame(period_ms);
    }
    // The work done up to `cycles` of the period clock surely does not reach the next
    // frame: the common case, told without the period time.
    bool surely_before_next_frame(std::uint64_t cycles) const {
        return cycles < pacer_->quiet_below_cycles();
    }
    std::uint64_t next_frame_ms() const { return pacer_->next_frame_ms(); }

    // A new speed at `now_ms`, with a display; returns the period time due now.
    double set_speed(Speed speed, std::uint64_t now_ms, double period_ms) {
        return pacer_->set_speed(speed, now_ms, period_ms);
    }

  private:
    std::optional<Pacer> pacer_;  // with an interactive display
    std::uint64_t frame_ms_ = 0;
    std::uint64_t shown_ms_ = 0;  // when the display last showed the screen as it is
    bool key_was_read_ = false;
};

}  // namespace qv
