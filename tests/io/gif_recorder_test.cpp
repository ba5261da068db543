// GifRecorder: the frames decode back to the screens given, each holding only what
// changed, for as long as the times given say; the file is the same for the same calls
// and appears only when complete.
#include "platform/io/gif_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gif_reader.h"
#include "tests/support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A small screen keeps the tests quick; the recorder takes any size.
Framebuffer screen_with(std::initializer_list<std::array<int, 3>> pixels) {
    Framebuffer fb(64, 48);
    for (const auto& [x, y, colour] : pixels)
        fb.plot(x, y, std::uint8_t(colour));
    return fb;
}

struct Shown {
    Framebuffer screen;
    std::uint64_t time_ms;
};

test::GifAnimation record(const fs::path& file, const std::vector<Shown>& frames) {
    GifRecorder recorder(file);
    for (const Shown& shown : frames)
        recorder.frame(shown.screen, shown.time_ms);
    recorder.finish();
    return test::read_gif(file);
}

// The screen as a viewer shows it.
std::vector<Rgb> colours_of(const Framebuffer& fb) {
    std::vector<Rgb> colours;
    for (const std::uint8_t index : fb.pixels())
        colours.push_back(vga_palette_8bit()[index]);
    return colours;
}

TEST(GifRecorder, FramesHoldOnlyTheChangedRectangleAndComposeToEachScreen) {
    const test::TempDir dir;
    const Framebuffer first = screen_with({{5, 5, 40}});
    const Framebuffer second = screen_with({{5, 5, 40}, {10, 20, 41}, {30, 25, 255}});
    const Framebuffer third = screen_with({{5, 5, 40}, {10, 20, 41}, {30, 25, 255}, {63, 47, 7}});
    const auto gif = record(dir.path() / "run.gif", {{first, 0},
                                                     {second, 40},
                                                     {second, 80},  // unchanged: no frame
                                                     {third, 120}});
    EXPECT_EQ(gif.width, 64);
    EXPECT_EQ(gif.height, 48);
    EXPECT_TRUE(gif.loops_forever);
    const Palette& vga = vga_palette_8bit();
    EXPECT_TRUE(std::equal(gif.palette.begin(), gif.palette.end(), vga.begin(), vga.end()));

    ASSERT_EQ(gif.frames.size(), 3u);
    const auto rect = [](const test::GifFrame& f) {
        return std::array{f.left, f.top, f.width, f.height};
    };
    EXPECT_EQ(rect(gif.frames[0]), (std::array{0, 0, 64, 48})) << "the first is the whole screen";
    EXPECT_EQ(rect(gif.frames[1]), (std::array{10, 20, 21, 6}));
    EXPECT_EQ(rect(gif.frames[2]), (std::array{63, 47, 1, 1}));
    EXPECT_EQ(gif.composed(1), colours_of(first));
    EXPECT_EQ(gif.composed(2), colours_of(second));
    EXPECT_EQ(gif.composed(3), colours_of(third));
    for (const auto& frame : gif.frames)
        EXPECT_EQ(frame.disposal, 1) << "not disposed: each frame stays under the next";
}

// Each frame brings the fewest colours it can: the ones its changed pixels show, and a
// transparent index where pixels stay as they were, in a local table when that is smaller
// than the palette's wider codes.
struct ColoursCase {
    const char* what;
    std::vector<std::array<int, 3>> changed;  // pixels drawn over the first screen
    std::size_t local_colours;                // the second frame's table; 0: the palette
    bool transparent;
};

class GifColours : public testing::TestWithParam<ColoursCase> {};

TEST_P(GifColours, FramesCarryOnlyTheColoursTheyShow) {
    const test::TempDir dir;
    const Framebuffer first = screen_with({{5, 5, 40}, {20, 20, 41}, {8, 9, 42}});
    Framebuffer second = first;
    for (const auto& [x, y, colour] : GetParam().changed)
        second.plot(x, y, std::uint8_t(colour));
    const auto gif = record(dir.path() / "run.gif", {{first, 0}, {second, 40}});
    ASSERT_EQ(gif.frames.size(), 2u);
    const test::GifFrame& frame = gif.frames[1];
    EXPECT_EQ(frame.local_colours ? frame.colours.size() : 0u, GetParam().local_colours);
    EXPECT_EQ(frame.transparent >= 0, GetParam().transparent);
    EXPECT_EQ(gif.composed(2), colours_of(second));
}

std::vector<std::array<int, 3>> many_colours(int count) {
    std::vector<std::array<int, 3>> pixels;
    for (int i = 0; i < count; ++i)
        pixels.push_back({i % 64, 30 + i / 64, 32 + i});
    return pixels;
}

std::vector<std::array<int, 3>> filled_rows(int top, int bottom, int colour) {
    std::vector<std::array<int, 3>> pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 64; ++x)
            pixels.push_back({x, y, colour});
    }
    return pixels;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(GifRecorder, GifColours, testing::Values(
    // Two colours and the transparent index: a table of four.
    ColoursCase{"two",      {{5, 5, 41}, {20, 20, 40}},          4, true},
    // One colour, every pixel of the rectangle changed: a table of two, no transparency.
    ColoursCase{"filled",   filled_rows(30, 34, 9),                2, false},
    // Index 0 and the blacks at the end of the palette are one colour.
    ColoursCase{"sameblack", {{5, 5, 0}, {20, 20, 255}},          2, true},
    // Far more colours than a small table saves: through the palette.
    ColoursCase{"many",     many_colours(200),                    0, true}),
    [](const auto& info) { return info.param.what; });
// clang-format on

// Screens of noise over noise, at table sizes from 2 to the palette's: every frame
// composes to its screen however the string table fills and clears.
TEST(GifRecorder, NoiseOverNoiseComposesToEachScreen) {
    const test::TempDir dir;
    for (const int colours : {2, 5, 16, 60, 256}) {
        std::vector<Shown> frames;
        Framebuffer screen(160, 120);
        std::uint32_t noise = 12345;
        for (int step = 0; step < 4; ++step) {
            // Each step repaints a share of the screen, more of it at first.
            for (int y = 0; y < screen.height(); ++y) {
                for (int x = 0; x < screen.width(); ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    if ((noise >> 28) <= unsigned(12 - 4 * step)) {
                        screen.plot(x, y, std::uint8_t((noise >> 8) % unsigned(colours)));
                    }
                }
            }
            frames.push_back({screen, std::uint64_t(step) * 40});
        }
        const auto gif = record(dir.path() / "noise.gif", frames);
        ASSERT_EQ(gif.frames.size(), frames.size()) << colours << " colours";
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(gif.composed(i + 1), colours_of(frames[i].screen))
                << colours << " colours, frame " << i;
        }
    }
}

struct TimingCase {
    const char* what;
    std::vector<std::uint64_t> times_ms;  // of screens that all differ
    std::vector<int> delays_cs;           // of the frames written, the last one's hold included
};

class GifTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(GifTiming, DelaysFollowTheTimesWithoutAddingUpRounding) {
    const test::TempDir dir;
    std::vector<Shown> frames;
    for (std::size_t i = 0; i < GetParam().times_ms.size(); ++i)
        frames.push_back({screen_with({{int(i), 0, 40 + int(i)}}), GetParam().times_ms[i]});
    const auto gif = record(dir.path() / "run.gif", frames);
    std::vector<int> delays;
    for (const auto& frame : gif.frames)
        delays.push_back(frame.delay_cs);
    EXPECT_EQ(delays, GetParam().delays_cs);
    // The last screen is the one shown at the end, whichever frames were merged.
    EXPECT_EQ(gif.composed(gif.frames.size()), colours_of(frames.back().screen));
}

constexpr int kHold = int(GifRecorder::kFinalHoldCs);

// clang-format off
INSTANTIATE_TEST_SUITE_P(GifRecorder, GifTiming, testing::Values(
    TimingCase{"frames",   {0, 40, 80},        {4, 4, kHold}},
    TimingCase{"rounding", {0, 13, 27, 41},    {1, 2, 1, kHold}},  // 41 ms in all: 4 cs
    TimingCase{"sametime", {0, 40, 40, 40},    {4, kHold}},        // the later ones replace it
    TimingCase{"belowcs",  {0, 3, 40},         {4, kHold}},        // 3 ms rounds to 0 cs
    TimingCase{"long",     {0, 700000},        {65535, 4465, kHold}},
    TimingCase{"single",   {500},              {kHold}}),
    [](const auto& info) { return info.param.what; });
// clang-format on

TEST(GifRecorder, TheSameCallsGiveTheSameBytes) {
    const test::TempDir dir;
    const std::vector<Shown> frames{{screen_with({}), 0},
                                    {screen_with({{1, 1, 40}}), 40},
                                    {screen_with({{1, 1, 40}, {50, 40, 90}}), 1040}};
    record(dir.path() / "one.gif", frames);
    record(dir.path() / "two.gif", frames);
    const std::string one = test::read_text(dir.path() / "one.gif");
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, test::read_text(dir.path() / "two.gif"));
}

TEST(GifRecorder, TheFileAppearsOnlyWhenComplete) {
    const test::TempDir dir;
    {
        GifRecorder recorder(dir.path() / "run.gif");
        recorder.frame(screen_with({}), 0);
        recorder.frame(screen_with({{1, 1, 40}}), 40);
        EXPECT_TRUE(dir.entries().empty());
    }
    EXPECT_TRUE(dir.entries().empty()) << "a recording never finished leaves nothing";
    GifRecorder recorder(dir.path() / "run.gif");
    recorder.frame(screen_with({}), 0);
    recorder.finish();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"run.gif"});
}

TEST(GifRecorder, AFailedWriteNamesTheFileAndTheSystemsReason) {
    const test::TempDir dir;
    const fs::path full = dir.path() / "full.gif";
    if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    GifRecorder recorder(full);
    for (int i = 0; i < 20; ++i)
        recorder.frame(Framebuffer(), std::uint64_t(i) * 40);  // one whole screen, then none
    recorder.frame(screen_with({{1, 1, 40}}), 1000);
    try {
        recorder.finish();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + full.string() + ": No space left on device");
    }
}

}  // namespace
}  // namespace qv
