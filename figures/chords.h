// The chord figure that Line.3 and Line.4 share: 2001 chords of a circle about
// (512, 310) whose radius changes with the angle t as t goes from 0 to 2 pi.
#pragma once

#include "figures/conventions.h"

namespace qv {

// Draws the chords of r = (125 (0.25 cos(k1 t) + 1)) (sin(k2 t) + 1) from angle t to
// angle t + delta.
void DrawChords(Integer k1, Integer k2, Extended delta);

}  // namespace qv
