// The frames a recording gets: the menu, then each figure growing at 25 frames per second
// of period time over the speed, a pause at each wait for a key, and the final screen
// last; headless, the same keys give the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/recording.h"
#include "tests/core_support/capture.h"
#include "tests/pace/fake_display.h"

namespace qv::test {
namespace {

struct RecordedFrame {
    std::uint64_t at_ms;
    std::uint64_t digest;
    friend bool operator==(const RecordedFrame&, const RecordedFrame&) = default;
};

class FakeRecording final : public Recording {
  public:
    void frame(const Framebuffer& screen, std::uint64_t time_ms) override {
        frames.push_back({time_ms, screen_digest(screen)});
    }
    std::vector<RecordedFrame> frames;
};

struct RecordedRun {
    Capture capture;
    std::vector<RecordedFrame> frames;
};

RecordedRun record_headless(std::string_view keys, double speed) {
    FakeRecording recording;
    Capture capture = run_program_on(make_headless_backend, keys, [&](SessionConfig& config) {
        config.speed = speed;
        config.recording = &recording;
    });
    return {std::move(capture), std::move(recording.frames)};
}

TEST(RecordingTimeline, Line1GrowsFrameByFrameAfterAPause) {
    const RecordedRun run = record_headless("Enter", 1);
    const auto& frames = run.frames;
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front().at_ms, 0u);
    EXPECT_TRUE(std::ranges::is_sorted(frames, {}, &RecordedFrame::at_ms));
    EXPECT_EQ(frames.back().digest, screen_digest(run.capture.screen));

    // The menu at the key read, then one second without a frame, then the figure growing
    // on a grid of 40 ms from there.
    const auto gap = std::ranges::adjacent_find(
        frames, [](const auto& a, const auto& b) { return b.at_ms - a.at_ms >= 1000; });
    ASSERT_NE(gap, frames.end());
    const std::uint64_t resumed = std::next(gap)->at_ms;
    EXPECT_EQ(resumed - gap->at_ms, 1000u);
    std::set<std::uint64_t> growing;
    for (auto frame = std::next(gap); frame != std::prev(frames.end()); ++frame) {
        EXPECT_EQ((frame->at_ms - resumed) % 40, 0u) << frame->at_ms;
        growing.insert(frame->digest);
    }
    EXPECT_GE(growing.size(), 20u);
}

TEST(RecordingTimeline, StartsWithTheCompleteStartScreenAtEverySpeed) {
    for (const double speed : {1.0, 0.25, 0.0}) {
        const RecordedRun run = record_headless("", speed);
        EXPECT_EQ(run.frames, (std::vector<RecordedFrame>{{0, screen_digest(run.capture.screen)}}))
            << speed;
    }
}

TEST(RecordingTimeline, SameKeysGiveTheSameFrames) {
    EXPECT_EQ(record_headless("Right Enter Left Enter", 1).frames,
              record_headless("Right Enter Left Enter", 1).frames);
}

TEST(RecordingTimeline, AtMaxSpeedHoldsOneFramePerKeyWait) {
    const RecordedRun run = record_headless("Right Right Enter", 0);
    std::vector<std::uint64_t> times;
    for (const auto& frame : run.frames)
        times.push_back(frame.at_ms);
    // The menu, after each Right (two reads each, one wait) and after the figure.
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1000, 2000, 3000}));
    EXPECT_EQ(run.frames.back().digest, screen_digest(run.capture.screen));
}

// With a display, a wait lasts in the recording as long as the user waited, up to 3 s.
struct WaitCase {
    std::uint64_t think_ms;
    std::uint64_t recorded_ms;
};

class RecordedWait : public testing::TestWithParam<WaitCase> {};

TEST_P(RecordedWait, LastsWhatTheUserWaitedUpToThreeSeconds) {
    FakeRecording recording;
    DisplayLog log;
    run_program_on(fake_display({.keys = {{.code = 0, .extended = 77}},
                                 .think_ms = GetParam().think_ms,
                                 .scheduled = {}},
                                log),
                   "", [&](SessionConfig& config) { config.recording = &recording; });
    const auto& frames = recording.frames;
    // The menu as the first wait begins; the next frame once the key has come.
    const auto menu = std::ranges::adjacent_find(
        frames, [](const auto& a, const auto& b) { return b.at_ms - a.at_ms > 40; });
    ASSERT_NE(menu, frames.end());
    EXPECT_EQ(std::next(menu)->at_ms - menu->at_ms, GetParam().recorded_ms);
}

INSTANTIATE_TEST_SUITE_P(Waits, RecordedWait,
                         testing::Values(WaitCase{700, 700}, WaitCase{5000, 3000}));

// Autoplay's hold lasts in the recording its whole while, with a display or without,
// longer than any wait of a user's: at max speed each screen it keeps starts a hold after
// the one before.
struct AutoplayRecordingCase {
    const char* face;
    bool display;
    std::size_t screens_kept;  // the start screen and the figures shown
};

class RecordedAutoplay : public testing::TestWithParam<AutoplayRecordingCase> {};

TEST_P(RecordedAutoplay, KeepsEachScreenItsWholeHold) {
    constexpr std::uint64_t kHoldMs = 5000;
    FakeRecording recording;
    DisplayLog log;
    const auto configure = [&](SessionConfig& config) {
        config.speed = 0;
        config.recording = &recording;
        config.autoplay_hold_ms = kHoldMs;
    };
    // On the display the user stops it while Line.3 is kept.
    const InputEvent stop{.code = 'a'};
    if (GetParam().display) {
        run_program_on(fake_display({.keys = {}, .scheduled = {{17500, stop}}}, log), "",
                       configure);
    } else {
        run_program_on(make_headless_backend, "", configure);
    }
    std::set<std::uint64_t> times;
    for (const auto& frame : recording.frames)
        times.insert(frame.at_ms);
    std::set<std::uint64_t> expected;
    for (std::uint64_t i = 0; i < GetParam().screens_kept; ++i)
        expected.insert(i * kHoldMs);
    EXPECT_EQ(times, expected);
}

INSTANTIATE_TEST_SUITE_P(Faces, RecordedAutoplay,
                         testing::Values(AutoplayRecordingCase{"Headless", false, 11},
                                         AutoplayRecordingCase{"Display", true, 4}),
                         [](const auto& info) { return std::string(info.param.face); });

}  // namespace
}  // namespace qv::test
