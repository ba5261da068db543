// Mirror: a 12 x 12 grid of copies of a four-lobed curve seen through a circular mirror
// of radius 160 that pushes the points inside it outward, enlarged by 23/15 about
// (512, 310). The curve table is worked out once per call.
#include "figures/conventions.h"
#include "figures/figures.h"
#include "platform/graph/bgi.h"

namespace qv {

void DrawMirror() {
    const Integer R = 160;
    const Integer q = 12;
    const Integer s = div(360, q);
    const Integer h = div(s, 2);
    const Real48 u = Extended(s) / 100;
    Table<Integer, 1, 120> X;
    Table<Integer, 1, 120> Y;

    Real48 t = 0;
    for (Integer j = 1; j <= 120; ++j) {
        const Real48 rho = ((sin(t * 12) * k0_2 + k0_8) * 90) * (sin(t * 4) * k0_5 + k0_5);
        X[j] = narrow16(trunc(rho * cos(t)));
        Y[j] = narrow16(trunc(rho * sin(t)));
        t = t + kPiOver60;
    }

    for (Integer a1 = 1; a1 <= q; ++a1) {
        for (Integer a2 = 1; a2 <= q; ++a2) {
            Integer x0 = 0;
            Integer y0 = 0;
            for (Integer j = 1; j <= 120; ++j) {
                Integer x = narrow16(a1 * s + trunc(X[j] * u) - 180 - h);
                Integer y = narrow16(a2 * s + trunc(Y[j] * u) - 180 - h);
                // Unsigned: the squared distance reaches 64465.
                const Word d2 = x * x + y * y;
                if (d2 < R * R) {
                    const Integer sg = x < 0 ? -1 : 1;
                    const Real48 theta = atan(y / (x + k0_1));
                    const Real48 rr = R * sin(atan(sqrt(d2) / R) * 2);
                    x = narrow16(sg * trunc(rr * cos(theta)));
                    y = narrow16(sg * trunc(rr * sin(theta)));
                }
                // div truncates toward zero here also for negative products.
                x = div(x * 23, 15) + 512;
                y = div(y * 23, 15) + 310;
                if (j == 1) {
                    MoveTo(x, y);
                    x0 = x;
                    y0 = y;
                }
                SetColor(32 + div((a1 + a2) * 120 + j, 42));
                LineTo(x, y);
            }
            LineTo(x0, y0);
        }
    }
}

}  // namespace qv
