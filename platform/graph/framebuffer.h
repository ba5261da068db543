// A screen of palette indices, row by row from the top-left pixel.
// The program's screen is 1024 x 768; tests use small ones to pin pixel conventions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

class Framebuffer {
  public:
    Framebuffer(int width = kScreenWidth, int height = kScreenHeight)
        : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
    // Sets one pixel; points off the screen are clipped away.
    void plot(int x, int y, std::uint8_t colour) {
        if (contains(x, y)) pixels_[index(x, y)] = colour;
    }

    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::span<const std::uint8_t> row(int y) const {
        return std::span(pixels_).subspan(index(0, y), std::size_t(width_));
    }
    std::span<std::uint8_t> row(int y) {
        return std::span(pixels_).subspan(index(0, y), std::size_t(width_));
    }

  private:
    std::size_t index(int x, int y) const {
        return std::size_t(y) * std::size_t(width_) + std::size_t(x);
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace qv
