#include "platform/console/interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace qv {
namespace {

// A signal handler can only leave a note in a flag of this type, and write to a pipe.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t terminated_by = 0;

// Both ends of the pipe that wakes a wait when a note is left; -1 until installed.
int wakeup_read = -1;
int wakeup_write = -1;

void wake() {
    if (wakeup_write < 0) return;
    const int saved = errno;
    const char byte = 0;
    // A full pipe already wakes the wait; the byte is not needed then.
    [[maybe_unused]] const ssize_t written = write(wakeup_write, &byte, 1);
    errno = saved;
}

extern "C" void note_interrupt(int) {
    interrupted = 1;
    wake();
}

extern "C" void note_termination(int signal) {
    if (terminated_by == 0) terminated_by = signal;
    wake();
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void open_wakeup_pipe() {
    if (wakeup_read >= 0) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeup_read = ends[0];
    wakeup_write = ends[1];
}

}  // namespace

void install_interrupt_handler() {
    open_wakeup_pipe();
    handle(SIGINT, note_interrupt);
    handle(SIGTERM, note_termination);
    handle(SIGHUP, note_termination);
    handle(SIGPIPE, SIG_IGN);
}

bool take_interrupt() {
    if (interrupted == 0) return false;
    interrupted = 0;
    return true;
}

int termination_signal() {
    return terminated_by;
}

int interrupt_wakeup_fd() {
    return wakeup_read;
}

}  // namespace qv
