// Line.2: a band of 501 segments, each joining a point of an outer curve to a point of
// an inner curve about (435, 385), as t goes from 0 to 2 pi.
#include "figures/conventions.h"
#include "figures/figures.h"
#include "platform/graph/bgi.h"

namespace qv {
namespace {

enum class Stretch { No, Yes };

// The rule all four coordinates share, for size s, divisor d, wave w and direction
// factor f: one rounded operation per line, in this order.
Extended Coordinate(Integer s, Integer d, Extended w, Extended f, Stretch stretch) {
    Extended p = Extended(s) / d;
    p = p * (k0_5 * w + 1);
    p = p * f;
    p = s + p;
    if (stretch == Stretch::Yes) p = p * k1_2;
    return p * f;
}

}  // namespace

void DrawLine2() {
    Real48 t = 0;
    const Integer a = 255;
    const Integer b = 80;
    for (Integer i = 0; i <= 500; ++i) {
        const Integer x1 =
            narrow16(435 + trunc(Coordinate(a, 3, cos(12 * t), cos(t), Stretch::Yes)));
        const Integer x2 =
            narrow16(435 + trunc(Coordinate(b, 3, sin(12 * t), cos(t), Stretch::Yes)));
        const Integer y1 =
            narrow16(385 - trunc(Coordinate(a, 3, cos(10 * t), sin(t), Stretch::No)));
        const Integer y2 =
            narrow16(385 - trunc(Coordinate(b, 2, cos(15 * t), sin(t), Stretch::No)));
        SetColor(32 + div(i, 7));
        Line(x1, y1, x2, y2);
        t = t + k4PiOver1000;
    }
}

}  // namespace qv
