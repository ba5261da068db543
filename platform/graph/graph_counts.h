// What the graphics calls have done so far, for the pace: how many calls there were and
// how many pixels they set, along lines and text strokes or by filling. Each counter is a
// std::uint64_t with its cost in platform/pace/cycle_costs.h.
#pragma once

#include <cstdint>

namespace qv {

struct GraphCounts {
    std::uint64_t calls = 0;
    std::uint64_t line_pixels = 0;
    std::uint64_t fill_pixels = 0;
};

}  // namespace qv
