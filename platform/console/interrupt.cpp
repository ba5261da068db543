#include "platform/console/interrupt.h"

#include <csignal>

namespace qv {
namespace {

// A signal handler can only leave a note in a flag of this type.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t terminated_by = 0;

extern "C" void note_interrupt(int) {
    interrupted = 1;
}

extern "C" void note_termination(int signal) {
    if (terminated_by == 0) terminated_by = signal;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void install_interrupt_handler() {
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

}  // namespace qv
