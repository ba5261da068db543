// Frames at a fixed interval on some clock. A frame shows the screen as it is due at the
// frame's time, so the screen drawn up to a time `due` belongs to the last frame at or
// before it; the frames before that one show what was there before.
#pragma once

#include <cmath>
#include <optional>

namespace qv {

class FrameGrid {
  public:
    explicit FrameGrid(double interval_ms) : interval_(interval_ms) {}

    double interval() const { return interval_; }

    // The time of the next frame.
    double next() const { return next_; }
    void restart(double at) { next_ = at; }
    void advance() { next_ += interval_; }

    // The last frame at or before `due`, if it has not been passed yet; the grid moves
    // beyond it.
    std::optional<double> take_frame_for(double due) {
        if (due < next_) return std::nullopt;
        const double frame = next_ + std::floor((due - next_) / interval_) * interval_;
        next_ = frame + interval_;
        return frame;
    }

  private:
    double interval_;
    double next_ = 0;
};

}  // namespace qv
