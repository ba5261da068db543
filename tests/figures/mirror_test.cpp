// Mirror: 144 copies of a curve on a grid, the points inside the disc of radius 160
// pushed outward, all enlarged by 23/15 about (512, 310).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

constexpr std::size_t kCallsPerCopy = 2 + 2 * 120;

// The screen maps a point coordinate g to g * 23 div 15 (toward zero) plus the centre;
// that map is strictly increasing, so each screen coordinate has at most one g.
std::optional<int> unscaled(int screen, int centre) {
    for (int g = -400; g <= 400; ++g) {
        if (g * 23 / 15 == screen - centre) return g;
    }
    return std::nullopt;
}

// The point positions before scaling, in drawing order (closing LineTo calls left out).
std::vector<Point> unscaled_points(const std::vector<Call>& calls) {
    std::vector<Point> points;
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].name != "LineTo" || calls[i - 1].name != "SetColor") continue;
        const auto x = unscaled(calls[i].args.at(0), 512);
        const auto y = unscaled(calls[i].args.at(1), 310);
        EXPECT_TRUE(x && y) << "no position scales to call " << i;
        if (x && y) points.push_back({*x, *y});
    }
    return points;
}

TEST(Mirror, BeginningCountsAndBounds) {
    const auto trace = trace_of(DrawMirror);
    const auto calls = parse_calls(trace);
    // (-155, -165) lies outside the disc and is only scaled: -3565 div 15 is -237.
    EXPECT_EQ(slice(trace, 0, 3),
              (std::vector<std::string>{"MoveTo 275 57", "SetColor 37", "LineTo 275 57"}));
    EXPECT_EQ(count_by_name(calls), (std::map<std::string, int>{
                                        {"MoveTo", 144}, {"SetColor", 17280}, {"LineTo", 17424}}));
    EXPECT_EQ(end_point_box(calls), (Box{227, 797, 25, 595}));
}

TEST(Mirror, CopiesClosedAndColouredByAntiDiagonal) {
    const auto calls = parse_calls(trace_of(DrawMirror));
    ASSERT_EQ(calls.size(), 144 * kCallsPerCopy);
    for (int a1 = 1; a1 <= 12; ++a1) {
        for (int a2 = 1; a2 <= 12; ++a2) {
            SCOPED_TRACE("copy " + std::to_string(a1) + ", " + std::to_string(a2));
            const auto copy =
                calls.begin() + std::ptrdiff_t(std::size_t(12 * (a1 - 1) + a2 - 1) * kCallsPerCopy);
            ASSERT_EQ(copy[0].name, "MoveTo");
            EXPECT_EQ(copy[2].args, copy[0].args);
            EXPECT_EQ(copy[kCallsPerCopy - 1].name, "LineTo");
            EXPECT_EQ(copy[kCallsPerCopy - 1].args, copy[0].args);
            for (int j = 1; j <= 120; ++j) {
                ASSERT_EQ(copy[2 * j - 1].name, "SetColor");
                ASSERT_EQ(copy[2 * j].name, "LineTo");
                ASSERT_EQ(copy[2 * j - 1].args.at(0), 32 + ((a1 + a2) * 120 + j) / 42);
            }
        }
    }
    const auto colours = set_colour_counts(calls);
    EXPECT_EQ(colours.begin()->first, 37);
    EXPECT_EQ(colours.rbegin()->first, 103);
    EXPECT_EQ(calls[kCallsPerCopy - 3].args.at(0), 40);
    EXPECT_EQ(calls[143 * kCallsPerCopy + 1].args.at(0), 100);
}

// A mirrored point lands strictly inside the disc, a point left alone at or outside it,
// so the positions before scaling tell which points were mirrored.
TEST(Mirror, PointsInsideTheDiscAreMirroredAndTheRimStays) {
    const auto points = unscaled_points(parse_calls(trace_of(DrawMirror)));
    ASSERT_EQ(points.size(), 17280u);
    const auto d2 = [](Point p) { return p.x * p.x + p.y * p.y; };
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [&](Point p) { return d2(p) < 25600; }),
              10688);
    std::vector<Point> rim;
    for (const auto& p : points) {
        if (d2(p) == 25600) rim.push_back(p);
    }
    EXPECT_EQ(rim, (std::vector<Point>{{-160, 0}, {0, -160}, {0, 160}, {160, 0}}));
    // Beyond the signed 16-bit range, so the squared distance must be unsigned.
    int farthest = 0;
    for (const auto& p : points)
        farthest = std::max(farthest, d2(p));
    EXPECT_EQ(farthest, 64465);
}

TEST(Mirror, RimPointsLandOnTheScreenUnmirrored) {
    const auto trace = trace_of(DrawMirror);
    for (const char* rim :
         {"LineTo 267 310", "LineTo 512 65", "LineTo 512 555", "LineTo 757 310"}) {
        EXPECT_EQ(std::count(trace.begin(), trace.end(), rim), 1) << rim;
    }
}

}  // namespace
}  // namespace qv::test
