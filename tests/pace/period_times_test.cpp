// What the cycle table gives for each figure, its drawing area's clearing included: about
// half a second to a second for Line.1, and none under 0.3 s or over 10 s.
#include <gtest/gtest.h>

#include "figures/figures.h"
#include "figures/random.h"
#include "platform/graph/bgi.h"
#include "tests/core_support/capture.h"
#include "tests/pace/fake_display.h"

namespace qv::test {
namespace {

struct FigurePeriod {
    const char* name;
    void (*draw)();
    double min_ms;
    double max_ms;
};

// clang-format off
constexpr FigurePeriod kFigurePeriods[] = {
    {"Line.1",  DrawLine1,   500,  1000},
    {"Line.2",  DrawLine2,   300, 10000},
    {"Line.3",  DrawLine3,   300, 10000},
    {"Line.4",  DrawLine4,   300, 10000},
    {"Line.5",  DrawLine5,   300, 10000},
    {"Rose",    DrawRose,    300, 10000},
    {"Dough.1", DrawDough1,  300, 10000},
    {"Dough.2", DrawDough2,  300, 10000},
    {"Mirror",  DrawMirror,  300, 10000},
    {"Flowers", DrawFlowers, 300, 10000},
};
// clang-format on

TEST(PeriodTimes, EveryFigureTakesAPlausibleTimeOnTheReferencePc) {
    for (const auto& figure : kFigurePeriods) {
        double period_ms = 0;
        capture_calls([&] {
            RandSeed = 0;
            const double start = session_period_ms();
            SetFillStyle(1, 0);
            Bar(0, 0, 1023, 619);
            figure.draw();
            period_ms = session_period_ms() - start;
        });
        EXPECT_GE(period_ms, figure.min_ms) << figure.name;
        EXPECT_LE(period_ms, figure.max_ms) << figure.name;
    }
}

}  // namespace
}  // namespace qv::test
