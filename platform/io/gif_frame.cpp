#include "platform/io/gif_frame.h"

#include <algorithm>
#include <bit>

namespace qv {
namespace {

constexpr std::uint16_t kNone = 0xffff;

// Bits of an index into a colour table of `count` entries (at least 1, as GIF counts).
int table_bits(int count) {
    return std::max(1, int(std::bit_width(unsigned(count - 1))));
}

// GIF's smallest LZW code size is 2, whatever the table.
int code_size_for(int bits) {
    return std::max(2, bits);
}

// From a table of 128 colours on, a local table costs more than the one bit a code it
// can save.
constexpr int kMostLocalBits = 6;

}  // namespace

GifFrameEncoder::GifFrameEncoder(const Palette& palette) : palette_(palette) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::size_t first = 0;
        while (palette[first] != palette[i])
            ++first;
        first_of_colour_[i] = std::uint8_t(first);
    }
}

// The rectangle's pixels as palette indices, kEither set on those that `before` already
// shows; which indices the others show, and whether any pixel stays.
void GifFrameEncoder::gather(const Framebuffer& now, const Framebuffer* before, Rect rect) {
    pixels_.resize(std::size_t(rect.w) * std::size_t(rect.h));
    shown_.fill(0);
    std::uint16_t* out = pixels_.data();
    int stays = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const std::uint8_t* row = now.row(y).data() + rect.x;
        if (before == nullptr) {
            for (int x = 0; x < rect.w; ++x) {
                shown_[row[x]] = 1;
                *out++ = row[x];
            }
            continue;
        }
        const std::uint8_t* under = before->row(y).data() + rect.x;
        for (int x = 0; x < rect.w; ++x) {
            const int same = under[x] == row[x];
            shown_[row[x]] |= std::uint8_t(!same);
            stays |= same;
            *out++ = std::uint16_t(row[x] | (same << 8));
        }
    }
    stays_ = stays != 0;
}

const GifFrameData& GifFrameEncoder::encode(const Framebuffer& now, const Framebuffer* before,
                                            Rect rect) {
    gather(now, before, rect);
    // The local table: each colour a changed pixel shows, once, then the transparent one.
    std::array<std::uint16_t, 256> symbol{};
    symbol.fill(kNone);
    frame_.local_colours.clear();
    for (std::size_t index = 0; index < 256; ++index) {
        const std::uint8_t first = first_of_colour_[index];
        if (shown_[index] == 0 || symbol[first] != kNone) continue;
        symbol[first] = std::uint16_t(frame_.local_colours.size());
        frame_.local_colours.push_back(palette_[first]);
    }
    const int colours = int(frame_.local_colours.size()) + (stays_ ? 1 : 0);
    const int bits = table_bits(colours);
    if (bits > kMostLocalBits) {
        compress_through_palette();
        return frame_;
    }
    const std::uint16_t transparent = std::uint16_t(colours - 1);
    GifLzw::Symbols take{};
    for (std::size_t index = 0; index < 256; ++index) {
        const std::uint16_t own = symbol[first_of_colour_[index]];
        take[index] = own;
        take[index | GifLzw::kEither] = GifLzw::kEither | (own != kNone ? own : transparent);
    }
    frame_.local_colours.resize(std::size_t(1) << bits, Rgb{0, 0, 0});
    frame_.transparent = stays_ ? transparent : -1;
    frame_.code_size = code_size_for(bits);
    frame_.data = lzw_.compress(pixels_, take, frame_.code_size, std::uint8_t(transparent));

    // The palette instead saves the local table and costs wider codes.
    const std::uint64_t local_bytes = frame_.data.size() + 3 * frame_.local_colours.size();
    if ((lzw_.bits_at(8) + 7) / 8 < local_bytes) compress_through_palette();
    return frame_;
}

void GifFrameEncoder::compress_through_palette() {
    // The transparent index is one that no changed pixel shows; with none left, the
    // pixels are written as they are.
    int transparent = -1;
    if (stays_) {
        const auto* unused = std::ranges::find(shown_, 0);
        if (unused != shown_.end()) transparent = int(unused - shown_.begin());
    }
    GifLzw::Symbols take{};
    for (std::uint16_t index = 0; index < 256; ++index) {
        take[index] = index;
        take[index | GifLzw::kEither] = transparent >= 0 ? index | GifLzw::kEither : index;
    }
    frame_.local_colours.clear();
    frame_.transparent = transparent;
    frame_.code_size = 8;
    frame_.data = lzw_.compress(pixels_, take, 8, std::uint8_t(std::max(0, transparent)));
}

}  // namespace qv
