#include "platform/backends/window_icon.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "window_icon_cardinals.h"

namespace qv {

void set_window_icon(Display* display, Window window, Atom property) {
    const std::span<const std::uint32_t> icon = kWindowIconCardinals;
    // The window is not mapped yet, so nobody reads the property before its last piece.
    std::array<unsigned long, 2048> piece{};
    int mode = PropModeReplace;
    for (std::size_t at = 0; at < icon.size(); at += piece.size()) {
        const std::size_t count = std::min(piece.size(), icon.size() - at);
        std::copy_n(icon.begin() + std::ptrdiff_t(at), count, piece.begin());
        XChangeProperty(display, window, property, XA_CARDINAL, 32, mode,
                        reinterpret_cast<const unsigned char*>(piece.data()), int(count));
        mode = PropModeAppend;
    }
}

}  // namespace qv
