// Reading a figure's drawing back from its call trace: the calls with their integer
// arguments, and the segments they draw with their end points and colours.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core_support/capture.h"

namespace qv::test {

struct Call {
    std::string name;
    std::vector<int> args;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(Point, Point) = default;
};

// One drawn segment: LineTo, LineRel or Line, in the colour set last (-1 before any).
struct Segment {
    int colour = -1;
    Point from;
    Point to;
    bool zero_length() const { return from == to; }
};

struct Box {
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* out);

std::vector<Call> parse_calls(const std::vector<std::string>& trace);

// The trace of one figure routine drawn alone, right after graphics mode opens.
std::vector<std::string> trace_of(void (*figure)());

std::map<std::string, int> count_by_name(const std::vector<Call>& calls);

std::vector<Segment> segments_of(const std::vector<Call>& calls);

// The bounding box of every point that a MoveTo sets or a segment ends at.
Box end_point_box(const std::vector<Call>& calls);

// How many SetColor calls name each colour, in colour order.
std::map<int, int> set_colour_counts(const std::vector<Call>& calls);

// From the trace of a whole run: the calls after each clearing of the drawing area, up
// to the next highlight of a menu item.
std::vector<std::vector<std::string>> figures_drawn(const std::vector<std::string>& trace);

// The trace lines [first, first + count).
std::vector<std::string> slice(const std::vector<std::string>& trace, std::size_t first,
                               std::size_t count);

}  // namespace qv::test
