// Line.4: the chord figure with a radius rippled 4 times and swung 8 times per turn,
// each chord spanning pi/8.
#include "figures/chords.h"
#include "figures/figures.h"

namespace qv {

void DrawLine4() {
    DrawChords(4, 8, kPiOver8);
}

}  // namespace qv
