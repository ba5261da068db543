#include "platform/backends/area_scaler.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace qv {
namespace {

// One source pixel's share of a shown pixel, in units of 1/shown of a source pixel.
struct Share {
    int source = 0;
    std::uint32_t weight = 0;
};

// For each of `shown` pixels along one direction, the source pixels it covers and how much
// of each. Shown pixel i covers [i * size, (i + 1) * size) and source pixel j covers
// [j * shown, (j + 1) * shown), both in units of 1/shown of a source pixel, so that every
// weight is a whole number and those of one shown pixel add up to `size`.
std::vector<std::vector<Share>> footprints(int size, int shown) {
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(shown));
    for (int i = 0; i < shown; ++i) {
        const long begin = long(i) * size;
        const long end = begin + size;
        for (int j = int(begin / shown); j < size && long(j) * shown < end; ++j) {
            const long overlap =
                std::min(end, long(j + 1) * shown) - std::max(begin, long(j) * shown);
            if (overlap > 0) shares[std::size_t(i)].push_back({j, std::uint32_t(overlap)});
        }
    }
    return shares;
}

// Four byte sums, one per byte of a 32-bit pixel.
using Sums = std::array<std::uint64_t, 4>;

void add_weighted(Sums& sums, std::uint64_t pixel, std::uint64_t weight) {
    for (std::size_t b = 0; b < 4; ++b)
        sums[b] += ((pixel >> (8 * b)) & 0xff) * weight;
}

// The core: `read_row(y, row)` puts source row y into `row`.
void scale_rows(int width, int height,
                const std::function<void(int, std::span<std::uint32_t>)>& read_row,
                const PixelTarget& target) {
    const auto columns = footprints(width, target.width);
    const auto rows = footprints(height, target.height);
    const std::uint64_t total = std::uint64_t(width) * std::uint64_t(height);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    // Each source row summed across every shown column's footprint, once per row.
    std::vector<Sums> across(static_cast<std::size_t>(target.width));
    std::vector<Sums> sums(static_cast<std::size_t>(target.width));
    int row_in_across = -1;
    for (int y = 0; y < target.height; ++y) {
        std::fill(sums.begin(), sums.end(), Sums{});
        for (const Share& down : rows[std::size_t(y)]) {
            if (down.source != row_in_across) {
                read_row(down.source, row);
                for (int x = 0; x < target.width; ++x) {
                    Sums& cell = across[std::size_t(x)];
                    cell = {};
                    for (const Share& share : columns[std::size_t(x)]) {
                        add_weighted(cell, row[std::size_t(share.source)], share.weight);
                    }
                }
                row_in_across = down.source;
            }
            for (int x = 0; x < target.width; ++x) {
                for (std::size_t b = 0; b < 4; ++b) {
                    sums[std::size_t(x)][b] += across[std::size_t(x)][b] * down.weight;
                }
            }
        }
        auto* const out = reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(target.pixels) + std::ptrdiff_t(y) * target.pitch);
        for (int x = 0; x < target.width; ++x) {
            std::uint32_t pixel = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                const std::uint64_t average = (sums[std::size_t(x)][b] + total / 2) / total;
                pixel |= std::uint32_t(average) << (8 * b);
            }
            out[x] = pixel;
        }
    }
}

}  // namespace

void scale_by_area(const PixelSource& source, const PixelTarget& target) {
    scale_rows(
        source.width, source.height,
        [&](int y, std::span<std::uint32_t> row) {
            const auto from = source.pixels.subspan(std::size_t(y) * std::size_t(source.width),
                                                    std::size_t(source.width));
            std::copy(from.begin(), from.end(), row.begin());
        },
        target);
}

void scale_screen_by_area(const Framebuffer& screen, const std::array<std::uint32_t, 256>& texels,
                          const PixelTarget& target) {
    scale_rows(
        screen.width(), screen.height(),
        [&](int y, std::span<std::uint32_t> row) {
            const auto indices = screen.row(y);
            std::transform(indices.begin(), indices.end(), row.begin(),
                           [&](std::uint8_t index) { return texels[index]; });
        },
        target);
}

}  // namespace qv
