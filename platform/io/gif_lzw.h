// The LZW compression of a GIF frame's pixels, with "either" pixels: a pixel that may be
// written as its own colour or as the transparent index takes whichever continues the
// string being matched, so that runs of unchanged pixels cost as little as they can.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graph/framebuffer.h"
#include "platform/graph/rect.h"

namespace qv {

class GifLzw {
  public:
    // A pixel to compress: its symbol, with kEither set when the transparent symbol
    // shows the same.
    static constexpr std::uint16_t kEither = 0x100;

    // What each pixel value of the input stands for: a symbol, kEither set or not.
    using Symbols = std::array<std::uint16_t, 512>;

    // Compresses `rect` of `now` row by row into the GIF bit stream, without the
    // sub-block lengths: each pixel's index, with kEither set where `before` (or nullptr)
    // shows the same index, taken through `symbols` to a symbol below 2^code_size
    // (code_size from 2 to 8). `transparent` is the symbol an either pixel may take. The
    // result stays valid until the next call.
    std::span<const std::uint8_t> compress(const Framebuffer& now, const Framebuffer* before,
                                           Rect rect, const Symbols& symbols, int code_size,
                                           std::uint8_t transparent);

    // About the stream's length in bits had the last call's pixels been written with
    // `code_size`: the same strings, with the table clears that code size needs.
    std::uint64_t bits_at(int code_size) const;

  private:
    void take(std::uint16_t pixel);
    void put(unsigned code);
    void reset_table();

    std::vector<std::uint16_t> child_;           // by (string << code size | symbol); 0: none
    std::array<std::uint32_t, 4096> slot_of_{};  // each code's slot in child_
    std::vector<std::uint8_t> out_;
    std::uint64_t strings_ = 0;  // codes of strings the last call wrote
    std::uint64_t bits_ = 0;
    int bit_count_ = 0;
    int code_size_ = 8;
    int width_ = 9;
    unsigned next_ = 0;
    unsigned string_ = 0;  // the code of the string being matched
    unsigned last_ = 0;    // the symbol the pixel before took
    unsigned transparent_ = 0;
};

}  // namespace qv
