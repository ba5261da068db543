// Reading the window dumps that xwd writes (the X Window Dump format) into colours, for
// tests that compare what an X server shows with what the program drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/graph/palette.h"

namespace qv::test {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top-left pixel

    Rgb at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Decodes a dump of a true-colour window (24 or 32 bits per pixel, either byte order).
// Throws std::runtime_error for anything else or a short file.
RgbImage decode_xwd(std::span<const std::uint8_t> dump);
RgbImage read_xwd(const std::filesystem::path& path);

}  // namespace qv::test
