// A recording of a real run shows the same frames for the same times in Pillow, a decoder
// of its own, as the frames that giflib's decoder and the screens given compose to (the
// GifRecorder tests): transparency, local colour tables and code sizes are read alike.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gif_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"

namespace qv::test {
namespace {

// Prints each frame's duration in milliseconds and the CRC-32 of its RGB pixels as a
// viewer composes them.
constexpr const char* kPillowFrames = R"(
import sys, zlib
from PIL import Image, ImageSequence
with Image.open(sys.argv[1]) as gif:
    for frame in ImageSequence.Iterator(gif):
        print(frame.info.get("duration", 0), zlib.crc32(frame.convert("RGB").tobytes()))
)";

std::string giflib_frames(const GifAnimation& gif) {
    std::ostringstream lines;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        const std::vector<Rgb> screen = gif.composed(i + 1);
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(screen.data()),
                               uInt(screen.size() * sizeof(Rgb)));
        lines << gif.frames[i].delay_cs * 10 << ' ' << crc << '\n';
    }
    return lines.str();
}

ProcessResult python(std::vector<std::string> args, const TempDir& dir) {
    ProcessOptions options;
    options.argv = {"/usr/bin/python3"};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    return run_process(std::move(options), std::chrono::seconds(120), dir.path());
}

TEST(RecordingDecoders, PillowShowsTheFramesGiflibComposes) {
    static_assert(sizeof(Rgb) == 3);
    const TempDir dir;
    if (python({"-c", "import PIL"}, dir).exit_code != 0)
        GTEST_SKIP() << "python3-pil is not installed";

    // Flowers: the menu's text, lines of many colours over lines, a full redraw.
    const auto gif_path = dir.path() / "flowers.gif";
    const auto shot = dir.path() / "flowers.png";
    ASSERT_EQ(run_quovendral({"--headless", "--show", "Flowers", "--record", gif_path.string(),
                              "--screenshot", shot.string()},
                             dir)
                  .exit_code,
              0);
    const GifAnimation gif = read_gif(gif_path);
    ASSERT_GT(gif.frames.size(), 20u);
    EXPECT_EQ(gif.composed(gif.frames.size()), read_indexed_png(shot).colours());

    const ProcessResult pillow = python({"-c", kPillowFrames, gif_path.string()}, dir);
    ASSERT_EQ(pillow.exit_code, 0) << pillow.err;
    EXPECT_EQ(pillow.out, giflib_frames(gif));
}

}  // namespace
}  // namespace qv::test
