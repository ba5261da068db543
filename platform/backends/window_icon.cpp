#include "platform/backends/window_icon.h"

#include <iterator>

#include "window_icon_cardinals.h"

namespace qv {

std::vector<unsigned long> window_icon() {
    return {std::begin(kWindowIconCardinals), std::end(kWindowIconCardinals)};
}

}  // namespace qv
