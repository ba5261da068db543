// The page's canvas as a picture of the screen: converts the screen's colour indices
// through the display palette into canvas pixels and puts them on the canvas. Under
// Node.js, where there is no canvas, showing does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graph/framebuffer.h"

namespace qv {

class PageCanvas {
  public:
    PageCanvas();

    // Puts the screen on the canvas, unless the canvas shows that screen already; tells
    // the page which part changed.
    void show(const Framebuffer& screen);

  private:
    std::array<std::uint32_t, 256> palette_;
    std::optional<Framebuffer> shown_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace qv
