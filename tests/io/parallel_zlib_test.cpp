// A stream compressed in pieces decodes, as one zlib stream with its check, to the data:
// whatever blocks each piece ends with (stored blocks of noise, one block of zeros, many
// blocks of a busy screen) and wherever in its last byte it ends.
#include "platform/io/parallel_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::uint8_t> inflate_zlib(const std::vector<std::uint8_t>& stream, std::size_t size) {
    std::vector<std::uint8_t> data(size + 1);
    uLongf length = uLongf(data.size());
    const int status = uncompress(data.data(), &length, stream.data(), uLong(stream.size()));
    EXPECT_EQ(status, Z_OK) << "zlib's verdict on the stream";
    data.resize(length);
    return data;
}

std::vector<std::uint8_t> noise(std::size_t size) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(size);
    for (auto& byte : data)
        byte = std::uint8_t(random());
    return data;
}

// Rows of background crossed by lines of a few colours, like a figure's screen.
std::vector<std::uint8_t> lines(std::size_t size) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> data(size, 0);
    for (std::size_t i = 0; i < size; i += 1 + random() % 40)
        data[i] = std::uint8_t(random() % 6);
    return data;
}

struct Case {
    std::string name;
    std::vector<std::uint8_t> data;
};

TEST(ParallelZlib, EveryPieceCountDecodesToTheData) {
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {42}},
        {"fewer bytes than pieces", {1, 2, 3}},
        {"noise", noise(300000)},
        {"zeros", std::vector<std::uint8_t>(500000, 0)},
        {"lines", lines(800000)},
    };
    for (const Case& c : cases) {
        for (const int pieces : {1, 2, 3, 8, 13}) {
            SCOPED_TRACE(c.name + " in " + std::to_string(pieces) + " pieces");
            EXPECT_EQ(inflate_zlib(zlib_compress_parallel(c.data, pieces, 10), c.data.size()),
                      c.data);
        }
    }
}

// Pieces of many lengths, which end at each place within their last byte: the seam's
// stored block then starts in that byte or in one of its own.
TEST(ParallelZlib, PiecesOfEveryShortLengthDecode) {
    for (std::size_t size = 2; size < 40; ++size) {
        for (const auto& data : {noise(size), lines(size * 97)}) {
            SCOPED_TRACE("size " + std::to_string(data.size()));
            EXPECT_EQ(inflate_zlib(zlib_compress_parallel(data, 2, 10), data.size()), data);
        }
    }
}

}  // namespace
}  // namespace qv
