#include "platform/pace/period_clock.h"

#include <cmath>

namespace qv {

std::uint64_t cycles_surely_before(double ms) {
    // The relative margin is far beyond the rounding of the conversions either way (2^-52
    // each), and far below the hundreds of cycles that any counted call takes.
    const double cycles = std::floor(ms * double(kReferenceCyclesPerMs) * (1 - 1e-12)) - 1;
    if (!(cycles > 0)) return 0;  // also for NaN
    if (cycles >= 0x1p63) return std::uint64_t{1} << 63;
    return std::uint64_t(cycles);
}

}  // namespace qv
