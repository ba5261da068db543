#include "platform/backends/window_icon.h"

#include "window_icon_cardinals.h"

namespace qv {

std::span<const unsigned long> window_icon() {
    return kWindowIconCardinals;
}

}  // namespace qv
