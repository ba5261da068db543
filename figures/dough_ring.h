// The second phase that Dough.1 and Dough.2 share: sixteen copies of a curve table laid
// out in two rows of eight cells on a strip W long and H wide, with the strip bent into
// a ring about (512, 310).
#pragma once

#include "figures/conventions.h"
#include "platform/graph/bgi.h"

namespace qv {

// Draws copy (a, b) for a = 1..2, b = 1..8, each closed back to its first point. The
// colour of point i of copy (a, b) is 32 + ((2 a + b) N + i) div colour_divisor.
template <int N>
void DrawDoughRing(const Table<Integer, 1, N>& X, const Table<Integer, 1, N>& Y, Integer W,
                   Integer H, Integer colour_divisor) {
    for (Integer a = 1; a <= 2; ++a) {
        for (Integer b = 1; b <= 8; ++b) {
            Integer x0 = 0;
            Integer y0 = 0;
            for (Integer i = 1; i <= N; ++i) {
                const Integer u = div(b * H, 2) + X[i] - div(H, 4);
                const Integer v = div(a * W, 8) + Y[i] - div(W, 16);
                const Real48 phi = ((W - u) * kTwoPi) / W;
                const Integer x = narrow16(512 + trunc(v * cos(phi)));
                const Integer y = narrow16(310 + trunc(v * sin(phi)));
                if (i == 1) {
                    MoveTo(x, y);
                    x0 = x;
                    y0 = y;
                }
                SetColor(32 + div((2 * a + b) * N + i, colour_divisor));
                LineTo(x, y);
            }
            LineTo(x0, y0);
        }
    }
}

}  // namespace qv
