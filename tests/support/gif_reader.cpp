/*
 * Decodes a whole GIF with giflib and copies its sizes, colour tables, timing and pixel indices
 * into plain structs. Nothing in the result points into giflib's memory, so the file can be closed
 * when read_gif returns or throws. composed() then works on those copies alone, painting frames in
 * order onto a black screen.
 */
#include "tests/support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace qv::test {
namespace {

struct CloseGif {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The application extension "NETSCAPE2.0" with a loop count of 0.
bool loops_forever(const SavedImage& image) {
    // giflib keeps the extension's name and its data as neighbouring blocks, so they are checked
    // in pairs; with fewer than two blocks the loop does not run.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        // The lengths are tested before the bytes are touched. The data is a 1 followed by the
        // loop count, low byte first: a count of 5 would be 1, 5, 0 and gives false.
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
            data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) {
            return true;
        }
    }
    return false;
}

std::vector<Rgb> colours_of(const ColorMapObject* map) {
    std::vector<Rgb> colours;
    // A file or frame without a table of its own gives an empty list.
    if (map == nullptr) return colours;
    for (int i = 0; i < map->ColorCount; ++i)
        colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colours;
}

}  // namespace

std::vector<Rgb> GifAnimation::composed(std::size_t count) const {
    std::vector<Rgb> screen(std::size_t(width) * std::size_t(height), Rgb{0, 0, 0});
    // A count of 0 leaves the screen black, and one beyond the last frame stops there. Frames stay
    // in place for the next one; the disposal field plays no part.
    for (std::size_t f = 0; f < count && f < frames.size(); ++f) {
        const GifFrame& frame = frames[f];
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const std::uint8_t index =
                    frame.indices[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
                // This comes before the range check because the transparent index needs no entry
                // in the table. The default of -1 equals no byte.
                if (index == frame.transparent) continue;
                if (index >= frame.colours.size()) throw std::runtime_error("index past the table");
                // Frame coordinates are shifted to the screen's: on a screen 100 wide, pixel (1,
                // 2) of a frame at left 10, top 5 lands at (5 + 2) * 100 + 11 = 711.
                screen[std::size_t(frame.top + y) * std::size_t(width) +
                       std::size_t(frame.left + x)] = frame.colours[index];
            }
        }
    }
    return screen;
}

GifAnimation read_gif(const std::filesystem::path& path) {
    int error = 0;
    // On failure there is no handle to ask, so the reason comes back through error; later failures
    // are read from gif->Error.
    const std::unique_ptr<GifFileType, CloseGif> gif(DGifOpenFileName(path.c_str(), &error));
    if (!gif)
        throw std::runtime_error("cannot open " + path.string() + ": " + GifErrorString(error));
    if (DGifSlurp(gif.get()) != GIF_OK) {
        throw std::runtime_error("cannot read " + path.string() + ": " +
                                 GifErrorString(gif->Error));
    }
    GifAnimation animation;
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    animation.palette = colours_of(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The loop extension stands ahead of the first image, and giflib attaches extensions to
        // the image that follows them.
        if (i == 0) animation.loops_forever = loops_forever(image);
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        GraphicsControlBlock control{};
        // A frame without a graphics control block keeps the defaults of GifFrame: no delay and no
        // transparent index.
        if (DGifSavedExtensionToGCB(gif.get(), i, &control) == GIF_OK) {
            frame.delay_cs = control.DelayTime;
            frame.disposal = control.DisposalMode;
            frame.transparent = control.TransparentColor;
        }
        frame.local_colours = image.ImageDesc.ColorMap != nullptr;
        frame.colours =
            frame.local_colours ? colours_of(image.ImageDesc.ColorMap) : animation.palette;
        // The indices are copied, one byte per pixel, because closing the file frees RasterBits.
        frame.indices.assign(image.RasterBits, image.RasterBits + std::size_t(frame.width) *
                                                                      std::size_t(frame.height));
        animation.frames.push_back(std::move(frame));
    }
    return animation;
}

}  // namespace qv::test
