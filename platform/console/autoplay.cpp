#include "platform/console/autoplay.h"

#include <array>

namespace qv {
namespace {

constexpr unsigned kFiguresPerRound = 10;

// The key values it presses: Enter on the highlighted item first (when it begins on the
// menu), then in every step
// Right (0 and its scan code, as ReadKey hands out an arrow key) and Enter.
constexpr std::array<std::uint8_t, 4> kKeys{13, 0, 77, 13};

}  // namespace

std::span<const std::uint8_t> Autoplay::step_keys() const {
    const std::span<const std::uint8_t> keys(kKeys);
    return steps_done_ == 0 && from_ == From::Menu ? keys.first(1) : keys.subspan(1);
}

std::optional<Autoplay::Press> Autoplay::next() const {
    if (position_ == 0) {
        if (stopped_) return std::nullopt;
        if (round_played()) return std::nullopt;
    }
    return Press{.code = step_keys()[position_], .hold_ms = position_ == 0 ? hold_ms_ : 0};
}

bool Autoplay::round_played() const {
    return length_ == Length::OneRound && steps_done_ == kFiguresPerRound;
}

void Autoplay::pressed() {
    if (++position_ < step_keys().size()) return;
    position_ = 0;
    ++steps_done_;
}

void Autoplay::play_on(From from) {
    stopped_ = false;
    if (position_ != 0) return;
    from_ = from;
    steps_done_ = 0;
}

}  // namespace qv
