#include "platform/io/gif_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Which indices the rectangle's changed pixels show, and whether any pixel stays as
// `before` shows it.
void GifFrameEncoder::survey(const Framebuffer& now, const Framebuffer* before, Rect rect) {
    shown_.fill(0);
    int stays = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const std::uint8_t* row = now.row(y).data() + rect.x;
        if (before == nullptr) {
            for (int x = 0; x < rect.w; ++x)
                shown_[row[x]] = 1;
            continue;
        }
        const std::uint8_t* under = before->row(y).data() + rect.x;
        if (std::memcmp(row, under, std::size_t(rect.w)) == 0) {
            stays = 1;
            continue;
        }
        for (int x = 0; x < rect.w; ++x) {
            // Most pixels stay: a store only for the others.
            const int same = under[x] == row[x];
            stays |= same;
            if (same == 0) shown_[row[x]] = 1;
        }
    }
    stays_ = stays != 0;
}

const GifFrameData& GifFrameEncoder::encode(const Framebuffer& now, const Framebuffer* before,
                                            Rect rect) {
    survey(now, before, rect);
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
        compress_through_palette(now, before, rect);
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
    frame_.data =
        lzw_.compress(now, before, rect, take, frame_.code_size, std::uint8_t(transparent));

    // The palette instead saves the local table and costs wider codes.
    const std::uint64_t local_bytes = frame_.data.size() + 3 * frame_.local_colours.size();
    if ((lzw_.bits_at(8) + 7) / 8 < local_bytes) compress_through_palette(now, before, rect);
    return frame_;
}

void GifFrameEncoder::compress_through_palette(const Framebuffer& now, const Framebuffer* before,
                                               Rect rect) {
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
    frame_.data = lzw_.compress(now, before, rect, take, 8, std::uint8_t(std::max(0, transparent)));
}

}  // namespace qv
