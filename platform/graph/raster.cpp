// Lines, bars and rectangles. The line rasteriser works on the line's major axis: pixel i
// of n (0..n) sits i steps along the major axis and round(i * d / n) steps along the
// minor one, halves rounded away from the start point. Because that offset has a closed
// form, clipping computes the first and last visible step directly and starts the
// incremental loop there, so a line with end points far off the screen costs only its
// visible pixels and sets exactly the pixels the unclipped line would. The same closed
// form gives the state at the last visible step, so a longer line is walked from both
// ends at once.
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

// A place on a line: its pixel, and the Bresenham remainder of 2id + n by 2n there.
template <typename Int>
struct Cursor {
    std::uint8_t* pixel;
    Int remainder;
};

// `value` where x < 0, else 0. WebAssembly engines make a compare, a set and a
// conditional move of a select, where the sign mask is one shift; natively the
// comparison leaves the compiler its best form. QUOVENDRAL_SIGN_MASK_STEPS selects the
// mask anywhere, so that the tests can check it natively.
template <typename Int>
constexpr Int when_negative(Int x, Int value) {
#if defined(__wasm__) || defined(QUOVENDRAL_SIGN_MASK_STEPS)
    return value & (x >> (8 * sizeof(Int) - 1));
#else
    return x < 0 ? value : 0;
#endif
}

// One step along the major axis: the remainder grows by 2d, and where it reaches 2n the
// minor axis steps too and 2n comes off. A cursor walking back from the far end keeps
// its remainder mirrored (2n - 1 less the true one), which then follows the same rule,
// with the pixel offsets negated. Written without branches: the minor-axis steps follow
// no pattern the processor could predict, and this is where the figures spend their time.
template <typename Int>
struct Stepper {
    Int growth_less_wrap;  // 2d - 2n
    Int wrap;              // 2n
    Int diagonal_step;     // the pixel offset of a major and a minor step
    Int minor_step;

    void operator()(Cursor<Int>& at, Int direction) const {
        at.remainder += growth_less_wrap;  // negative unless the minor axis steps
        at.pixel += direction * (diagonal_step - when_negative(at.remainder, minor_step));
        at.remainder += when_negative(at.remainder, wrap);
    }
};

// Where step i of the line with n major steps and d minor ones sets its pixel, and the
// Bresenham remainder there.
struct LineStep {
    int x;
    int y;
    std::int64_t remainder;
};

LineStep line_step(const Axis& major, const Axis& minor, bool x_major, std::int64_t n,
                   std::int64_t d, std::int64_t i) {
    std::int64_t k = 0;  // the minor offset; steps 0 and n need no division
    std::int64_t remainder = n;
    if (i == n) {
        k = d;
    } else if (i != 0) {
        const std::int64_t q = 2 * i * d + n;
        k = q / (2 * n);
        remainder = q % (2 * n);
    }
    const std::int64_t major_at = major.start + major.sign * i;
    const std::int64_t minor_at = minor.start + minor.sign * k;
    return {int(x_major ? major_at : minor_at), int(x_major ? minor_at : major_at), remainder};
}

// Draws the pixels from step `from` to step `to` of the line with n major steps and d minor
// ones (0 <= d <= n, 0 < n, 2n within Int), both steps on the framebuffer.
template <typename Int>
[[gnu::always_inline]] inline void draw_steps(Framebuffer& fb, const Axis& major, const Axis& minor,
                                              std::int64_t n, std::int64_t d, const LineStep& from,
                                              const LineStep& to, std::int64_t count,
                                              std::uint8_t colour) {
    // Below this many pixels a second start costs more than the overlap saves.
    constexpr std::int64_t kWalkFromBothEnds = 16;
    const auto cursor_at = [&](const LineStep& at) {
        return Cursor<Int>{fb.untouched_row(at.y).data() + at.x, Int(at.remainder)};
    };
    fb.touch_line(from.x, from.y, to.x, to.y);
    const auto minor_step = Int(minor.sign * minor.stride);
    const Stepper<Int> step{Int(2 * d - 2 * n), Int(2 * n),
                            Int(major.sign * major.stride + minor_step), minor_step};

    Cursor<Int> front = cursor_at(from);
    if (count < kWalkFromBothEnds) {
        for (std::int64_t left = count;;) {
            *front.pixel = colour;
            if (--left == 0) return;
            step(front, 1);
        }
    }
    Cursor<Int> back = cursor_at(to);
    back.remainder = step.wrap - 1 - back.remainder;
    for (std::int64_t pairs = count / 2;;) {
        *front.pixel = colour;
        *back.pixel = colour;
        if (--pairs == 0) break;
        step(front, 1);
        step(back, -1);
    }
    if (count % 2 != 0) {  // the middle pixel
        step(front, 1);
        *front.pixel = colour;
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
    if (fb.contains(x1, y1) && fb.contains(x2, y2)) {
        // Both ends on the framebuffer, as nearly every line of the figures and every
        // stroke of the text: all of it is drawn, from step 0 to step n, where the
        // remainder is n at both ends.
        draw_steps<std::int32_t>(fb, major, minor, n, d, {x1, y1, n}, {x2, y2, n}, n + 1, colour);
        return std::uint64_t(n + 1);
    }

    const StepRange along = visible_steps(major);
    const StepRange across = steps_with_minor_in(visible_steps(minor), n, d);
    const std::int64_t first = std::max({std::int64_t{0}, along.lo, across.lo});
    const std::int64_t last = std::min({n, along.hi, across.hi});
    if (first > last) return 0;
    // 32-bit steps where they suffice: cheaper on 32-bit targets, and every line between
    // 16-bit coordinates has them.
    const LineStep from = line_step(major, minor, x_major, n, d, first);
    const LineStep to = line_step(major, minor, x_major, n, d, last);
    if (n < (std::int64_t{1} << 30)) {
        draw_steps<std::int32_t>(fb, major, minor, n, d, from, to, last - first + 1, colour);
    } else {
        draw_steps<std::int64_t>(fb, major, minor, n, d, from, to, last - first + 1, colour);
    }
    return std::uint64_t(last - first + 1);
}

std::uint64_t fill_bar(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), fb.width() - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), fb.height() - 1);
    if (left > right || top > bottom) return 0;
    fb.touch({left, top, right, bottom});
    for (int y = top; y <= bottom; ++y) {
        std::fill_n(fb.untouched_row(y).begin() + left, right - left + 1, colour);
    }
    return std::uint64_t(right - left + 1) * std::uint64_t(bottom - top + 1);
}

std::uint64_t draw_rectangle(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    // Corners are set twice and count twice, as the four edges are drawn one by one.
    return fill_bar(fb, x1, y1, x2, y1, colour) + fill_bar(fb, x1, y2, x2, y2, colour) +
           fill_bar(fb, x1, y1, x1, y2, colour) + fill_bar(fb, x2, y1, x2, y2, colour);
}

}  // namespace qv
