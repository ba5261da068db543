// The period clock laid onto another clock (the wall clock, a recording's timeline) at a
// speed: the work done up to period time p is due at origin + (p - period_at_origin) /
// speed. At max speed everything is due at the origin.
#pragma once

#include <cmath>

#include "platform/pace/speed.h"

namespace qv {

class PacedTime {
  public:
    explicit PacedTime(Speed speed) : speed_(speed) {}

    // When the work done up to period time `period_ms` is due.
    double due(double period_ms) const {
        if (speed_.is_max()) return origin_;
        return origin_ + (period_ms - period_at_origin_) / speed_.factor();
    }

    // From now on the work done up to `period_ms` is due at `at`.
    void restart(double at, double period_ms) {
        origin_ = at;
        period_at_origin_ = period_ms;
    }

    // A new speed from `now` on, with the work done up to `period_ms`. What is due by now
    // keeps its time; the rest, the work not yet due (a drawing call being held back to
    // its time), takes what is left of its time at the new speed. Returns the period time
    // due now, from where the new speed counts (`period_ms` when all of it is due).
    double set_speed(Speed speed, double now, double period_ms) {
        double from = period_ms;
        if (!speed_.is_max() && now < due(period_ms)) {
            from = period_at_origin_ + (now - origin_) * speed_.factor();
            restart(now, from);
        } else {
            restart(due(period_ms), period_ms);
        }
        speed_ = speed;
        return from;
    }

    // A new speed for the work still to come, counted from period time `period_ms`; what
    // is done by then keeps its time.
    void set_speed(Speed speed, double period_ms) {
        restart(due(period_ms), period_ms);
        speed_ = speed;
    }

    Speed speed() const { return speed_; }

    // A period time below which the work done is surely due before `at`, the rounding of
    // due() allowed for: the exact bound less a margin far beyond that rounding.
    double period_surely_before(double at) const {
        if (speed_.is_max()) return origin_ < at ? HUGE_VAL : -HUGE_VAL;
        const double bound = period_at_origin_ + (at - origin_) * speed_.factor();
        const double scale = std::abs(period_at_origin_) + std::abs(bound) +
                             (std::abs(origin_) + std::abs(at)) * speed_.factor();
        return bound - scale * 1e-12;
    }

  private:
    Speed speed_;
    double origin_ = 0;
    double period_at_origin_ = 0;
};

}  // namespace qv
