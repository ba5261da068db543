// Dough.2: sixteen copies of an eight-petalled rose of radius 40 plus an astroid of
// size 45, bent into a ring. The curve table is worked out once per call.
#include "figures/conventions.h"
#include "figures/dough_ring.h"
#include "figures/figures.h"

namespace qv {

void DrawDough2() {
    const Integer W = 1280;
    const Integer H = 320;
    Table<Integer, 1, 120> X;
    Table<Integer, 1, 120> Y;

    Real48 t = 0;
    for (Integer i = 1; i <= 120; ++i) {
        const Real48 rho = sin((t + kPiOver8) * 4) * 40;
        // The cube is built from the left: 45 times the cosine, times it twice more.
        X[i] = narrow16(trunc(rho * cos(t) + ((cos(t) * 45) * cos(t)) * cos(t)));
        Y[i] = narrow16(trunc(rho * sin(t) + ((sin(t) * 45) * sin(t)) * sin(t)));
        t = t + kPiOver60;
    }

    DrawDoughRing(X, Y, W, H, 22);
}

}  // namespace qv
