// The drawing speed relative to the reference PC, as the user sets it: a factor (2 is
// twice as fast) or max, full speed without pacing. The speed keys halve and double it
// between 1/64 and 64, and go from 64 to max and back.
#pragma once

#include <string>

namespace qv {

class Speed {
  public:
    // factor > 0; 0 (or less) means max.
    explicit Speed(double factor) : factor_(factor > 0 ? factor : 0) {}
    static Speed max() { return Speed(0); }

    bool is_max() const { return factor_ == 0; }
    double factor() const { return factor_; }  // 0 at max

    Speed slower() const;
    Speed faster() const;

    // "1×", "2×", "1/4×", "1.5×", "max".
    std::string label() const;

  private:
    double factor_;
};

}  // namespace qv
