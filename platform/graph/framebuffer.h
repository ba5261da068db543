// A screen of palette indices, row by row from the top-left pixel.
// The program's screen is 1024 x 768; tests use small ones to pin pixel conventions.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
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
    // What was touched is kept for bands of this many rows, in each band as which of 64
    // strips of columns it touched and between which of its rows: a display converts and
    // sends only those.
    static constexpr int kBandShift = 4;
    static constexpr int kBandRows = 1 << kBandShift;
    static constexpr int kBandStrips = 64;

    Framebuffer(int width = kScreenWidth, int height = kScreenHeight)
        : width_(width),
          height_(height),
          pixels_(std::size_t(width) * std::size_t(height), 0),
          touched_{0, 0, width - 1, height - 1},
          column_shift_(column_shift(width)),
          bands_(std::size_t(std::max(0, (height + kBandRows - 1) / kBandRows))) {
        mark_all_bands();
    }

    int width() const { return width_; }
    int height() const { return height_; }

    // Back to a new screen, in the memory it has: every pixel 0, all of it touched.
    void clear() {
        std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
        touched_ = {0, 0, width_ - 1, height_ - 1};
        mark_all_bands();
    }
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
        widen_box(area);
        const std::uint64_t strips =
            strip_bits(area.left >> column_shift_, area.right >> column_shift_);
        for (int band = area.top >> kBandShift; band <= area.bottom >> kBandShift; ++band) {
            bands_[std::size_t(band)].widen(
                strips, std::max(area.top, band << kBandShift),
                std::min(area.bottom, (band << kBandShift) + kBandRows - 1));
        }
    }

    // Widens the touched area to hold the pixels of a line from (x1, y1) to (x2, y2), both
    // on the screen. Within a band the line's columns are those of the straight line
    // between its end pixels over the band's rows and one more row either side, and two
    // more columns either side: every pixel of a line lies within one pixel of that
    // straight line, and the margin also covers the rounding of the arithmetic.
    void touch_line(int x1, int y1, int x2, int y2) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int left = std::min(x1, x2);
        const int right = std::max(x1, x2);
        const int first = y1 >> kBandShift;
        const int last = y2 >> kBandShift;
        if (last - first < 2) {
            touch({left, y1, right, y2});
            return;
        }
        widen_box({left, y1, right, y2});
        // Columns in 1/65536 of a pixel: over a screen's rows the slope's rounding stays
        // far within the margin.
        const std::int64_t slope = (std::int64_t{x2 - x1} << 16) / (y2 - y1);
        const std::int64_t start = std::int64_t{x1} << 16;
        const auto x_at = [&](int y) { return start + std::int64_t{y - y1} * slope; };
        for (int band = first; band <= last; ++band) {
            const int top = std::max(band << kBandShift, y1);
            const int bottom = std::min((band << kBandShift) + kBandRows - 1, y2);
            const std::int64_t a = x_at(top - 1);
            const std::int64_t b = x_at(bottom + 1);
            const int low = int(std::min(a, b) >> 16) - 2;              // rounded down
            const int high = int((std::max(a, b) + 0xffff) >> 16) + 2;  // rounded up
            widen_band(band, std::max(left, low), std::min(right, high), top, bottom);
        }
    }

    // The box holding every pixel written since the last call (all of a new screen), and
    // forgets it. Which pixels were written is bookkeeping for the one display that shows
    // the screen, not part of what the screen holds, so a display can take it from the
    // screen it is given to show. With `parts`, it also gives boxes within that one that
    // hold every pixel written, each within one band of rows, band by band from the top
    // and left to right within a band.
    TouchedArea take_touched(std::vector<TouchedArea>* parts = nullptr) const {
        const TouchedArea area = touched_;
        touched_ = {};
        if (parts != nullptr) parts->clear();
        if (area.empty()) return area;
        for (int band = area.top / kBandRows; band <= area.bottom / kBandRows; ++band) {
            Band& touched = bands_[std::size_t(band)];
            if (parts != nullptr) add_parts(touched, area, *parts);
            touched = Band{};
        }
        return area;
    }

  private:
    // The smallest shift that makes a row's columns fit in kBandStrips strips.
    static int column_shift(int width) {
        int shift = 0;
        while ((std::int64_t{width} - 1) >> shift >= kBandStrips)
            ++shift;
        return shift;
    }

    // Strips first..last (0 <= first <= last < kBandStrips) as bits.
    static std::uint64_t strip_bits(int first, int last) {
        return (~std::uint64_t{0} >> (kBandStrips - 1 - last)) & (~std::uint64_t{0} << first);
    }

    void widen_box(const TouchedArea& area) {
        touched_.left = std::min(touched_.left, area.left);
        touched_.top = std::min(touched_.top, area.top);
        touched_.right = std::max(touched_.right, area.right);
        touched_.bottom = std::max(touched_.bottom, area.bottom);
    }
    // A band's touched strips, and the first and last of its rows touched (rows of the
    // screen).
    struct Band {
        std::uint64_t strips = 0;
        int top = std::numeric_limits<int>::max();
        int bottom = -1;

        void widen(std::uint64_t more, int from, int to) {
            strips |= more;
            top = std::min(top, from);
            bottom = std::max(bottom, to);
        }
    };

    void mark_all_bands() {
        for (std::size_t band = 0; band < bands_.size(); ++band) {
            const int top = int(band) << kBandShift;
            bands_[band] = {~std::uint64_t{0}, top, std::min(top + kBandRows, height_) - 1};
        }
    }

    void widen_band(int band, int left, int right, int top, int bottom) {
        bands_[std::size_t(band)].widen(strip_bits(left >> column_shift_, right >> column_shift_),
                                        top, bottom);
    }

    // Each run of touched strips of a band as a box, within `area` and the band's rows.
    void add_parts(const Band& band, const TouchedArea& area,
                   std::vector<TouchedArea>& parts) const {
        const int top = std::max(band.top, area.top);
        const int bottom = std::min(band.bottom, area.bottom);
        std::uint64_t strips = band.strips;
        while (strips != 0) {
            const int first = std::countr_zero(strips);
            const int last = first + std::countr_one(strips >> first) - 1;
            strips &= ~strip_bits(first, last);
            const int left = std::max(first << column_shift_, area.left);
            const int right = std::min(((last + 1) << column_shift_) - 1, area.right);
            if (left <= right) parts.push_back({left, top, right, bottom});
        }
    }

    std::size_t index(int x, int y) const {
        return std::size_t(y) * std::size_t(width_) + std::size_t(x);
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    mutable TouchedArea touched_;
    int column_shift_;                 // a strip is 1 << column_shift_ columns wide
    mutable std::vector<Band> bands_;  // what each band had touched
};

}  // namespace qv
