// Variable-width LZW as GIF decoders read it: codes from code_size + 1 bits up to 12, a
// clear code first and whenever the table is full, the end code last; bits packed from
// the least significant one up. The string table is a direct array of children, so each
// pixel costs one look-up (two for an either pixel), and clearing it undoes only the
// entries made.
#include "platform/io/gif_lzw.h"

namespace qv {
namespace {

constexpr int kMaxWidth = 12;
constexpr unsigned kTableFull = 4095;  // where giflib's and other decoders expect a clear

}  // namespace

GifLzw::GifLzw() : child_(std::size_t(kTableFull + 1) << 8, 0) {}

void GifLzw::put(unsigned code) {
    bits_ |= std::uint64_t(code) << bit_count_;
    bit_count_ += width_;
    while (bit_count_ >= 8) {
        out_.push_back(std::uint8_t(bits_));
        bits_ >>= 8;
        bit_count_ -= 8;
    }
    // The decoder widens its codes once the table it builds reaches the width's limit.
    if (next_ >= (1u << width_) && width_ < kMaxWidth) ++width_;
}

void GifLzw::reset_table() {
    const unsigned first = (1u << code_size_) + 2;
    for (unsigned code = first; code < next_; ++code)
        child_[slot_of_[code]] = 0;
    width_ = code_size_ + 1;
    next_ = first;
}

std::span<const std::uint8_t> GifLzw::compress(std::span<const std::uint16_t> pixels,
                                               const Symbols& symbols, int code_size,
                                               std::uint8_t transparent) {
    out_.clear();
    bits_ = 0;
    bit_count_ = 0;
    strings_ = 0;
    code_size_ = code_size;
    width_ = code_size + 1;
    next_ = (1u << code_size) + 2;
    const unsigned clear = 1u << code_size;
    put(clear);
    if (!pixels.empty()) {
        const auto own = [](std::uint16_t pixel) { return unsigned(pixel & 0xff); };
        const std::uint16_t start = symbols[pixels[0]];
        unsigned string = start & kEither ? transparent : own(start);
        unsigned last = string;  // the symbol the last pixel took
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::uint16_t pixel = symbols[pixels[i]];
            // An either pixel takes the symbol of the pixel before when it may (a run
            // goes on), and otherwise the transparent one, unless only its own colour
            // continues the string.
            unsigned symbol = own(pixel);
            if ((pixel & kEither) != 0 && symbol != last) symbol = transparent;
            std::uint32_t slot = (string << code_size) | symbol;
            unsigned found = child_[slot];
            if (found == 0 && (pixel & kEither) != 0) {
                const unsigned other = symbol == transparent ? own(pixel) : transparent;
                const std::uint32_t other_slot = (string << code_size) | other;
                if (child_[other_slot] != 0) {
                    symbol = other;
                    slot = other_slot;
                    found = child_[other_slot];
                }
            }
            last = symbol;
            if (found != 0) {
                string = found;
                continue;
            }
            put(string);
            ++strings_;
            if (next_ >= kTableFull) {
                put(clear);
                reset_table();
            } else {
                slot_of_[next_] = slot;
                child_[slot] = std::uint16_t(next_++);
            }
            string = symbol;
        }
        put(string);
        ++strings_;
    }
    put(clear + 1);
    if (bit_count_ > 0) out_.push_back(std::uint8_t(bits_));
    reset_table();  // empty for the next call, whatever its code size
    return out_;
}

std::uint64_t GifLzw::bits_at(int code_size) const {
    const unsigned first = (1u << code_size) + 2;
    std::uint64_t bits = 0;
    int width = code_size + 1;
    unsigned next = first;
    const auto put = [&] {
        bits += unsigned(width);
        if (next >= (1u << width) && width < kMaxWidth) ++width;
    };
    put();  // the clear code
    for (std::uint64_t i = 0; i < strings_; ++i) {
        put();
        if (i + 1 == strings_) break;
        if (next >= kTableFull) {
            put();
            width = code_size + 1;
            next = first;
        } else {
            ++next;
        }
    }
    put();  // the end code
    return bits;
}

}  // namespace qv
