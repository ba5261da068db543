// Paced drawing on a display: the program's calls and pixels are the same at every
// speed, the screen grows over the period time the cycle table gives, and the speed,
// break and picture keys act while a figure draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "tests/core_support/capture.h"
#include "tests/pace/fake_display.h"

namespace qv::test {
namespace {

constexpr InputEvent kEnter{.code = 13};
constexpr InputEvent kRight{.code = 0, .extended = 77};

std::function<void(SessionConfig&)> at_speed(double speed) {
    return [speed](SessionConfig& config) { config.speed = speed; };
}

bool same_pixels(const Framebuffer& a, const Framebuffer& b) {
    return std::ranges::equal(a.pixels(), b.pixels());
}

// Figure `index` chosen with Right and drawn with Enter, each key at its own wait, at a
// speed (0: max), against the same keys as a headless script.
class PacedFigure : public testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(PacedFigure, DrawsTheSameCallsAndPixelsAsHeadless) {
    const auto [index, speed] = GetParam();
    std::vector<InputEvent> keys(std::size_t(index), kRight);
    keys.push_back(kEnter);
    std::string script;
    for (int i = 0; i < index; ++i)
        script += "Right ";
    const Capture headless = run_program(script + "Enter");

    DisplayLog log;
    const Capture paced =
        run_program_on(fake_display({.keys = keys, .scheduled = {}}, log), "", at_speed(speed));

    ASSERT_EQ(headless.trace.back(), "ReadKey") << "the read that ends the key script";
    const std::vector<std::string> expected(headless.trace.begin(), headless.trace.end() - 1);
    EXPECT_EQ(paced.trace, expected);
    EXPECT_TRUE(same_pixels(paced.screen, headless.screen));
    EXPECT_EQ(paced.exit_code, 0);
}

std::string speed_name(double speed) {
    if (speed == 0) return "max";
    return speed < 1 ? "quarter" : "one";
}

INSTANTIATE_TEST_SUITE_P(FiguresAtSpeeds, PacedFigure,
                         testing::Combine(testing::Range(0, 10), testing::Values(0.25, 1.0, 0.0)),
                         [](const auto& info) {
                             return "figure" + std::to_string(std::get<0>(info.param)) + "_" +
                                    speed_name(std::get<1>(info.param));
                         });

// The start screen is drawn before any key is read, so nothing holds it back: at any
// speed it is complete at the first wait, with no time gone by, though it would have
// taken its time on the reference PC.
TEST(StartScreen, ComesUpAtOnceAtEverySpeed) {
    const Capture menu = run_program("");
    for (const double speed : {1.0, 0.25}) {
        DisplayLog log;
        run_program_on(fake_display({.keys = {}, .scheduled = {}, .digests = true}, log), "",
                       at_speed(speed));
        ASSERT_EQ(log.waits_ms.size(), 1u) << speed;
        EXPECT_EQ(log.waits_ms[0], 0u) << speed;
        ASSERT_FALSE(log.presents.empty()) << speed;
        EXPECT_EQ(log.presents.back().digest, screen_digest(menu.screen)) << speed;
        EXPECT_GT(log.presents.back().period_ms, 100) << speed;
    }
}

// Line.1 from its Enter to the wait after it, on the display's clock and the period clock.
struct FigureRun {
    double wall_ms;
    double period_ms;
    std::size_t part_drawn_frames;  // distinct screens shown before the figure was complete
    DisplayLog log;
};

FigureRun run_line1(double speed, std::vector<ScheduledEvent> scheduled = {}) {
    FigureRun run{};
    run_program_on(
        fake_display({.keys = {kEnter}, .scheduled = scheduled, .digests = true}, run.log), "",
        at_speed(speed));
    const auto& log = run.log;
    EXPECT_EQ(log.keys.size(), 1u);
    EXPECT_EQ(log.waits_ms.size(), 2u);
    if (log.keys.size() != 1 || log.waits_ms.size() != 2) return run;
    const auto& enter = log.keys[0];
    const auto& last = log.presents.back();  // shown before the second wait
    run.wall_ms = double(log.waits_ms[1] - enter.at_ms);
    run.period_ms = last.period_ms - enter.period_ms;
    std::set<std::uint64_t> growing;
    for (const auto& present : log.presents) {
        if (present.at_ms > enter.at_ms && present.digest != last.digest)
            growing.insert(present.digest);
    }
    run.part_drawn_frames = growing.size();
    return run;
}

TEST(PacedLine1, GrowsOverThePeriodTimeAtSpeedOne) {
    const FigureRun run = run_line1(1);
    EXPECT_GE(run.part_drawn_frames, 20u);
    EXPECT_NEAR(run.wall_ms, run.period_ms, 0.1 * run.period_ms);
}

TEST(PacedLine1, TakesHalfTheTimeAtSpeedTwo) {
    const FigureRun one = run_line1(1);
    const FigureRun two = run_line1(2);
    EXPECT_NEAR(two.wall_ms, one.wall_ms / 2, 0.1 * one.wall_ms / 2);
    EXPECT_GE(two.part_drawn_frames, 10u);
}

TEST(PacedLine1, AtMaxSpeedShowsOnlyTheFinishedFigure) {
    const FigureRun run = run_line1(0);
    EXPECT_EQ(run.wall_ms, 0);
    EXPECT_EQ(run.part_drawn_frames, 0u);
}

TEST(PacedLine1, ASlowDisplayGetsItsPresentsSpacedOut) {
    constexpr std::uint64_t kPresentMs = 30;
    DisplayLog log;
    run_program_on(fake_display({.keys = {kEnter}, .scheduled = {}, .present_ms = kPresentMs}, log),
                   "", at_speed(1));
    ASSERT_GE(log.presents.size(), 10u);
    for (std::size_t i = 1; i < log.presents.size(); ++i) {
        const std::uint64_t gap = log.presents[i].at_ms - log.presents[i - 1].at_ms;
        EXPECT_GE(gap, kPresentMs + 8) << "present " << i;
    }
}

// Speed keys pressed a while into the figure, all at once: what is left draws at the new
// speed, the rest of the drawing call being held for included. Line.1 starts by clearing
// its drawing area, one call of 115 ms of period time; the keys come during it.
struct SpeedKeyCase {
    double speed;
    InputEvent::Kind kind;
    int presses;
    double after_ms;
    double new_speed;  // 0: max
    const char* new_label;
};

class SpeedKeyWhileDrawing : public testing::TestWithParam<SpeedKeyCase> {};

TEST_P(SpeedKeyWhileDrawing, ChangesThePaceOfTheRest) {
    const SpeedKeyCase& key = GetParam();
    const std::vector<ScheduledEvent> presses(std::size_t(key.presses),
                                              {std::uint64_t(key.after_ms), {.kind = key.kind}});
    const FigureRun run = run_line1(key.speed, presses);
    const double left_ms = run.period_ms - key.after_ms * key.speed;
    const double expected = key.after_ms + (key.new_speed == 0 ? 0 : left_ms / key.new_speed);
    EXPECT_NEAR(run.wall_ms, expected, 0.1 * expected + 20);
    EXPECT_EQ(run.log.speeds.size(), std::size_t(key.presses) + 1);
    EXPECT_EQ(run.log.speeds.back(), key.new_label);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, SpeedKeyWhileDrawing, testing::Values(
    SpeedKeyCase{1,        InputEvent::Kind::Faster, 1,  100,  2,    "2×"},
    SpeedKeyCase{1,        InputEvent::Kind::Slower, 1,  100,  0.5,  "1/2×"},
    SpeedKeyCase{1,        InputEvent::Kind::Slower, 2,  50,   0.25, "1/4×"},
    SpeedKeyCase{1.0 / 64, InputEvent::Kind::Faster, 12, 1800, 64,   "64×"},
    SpeedKeyCase{1.0 / 64, InputEvent::Kind::Faster, 13, 1800, 0,    "max"},
    SpeedKeyCase{1.0 / 64, InputEvent::Kind::Faster, 6,  3000, 1,    "1×"}));
// clang-format on

TEST(PacedBreak, EndsTheRunWithinAFrameAndTracesAsAlways) {
    constexpr std::uint64_t kAfterMs = 100;
    DisplayLog log;
    const Capture paced = run_program_on(
        fake_display(
            {.keys = {kEnter}, .scheduled = {{kAfterMs, {.kind = InputEvent::Kind::Break}}}}, log),
        "", at_speed(1));
    const Capture headless = run_program("Enter CtrlBreak");
    EXPECT_EQ(paced.trace, headless.trace);
    EXPECT_EQ(paced.console, "^C\n");
    EXPECT_EQ(paced.exit_code, 255);
    ASSERT_EQ(log.keys.size(), 1u);
    EXPECT_LE(log.clock_ms, log.keys[0].at_ms + kAfterMs + 16);
}

TEST(PacedQuit, ClosingTheWindowWhileDrawingEndsAtOnce) {
    DisplayLog log;
    const Capture paced = run_program_on(
        fake_display({.keys = {kEnter}, .scheduled = {{300, {.kind = InputEvent::Kind::Quit}}}},
                     log),
        "", at_speed(1));
    EXPECT_EQ(paced.exit_code, 0);
    EXPECT_TRUE(paced.trace.back().starts_with("LineRel")) << "ended inside the figure";
}

TEST(SavePicture, KeepsTheScreenAsItIsWhileAFigureDrawsNamedAfterIt) {
    DisplayLog log;
    std::vector<std::uint64_t> saved;
    std::vector<std::string> figures;
    const Capture paced = run_program_on(
        fake_display({.keys = {kEnter},
                      .scheduled = {{200, {.kind = InputEvent::Kind::SavePicture}}},
                      .digests = true},
                     log),
        "", [&saved, &figures](SessionConfig& config) {
            config.save_picture = [&](const Framebuffer& screen,
                                      std::string_view figure) -> std::optional<std::string> {
                saved.push_back(screen_digest(screen));
                figures.emplace_back(figure);
                return "saved.png";
            };
        });
    ASSERT_EQ(saved.size(), 1u);
    // The figure drawing is the one named; the display says under which name it went.
    EXPECT_EQ(figures, std::vector<std::string>{"Line.1"});
    EXPECT_EQ(log.saved_shown, std::vector<std::string>{"saved.png"});
    EXPECT_NE(saved[0], screen_digest(paced.screen)) << "not the finished figure";
    const auto shown_at_enter = std::ranges::find_if(
        log.presents, [&](const auto& present) { return present.at_ms >= log.keys[0].at_ms; });
    ASSERT_NE(shown_at_enter, log.presents.begin());
    EXPECT_NE(saved[0], std::prev(shown_at_enter)->digest) << "not the menu before Enter";
}

}  // namespace
}  // namespace qv::test
