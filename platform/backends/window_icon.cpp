#include "platform/backends/window_icon.h"

#include <iterator>
#include <vector>

#include "window_icon_cardinals.h"

namespace qv {

std::span<const long> window_icon() {
    // Xlib takes 32-bit properties as longs; the pixels fit any long.
    static const std::vector<long> cardinals(std::begin(kWindowIconCardinals),
                                             std::end(kWindowIconCardinals));
    return cardinals;
}

}  // namespace qv
