// The speed keys: halving and doubling between 1/64 and 64, then max and back, and the
// labels the display shows.
#include "platform/pace/speed.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

struct SpeedSteps {
    double start;       // 0: max
    const char* steps;  // '+' faster, '-' slower
    const char* label;  // of the speed reached
};

// clang-format off
constexpr SpeedSteps kSpeedSteps[] = {
    {1,    "",         "1×"},
    {1,    "+",        "2×"},
    {1,    "--",       "1/4×"},
    {1,    "++++++",   "64×"},
    {1,    "+++++++",  "max"},
    {1,    "++++++++", "max"},
    {0,    "",         "max"},
    {0,    "-",        "64×"},
    {0,    "--",       "32×"},
    {1,    "------",   "1/64×"},
    {1,    "-------",  "1/64×"},
    {1,    "---+",     "1/4×"},
    {1.5,  "",         "1.5×"},
    {0.3,  "",         "0.3×"},
    {3,    "+",        "6×"},
    {48,   "+",        "64×"},
    {100,  "-",        "50×"},
    {100,  "+",        "max"},
    {0.25, "+",        "1/2×"},
};
// clang-format on

TEST(Speed, StepsAndLabels) {
    for (const auto& c : kSpeedSteps) {
        Speed speed(c.start);
        for (const char step : std::string(c.steps))
            speed = step == '+' ? speed.faster() : speed.slower();
        EXPECT_EQ(speed.label(), c.label) << c.start << " " << c.steps;
    }
}

}  // namespace
}  // namespace qv
