// Rose: a grid of 36 closed rose curves, columns n = 2..7 by rows m = 1..6, each of
// radius 42 sin(n t) rippled by 8.4 sin(n m t) and in a colour of its own.
#include "figures/conventions.h"
#include "figures/figures.h"
#include "platform/graph/bgi.h"

namespace qv {

void DrawRose() {
    const Integer R = 42;
    for (Integer n = 2; n <= 7; ++n) {
        for (Integer m = 1; m <= 6; ++m) {
            const Integer f = mod(n, 2) == 0 ? 2 : 1;
            const Integer N = 15 * n * f;
            Real48 t = 0;
            SetColor(48 + 6 * n + m);
            Integer x0 = 0;
            Integer y0 = 0;
            for (Integer j = 0; j <= N; ++j) {
                // R / 5 is the extended quotient 8.4, not an integer division.
                const Real48 rho = (Extended(R) / 5) * sin((n * m) * t) + R * sin(n * t);
                const Integer x = narrow16(100 * n + 40 + trunc(rho * cos(t)));
                const Integer y = narrow16(95 * m - 20 + trunc(rho * sin(t)));
                if (j == 0) {
                    MoveTo(x, y);
                    x0 = x;
                    y0 = y;
                }
                LineTo(x, y);
                t = t + kPiOver15 / n;
            }
            LineTo(x0, y0);
        }
    }
}

}  // namespace qv
