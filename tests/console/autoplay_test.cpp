// Autoplay: the keys it presses and when, and how the user takes the demo back from it on
// a display. A run with autoplay reads the keys of the equivalent key script.
#include "platform/console/autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/core_support/capture.h"
#include "tests/pace/fake_display.h"

namespace qv::test {
namespace {

std::vector<Autoplay::Press> presses_until_none(Autoplay& autoplay) {
    std::vector<Autoplay::Press> presses;
    while (const auto press = autoplay.next()) {
        presses.push_back(*press);
        autoplay.pressed();
    }
    return presses;
}

std::vector<Autoplay::Press> presses_until_none_or(Autoplay& autoplay, std::size_t most) {
    std::vector<Autoplay::Press> presses;
    while (presses.size() < most && autoplay.next()) {
        presses.push_back(*autoplay.next());
        autoplay.pressed();
    }
    return presses;
}

std::vector<std::uint8_t> codes(const std::vector<Autoplay::Press>& presses) {
    std::vector<std::uint8_t> values;
    for (const auto& press : presses)
        values.push_back(press.code);
    return values;
}

TEST(AutoplayKeys, ARoundIsEnterThenRightAndEnterForTheOtherNine) {
    Autoplay autoplay(2000, Autoplay::Length::OneRound);
    const auto presses = presses_until_none(autoplay);
    std::vector<std::uint8_t> expected{13};
    for (int figure = 1; figure < 10; ++figure)
        expected.insert(expected.end(), {0, 77, 13});
    EXPECT_EQ(codes(presses), expected);
    // The screen stays before the first key of each step: before the first Enter and
    // before each Right; the scan code and the Enter after it follow at once.
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const bool starts_step = i == 0 || presses[i].code == 0;
        EXPECT_EQ(presses[i].hold_ms, starts_step ? 2000u : 0u) << "press " << i;
    }
    EXPECT_FALSE(autoplay.playing());
}

TEST(AutoplayKeys, UntilStoppedGoesOnPastARound) {
    Autoplay autoplay(100, Autoplay::Length::UntilStopped);
    for (int i = 0; i < 1 + 3 * 25; ++i)
        autoplay.pressed();
    ASSERT_TRUE(autoplay.next());
    EXPECT_EQ(autoplay.next()->code, 0) << "the 26th step begins with Right";
    EXPECT_TRUE(autoplay.playing());
}

// Stopped after `pressed` keys: what it still presses.
struct StopCase {
    int pressed;
    std::vector<std::uint8_t> rest;
};

class AutoplayStop : public testing::TestWithParam<StopCase> {};

TEST_P(AutoplayStop, FinishesTheStepItHasBegunAndNoOther) {
    Autoplay autoplay(1000, Autoplay::Length::UntilStopped);
    for (int i = 0; i < GetParam().pressed; ++i)
        autoplay.pressed();
    autoplay.stop();
    EXPECT_FALSE(autoplay.playing());
    EXPECT_EQ(codes(presses_until_none(autoplay)), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(Positions, AutoplayStop,
                         testing::Values(StopCase{0, {}},        // before the first Enter
                                         StopCase{1, {}},        // after a figure's Enter
                                         StopCase{2, {77, 13}},  // after Right's 0
                                         StopCase{3, {13}},      // after Right
                                         StopCase{4, {}}));      // after the next Enter

// Begun on a finished figure, or played on after a stop, it goes straight on to the next
// figure; a step it was stopped in is finished first.
TEST(AutoplayKeys, PlaysOnFromWhatTheScreenShows) {
    Autoplay from_figure(1000, Autoplay::Length::UntilStopped, Autoplay::From::Figure);
    ASSERT_TRUE(from_figure.next());
    EXPECT_EQ(from_figure.next()->code, 0);
    EXPECT_EQ(from_figure.next()->hold_ms, 1000u);

    Autoplay played(1000, Autoplay::Length::UntilStopped);
    played.pressed();  // Enter: Line.1 drawn
    played.stop();
    played.play_on(Autoplay::From::Menu);
    EXPECT_TRUE(played.playing());
    EXPECT_EQ(played.next()->code, 13) << "on the menu it begins with Enter";

    Autoplay in_step(1000, Autoplay::Length::UntilStopped);
    for (int i = 0; i < 2; ++i)
        in_step.pressed();  // Enter, then Right's 0
    in_step.stop();
    in_step.play_on(Autoplay::From::Menu);
    EXPECT_EQ(codes(presses_until_none_or(in_step, 3)), (std::vector<std::uint8_t>{77, 13, 0}));
}

// On a display: autoplay holds each finished figure a second on the display's clock and
// goes on until the user acts. The press that stops it is not handed to the program; the
// user's next Enter then draws the figure shown, and the window is closed at the wait
// after it.
constexpr InputEvent kEnter{.code = 13};
constexpr std::uint64_t kHoldMs = 1000;

struct DisplayCase {
    const char* name;
    double speed;
    std::vector<ScheduledEvent> scheduled;  // from the start of the run
    std::string same_as;                    // the key script that reads the same keys
    bool ends_in_wait;  // the run ends in a wait for a key, which the script's end traces
    int exit_code;
    std::vector<bool> autoplay_shown;
};

class AutoplayOnADisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(AutoplayOnADisplay, ReadsTheKeysOfTheEquivalentScript) {
    const DisplayCase& run = GetParam();
    DisplayLog log;
    const Capture played =
        run_program_on(fake_display({.keys = {kEnter}, .scheduled = run.scheduled}, log), "",
                       [&run](SessionConfig& config) {
                           config.speed = run.speed;
                           config.autoplay_hold_ms = kHoldMs;
                       });
    const Capture scripted = run_program(run.same_as);
    std::vector<std::string> expected = scripted.trace;
    if (run.ends_in_wait) {
        ASSERT_EQ(expected.back(), "ReadKey");
        expected.pop_back();
    }
    EXPECT_EQ(played.trace, expected);
    EXPECT_EQ(played.exit_code, run.exit_code);
    EXPECT_EQ(played.console, scripted.console);
    EXPECT_EQ(log.autoplay_shown, run.autoplay_shown);
}

InputEvent key(std::uint8_t code, std::uint8_t extended = 0) {
    return {.kind = InputEvent::Kind::Key, .code = code, .extended = extended};
}

InputEvent event(InputEvent::Kind kind) {
    return {.kind = kind};
}

using Kind = InputEvent::Kind;
const std::string kThreeFigures = "Enter Right Enter Right Enter";

// At max speed the figures take no time: the start screen stays from 0 to 1 s, Line.1
// from 1 to 2 s, Line.2 from 2 to 3 s, Line.3 from 3 to 4 s. Each case: its name, the
// speed, the events from the start of the run, the key script that reads the same keys,
// whether the run ends in a wait, the exit code and the titles shown.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Presses, AutoplayOnADisplay, testing::Values(
    DisplayCase{"AKeyStopsIt", 0, {{3500, key('a')}},
                kThreeFigures + " Enter", true, 0, {true, false}},
    DisplayCase{"EscStopsItAndIsNotRead", 0, {{3500, key(27)}},
                kThreeFigures + " Enter", true, 0, {true, false}},
    DisplayCase{"AnArrowStopsItOnTheStartScreen", 0, {{500, key(0, 77)}},
                "Enter", true, 0, {true, false}},
    DisplayCase{"AMouseButtonStopsIt", 0, {{1500, event(Kind::MouseButton)}},
                "Enter Enter", true, 0, {true, false}},
    DisplayCase{"AKeyWhileAFigureDrawsStopsItAfterTheFigure", 1, {{1100, key('a')}},
                "Enter Enter", true, 0, {true, false}},
    DisplayCase{"SpeedKeysLeaveItPlaying", 0,
                {{1500, event(Kind::Faster)}, {2500, event(Kind::Slower)}, {3500, key('a')}},
                kThreeFigures + " Enter", true, 0, {true, false}},
    DisplayCase{"OnlyThePressThatStopsItIsNotRead", 0, {{1500, key('a')}, {1500, key(27)}},
                "Enter Esc", false, 0, {true, false}},
    DisplayCase{"CtrlBreakEndsTheRun", 0, {{2500, event(Kind::Break)}},
                "Enter Right Enter CtrlBreak", false, 255, {true}},
    DisplayCase{"ClosingTheWindowEndsTheRun", 0, {{2500, event(Kind::Quit)}},
                "Enter Right Enter", true, 0, {true}},
    DisplayCase{"LosingTheDisplayEndsTheRun", 0, {{2500, event(Kind::DisplayLost)}},
                "Enter Right Enter", true, 3, {true}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Autoplay started during the run (a page's button), and stopped by the page's other
// button, which is no key: it plays on from what the screen shows, each figure kept the
// configured time or 5 s. At max speed the figures take no time; the user presses
// `keys`, one at each wait, 700 ms after it begins.
struct StartCase {
    const char* name;
    std::optional<std::uint64_t> configured_hold_ms;
    std::vector<InputEvent> keys;
    std::vector<ScheduledEvent> scheduled;  // after the last key pressed
    std::string same_as;
    std::vector<bool> autoplay_shown;
};

class AutoplayStarted : public testing::TestWithParam<StartCase> {};

TEST_P(AutoplayStarted, ReadsTheKeysOfTheEquivalentScript) {
    const StartCase& run = GetParam();
    DisplayLog log;
    const Capture played =
        run_program_on(fake_display({.keys = run.keys, .scheduled = run.scheduled}, log), "",
                       [&run](SessionConfig& config) {
                           config.speed = 0;
                           config.autoplay_hold_ms = run.configured_hold_ms;
                       });
    std::vector<std::string> expected = run_program(run.same_as).trace;
    // The script's end is traced as a last ReadKey; the window is closed at that wait.
    ASSERT_EQ(expected.back(), "ReadKey");
    expected.pop_back();
    EXPECT_EQ(played.trace, expected);
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(log.autoplay_shown, run.autoplay_shown);
}

const InputEvent kStart = event(Kind::AutoplayOn);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, AutoplayStarted, testing::Values(
    // Started at 700 ms: Line.1 at 5.7 s, Line.2 at 10.7 s, stopped at 12.7 s.
    StartCase{"OnTheMenuItBeginsWithEnter", std::nullopt, {kStart}, {{12000, key('a')}},
              "Enter Right Enter", {true, false}},
    // Line.1 drawn at 700 ms, started at 1.4 s: Line.2 at 6.4 s, stopped at 8.4 s.
    StartCase{"OnAFigureItGoesOnToTheNext", std::nullopt, {kEnter, kStart},
              {{7000, key('a')}}, "Enter Right Enter", {true, false}},
    // The stop button is no key: the user's Enter after it draws Line.2 again.
    StartCase{"TheStopButtonReadsNoKey", std::nullopt, {kStart, kEnter},
              {{12000, event(Kind::AutoplayOff)}}, "Enter Right Enter Enter", {true, false}},
    // Stopped on Line.1 at 7.7 s, started again at 8.4 s: Line.2 at 13.4 s, stopped at
    // 16.4 s (an event waits for the last key before it: the start at 8.4 s).
    StartCase{"StartedAgainItPlaysOn", std::nullopt, {kStart, kStart},
              {{7000, key('a')}, {8000, key('b')}}, "Enter Right Enter",
              {true, false, true, false}},
    // With --autoplay 1 a start while it plays changes nothing; stopped at 3.5 s on
    // Line.3, started at 4.2 s: Line.4 at 5.2 s, Line.5, Rose at 7.2 s, stopped at 7.8 s.
    StartCase{"ItKeepsTheConfiguredTime", 1000, {kStart},
              {{1500, kStart}, {3500, key('a')}, {3600, key('b')}},
              kThreeFigures + " Right Enter Right Enter Right Enter", {true, false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AutoplayHold, KeepsEachFinishedFigureItsWhileOnTheDisplayClock) {
    DisplayLog log;
    run_program_on(
        fake_display({.keys = {}, .scheduled = {{5500, key('a')}}, .digests = true}, log), "",
        [](SessionConfig& config) {
            config.speed = 0;
            config.autoplay_hold_ms = kHoldMs;
        });
    // The start screen and Line.1 to Line.5, each shown when complete and then kept.
    ASSERT_GE(log.presents.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(log.presents[i].at_ms, i * kHoldMs) << "present " << i;
        if (i > 0) {
            EXPECT_NE(log.presents[i].digest, log.presents[i - 1].digest) << "present " << i;
        }
    }
    ASSERT_EQ(log.waits_ms.size(), 1u) << "the user's wait at the menu, once stopped";
    EXPECT_GE(log.waits_ms[0], 5500u);
    EXPECT_LT(log.waits_ms[0], 5500u + 16);
}

// At speed 1 Line.1 takes about a second after its Enter at 1 s: the hold begins when the
// finished figure shows, and the next change on the screen comes a hold later.
TEST(AutoplayHold, BeginsWhenThePacedFigureIsComplete) {
    const Capture line1 = run_program("Enter");
    DisplayLog log;
    run_program_on(
        fake_display({.keys = {}, .scheduled = {{3200, key('a')}}, .digests = true}, log), "",
        [](SessionConfig& config) { config.autoplay_hold_ms = kHoldMs; });
    const auto& presents = log.presents;
    const auto complete =
        std::ranges::find(presents, screen_digest(line1.screen), &DisplayLog::Present::digest);
    ASSERT_NE(complete, presents.end()) << "Line.1 was shown complete";
    EXPECT_GT(complete->at_ms, 1500u);
    EXPECT_LT(complete->at_ms, 2500u);
    const auto next = std::ranges::find_if(complete, presents.end(), [&](const auto& present) {
        return present.digest != complete->digest;
    });
    ASSERT_NE(next, presents.end());
    EXPECT_GE(next->at_ms, complete->at_ms + kHoldMs);
    EXPECT_LE(next->at_ms, complete->at_ms + kHoldMs + 2 * 16);
}

// Without a display autoplay plays one round and the run ends as the script's end ends it.
TEST(AutoplayHeadless, PlaysOneRoundAfterTheScript) {
    const Capture played = run_program_on(make_headless_backend, "Left", [](SessionConfig& config) {
        config.autoplay_hold_ms = 2000;
    });
    std::string script = "Left Enter";
    for (int figure = 1; figure < 10; ++figure)
        script += " Right Enter";
    const Capture scripted = run_program(script);
    EXPECT_EQ(played.trace, scripted.trace);
    EXPECT_EQ(played.exit_code, 0);
}

}  // namespace
}  // namespace qv::test
