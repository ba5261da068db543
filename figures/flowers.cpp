// Flowers: a rose-curve flower at the centre, three rings of 7, 17 and 31 smaller
// flowers around it and a wavy circle winding seven times around the whole. Each
// flower's petal number comes from the program's generator.
#include <array>

#include "figures/conventions.h"
#include "figures/figures.h"
#include "figures/random.h"
#include "platform/graph/bgi.h"

namespace qv {
namespace {

// Per ring: flowers per turn, six times the ring radius, six times the flower size.
constexpr std::array<Integer, 9> FlowerRings{7, 436, 245, 17, 775, 180, 31, 1020, 130};

struct Petals {
    Integer n;  // petal number, 4..8
    Integer m;  // turns of the curve
};

Petals ChoosePetals() {
    const Integer n = 8 - Random(5);
    const Integer m = mod(n, 2) == 0 ? 2 : 1;
    return {n, m};
}

// One flower about (xc, yc) of size s; its last point lies one step past the point
// where the curve closes.
void DrawFlower(Integer xc, Integer yc, Real48 s, Petals petals) {
    const auto [n, m] = petals;
    Real48 t = 0;
    // The bound is worked out anew before each point.
    while (t <= m * kPi + kPiOver10 / n) {
        // r is stored, as every radius is, and read back by both coordinates.
        const Real48 r = (s / 4) * sin((3 * n) * t) + s * sin(n * t);
        const Integer x = narrow16(xc + trunc(r * cos(t)));
        const Integer y = narrow16(yc + trunc(r * sin(t)));
        if (t == 0) MoveTo(x, y);
        LineTo(x, y);
        t = t + kPiOver15 / n;
    }
}

}  // namespace

void DrawFlowers() {
    Integer xc = 512;
    Integer yc = 310;
    Real48 s = 50;

    // The centre flower takes the colour current at entry.
    DrawFlower(xc, yc, s, ChoosePetals());

    Integer k = 0;
    for (Integer i = 1; i <= 3; ++i) {
        const Integer a = FlowerRings[3 * i - 3];
        const Real48 b = Extended(FlowerRings[3 * i - 2]) / 6;
        s = Extended(FlowerRings[3 * i - 1]) / 6;
        Real48 phi0 = 0;
        if (i == 2) phi0 = kTwoPi / a - k0_1;
        Real48 phi = 0;
        // The bound is worked out anew before each flower.
        while (phi <= kTwoPi - phi0) {
            xc = narrow16(512 + trunc(b * cos(phi)));
            yc = narrow16(310 + trunc(b * sin(phi)));
            const Petals petals = ChoosePetals();
            SetColor(40 + k);
            DrawFlower(xc, yc, s, petals);
            phi = phi + kTwoPi / a;
            k = k + 1;
        }
    }

    Real48 t = 0;
    k = 0;
    while (t <= k14Pi) {
        const Real48 r = (sin(t * k9_06) * k0_2 + 1) * 250;
        const Integer x = narrow16(512 + trunc(r * cos(t)));
        const Integer y = narrow16(310 + trunc(r * sin(t)));
        if (t == 0) MoveTo(x, y);
        SetColor(32 + mod(k, 72));
        LineTo(x, y);
        t = t + kPiOver60;
        k = k + 1;
    }
}

}  // namespace qv
