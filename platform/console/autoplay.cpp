#include "platform/console/autoplay.h"

#include <array>
#include <span>

namespace qv {
namespace {

constexpr unsigned kFiguresPerRound = 10;

// The key values it presses: Enter on the highlighted item at first, then in every step
// Right (0 and its scan code, as ReadKey hands out an arrow key) and Enter.
constexpr std::array<std::uint8_t, 4> kKeys{13, 0, 77, 13};

std::span<const std::uint8_t> step_keys(unsigned steps_done) {
    const std::span<const std::uint8_t> keys(kKeys);
    return steps_done == 0 ? keys.first(1) : keys.subspan(1);
}

}  // namespace

std::optional<Autoplay::Press> Autoplay::next() const {
    if (position_ == 0) {
        if (stopped_) return std::nullopt;
        if (length_ == Length::OneRound && steps_done_ == kFiguresPerRound) return std::nullopt;
    }
    return Press{.code = step_keys(steps_done_)[position_],
                 .hold_ms = position_ == 0 ? hold_ms_ : 0};
}

void Autoplay::pressed() {
    if (++position_ < step_keys(steps_done_).size()) return;
    position_ = 0;
    ++steps_done_;
}

}  // namespace qv
