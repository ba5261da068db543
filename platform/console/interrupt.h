// The terminal's interrupt (SIGINT) counts as Ctrl-Break: a handler notes it, and the
// keyboard code takes the note at its next look.
#pragma once

namespace qv {

void install_interrupt_handler();
// True once after each interrupt.
bool take_interrupt();

}  // namespace qv
