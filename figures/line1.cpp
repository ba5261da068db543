// Line.1: 1001 chevrons, each a pair of segments mirrored about the horizontal line
// through an anchor that runs once along its curve as t goes from 0 to 2 pi.
#include "figures/conventions.h"
#include "figures/figures.h"
#include "platform/graph/bgi.h"

namespace qv {

void DrawLine1() {
    Real48 t = 0;
    for (Integer i = 0; i <= 1000; ++i) {
        const Integer x = narrow16(512 + trunc(400 * cos(t)));
        const Integer y = narrow16(310 + trunc((150 * sin(5 * t)) * cos(t / k1_5)));
        const Integer dx = narrow16(trunc(150 * sin(t)));
        const Integer dy = narrow16(trunc(100 * sin(t)));
        SetColor(32 + div(i, 14));
        MoveTo(x, y);
        LineRel(dx, dy);
        MoveTo(x, y);
        LineRel(dx, -dy);
        t = t + k2PiOver1000;
    }
}

}  // namespace qv
