// Autoplay: a key source that plays the menu by itself. It presses Enter on the highlighted
// item, and after each figure Right and Enter again, as a user would type them; the
// screen stays a while before the first key of each step, and the rest of the step
// follows at once. Only the keys it presses reach the program, so a run with autoplay
// reads exactly the keys of the equivalent key script (`Enter Right Enter ...`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv {

class Autoplay {
  public:
    // How far it plays: one round (ten figures from the highlighted one), or on and on
    // until the user acts.
    enum class Length { OneRound, UntilStopped };

    Autoplay(std::uint64_t hold_ms, Length length) : hold_ms_(hold_ms), length_(length) {}

    // A key value it presses, and how long the screen stays before it.
    struct Press {
        std::uint8_t code;
        std::uint64_t hold_ms;
    };

    // The next press, or none once the round is played or autoplay was stopped.
    std::optional<Press> next() const;

    // The press that next() gave has been read.
    void pressed();

    // The user acted: no new step begins. A step already begun (Right read, its Enter not
    // yet) is finished, so that the highlight stays on the figure shown.
    void stop() { stopped_ = true; }

    // True until it is stopped or has played its round.
    bool playing() const { return !stopped_ && next().has_value(); }

  private:
    std::uint64_t hold_ms_;
    Length length_;
    unsigned steps_done_ = 0;   // each step ends with an Enter: figures drawn so far
    std::size_t position_ = 0;  // keys of the current step read so far
    bool stopped_ = false;
};

}  // namespace qv
