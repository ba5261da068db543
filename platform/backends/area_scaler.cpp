#include "platform/backends/area_scaler.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qv {
namespace {

// For each of `shown` pixels along one direction, the source pixels it covers and how much
// of each. Shown pixel i covers [i * size, (i + 1) * size) and source pixel j covers
// [j * shown, (j + 1) * shown), both in units of 1/shown of a source pixel, so that every
// weight is a whole number and those of one shown pixel add up to `size`. A shown
// pixel's sources are consecutive: from first[i], weights[offset[i]] onwards.
struct Footprints {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::size_t> offset;
    std::vector<std::uint32_t> weights;
};

Footprints footprints(int size, int shown) {
    Footprints f;
    for (int i = 0; i < shown; ++i) {
        const long begin = long(i) * size;
        const long end = begin + size;
        f.first.push_back(int(begin / shown));
        f.offset.push_back(f.weights.size());
        int count = 0;
        for (long j = begin / shown; j < size && j * shown < end; ++j) {
            const long overlap = std::min(end, (j + 1) * shown) - std::max(begin, j * shown);
            f.weights.push_back(std::uint32_t(overlap));
            ++count;
        }
        f.count.push_back(count);
    }
    return f;
}

// A 32-bit pixel's four bytes in two 64-bit words, 32 bits apart: bytes 0 and 2 in the
// first, 1 and 3 in the second, so that weighted sums of each byte add up side by side.
struct Lanes {
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
};

Lanes spread(std::uint32_t pixel) {
    const std::uint64_t even = pixel & 0x00ff00ffu;
    const std::uint64_t odd = (pixel >> 8) & 0x00ff00ffu;
    return {(even & 0xff) | (even & 0xff0000) << 16, (odd & 0xff) | (odd & 0xff0000) << 16};
}

// Dividing by the footprint's total weight (at most 2^24) as a multiplication: with
// reciprocal = 2^56 / total + 1, (n * reciprocal) >> 56 is n / total rounded down for every
// n below 2^32, as its error stays below the 1 / total between quotients.
struct Divider {
    explicit Divider(std::uint64_t total)
        : half(total / 2), reciprocal((std::uint64_t(1) << 56) / total + 1) {}
    std::uint32_t rounded(std::uint64_t sum) const {
        return std::uint32_t(((sum + half) * reciprocal) >> 56);
    }
    std::uint64_t half;
    std::uint64_t reciprocal;
};

std::uint32_t rounded_average(const Lanes& sums, const Divider& divide) {
    const auto lane = [](std::uint64_t lanes, int at) { return lanes >> (32 * at) & 0xffffffffu; };
    return divide.rounded(lane(sums.even, 0)) | divide.rounded(lane(sums.odd, 0)) << 8 |
           divide.rounded(lane(sums.even, 1)) << 16 | divide.rounded(lane(sums.odd, 1)) << 24;
}

// The core: `read_row(y, begin, end, row)` puts the pixels begin to end (not included) of
// source row y into the same places of `row`; only the columns under the part are read.
void scale_rows(int width, int height,
                const std::function<void(int, int, int, std::span<std::uint32_t>)>& read_row,
                const PixelTarget& target, const Rect& part) {
    if (part.empty()) return;
    const Footprints columns = footprints(width, target.width);
    const Footprints rows = footprints(height, target.height);
    const std::size_t last = std::size_t(part.x + part.w - 1);
    const int begin = columns.first[std::size_t(part.x)];
    const int end = columns.first[last] + columns.count[last];
    const Divider divide(std::uint64_t(width) * std::uint64_t(height));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    std::vector<Lanes> spread_row(static_cast<std::size_t>(width));
    // A source row summed across the footprint of each shown column in the part, kept
    // while the next shown row starts on the same source row.
    std::vector<Lanes> across(static_cast<std::size_t>(part.w));
    std::vector<Lanes> sums(static_cast<std::size_t>(part.w));
    int row_in_across = -1;
    for (int y = part.y; y < part.y + part.h; ++y) {
        std::fill(sums.begin(), sums.end(), Lanes{});
        for (int k = 0; k < rows.count[std::size_t(y)]; ++k) {
            const int source_y = rows.first[std::size_t(y)] + k;
            const std::uint64_t down = rows.weights[rows.offset[std::size_t(y)] + std::size_t(k)];
            if (source_y != row_in_across) {
                read_row(source_y, begin, end, row);
                std::transform(row.begin() + begin, row.begin() + end, spread_row.begin() + begin,
                               spread);
                for (int i = 0; i < part.w; ++i) {
                    const std::size_t x = std::size_t(part.x + i);
                    const Lanes* from = &spread_row[std::size_t(columns.first[x])];
                    const std::uint32_t* weight = &columns.weights[columns.offset[x]];
                    Lanes cell;
                    for (int j = 0; j < columns.count[x]; ++j) {
                        cell.even += from[j].even * weight[j];
                        cell.odd += from[j].odd * weight[j];
                    }
                    across[std::size_t(i)] = cell;
                }
                row_in_across = source_y;
            }
            for (std::size_t i = 0; i < sums.size(); ++i) {
                sums[i].even += across[i].even * down;
                sums[i].odd += across[i].odd * down;
            }
        }
        auto* const out =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                             std::ptrdiff_t(y) * target.pitch) +
            part.x;
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[i] = rounded_average(sums[i], divide);
    }
}

Rect whole(const PixelTarget& target) {
    return {0, 0, target.width, target.height};
}

}  // namespace

void scale_by_area(const PixelSource& source, const PixelTarget& target) {
    scale_part_by_area(source, target, whole(target));
}

void scale_part_by_area(const PixelSource& source, const PixelTarget& target, const Rect& part) {
    scale_rows(
        source.width, source.height,
        [&](int y, int begin, int end, std::span<std::uint32_t> row) {
            const auto from = source.pixels.subspan(
                std::size_t(y) * std::size_t(source.width) + std::size_t(begin),
                std::size_t(end - begin));
            std::copy(from.begin(), from.end(), row.begin() + begin);
        },
        target, intersect(part, whole(target)));
}

void scale_screen_by_area(const Framebuffer& screen, const std::array<std::uint32_t, 256>& texels,
                          const PixelTarget& target) {
    scale_screen_part_by_area(screen, texels, target, whole(target));
}

void scale_screen_part_by_area(const Framebuffer& screen,
                               const std::array<std::uint32_t, 256>& texels,
                               const PixelTarget& target, const Rect& part) {
    scale_rows(
        screen.width(), screen.height(),
        [&](int y, int begin, int end, std::span<std::uint32_t> row) {
            const auto indices =
                screen.row(y).subspan(std::size_t(begin), std::size_t(end - begin));
            std::transform(indices.begin(), indices.end(), row.begin() + begin,
                           [&](std::uint8_t index) { return texels[index]; });
        },
        target, intersect(part, whole(target)));
}

Rect shown_part(const Rect& area, int width, int height, const PixelTarget& target) {
    if (area.empty()) return {};
    const auto first = [](int at, int shown, int size) { return int(long(at) * shown / size); };
    const auto last = [](int at, int shown, int size) {
        return int((long(at) * shown + size - 1) / size);
    };
    const int left = first(area.x, target.width, width);
    const int top = first(area.y, target.height, height);
    const int right = last(area.x + area.w, target.width, width);
    const int bottom = last(area.y + area.h, target.height, height);
    return intersect({left, top, right - left, bottom - top}, whole(target));
}

}  // namespace qv
