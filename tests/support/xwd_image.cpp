/*
 * Turns an xwd window dump into rows of 8-bit RGB pixels. The path overload loads the whole file
 * and hands its bytes to the decoder, which checks the header before it touches the image data.
 * Each pixel is then assembled from its bytes in the dump's byte order and split into channels by
 * the masks in the header. Input that fails a check ends in a std::runtime_error, not a partial
 * image.
 */
#include "tests/support/xwd_image.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv::test {

namespace {

// The fields of the file header that matter here, by their place among its 32-bit words.
enum HeaderWord : std::size_t {
    kHeaderSize = 0,
    kVersion = 1,
    kFormat = 2,
    kWidth = 4,
    kHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kVisualClass = 13,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
    kHeaderWords = 25,
};
constexpr std::uint32_t kVersion7 = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kDirectColor = 5;
constexpr std::size_t kColourEntrySize = 12;

// xwd always writes its header most significant byte first.
std::uint32_t big_endian_word(std::span<const std::uint8_t> dump, std::size_t index) {
    const std::size_t at = index * 4;
    return std::uint32_t(dump[at]) << 24 | std::uint32_t(dump[at + 1]) << 16 |
           std::uint32_t(dump[at + 2]) << 8 | dump[at + 3];
}

// One pixel value of `bytes` bytes in the image's byte order (1 = most significant first).
std::uint32_t pixel_value(const std::uint8_t* bytes, int count, std::uint32_t byte_order) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Any order other than 1 reads from the last byte back: 11 22 33 (hex) gives 0x332211, and
        // 0x112233 with order 1.
        const int from = byte_order == 1 ? i : count - 1 - i;
        value = value << 8 | bytes[from];
    }
    return value;
}

// A channel taken out with its mask and widened or narrowed to 8 bits.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask) {
    // With no bits set the shift below would be 32, undefined for a 32-bit value, and the scaling
    // would divide by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t raw = (value & mask) >> shift;
    // Wide channels keep their top 8 bits; narrow ones are scaled so that full stays full: with 5
    // bits, 31 gives 255 and 16 gives 131. The mask's bits must be contiguous.
    return bits >= 8 ? std::uint8_t(raw >> (bits - 8))
                     : std::uint8_t(raw * 255 / ((1u << bits) - 1));
}

}  // namespace

RgbImage decode_xwd(std::span<const std::uint8_t> dump) {
    // Must come before the first word() call, since big_endian_word does not check its index
    // against the dump's size.
    if (dump.size() < kHeaderWords * 4) throw std::runtime_error("xwd: file too short");
    const auto word = [&](HeaderWord field) { return big_endian_word(dump, field); };
    if (word(kVersion) != kVersion7 || word(kFormat) != kZPixmap) {
        throw std::runtime_error("xwd: not a version 7 ZPixmap dump");
    }
    if (word(kVisualClass) != kTrueColor && word(kVisualClass) != kDirectColor) {
        throw std::runtime_error("xwd: not a true-colour window");
    }
    const std::uint32_t bits_per_pixel = word(kBitsPerPixel);
    if (bits_per_pixel != 24 && bits_per_pixel != 32) {
        throw std::runtime_error("xwd: unsupported bits per pixel");
    }
    RgbImage image;
    image.width = int(word(kWidth));
    image.height = int(word(kHeight));
    const std::size_t line = word(kBytesPerLine);
    // The header size comes from the dump because the window's name follows the fixed fields. The
    // colour table after it is stepped over, not read.
    const std::size_t data = std::size_t(word(kHeaderSize)) + word(kColourCount) * kColourEntrySize;
    const int pixel_bytes = int(bits_per_pixel / 8);
    // A line may be longer than its pixels: three 24-bit pixels take 9 bytes but may be padded to
    // 12. Rows are therefore stepped by the stored line length.
    if (line < std::size_t(image.width) * std::size_t(pixel_bytes) ||
        dump.size() < data + line * std::size_t(image.height)) {
        throw std::runtime_error("xwd: image data too short");
    }
    image.pixels.reserve(std::size_t(image.width) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = dump.data() + data + line * std::size_t(y);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t value =
                pixel_value(row + x * pixel_bytes, pixel_bytes, word(kByteOrder));
            image.pixels.push_back({channel(value, word(kRedMask)),
                                    channel(value, word(kGreenMask)),
                                    channel(value, word(kBlueMask))});
        }
    }
    return image;
}

RgbImage read_xwd(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("xwd: cannot open " + path.string());
    // Converting char to uint8_t wraps modulo 256, so bytes above 127 keep their bit pattern.
    const std::vector<std::uint8_t> dump{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    return decode_xwd(dump);
}

}  // namespace qv::test
