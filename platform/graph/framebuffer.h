// A screen of palette indices, row by row from the top-left pixel.
// The program's screen is 1024 x 768; tests use small ones to pin pixel conventions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace qv {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// A box of pixels by its inclusive edges; empty when left > right or top > bottom. The
// empty one made by default widens to exactly the first box added to it.
struct TouchedArea {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
    bool empty() const { return left > right || top > bottom; }
    friend bool operator==(const TouchedArea&, const TouchedArea&) = default;
};

class Framebuffer {
  public:
    Framebuffer(int width = kScreenWidth, int height = kScreenHeight)
        : width_(width),
          height_(height),
          pixels_(std::size_t(width) * std::size_t(height), 0),
          touched_{0, 0, width - 1, height - 1} {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
    // Sets one pixel; points off the screen are clipped away.
    void plot(int x, int y, std::uint8_t colour) {
        if (!contains(x, y)) return;
        pixels_[index(x, y)] = colour;
        touch({x, y, x, y});
    }

    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::span<const std::uint8_t> row(int y) const {
        return std::span(pixels_).subspan(index(0, y), std::size_t(width_));
    }
    // A row to write into: all of it counts as touched.
    std::span<std::uint8_t> row(int y) {
        touch({0, y, width_ - 1, y});
        return untouched_row(y);
    }
    // A row to write into for a writer that marks what it writes itself, with touch().
    std::span<std::uint8_t> untouched_row(int y) {
        return std::span(pixels_).subspan(index(0, y), std::size_t(width_));
    }

    // Widens the touched area to hold `area`, which lies on the screen.
    void touch(const TouchedArea& area) {
        touched_.left = std::min(touched_.left, area.left);
        touched_.top = std::min(touched_.top, area.top);
        touched_.right = std::max(touched_.right, area.right);
        touched_.bottom = std::max(touched_.bottom, area.bottom);
    }

    // The box holding every pixel written since the last call (all of a new screen), and
    // forgets it. Which pixels were written is bookkeeping for the one display that shows
    // the screen, not part of what the screen holds, so a display can take it from the
    // screen it is given to show.
    TouchedArea take_touched() const {
        const TouchedArea area = touched_;
        touched_ = {};
        return area;
    }

  private:
    std::size_t index(int x, int y) const {
        return std::size_t(y) * std::size_t(width_) + std::size_t(x);
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    mutable TouchedArea touched_;
};

}  // namespace qv
