// Rectangles of pixels on a screen: the part of a screen that changed, that a frame
// carries or that a window shows.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/graph/framebuffer.h"

namespace qv {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The part of both rectangles that they share (empty when none).
inline Rect intersect(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The smallest rectangle holding every pixel where `now` differs from `before`, a screen
// of the same size; empty when they are the same.
inline Rect changed_rect(const Framebuffer& now, const Framebuffer& before) {
    int top = -1;
    int bottom = -1;
    int left = now.width();
    int right = -1;
    for (int y = 0; y < now.height(); ++y) {
        const auto a = now.row(y);
        const auto b = before.row(y);
        if (std::memcmp(a.data(), b.data(), a.size()) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        const auto first = std::mismatch(a.begin(), a.end(), b.begin()).first;
        const auto last = std::mismatch(a.rbegin(), a.rend(), b.rbegin()).first;
        left = std::min(left, int(first - a.begin()));
        right = std::max(right, int(a.rend() - last) - 1);
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace qv
