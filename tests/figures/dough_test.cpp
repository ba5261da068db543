// Dough.1 and Dough.2: sixteen copies of a curve table bent into a ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figures.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

// One figure and what its trace must show. `begins` holds the first trace lines, and the box lists
// the lowest and highest x, then the lowest and highest y.
struct DoughFigure {
    const char* name;
    void (*draw)();
    int points;  // per copy
    int colour_divisor;
    std::vector<std::string> begins;
    Box box;
};

// clang-format off
const std::vector<DoughFigure> kDoughFigures{
    {"Dough.1", DrawDough1, 240, 44,
     {"MoveTo 562 251", "SetColor 48", "LineTo 562 251", "SetColor 48", "LineTo 563 250"},
     {216, 808, 14, 606}},
    {"Dough.2", DrawDough2, 120, 22,
     {"MoveTo 567 253", "SetColor 48", "LineTo 567 253", "SetColor 48", "LineTo 569 252"},
     {212, 812, 10, 610}},
};
// clang-format on

TEST(DoughFigures, BeginningCountsAndBounds) {
    for (const auto& figure : kDoughFigures) {
        SCOPED_TRACE(figure.name);
        const auto trace = trace_of(figure.draw);
        const auto calls = parse_calls(trace);
        EXPECT_EQ(slice(trace, 0, figure.begins.size()), figure.begins);
        // For Dough.1 this means 16 MoveTo, 3840 SetColor and 3856 LineTo. Comparing whole maps
        // also fails on a call of any other name.
        EXPECT_EQ(count_by_name(calls), (std::map<std::string, int>{
                                            {"MoveTo", 16},
                                            {"SetColor", 16 * figure.points},
                                            {"LineTo", 16 * (figure.points + 1)},
                                        }));
        EXPECT_EQ(end_point_box(calls), figure.box);
    }
}

// Each copy: MoveTo, then SetColor and LineTo per point, then a closing LineTo back to
// the first point; copy (a, b) takes the colours 32 + ((2a + b) N + i) div k.
TEST(DoughFigures, CopiesAndTheirColourRanges) {
    for (const auto& figure : kDoughFigures) {
        SCOPED_TRACE(figure.name);
        const auto calls = parse_calls(trace_of(figure.draw));
        // One MoveTo, one closing LineTo and two calls per point: 482 calls for Dough.1 and 242
        // for Dough.2.
        const std::size_t per_copy = 2 + 2 * std::size_t(figure.points);
        // Must hold before the loops index into the calls by position.
        ASSERT_EQ(calls.size(), 16 * per_copy);
        for (int a = 1; a <= 2; ++a) {
            for (int b = 1; b <= 8; ++b) {
                SCOPED_TRACE("copy " + std::to_string(a) + ", " + std::to_string(b));
                // Copies are drawn with b running fastest, so (1, 1) is copy 0 and (2, 8) is copy
                // 15.
                const auto copy =
                    calls.begin() + std::ptrdiff_t(std::size_t(8 * (a - 1) + b - 1) * per_copy);
                const Call& move = copy[0];
                const Call& close = copy[std::ptrdiff_t(per_copy - 1)];
                ASSERT_EQ(move.name, "MoveTo");
                ASSERT_EQ(close.name, "LineTo");
                EXPECT_EQ(close.args, move.args);
                // The first LineTo goes to the point just moved to, so it draws a segment of no
                // length.
                EXPECT_EQ(copy[2].args, move.args);
                for (int i = 1; i <= figure.points; ++i) {
                    // Point i has its colour at index 2i - 1 and its line at 2i, after the MoveTo
                    // at 0.
                    const Call& colour = copy[2 * i - 1];
                    ASSERT_EQ(colour.name, "SetColor");
                    ASSERT_EQ(copy[2 * i].name, "LineTo");
                    // Integer division drops the remainder. In Dough.1, copy (1, 1) starts with 32
                    // + 721 / 44 = 48 and ends with 32 + 960 / 44 = 53.
                    ASSERT_EQ(colour.args.at(0),
                              32 + ((2 * a + b) * figure.points + i) / figure.colour_divisor)
                        << "point " << i;
                }
            }
        }
    }
}

// The same limits serve both figures because 240 / 44 equals 120 / 22. Copy (2, 8) of Dough.1 runs
// from 32 + 2881 / 44 = 97 to 32 + 3120 / 44 = 102.
TEST(DoughFigures, ColourRangesOfFirstAndLastCopy) {
    for (const auto& figure : kDoughFigures) {
        SCOPED_TRACE(figure.name);
        const auto calls = parse_calls(trace_of(figure.draw));
        const auto counts = set_colour_counts(calls);
        // The map is ordered by colour, so its two ends are the lowest and highest colours used.
        EXPECT_EQ(counts.begin()->first, 48);
        EXPECT_EQ(counts.rbegin()->first, 102);
        const std::size_t per_copy = 2 + 2 * std::size_t(figure.points);
        EXPECT_EQ(calls[1].args.at(0), 48);
        // The last SetColor of a copy is third from its end, before its own LineTo and the closing
        // one.
        EXPECT_EQ(calls[per_copy - 3].args.at(0), 53);
        EXPECT_EQ(calls[15 * per_copy + 1].args.at(0), 97);
        EXPECT_EQ(calls[16 * per_copy - 3].args.at(0), 102);
    }
}

}  // namespace
}  // namespace qv::test
