// All ten figures drawn one after another through the menu, each the same as drawn alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/random.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

TEST(FiguresFromTheMenu, EachIsDrawnAsWhenAlone) {
    const auto run = run_program(
        "Enter Right Enter Right Enter Right Enter Right Enter Right Enter Right Enter Right "
        "Enter Right Enter Right Enter Esc");
    EXPECT_EQ(run.exit_code, 0);
    const auto drawn = figures_drawn(run.trace);
    struct Figure {
        const char* name;
        void (*draw)();
    };
    const Figure figures[] = {
        {"Line.1", DrawLine1},    {"Line.2", DrawLine2},   {"Line.3", DrawLine3},
        {"Line.4", DrawLine4},    {"Line.5", DrawLine5},   {"Rose", DrawRose},
        {"Dough.1", DrawDough1},  {"Dough.2", DrawDough2}, {"Mirror", DrawMirror},
        {"Flowers", DrawFlowers},
    };
    ASSERT_EQ(drawn.size(), std::size(figures));
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        SCOPED_TRACE(figures[i].name);
        RandSeed = 0;  // Flowers is the run's first drawing of it
        const auto alone = trace_of(figures[i].draw);
        EXPECT_FALSE(alone.empty());
        EXPECT_TRUE(drawn[i] == alone);
    }
    // Flowers starts in the colour of its label, 49; the ring flowers leave the centre.
    EXPECT_EQ(run.screen.at(512, 310), 49);
}

}  // namespace
}  // namespace qv::test
