/*
 * Turns the text trace of a figure into data that tests can compare. parse_calls splits each line
 * into a name and its integers; segments_of replays those calls with a current point and colour,
 * and end_point_box measures the result. The counting functions work on the parsed calls, while
 * figures_drawn and slice cut up the raw lines.
 */
#include "tests/figures/figure_trace.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace qv::test {

// GoogleTest finds this by name and uses it to print a Box when a comparison fails.
void PrintTo(const Box& box, std::ostream* out) {
    *out << "x " << box.min_x << ".." << box.max_x << ", y " << box.min_y << ".." << box.max_y;
}

std::vector<Call> parse_calls(const std::vector<std::string>& trace) {
    std::vector<Call> calls;
    calls.reserve(trace.size());
    for (const auto& line : trace) {
        std::istringstream in(line);
        Call call;
        in >> call.name;
        // Reading stops at the first word that is not an integer, so a call without numbers has
        // empty args.
        for (int value = 0; in >> value;)
            call.args.push_back(value);
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> trace_of(void (*figure)()) {
    return capture_calls(figure).trace;
}

std::map<std::string, int> count_by_name(const std::vector<Call>& calls) {
    std::map<std::string, int> counts;
    for (const auto& call : calls)
        ++counts[call.name];
    return counts;
}

std::vector<Segment> segments_of(const std::vector<Call>& calls) {
    std::vector<Segment> segments;
    // Segments drawn before any SetColor carry the colour -1.
    int colour = -1;
    Point at;
    for (const auto& call : calls) {
        const auto& a = call.args;
        if (call.name == "SetColor") {
            // at() throws when a call has too few arguments, instead of reading past the end.
            colour = a.at(0);
        } else if (call.name == "MoveTo") {
            at = {a.at(0), a.at(1)};
        } else if (call.name == "LineTo") {
            const Point to{a.at(0), a.at(1)};
            segments.push_back({colour, at, to});
            at = to;
        } else if (call.name == "LineRel") {
            // Offsets count from the current point: from (562, 251), LineRel 1 -1 ends at (563,
            // 250).
            const Point to{at.x + a.at(0), at.y + a.at(1)};
            segments.push_back({colour, at, to});
            at = to;
        } else if (call.name == "Line") {
            // Unlike LineTo and LineRel, Line leaves the current point where it was.
            segments.push_back({colour, {a.at(0), a.at(1)}, {a.at(2), a.at(3)}});
        } else {
            // An unknown call stops the replay, since skipping it could leave out lines or a
            // change of position unnoticed.
            throw std::runtime_error("a figure made an unexpected call: " + call.name);
        }
    }
    return segments;
}

Box end_point_box(const std::vector<Call>& calls) {
    std::vector<Point> points;
    for (const auto& call : calls) {
        // Moves are added separately because a MoveTo with no line after it appears in no segment.
        if (call.name == "MoveTo") points.push_back({call.args.at(0), call.args.at(1)});
    }
    for (const auto& segment : segments_of(calls)) {
        points.push_back(segment.from);
        points.push_back(segment.to);
    }
    if (points.empty()) return {};
    // Starts from a real point; starting from zeros would hold the minimum at 0 for a figure lying
    // wholly at positive coordinates.
    Box box{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const auto& p : points) {
        box.min_x = std::min(box.min_x, p.x);
        box.max_x = std::max(box.max_x, p.x);
        box.min_y = std::min(box.min_y, p.y);
        box.max_y = std::max(box.max_y, p.y);
    }
    return box;
}

std::map<int, int> set_colour_counts(const std::vector<Call>& calls) {
    std::map<int, int> counts;
    for (const auto& call : calls) {
        if (call.name == "SetColor") ++counts[call.args.at(0)];
    }
    return counts;
}

std::vector<std::vector<std::string>> figures_drawn(const std::vector<std::string>& trace) {
    std::vector<std::vector<std::string>> figures;
    bool inside = false;
    for (const auto& line : trace) {
        // This exact line opens a new figure, even while another is still open, and the next
        // SetFillStyle closes it. Neither line is kept, nor is anything outside a figure.
        if (line == "Bar 0 0 1023 619") {
            figures.emplace_back();
            inside = true;
        } else if (inside && line.starts_with("SetFillStyle")) {
            inside = false;
        } else if (inside) {
            figures.back().push_back(line);
        }
    }
    return figures;
}

std::vector<std::string> slice(const std::vector<std::string>& trace, std::size_t first,
                               std::size_t count) {
    // A range running past the end gives an empty result, not a shortened one.
    if (first + count > trace.size()) return {};
    return {trace.begin() + static_cast<std::ptrdiff_t>(first),
            trace.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

}  // namespace qv::test
