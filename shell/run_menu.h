// The selection loop: the whole interaction of the program.
#pragma once

namespace qv {

// Draws the menu screen, then moves the highlight with the arrow keys and draws the
// selected figure on Enter, until Esc.
void RunMenu();

}  // namespace qv
