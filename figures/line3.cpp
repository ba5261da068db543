// Line.3: the chord figure with a radius rippled 20 times and swung 4 times per turn,
// each chord spanning pi/5.
#include "figures/chords.h"
#include "figures/figures.h"

namespace qv {

void DrawLine3() {
    DrawChords(20, 4, kPiOver5);
}

}  // namespace qv
