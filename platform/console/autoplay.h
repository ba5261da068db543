// Autoplay: a key source that plays the menu by itself. It presses Enter on the highlighted
// item (begun on a finished figure, it goes straight on to the next), and after each
// figure Right and Enter again, as a user would type them; the
// screen stays a while before the first key of each step, and the rest of the step
// follows at once. Only the keys it presses reach the program, so a run with autoplay
// reads exactly the keys of the equivalent key script (`Enter Right Enter ...`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qv {

class Autoplay {
  public:
    // How far it plays: one round (ten figures from the highlighted one), or on and on
    // until the user acts.
    enum class Length { OneRound, UntilStopped };

    // What the screen shows where it begins: the menu, where its first step is Enter, or
    // a finished figure, where every step is Right and Enter.
    enum class From { Menu, Figure };

    Autoplay(std::uint64_t hold_ms, Length length, From from = From::Menu)
        : hold_ms_(hold_ms), length_(length), from_(from) {}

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

    // Plays again after stop(), its steps counted afresh from `from`; a step still being
    // finished goes on as it was.
    void play_on(From from);

    // True until it is stopped or has played its round.
    bool playing() const { return !stopped_ && next().has_value(); }

    // It has played its one round to the end.
    bool round_played() const;

    // How long the screen stays before each step.
    std::uint64_t hold_ms() const { return hold_ms_; }

  private:
    // The keys of the current step.
    std::span<const std::uint8_t> step_keys() const;

    std::uint64_t hold_ms_;
    Length length_;
    From from_;
    unsigned steps_done_ = 0;   // each step ends with an Enter: figures drawn so far
    std::size_t position_ = 0;  // keys of the current step read so far
    bool stopped_ = false;
};

}  // namespace qv
