// The PNG writer: the file's four chunks (the header, the palette, the picture's data and
// the end) written here, each with its CRC from zlib, and the data compressed with
// libdeflate.
//
// The rows go unfiltered, as the PNG standard recommends for palette images, whose byte
// differences mean nothing: on the program's screens no filter is also what the most
// thorough search of filters and zlib settings picks. libdeflate's near-optimal parser
// makes them smaller than zlib's best level does, but takes about 60-110 ms for a whole
// screen; so a screen's rows go in eight pieces, compressed on threads of their own at
// once and joined into one zlib stream (parallel_zlib.cpp), which costs 1-3 % of the
// size at the seams. The stream goes in one IDAT chunk; the palette ends at the highest
// index in use.
#include "platform/io/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/io/parallel_zlib.h"

namespace qv {

namespace {

// The least libdeflate level that parses near-optimally; the higher ones take two to
// three times as long for another 1-2 %.
constexpr int kDeflateLevel = 10;

// A screen's rows go in eight pieces, compressed at the same time; a smaller picture in
// fewer, none under 64 KiB, where starting a thread would cost more than it saves.
constexpr int kMostPieces = 8;
constexpr std::size_t kLeastPiece = std::size_t(64) << 10;

int pieces_for(std::size_t bytes) {
    return int(std::clamp<std::size_t>(bytes / kLeastPiece, 1, kMostPieces));
}

// Writes `bytes`, or throws with the system's reason ("No space left on device").
void write_bytes(std::FILE* out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) return;
    throw std::runtime_error(std::strerror(errno != 0 ? errno : EIO));
}

void append_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0})
        bytes.push_back(std::uint8_t(value >> shift));
}

// A chunk: its length, its type, its data and the CRC of type and data.
void write_chunk(std::FILE* out, const char (&type)[5], std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> head;
    append_u32(head, std::uint32_t(data.size()));
    head.insert(head.end(), type, type + 4);
    std::uint32_t crc = std::uint32_t(crc32(0, head.data() + 4, 4));
    // (zlib reads a null buffer as a request for the initial value.)
    if (!data.empty()) crc = std::uint32_t(crc32(crc, data.data(), uInt(data.size())));
    std::vector<std::uint8_t> tail;
    append_u32(tail, crc);
    write_bytes(out, head);
    write_bytes(out, data);
    write_bytes(out, tail);
}

// Width and height, 8 bits per pixel, indexed colour, the standard compression and
// filtering, no interlacing.
std::vector<std::uint8_t> header(const Framebuffer& fb) {
    std::vector<std::uint8_t> bytes;
    append_u32(bytes, std::uint32_t(fb.width()));
    append_u32(bytes, std::uint32_t(fb.height()));
    bytes.insert(bytes.end(), {8, 3, 0, 0, 0});
    return bytes;
}

// The palette's first `colours` entries, 8 bits per channel.
std::vector<std::uint8_t> palette_entries(const Palette& palette, int colours) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < colours; ++i) {
        const auto& entry = palette[std::size_t(i)];
        bytes.insert(bytes.end(), {entry.r, entry.g, entry.b});
    }
    return bytes;
}

// The rows, each after its filter byte (0: none), as one zlib stream.
std::vector<std::uint8_t> compress_rows(const Framebuffer& fb) {
    const std::size_t stride = std::size_t(fb.width()) + 1;
    std::vector<std::uint8_t> rows(stride * std::size_t(fb.height()), 0);
    for (int y = 0; y < fb.height(); ++y) {
        std::ranges::copy(fb.row(y), rows.begin() + std::ptrdiff_t(stride * std::size_t(y) + 1));
    }
    return zlib_compress_parallel(rows, pieces_for(rows.size()), kDeflateLevel);
}

}  // namespace

void write_indexed_png(std::FILE* out, const Framebuffer& fb, const Palette& palette) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                            '\r', '\n', 0x1a, '\n'};
    const auto pixels = fb.pixels();
    const int highest = pixels.empty() ? 0 : *std::ranges::max_element(pixels);
    const std::vector<std::uint8_t> data = compress_rows(fb);
    write_bytes(out, kSignature);
    write_chunk(out, "IHDR", header(fb));
    write_chunk(out, "PLTE", palette_entries(palette, highest + 1));
    write_chunk(out, "IDAT", data);
    write_chunk(out, "IEND", {});
    if (std::fflush(out) != 0) throw std::runtime_error(std::strerror(errno != 0 ? errno : EIO));
}

}  // namespace qv
