// Reading an indexed PNG back in tests: its palette indices and its palette.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graph/palette.h"

namespace qv::test {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // row by row from the top-left pixel
    std::vector<Rgb> palette;

    // Each pixel's colour, row by row.
    std::vector<Rgb> colours() const {
        std::vector<Rgb> colours;
        colours.reserve(indices.size());
        for (const std::uint8_t index : indices)
            colours.push_back(palette.at(index));
        return colours;
    }

    std::uint8_t at(int x, int y) const {
        return indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Reads an 8-bit indexed PNG. Throws std::runtime_error for a file that cannot be read or
// is not an 8-bit indexed image.
IndexedImage read_indexed_png(const std::filesystem::path& path);

}  // namespace qv::test
