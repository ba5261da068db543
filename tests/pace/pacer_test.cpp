// The pace's parts against a clock of the test's own: the frame grid, the period clock
// laid onto the wall clock at a speed, and the pacer that joins them, catching up when
// the program or the display has fallen behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pace/frame_grid.h"
#include "platform/pace/paced_time.h"
#include "platform/pace/pacer.h"
#include "platform/pace/period_clock.h"

namespace qv {
namespace {

struct GridCase {
    double interval;
    double next;  // where the grid stands
    double due;
    std::optional<double> frame;  // the frame taken for `due`
    double next_after;
};

// clang-format off
const GridCase kGridCases[] = {
    {40, 0,   0,   0,            40},
    {40, 0,   39,  0,            40},
    {40, 41,  40,  std::nullopt, 41},
    {40, 0,   40,  40,           80},
    {40, 0,   130, 120,          160},
    {40, 100, 99,  std::nullopt, 100},
    {40, 100, 179, 140,          180},
    {16, 0,   1e6, 1e6,          1e6 + 16},
};
// clang-format on

TEST(FrameGrid, TakesTheLastFrameAtOrBeforeTheTimeDue) {
    for (const auto& c : kGridCases) {
        FrameGrid grid(c.interval);
        grid.restart(c.next);
        EXPECT_EQ(grid.take_frame_for(c.due), c.frame) << c.next << " " << c.due;
        EXPECT_EQ(grid.next(), c.next_after) << c.next << " " << c.due;
    }
}

struct DueCase {
    double speed;  // 0: max
    double origin;
    double period_at_origin;
    double period;
    double due;
};

// clang-format off
const DueCase kDueCases[] = {
    {1,    0,    0,  100, 100},
    {2,    0,    0,  100, 50},
    {0.25, 1000, 50, 150, 1400},
    {64,   10,   0,  640, 20},
    {0,    500,  0,  1e6, 500},
};
// clang-format on

TEST(PacedTime, LaysThePeriodClockOntoTheWallClockAtTheSpeed) {
    for (const auto& c : kDueCases) {
        PacedTime time{Speed(c.speed)};
        time.restart(c.origin, c.period_at_origin);
        EXPECT_EQ(time.due(c.period), c.due) << c.speed << " " << c.period;
    }
}

// A speed change at `now` with the work done up to period time 100, from a start at 0.
struct ChangeCase {
    const char* what;
    double speed;
    double new_speed;
    double now;
    double from;       // the period time from where the new speed counts
    double due;        // of the work done, after the change
    double due_later;  // of 10 ms more work
};

// clang-format off
const ChangeCase kChangeCases[] = {
    {"held: the rest re-timed", 1.0 / 64, 64,  1800, 28.125, 1800 + 71.875 / 64, 1800 + 81.875 / 64},
    {"held, then max",          1.0 / 64, 0,   1800, 28.125, 1800,               1800},
    {"held, slower",            1,        0.5, 40,   40,     40 + 120,           40 + 140},
    {"all due: keeps its time", 1,        2,   500,  100,    100,                105},
    {"from max",                0,        1,   500,  100,    0,                  10},
};
// clang-format on

TEST(PacedTime, ASpeedChangeRetimesWhatIsNotYetDue) {
    for (const auto& c : kChangeCases) {
        PacedTime time{Speed(c.speed)};
        time.restart(0, 0);
        EXPECT_EQ(time.set_speed(Speed(c.new_speed), c.now, 100), c.from) << c.what;
        EXPECT_EQ(time.due(100), c.due) << c.what;
        EXPECT_EQ(time.due(110), c.due_later) << c.what;
    }
}

// A pacer started at 0 with period time 0, then perhaps behind or slowed by a present,
// asked for the frames to wait for with the work done up to `period`.
struct PacerCase {
    const char* what;
    double speed;
    std::uint64_t frame_ms;
    std::optional<std::uint64_t> catch_up_at;
    std::optional<std::uint64_t> presented_at;
    double period;
    std::vector<Pacer::Frame> frames;
    std::uint64_t next_frame_ms;  // once there are no more
};

// clang-format off
const PacerCase kPacerCases[] = {
    {"on time",             1,   16, std::nullopt, std::nullopt, 50,  {{0, false}, {16, false}, {32, false}, {48, true}}, 64},
    {"twice as fast",       2,   16, std::nullopt, std::nullopt, 50,  {{0, false}, {16, true}}, 32},
    {"max",                 0,   16, std::nullopt, std::nullopt, 50,  {{0, true}}, 16},
    {"ahead: held back",    1,   16, 0,            std::nullopt, 40,  {{0, false}, {16, false}, {32, true}}, 48},
    {"within a frame",      1,   16, 10,           std::nullopt, 20,  {{0, false}, {16, true}}, 32},
    {"behind: due now",     1,   16, 1000,         std::nullopt, 100, {{1000, true}}, 1016},
    {"behind at speed 2",   2,   16, 1000,         std::nullopt, 100, {{1000, true}}, 1016},
    {"frames fell behind",  1,   16, 40,           std::nullopt, 50,  {{40, true}}, 56},
    {"slow present",        1,   16, std::nullopt, 30,           50,  {{38, true}}, 54},
    {"quick present",       1,   16, std::nullopt, 0,            50,  {{8, false}, {24, false}, {40, true}}, 56},
    {"quarter speed",       0.25, 20, std::nullopt, std::nullopt, 10, {{0, false}, {20, false}, {40, true}}, 60},
};
// clang-format on

// Below the pacer's quiet bound the work never reaches the next frame; just above it,
// it does (the bound is tight to a few cycles at these clock values), except at max,
// where the next frame is never reached.
void expect_quiet_bound_holds(const Pacer& pacer, bool max, const char* what) {
    constexpr std::uint64_t kTightCycles = 16;
    const std::uint64_t quiet = pacer.quiet_below_cycles();
    if (quiet > 0) {
        EXPECT_FALSE(pacer.reaches_next_frame(period_ms_of(quiet - 1))) << what;
    }
    if (!max) {
        EXPECT_TRUE(pacer.reaches_next_frame(period_ms_of(quiet + kTightCycles))) << what;
    }
}

TEST(Pacer, GivesTheFramesToWaitForAndCatchesUpWhenBehind) {
    for (const auto& c : kPacerCases) {
        Pacer pacer(Speed(c.speed), c.frame_ms);
        pacer.start(0, 0);
        if (c.catch_up_at) pacer.catch_up(*c.catch_up_at, c.period);
        if (c.presented_at) pacer.presented(*c.presented_at);
        std::vector<Pacer::Frame> frames;
        for (;;) {
            // The session asks for no frame where the work does not reach the next one, so
            // the two must agree.
            const bool reaches = pacer.reaches_next_frame(c.period);
            expect_quiet_bound_holds(pacer, c.speed == 0, c.what);
            const auto frame = pacer.next_frame(c.period);
            EXPECT_EQ(reaches, frame.has_value()) << c.what << " frame " << frames.size();
            if (!frame || frames.size() > 100) break;
            frames.push_back(*frame);
        }
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].at_ms, c.frames[i].at_ms) << c.what << " frame " << i;
            EXPECT_EQ(frames[i].show, c.frames[i].show) << c.what << " frame " << i;
        }
        EXPECT_EQ(pacer.next_frame_ms(), c.next_frame_ms) << c.what;
    }
}

// The quiet bound at clock values a long run reaches (a wall clock a month on, period
// time of days), at the slowest and fastest speeds, after starts, frames, a speed change
// and a present: the work below it never reaches the next frame.
TEST(Pacer, QuietBoundHoldsAtLargeClockValues) {
    for (const double speed : {1.0 / 64, 1.0, 64.0}) {
        for (const double period : {0.0, 3e8}) {
            Pacer pacer(Speed(speed), 16);
            const std::uint64_t now = 2'600'000'000;
            pacer.start(now, period);
            const auto quiet_holds = [&] {
                const std::uint64_t quiet = pacer.quiet_below_cycles();
                if (quiet > 0) {
                    EXPECT_FALSE(pacer.reaches_next_frame(period_ms_of(quiet - 1))) << speed;
                }
                // Within a reference millisecond of the frame at these magnitudes.
                EXPECT_TRUE(pacer.reaches_next_frame(period_ms_of(quiet + 33'000))) << speed;
            };
            quiet_holds();
            while (pacer.next_frame(period + 100 * speed))
                quiet_holds();
            pacer.set_speed(Speed(speed * 2), now + 50, period + 100 * speed);
            quiet_holds();
            pacer.presented(now + 120);
            quiet_holds();
        }
    }
}

// The cycles below a period time, from either side of the boundaries between cycles:
// each one's time lies before it, and the bound falls short by a couple of cycles and
// a relative margin of 10^-12.
TEST(PeriodClock, CyclesSurelyBeforeATimeLieBeforeIt) {
    for (const std::uint64_t cycles : {std::uint64_t{2}, std::uint64_t{33'000},
                                       std::uint64_t{987'654'321}, std::uint64_t{1} << 50}) {
        for (const double ms : {period_ms_of(cycles), std::nextafter(period_ms_of(cycles), 0.0),
                                std::nextafter(period_ms_of(cycles), HUGE_VAL)}) {
            const std::uint64_t bound = cycles_surely_before(ms);
            EXPECT_LT(period_ms_of(bound), ms) << cycles;
            EXPECT_GE(double(bound) + 3 + double(cycles) * 1e-12, double(cycles)) << cycles;
        }
    }
    // Nothing to tell apart: no cycles below it.
    for (const double ms : {0.0, -5.0, period_ms_of(1), std::nan("")}) {
        EXPECT_EQ(cycles_surely_before(ms), 0U) << ms;
    }
    EXPECT_EQ(cycles_surely_before(HUGE_VAL), std::uint64_t{1} << 63);
}

}  // namespace
}  // namespace qv
