// --autoplay headless, as a user runs it: one round of the ten figures from the
// highlighted one, reading exactly the keys of the equivalent key script, and a
// recording of the round that keeps each finished figure on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gif_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"

namespace qv::test {
namespace {

// The keys autoplay presses in one round: Enter, then Right and Enter for the other nine.
std::string round_keys() {
    std::string keys = "Enter";
    for (int figure = 1; figure < 10; ++figure)
        keys += " Right Enter";
    return keys;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct RoundCase {
    const char* name;
    std::vector<std::string> args;     // the options beside --headless --trace -
    std::vector<std::string> same_as;  // the options of the equivalent key script
};

class AutoplayRound : public testing::TestWithParam<RoundCase> {};

TEST_P(AutoplayRound, TracesExactlyAsTheEquivalentKeyScript) {
    const TempDir dir;
    const std::vector<std::string> common{"--headless", "--trace", "-"};
    const auto played = run_quovendral(with(common, GetParam().args), dir);
    const auto scripted = run_quovendral(with(common, GetParam().same_as), dir);
    ASSERT_EQ(scripted.exit_code, 0);
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(played.err, "");
    EXPECT_EQ(played.out.size(), scripted.out.size());
    EXPECT_TRUE(played.out == scripted.out) << "the traces differ";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(StartingItems, AutoplayRound, testing::Values(
    RoundCase{"FromLine1", {"--autoplay", "2"}, {"--keys", round_keys()}},
    RoundCase{"FromDough1", {"--keys", "Down Right", "--autoplay", "2"},
              {"--keys", "Down Right " + round_keys()}},
    RoundCase{"FromFlowers", {"--autoplay=2", "--keys", "Left"}, {"--keys", "Left " + round_keys()}},
    RoundCase{"AfterAFigure", {"--keys", "Right Enter", "--autoplay", "0.1"},
              {"--keys", "Right Enter " + round_keys()}},
    RoundCase{"AfterHalfAnArrow", {"--keys", "#0", "--autoplay", "2"},
              {"--keys", "#0 " + round_keys()}},
    RoundCase{"AfterShow", {"--show", "mirror", "--autoplay", "3600"},
              {"--show", "mirror", "--keys", round_keys()}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Where the screen stays still for a second or more: the frames' indices.
std::vector<std::size_t> long_frames(const GifAnimation& gif) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        if (gif.frames[i].delay_cs >= 100) found.push_back(i);
    }
    return found;
}

TEST(AutoplayRecording, KeepsEachFinishedFigureTwoSecondsAndEndsOnTheScreenshot) {
    const TempDir dir;
    const auto gif_path = dir.path() / "all.gif";
    const auto shot = dir.path() / "all.png";
    ASSERT_EQ(run_quovendral({"--headless", "--autoplay", "2", "--record", gif_path.string(),
                              "--screenshot", shot.string()},
                             dir)
                  .exit_code,
              0);
    const GifAnimation gif = read_gif(gif_path);
    // The start screen, then each figure, growing at the reference pace, complete and
    // kept; the last one stays as the animation's last frame.
    const auto kept = long_frames(gif);
    ASSERT_EQ(kept.size(), 11u);
    EXPECT_EQ(kept.back(), gif.frames.size() - 1);
    EXPECT_EQ(gif.frames.back().delay_cs, 200) << "the last figure is kept as long";
    for (std::size_t figure = 0; figure < 10; ++figure) {
        EXPECT_EQ(gif.frames[kept[figure]].delay_cs, 200) << "frame " << kept[figure];
        if (figure > 0) {
            EXPECT_GE(kept[figure] - kept[figure - 1], 5u) << "figure " << figure << " grows";
        }
    }
    // Each kept screen is the finished figure the keys so far leave.
    std::string keys = "";
    for (std::size_t figure = 1; figure <= 10; ++figure) {
        keys += figure == 1 ? "Enter" : " Right Enter";
        const auto expected = dir.path() / ("figure" + std::to_string(figure) + ".png");
        ASSERT_EQ(
            run_quovendral({"--headless", "--keys", keys, "--screenshot", expected.string()}, dir)
                .exit_code,
            0);
        EXPECT_EQ(gif.composed(kept[figure] + 1), read_indexed_png(expected).colours())
            << "figure " << figure;
    }
    EXPECT_EQ(gif.composed(gif.frames.size()), read_indexed_png(shot).colours());
}

}  // namespace
}  // namespace qv::test
