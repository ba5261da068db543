// Rose: 36 closed curves in a grid, each started and closed at its own centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figures.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

// One curve as drawn: its colour, start point and LineTo points.
struct Curve {
    int colour = -1;
    Point start;
    std::vector<Point> points;
};

// Each SetColor opens a curve, so the figure must set the colour before its MoveTo: the other two
// calls fill in back(), which needs a curve to exist. A second SetColor within one curve would
// split it and break the count of 36.
std::vector<Curve> curves_of(const std::vector<Call>& calls) {
    std::vector<Curve> curves;
    for (const auto& call : calls) {
        if (call.name == "SetColor") {
            curves.emplace_back().colour = call.args.at(0);
        } else if (call.name == "MoveTo") {
            curves.back().start = {call.args.at(0), call.args.at(1)};
        } else if (call.name == "LineTo") {
            curves.back().points.push_back({call.args.at(0), call.args.at(1)});
        }
    }
    return curves;
}

TEST(Rose, CallCountsAndBounds) {
    const auto calls = parse_calls(trace_of(DrawRose));
    // LineTo: N is 60, 45, 120, 75, 180 and 105 for n = 2 to 7, in sum 585. Each curve makes 2
    // more calls than its N, so one m takes 597 and the six together 3582.
    EXPECT_EQ(count_by_name(calls),
              (std::map<std::string, int>{{"SetColor", 36}, {"MoveTo", 36}, {"LineTo", 3582}}));
    EXPECT_EQ(end_point_box(calls), (Box{202, 789, 25, 597}));
}

TEST(Rose, BeginsAtTheFirstCentre) {
    EXPECT_EQ(slice(trace_of(DrawRose), 0, 4),
              (std::vector<std::string>{"SetColor 61", "MoveTo 240 75", "LineTo 240 75",
                                        "LineTo 250 76"}));
}

TEST(Rose, EachCurveHasItsColourAndStartsAndEndsAtItsCentre) {
    const auto curves = curves_of(parse_calls(trace_of(DrawRose)));
    ASSERT_EQ(curves.size(), 36u);
    for (int n = 2; n <= 7; ++n) {
        for (int m = 1; m <= 6; ++m) {
            SCOPED_TRACE("n " + std::to_string(n) + ", m " + std::to_string(m));
            // The curves come with m changing fastest: n = 3, m = 1 is curve 6, in colour 67.
            const Curve& curve = curves[std::size_t(6 * (n - 2) + (m - 1))];
            const int N = 15 * n * (n % 2 == 0 ? 2 : 1);
            const Point centre{100 * n + 40, 95 * m - 20};
            EXPECT_EQ(curve.colour, 48 + 6 * n + m);
            EXPECT_EQ(curve.start, centre);
            // N + 1 points for j = 0 to N, then the closing call.
            ASSERT_EQ(curve.points.size(), std::size_t(N + 2));
            EXPECT_EQ(curve.points.front(), centre);          // j = 0: a single pixel
            EXPECT_EQ(curve.points[std::size_t(N)], centre);  // j = N: back at the centre
            EXPECT_EQ(curve.points.back(), centre);           // the closing LineTo
        }
    }
}

}  // namespace
}  // namespace qv::test
