// libdeflate compresses a whole buffer into a complete deflate stream, whose last block
// carries the final-block bit. To let the next piece's blocks follow, that bit is cleared
// and the piece ends with an empty stored block, which brings the stream to a byte
// boundary (the marker of zlib's sync flush). zlib's inflate, stopping at each block
// boundary, tells where the last block begins. The zlib header and the Adler-32 of all
// the data wrap the pieces.
#include "platform/io/parallel_zlib.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>

namespace qv {

namespace {

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> data, int level) {
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor) throw std::runtime_error("out of memory");
    std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor.get(), data.size()));
    out.resize(libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out.data(),
                                           out.size()));
    return out;
}

struct EndInflate {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

struct LastBlock {
    std::size_t header_bit;  // where its header starts, counting bits from the first byte
    int unused_bits;         // the padding after its end, in the stream's last byte
};

// Inflates the raw deflate stream block by block, keeping where each block starts.
LastBlock find_last_block(const std::vector<std::uint8_t>& deflated) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("out of memory");
    const std::unique_ptr<z_stream, EndInflate> end(&stream);
    stream.next_in = const_cast<Bytef*>(deflated.data());
    stream.avail_in = uInt(deflated.size());
    std::vector<Bytef> scratch(std::size_t(1) << 16);
    LastBlock last{0, 0};
    for (;;) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        const int status = inflate(&stream, Z_BLOCK);
        if (status == Z_STREAM_END) return last;
        if (status != Z_OK) throw std::logic_error("libdeflate made a stream zlib cannot read");
        // data_type: the unused bits of the last byte read, plus 64 once the last block
        // has begun, plus 128 at the end of a block.
        const int unused = stream.data_type & 7;
        if ((stream.data_type & 128) == 0) continue;
        if ((stream.data_type & 64) == 0) {
            last.header_bit = stream.total_in * 8 - std::size_t(unused);
        } else {
            last.unused_bits = unused;
        }
    }
}

// One piece as deflate blocks that more blocks may follow, or as the stream's end.
std::vector<std::uint8_t> compress_piece(std::span<const std::uint8_t> piece, int level,
                                         bool final) {
    std::vector<std::uint8_t> out = deflate(piece, level);
    if (final) return out;
    const LastBlock last = find_last_block(out);
    out[last.header_bit / 8] &= std::uint8_t(~(1u << (last.header_bit % 8)));
    // The stored block's three header bits (all zero) fit in the padding or take a byte;
    // then its length, 0, and the length's complement.
    if (last.unused_bits < 3) out.push_back(0);
    out.insert(out.end(), {0x00, 0x00, 0xff, 0xff});
    return out;
}

}  // namespace

std::vector<std::uint8_t> zlib_compress_parallel(std::span<const std::uint8_t> data, int pieces,
                                                 int level) {
    const std::size_t count = std::clamp<std::size_t>(std::size_t(std::max(pieces, 1)), 1,
                                                      std::max<std::size_t>(data.size(), 1));
    std::vector<std::future<std::vector<std::uint8_t>>> compressed;
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> piece = data.subspan(
            data.size() * i / count, data.size() * (i + 1) / count - data.size() * i / count);
        // A thread for each piece; where none can be started, the piece is compressed
        // when it is collected below.
        compressed.push_back(std::async(std::launch::async | std::launch::deferred, compress_piece,
                                        piece, level, i + 1 == count));
    }
    // 0x78 0xda: deflate with a 32 KiB window, compressed at the highest level.
    std::vector<std::uint8_t> out{0x78, 0xda};
    for (auto& piece : compressed) {
        const std::vector<std::uint8_t> bytes = piece.get();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const std::uint32_t adler = libdeflate_adler32(1, data.data(), data.size());
    for (const int shift : {24, 16, 8, 0})
        out.push_back(std::uint8_t(adler >> shift));
    return out;
}

}  // namespace qv
