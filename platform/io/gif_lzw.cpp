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

// One pixel after the first: the string goes on where the table has it, and otherwise is
// written and becomes the pixel's symbol.
inline void GifLzw::take(std::uint16_t pixel) {
    // An either pixel takes the symbol of the pixel before when it may (a run goes on),
    // and otherwise the transparent one, unless only its own colour continues the string.
    unsigned symbol = pixel & 0xffu;
    if ((pixel & kEither) != 0 && symbol != last_) symbol = transparent_;
    std::uint32_t slot = (string_ << code_size_) | symbol;
    unsigned found = child_[slot];
    if (found == 0 && (pixel & kEither) != 0) {
        const unsigned other = symbol == transparent_ ? pixel & 0xffu : transparent_;
        const std::uint32_t other_slot = (string_ << code_size_) | other;
        if (child_[other_slot] != 0) {
            symbol = other;
            slot = other_slot;
            found = child_[other_slot];
        }
    }
    last_ = symbol;
    if (found != 0) {
        string_ = found;
        return;
    }
    put(string_);
    ++strings_;
    if (next_ >= kTableFull) {
        put(1u << code_size_);
        reset_table();
    } else {
        slot_of_[next_] = slot;
        child_[slot] = std::uint16_t(next_++);
    }
    string_ = symbol;
}

std::span<const std::uint8_t> GifLzw::compress(const Framebuffer& now, const Framebuffer* before,
                                               Rect rect, const Symbols& symbols, int code_size,
                                               std::uint8_t transparent) {
    out_.clear();
    bits_ = 0;
    bit_count_ = 0;
    strings_ = 0;
    code_size_ = code_size;
    transparent_ = transparent;
    // The table grows to the largest code size asked for, so that frames of few colours
    // keep it small.
    const std::size_t slots = std::size_t(kTableFull + 1) << code_size;
    if (child_.size() < slots) child_.resize(slots, 0);
    width_ = code_size + 1;
    next_ = (1u << code_size) + 2;
    const unsigned clear = 1u << code_size;
    put(clear);
    // A pixel that `before` shows already is an either pixel.
    const auto pixel_at = [&](const std::uint8_t* row, const std::uint8_t* under, int x) {
        const unsigned index = row[x];
        const unsigned either = under != nullptr && under[x] == index ? kEither : 0;
        return symbols[index | either];
    };
    if (!rect.empty()) {
        const std::uint16_t first =
            pixel_at(now.row(rect.y).data() + rect.x,
                     before ? before->row(rect.y).data() + rect.x : nullptr, 0);
        string_ = first & kEither ? transparent : first & 0xffu;
        last_ = string_;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            const std::uint8_t* row = now.row(y).data() + rect.x;
            const int from = y == rect.y ? 1 : 0;
            if (before == nullptr) {
                for (int x = from; x < rect.w; ++x)
                    take(symbols[row[x]]);
            } else {
                const std::uint8_t* under = before->row(y).data() + rect.x;
                for (int x = from; x < rect.w; ++x)
                    take(pixel_at(row, under, x));
            }
        }
        put(string_);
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
