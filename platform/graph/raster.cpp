// Lines, bars and rectangles. The line rasteriser works on the line's major axis: pixel i
// of n (0..n) sits i steps along the major axis and round(i * d / n) steps along the
// minor one, halves rounded away from the start point. Because that offset has a closed
// form, clipping computes the first and last visible step directly and starts the
// incremental loop there, so a line with end points far off the screen costs only its
// visible pixels and sets exactly the pixels the unclipped line would.
#include "platform/graph/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace qv {

namespace {

// One axis of a line: where it starts, which way it goes, how many pixels the
// framebuffer has along it and how far apart neighbouring pixels are in memory.
struct Axis {
    std::int64_t start;
    int sign;  // +1 or -1
    std::int64_t size;
    std::ptrdiff_t stride;
};

// The steps t for which start + sign * t lies on the framebuffer (lo > hi when none).
struct StepRange {
    std::int64_t lo;
    std::int64_t hi;
};

StepRange visible_steps(const Axis& axis) {
    if (axis.sign > 0) return {-axis.start, axis.size - 1 - axis.start};
    return {axis.start - (axis.size - 1), axis.start};
}

// Ceiling of a / b for b > 0.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The major-axis steps i in 0..n whose minor offset k(i) = floor((2id + n) / 2n) lies
// in [k_lo, k_hi]. k(i) is non-decreasing, so the answer is one range.
StepRange steps_with_minor_in(StepRange k, std::int64_t n, std::int64_t d) {
    if (d == 0) return (k.lo <= 0 && 0 <= k.hi) ? StepRange{0, n} : StepRange{1, 0};
    // k(i) >= K  <=>  i >= n(2K - 1) / 2d;   k(i) <= K  <=>  i < n(2K + 1) / 2d.
    const std::int64_t lo = k.lo <= 0 ? 0 : ceil_div(n * (2 * k.lo - 1), 2 * d);
    const std::int64_t hi = k.hi >= d ? n : ceil_div(n * (2 * k.hi + 1), 2 * d) - 1;
    return {lo, hi};
}

// Draws the pixels of steps first..last of the line with n major steps and d minor ones
// (0 <= d <= n, n > 0), first..last already known to be on the framebuffer.
void draw_steps(Framebuffer& fb, const Axis& major, const Axis& minor, bool x_major, std::int64_t n,
                std::int64_t d, std::int64_t first, std::int64_t last, std::uint8_t colour) {
    // Bresenham state at step first: the minor offset and the remainder of 2id + n by 2n.
    const std::int64_t q = 2 * first * d + n;
    const std::int64_t two_n = 2 * n;
    const std::int64_t k = q / two_n;
    std::int64_t remainder = q % two_n;

    const std::int64_t major_at = major.start + major.sign * first;
    const std::int64_t minor_at = minor.start + minor.sign * k;
    const int x = int(x_major ? major_at : minor_at);
    const int y = int(x_major ? minor_at : major_at);
    std::uint8_t* pixel = fb.row(y).data() + x;
    const std::ptrdiff_t major_step = major.sign * major.stride;
    const std::ptrdiff_t minor_step = minor.sign * minor.stride;

    for (std::int64_t i = first;; ++i) {
        *pixel = colour;
        if (i == last) break;
        // Written without a branch: the minor-axis steps follow no pattern the processor
        // could predict, and this loop is where the figures spend their time.
        remainder += 2 * d;
        const bool carry = remainder >= two_n;
        remainder -= carry ? two_n : 0;
        pixel += major_step + (carry ? minor_step : 0);
    }
}

}  // namespace

std::uint64_t draw_line(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    if (fb.width() <= 0 || fb.height() <= 0) return 0;
    const std::int64_t dx = std::int64_t(x2) - x1;
    const std::int64_t dy = std::int64_t(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const Axis ax{x1, dx < 0 ? -1 : 1, fb.width(), 1};
    const Axis ay{y1, dy < 0 ? -1 : 1, fb.height(), fb.width()};
    const Axis& major = x_major ? ax : ay;
    const Axis& minor = x_major ? ay : ax;
    const std::int64_t n = std::llabs(x_major ? dx : dy);
    const std::int64_t d = std::llabs(x_major ? dy : dx);
    if (n == 0) {
        fb.plot(x1, y1, colour);
        return fb.contains(x1, y1) ? 1 : 0;
    }

    const StepRange along = visible_steps(major);
    const StepRange across = steps_with_minor_in(visible_steps(minor), n, d);
    const std::int64_t first = std::max({std::int64_t{0}, along.lo, across.lo});
    const std::int64_t last = std::min({n, along.hi, across.hi});
    if (first > last) return 0;
    draw_steps(fb, major, minor, x_major, n, d, first, last, colour);
    return std::uint64_t(last - first + 1);
}

std::uint64_t fill_bar(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), fb.width() - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), fb.height() - 1);
    if (left > right || top > bottom) return 0;
    for (int y = top; y <= bottom; ++y) {
        std::fill_n(fb.row(y).begin() + left, right - left + 1, colour);
    }
    return std::uint64_t(right - left + 1) * std::uint64_t(bottom - top + 1);
}

std::uint64_t draw_rectangle(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // Corners are set twice and count twice, as the four edges are drawn one by one.
    return fill_bar(fb, x1, y1, x2, y1, colour) + fill_bar(fb, x1, y2, x2, y2, colour) +
           fill_bar(fb, x1, y1, x1, y2, colour) + fill_bar(fb, x2, y1, x2, y2, colour);
}

}  // namespace qv
