// Reading an animated GIF back in tests, with giflib's decoder: the frames as written,
// and the screen a viewer shows after each, in colours (a frame's indices may point into
// its own colour table).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graph/palette.h"

namespace qv::test {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay_cs = 0;
    int disposal = 0;
    int transparent = -1;               // the index that leaves the pixel under it; -1: none
    std::vector<Rgb> colours;           // the frame's colour table, or else the global one
    bool local_colours = false;         // the frame brings its own table
    std::vector<std::uint8_t> indices;  // row by row, width x height
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;  // the global colour table
    bool loops_forever = false;
    std::vector<GifFrame> frames;

    // The screen after the first `count` frames, each drawn over the ones before, on
    // black.
    std::vector<Rgb> composed(std::size_t count) const;
};

// Throws std::runtime_error for a file giflib cannot read.
GifAnimation read_gif(const std::filesystem::path& path);

}  // namespace qv::test
