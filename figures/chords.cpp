/*
 * Each pass takes one radius at angle t and uses it for both chord ends, at t and t + delta.
 */
#include "figures/chords.h"

#include "platform/graph/bgi.h"

namespace qv {

void DrawChords(Integer k1, Integer k2, Extended delta) {
    Real48 t = 0;
    const Integer R = 125;
    for (Integer i = 0; i <= 2000; ++i) {
        const Real48 r = (R * (k0_25 * cos(k1 * t) + 1)) * (sin(k2 * t) + 1);
        const Integer x1 = narrow16(512 + trunc(r * cos(t)));
        const Integer x2 = narrow16(512 + trunc(r * cos(t + delta)));
        const Integer y1 = narrow16(310 - trunc(r * sin(t)));
        const Integer y2 = narrow16(310 - trunc(r * sin(t + delta)));
        // The colour runs from 32 to 103, as 2000 div 28 is 71.
        SetColor(32 + div(i, 28));
        Line(x1, y1, x2, y2);
        t = t + kPiOver1000;
    }
}

}  // namespace qv
