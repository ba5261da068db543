// Flowers: a centre flower, rings of 7, 17 and 31 flowers and a wavy circle, with the
// petal numbers drawn from the program's generator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "figures/figures.h"
#include "figures/random.h"
#include "platform/graph/bgi.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

// One shape as drawn: from its MoveTo to the next one.
struct Shape {
    std::vector<int> colours;  // set while drawing it, the one before its MoveTo first
    Point start;
    std::vector<Point> points;
};

std::vector<Shape> shapes_of(const std::vector<Call>& calls) {
    std::vector<Shape> shapes;
    std::vector<int> pending;  // colours set since the last MoveTo or LineTo
    for (const auto& call : calls) {
        if (call.name == "SetColor") {
            pending.push_back(call.args.at(0));
        } else if (call.name == "MoveTo") {
            shapes.emplace_back().start = {call.args.at(0), call.args.at(1)};
            shapes.back().colours = std::exchange(pending, {});
        } else if (call.name == "LineTo") {
            auto& shape = shapes.back();
            shape.colours.insert(shape.colours.end(), pending.begin(), pending.end());
            pending.clear();
            shape.points.push_back({call.args.at(0), call.args.at(1)});
        }
    }
    return shapes;
}

// The petal numbers a drawing starting at seed 0 takes, and the seed after it.
struct Draws {
    std::vector<int> n;
    std::uint32_t seed_after = 0;
};

Draws draws_from_zero(int count) {
    RandSeed = 0;
    Draws draws;
    for (int i = 0; i < count; ++i)
        draws.n.push_back(8 - Random(5));
    draws.seed_after = RandSeed;
    return draws;
}

std::vector<std::string> first_drawing() {
    RandSeed = 0;
    return trace_of(DrawFlowers);
}

double distance_from_centre(Point p) {
    return std::hypot(p.x - 512, p.y - 310);
}

TEST(Flowers, FirstDrawingOfARun) {
    const auto trace = first_drawing();
    const auto calls = parse_calls(trace);
    // No colour is set before the centre flower, of n = 8.
    EXPECT_EQ(slice(trace, 0, 3),
              (std::vector<std::string>{"MoveTo 512 310", "LineTo 512 310", "LineTo 529 310"}));
    EXPECT_EQ(count_by_name(calls),
              (std::map<std::string, int>{{"MoveTo", 57}, {"SetColor", 895}, {"LineTo", 9082}}));
    const Box box = end_point_box(calls);
    EXPECT_GE(box.min_x, 212);
    EXPECT_LE(box.max_x, 812);
    EXPECT_GE(box.min_y, 10);
    EXPECT_LE(box.max_y, 610);
}

TEST(Flowers, EachFlowerHas15nmPlus2PointsFromItsCentre) {
    const Draws draws = draws_from_zero(56);
    EXPECT_EQ(std::vector(draws.n.begin(), draws.n.begin() + 3), (std::vector{8, 8, 4}));
    const auto shapes = shapes_of(parse_calls(first_drawing()));
    ASSERT_EQ(shapes.size(), 57u);
    for (std::size_t f = 0; f < 56; ++f) {
        SCOPED_TRACE("flower " + std::to_string(f));
        const int n = draws.n[f];
        const int m = n % 2 == 0 ? 2 : 1;
        ASSERT_EQ(shapes[f].points.size(), std::size_t(15 * n * m + 2));
        EXPECT_EQ(shapes[f].points.front(), shapes[f].start);
        // The last segment runs over the first one again.
        EXPECT_EQ(shapes[f].points.back(), shapes[f].points[1]) << "n " << n;
    }
    EXPECT_EQ(RandSeed, draws.seed_after);  // exactly 56 draws
}

TEST(Flowers, RingsOf7And17And31InColours40To94) {
    const auto shapes = shapes_of(parse_calls(first_drawing()));
    ASSERT_EQ(shapes.size(), 57u);
    EXPECT_TRUE(shapes[0].colours.empty());
    EXPECT_EQ(shapes[1].start, (Point{584, 310}));
    std::vector<int> ring_sizes;
    double last_radius = 0;
    for (std::size_t f = 1; f <= 55; ++f) {
        SCOPED_TRACE("flower " + std::to_string(f));
        EXPECT_EQ(shapes[f].colours, std::vector{40 + int(f) - 1});
        const double radius = distance_from_centre(shapes[f].start);
        if (ring_sizes.empty() || radius > last_radius + 20) ring_sizes.push_back(0);
        ++ring_sizes.back();
        last_radius = radius;
    }
    EXPECT_EQ(ring_sizes, (std::vector{7, 17, 31}));
    // Ring 2 ends by its margin: its last flower stands at 16 steps of 2 pi / 17.
    const Point last = shapes[7 + 17].start;
    const double angle = std::atan2(last.y - 310, last.x - 512) + 2 * M_PI;
    EXPECT_NEAR(angle, 16 * 2 * M_PI / 17, 0.03);
}

TEST(Flowers, WavyCircleOf840PointsDoesNotClose) {
    const auto shapes = shapes_of(parse_calls(first_drawing()));
    ASSERT_EQ(shapes.size(), 57u);
    const Shape& circle = shapes.back();
    EXPECT_EQ(circle.start, (Point{762, 310}));
    ASSERT_EQ(circle.points.size(), 840u);
    ASSERT_EQ(circle.colours.size(), 840u);
    EXPECT_EQ(circle.points.front(), circle.start);
    EXPECT_NE(circle.points.back(), circle.start);
    for (std::size_t k = 0; k < 840; ++k)
        ASSERT_EQ(circle.colours[k], 32 + int(k) % 72) << k;
    EXPECT_EQ(circle.colours.back(), 79);
}

TEST(Flowers, SecondDrawingOfARunContinuesTheSequence) {
    const auto drawn = figures_drawn(run_program("Left Enter Enter Esc").trace);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], first_drawing());
    // The 57th draw is 4: a centre flower of n = 4.
    EXPECT_EQ(draws_from_zero(57).n.back(), 4);
    const auto shapes = shapes_of(parse_calls(drawn[1]));
    ASSERT_EQ(shapes.size(), 57u);
    EXPECT_EQ(shapes[0].start, (Point{512, 310}));
    EXPECT_EQ(shapes[0].points.size(), 15u * 4 * 2 + 2);
}

TEST(Flowers, CentreFlowerTakesTheColourCurrentAtEntry) {
    RandSeed = 0;
    const auto drawn = capture_calls([] {
        SetColor(77);
        DrawFlowers();
    });
    EXPECT_EQ(drawn.screen.at(512, 310), 77);
    EXPECT_EQ(drawn.screen.at(529, 310), 77);
}

}  // namespace
}  // namespace qv::test
