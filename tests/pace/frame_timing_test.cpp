// When the screen goes to the display, against a clock of the test's own: a frame after
// the last present or wait while unpaced, and the pacer's frames from the first key on.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pace/frame_timing.h"

namespace qv {
namespace {

constexpr std::uint64_t kFrameMs = 16;

TEST(FrameTiming, UnpacedFrameCountsFromTheLastPresentOrWait) {
    struct Case {
        const char* what;
        void (*since)(FrameTiming&);  // what happened at 100 ms
    };
    const Case cases[] = {
        {"present", [](FrameTiming& t) { t.presented(100, false); }},
        {"paced present", [](FrameTiming& t) { t.presented(100, true); }},
        {"wait", [](FrameTiming& t) { t.waited(100); }},
    };
    for (const auto& c : cases) {
        FrameTiming timing;
        timing.open(Speed(1), kFrameMs, 0, 0);
        EXPECT_TRUE(timing.frame_over(100)) << c.what;
        c.since(timing);
        EXPECT_FALSE(timing.frame_over(100 + kFrameMs - 1)) << c.what;
        EXPECT_TRUE(timing.frame_over(100 + kFrameMs)) << c.what;
    }
}

TEST(FrameTiming, PacesOnADisplayFromTheFirstKeyAtSpeedsOtherThanMax) {
    FrameTiming timing;
    EXPECT_FALSE(timing.has_display());
    timing.key_taken(0, 0, false);
    EXPECT_FALSE(timing.paced()) << "no display";

    timing.open(Speed(1), kFrameMs, 0, 0);
    EXPECT_TRUE(timing.paced()) << "a key read before the display opened counts";
    timing.close();
    EXPECT_FALSE(timing.paced());

    FrameTiming fresh;
    fresh.open(Speed(1), kFrameMs, 0, 0);
    EXPECT_FALSE(fresh.paced()) << "the start screen comes up at once";
    fresh.key_taken(0, 0, false);
    EXPECT_TRUE(fresh.paced());
    fresh.set_speed(Speed::max(), 0, 0);
    EXPECT_FALSE(fresh.paced()) << "max";
}

TEST(FrameTiming, TheDrawingStartsAfreshAtTheFirstKeyAndAfterAWait) {
    struct Case {
        bool first_key;   // no key read before the one at 1000 ms
        bool after_wait;  // the key at 1000 ms came after a wait
        std::uint64_t next_frame_ms;
    };
    // The display opened at 0; the key is taken at 1000 with 100 ms of work done.
    // clang-format off
    const Case cases[] = {
        {true,  false, 1000},
        {false, true,  1000},
        {false, false, 0},  // typed ahead: the drawing goes on from where it was
    };
    // clang-format on
    for (const auto& c : cases) {
        FrameTiming timing;
        timing.open(Speed(1), kFrameMs, 0, 0);
        if (!c.first_key) timing.key_taken(0, 0, false);
        timing.key_taken(1000, 100, c.after_wait);
        EXPECT_EQ(timing.next_frame_ms(), c.next_frame_ms) << c.first_key << c.after_wait;
    }
}

TEST(FrameTiming, OnlyAPacedPresentMovesThePacersFrames) {
    FrameTiming timing;
    timing.open(Speed(1), kFrameMs, 0, 0);
    timing.presented(100, false);
    EXPECT_EQ(timing.next_frame_ms(), 0u);
    timing.presented(100, true);
    EXPECT_EQ(timing.next_frame_ms(), 100 + kFrameMs / 2);
}

}  // namespace
}  // namespace qv
