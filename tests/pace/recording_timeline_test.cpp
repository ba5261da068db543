// The frames a recording gets: the menu, then each figure growing at 25 frames per second
// of period time over the speed, a pause at each wait for a key, and the final screen
// last; headless, the same keys give the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/pace/recording_timeline.h"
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

// Speed keys while a call is held back: the recording follows the display, the rest of
// the hold re-timed at the new speed.
TEST(RecordingTimeline, ASpeedChangeMidHoldShowsAsOnTheDisplay) {
    FakeRecording recording;
    DisplayLog log;
    const InputEvent faster{.kind = InputEvent::Kind::Faster};
    const std::vector<ScheduledEvent> presses(12, {1800, faster});
    run_program_on(fake_display({.keys = {{.code = 13}}, .scheduled = presses}, log), "",
                   [&](SessionConfig& config) {
                       config.speed = 1.0 / 64;
                       config.recording = &recording;
                   });
    ASSERT_EQ(log.keys.size(), 1u);
    ASSERT_EQ(log.waits_ms.size(), 2u);
    const double shown_ms = double(log.waits_ms[1] - log.keys[0].at_ms);
    // The menu's frame, the pause of the user's 700 ms, then the figure.
    const auto& frames = recording.frames;
    ASSERT_GE(frames.size(), 3u);
    const double recorded_ms = double(frames.back().at_ms - frames.front().at_ms) - 700;
    EXPECT_NEAR(recorded_ms, shown_ms, 0.1 * shown_ms + 40);
}

// One drawing call that takes a long period time: the pause before its frame is cut to
// what a GIF frame can show, and the frames after it keep their pace.
struct LongCallCase {
    double speed;
    double call_ms;  // the call's period time
};

class LongDrawingCall : public testing::TestWithParam<LongCallCase> {};

TEST_P(LongDrawingCall, ShowsNoFrameLongerThanAGifFrameCanSay) {
    const auto [speed, call_ms] = GetParam();
    FakeRecording recording;
    RecordingTimeline timeline(recording, Speed(speed));
    Framebuffer screen;
    timeline.key_read(screen, 0);
    timeline.key_taken(1000, 0);
    timeline.drew(screen, call_ms);
    // Then the drawing goes on, a frame's worth of period time per call.
    const double frame_period_ms = RecordingTimeline::kFrameMs * speed;
    for (int i = 1; i <= 3; ++i)
        timeline.drew(screen, call_ms + i * frame_period_ms);
    timeline.end(screen, call_ms + 3 * frame_period_ms);

    const auto& frames = recording.frames;
    ASSERT_EQ(frames.size(), 5u);
    // The key's pause and the call's frames on the grid, or the longest frame.
    const std::uint64_t pause = std::min<std::uint64_t>(
        1000 + std::uint64_t(call_ms / speed) / 40 * 40, RecordingTimeline::kLongestFrameMs);
    EXPECT_EQ(frames[1].at_ms - frames[0].at_ms, pause);
    for (std::size_t i = 2; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].at_ms - frames[i - 1].at_ms, 40u) << i;
}

INSTANTIATE_TEST_SUITE_P(Calls, LongDrawingCall,
                         testing::Values(LongCallCase{1.0 / 64, 10'000},
                                         LongCallCase{1.0 / 64, 20'000}, LongCallCase{1, 1e6},
                                         LongCallCase{64, 1e12}));

// At the slowest speed the keys reach, a figure's recording holds no more frames than
// its 25 a second, and none longer than a GIF frame can show.
TEST(RecordingTimeline, AtTheSlowestSpeedFramesStayOnTheirGrid) {
    const RecordedRun run = record_headless("Enter", 1.0 / 64);
    const auto& frames = run.frames;
    ASSERT_GE(frames.size(), 2u);
    const std::uint64_t length = frames.back().at_ms - frames.front().at_ms;
    EXPECT_LE(frames.size(), length / 40 + 4);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_LE(frames[i].at_ms - frames[i - 1].at_ms, RecordingTimeline::kLongestFrameMs);
}

}  // namespace
}  // namespace qv::test
