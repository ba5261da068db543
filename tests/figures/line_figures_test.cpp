// The five Line figures, checked on the calls they make: their shape, colour ramp and
// bounds, and the iterations whose end points their descriptions name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "tests/figures/figure_trace.h"

namespace qv::test {
namespace {

using Lines = std::vector<std::string>;

struct LineFigure {
    const char* name;
    void (*draw)();
    Lines pattern;  // call names of one iteration
    int iterations;
    int colour_run;   // iterations per colour 32..102
    int last_run;     // iterations of colour 103
    int zero_length;  // segments from a point to itself; -1: not checked
    Box box;          // of all end points
};

const Lines kChevron{"SetColor", "MoveTo", "LineRel", "MoveTo", "LineRel"};
const Lines kChord{"SetColor", "Line"};

// Line.1 reaches down to y 558, not 560: at i = 750 t lies just below 3 pi / 2, so the
// anchor's y truncates to 459 and dy to -99.
const std::vector<LineFigure> kLineFigures{
    {"Line.1", DrawLine1, kChevron, 1001, 14, 7, 14, {85, 939, 91, 558}},
    {"Line.2", DrawLine2, kChord, 501, 7, 4, 0, {187, 894, 25, 597}},
    {"Line.3", DrawLine3, kChord, 2001, 28, 13, 132, {222, 802, 20, 600}},
    {"Line.4", DrawLine4, kChord, 2001, 28, 13, 128, {221, 803, 19, 601}},
    {"Line.5", DrawLine5, kChord, 1001, 14, 7, -1, {212, 809, 13, 600}},
};

TEST(LineFigures, EveryIterationMakesTheSameCallsInOrder) {
    for (const auto& figure : kLineFigures) {
        SCOPED_TRACE(figure.name);
        const auto calls = parse_calls(trace_of(figure.draw));
        ASSERT_EQ(calls.size(), figure.pattern.size() * std::size_t(figure.iterations));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            ASSERT_EQ(calls[i].name, figure.pattern[i % figure.pattern.size()]) << "call " << i;
        }
    }
}

TEST(LineFigures, ColoursRampFrom32To103) {
    for (const auto& figure : kLineFigures) {
        SCOPED_TRACE(figure.name);
        const auto counts = set_colour_counts(parse_calls(trace_of(figure.draw)));
        std::map<int, int> expected;
        for (int colour = 32; colour <= 102; ++colour)
            expected[colour] = figure.colour_run;
        expected[103] = figure.last_run;
        EXPECT_EQ(counts, expected);
    }
}

TEST(LineFigures, ZeroLengthSegmentsAndBounds) {
    for (const auto& figure : kLineFigures) {
        SCOPED_TRACE(figure.name);
        const auto calls = parse_calls(trace_of(figure.draw));
        if (figure.zero_length >= 0) {
            const auto segments = segments_of(calls);
            EXPECT_EQ(std::count_if(segments.begin(), segments.end(),
                                    [](const Segment& s) { return s.zero_length(); }),
                      figure.zero_length);
        }
        EXPECT_EQ(end_point_box(calls), figure.box);
    }
}

// A Line.1 iteration: SetColor, then from the anchor by (dx, dy) and by (dx, -dy).
struct Chevron {
    std::size_t iteration;
    int colour;
    int x, y, dx, dy;
};

TEST(Line1, NamedIterations) {
    const Chevron cases[] = {
        {0, 32, 912, 310, 0, 0},     {1, 32, 911, 314, 0, 0},
        {2, 32, 911, 319, 1, 1},     {250, 49, 512, 385, 150, 100},  // t just below pi/2
        {1000, 103, 911, 310, 0, 0},  // t short of 2 pi: cos t is below 1
    };
    const auto trace = trace_of(DrawLine1);
    for (const auto& c : cases) {
        SCOPED_TRACE("iteration " + std::to_string(c.iteration));
        const std::string move = "MoveTo " + std::to_string(c.x) + " " + std::to_string(c.y);
        const std::string by = "LineRel " + std::to_string(c.dx) + " ";
        EXPECT_EQ(slice(trace, 5 * c.iteration, 5),
                  (Lines{"SetColor " + std::to_string(c.colour), move, by + std::to_string(c.dy),
                         move, by + std::to_string(-c.dy)}));
    }
}

// An iteration of the chord figures: SetColor, then Line.
struct Chord {
    const char* name;
    void (*draw)();
    std::size_t iteration;
    int colour;
    const char* line;
};

TEST(LineFigures, NamedChords) {
    const Chord cases[] = {
        // 1.2 is held just above 1.2, so the exact 459 and 128 stay whole.
        {"Line.2", DrawLine2, 0, 32, "Line 894 385 563 385"},
        {"Line.2", DrawLine2, 125, 49, "Line 435 88 435 265"},
        {"Line.2", DrawLine2, 500, 103, "Line 893 385 562 385"},
        {"Line.3", DrawLine3, 0, 32, "Line 668 310 638 219"},
        {"Line.3", DrawLine3, 500, 49, "Line 512 154 421 184"},
        {"Line.3", DrawLine3, 1000, 67, "Line 356 310 386 401"},
        {"Line.3", DrawLine3, 1500, 85, "Line 512 466 603 436"},
        {"Line.3", DrawLine3, 2000, 103, "Line 668 310 638 219"},
        {"Line.4", DrawLine4, 0, 32, "Line 668 310 656 251"},
        {"Line.4", DrawLine4, 500, 49, "Line 512 154 453 166"},
        {"Line.4", DrawLine4, 1000, 67, "Line 356 310 368 369"},
        {"Line.4", DrawLine4, 1500, 85, "Line 512 466 571 454"},
        {"Line.4", DrawLine4, 2000, 103, "Line 668 310 656 251"},
        {"Line.5", DrawLine5, 0, 32, "Line 712 310 653 169"},
        {"Line.5", DrawLine5, 1, 32, "Line 715 308 653 165"},
        // t just below 3 pi: cos t lies just above -1, so x1 is 413, not 412.
        {"Line.5", DrawLine5, 750, 85, "Line 413 310 442 380"},
        {"Line.5", DrawLine5, 1000, 103, "Line 711 310 653 169"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " iteration " + std::to_string(c.iteration));
        EXPECT_EQ(slice(trace_of(c.draw), 2 * c.iteration, 2),
                  (Lines{"SetColor " + std::to_string(c.colour), c.line}));
    }
}

TEST(Line1, ChevronsCollapseWhere150SinTIsBelowOne) {
    const auto calls = parse_calls(trace_of(DrawLine1));
    std::set<std::size_t> collapsed;
    for (std::size_t i = 0; i < calls.size(); i += 5) {
        if (calls[i + 2].args == std::vector{0, 0}) collapsed.insert(i / 5);
    }
    EXPECT_EQ(collapsed, (std::set<std::size_t>{0, 1, 499, 500, 501, 999, 1000}));
}

TEST(Line3, ChordsCollapseInFourRunsOf33) {
    const auto segments = segments_of(parse_calls(trace_of(DrawLine3)));
    std::vector<int> runs;
    bool in_run = false;
    for (const auto& segment : segments) {
        if (segment.zero_length()) {
            if (!in_run) runs.push_back(0);
            ++runs.back();
        }
        in_run = segment.zero_length();
    }
    EXPECT_EQ(runs, (std::vector<int>{33, 33, 33, 33}));
}

}  // namespace
}  // namespace qv::test
