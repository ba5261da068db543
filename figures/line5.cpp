// Line.5: 1001 chords spanning pi/4 of a circle about (512, 310) whose radius swings
// between 100 and 300 five times while t runs twice around the centre.
#include "figures/conventions.h"
#include "figures/figures.h"
#include "platform/graph/bgi.h"

namespace qv {

void DrawLine5() {
    Real48 t = 0;
    const Integer r = 200;
    for (Integer i = 0; i <= 1000; ++i) {
        const Real48 a = r * (sin(k2_5 * t) * k0_5 + 1);
        const Integer x1 = narrow16(512 + trunc(a * cos(t)));
        const Integer x2 = narrow16(512 + trunc(a * cos(t + kPiOver4)));
        const Integer y1 = narrow16(310 - trunc(a * sin(t)));
        const Integer y2 = narrow16(310 - trunc(a * sin(t + kPiOver4)));
        SetColor(32 + div(i, 14));
        Line(x1, y1, x2, y2);
        t = t + kPiOver250;
    }
}

}  // namespace qv
