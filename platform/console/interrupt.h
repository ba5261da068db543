// Signals from outside the program. The terminal's interrupt (SIGINT) counts as
// Ctrl-Break; SIGTERM and SIGHUP ask the program to end as closing the window does. The
// handlers only leave a note, which the session takes at its next look, and write a byte
// to a pipe, so that a display blocked in its wait wakes for the look. SIGPIPE is
// ignored, so that a reader going away shows as a failed write rather than killing the
// program before its outputs are complete.
#pragma once

namespace qv {

void install_interrupt_handler();
// True once after each interrupt.
bool take_interrupt();
// The signal (SIGTERM or SIGHUP) that asked the program to end; 0 while none has.
int termination_signal();
// The pipe's read end (non-blocking; whoever waits on it empties it), or -1 before the
// handlers are installed.
int interrupt_wakeup_fd();

}  // namespace qv
