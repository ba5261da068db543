// Dough.1: sixteen copies of the curve 66 sqrt|cos 3t| + 12 sqrt|cos 9t|, stretched by
// 1.2 along the strip, bent into a ring. The curve table is worked out once per call.
#include "figures/conventions.h"
#include "figures/dough_ring.h"
#include "figures/figures.h"

namespace qv {

void DrawDough1() {
    const Integer W = 1240;
    const Integer H = 310;
    Table<Integer, 1, 240> X;
    Table<Integer, 1, 240> Y;

    Real48 t = 0;
    for (Integer i = 1; i <= 240; ++i) {
        const Real48 rho = sqrt(abs(cos(3 * t))) * 66 + sqrt(abs(cos(9 * t))) * 12;
        X[i] = narrow16(trunc((rho * cos(t)) * k1_2));
        Y[i] = narrow16(trunc(rho * sin(t)));
        t = t + kPiOver120;
    }

    DrawDoughRing(X, Y, W, H, 44);
}

}  // namespace qv
