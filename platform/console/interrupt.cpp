#include "platform/console/interrupt.h"

#include <csignal>

namespace qv {
namespace {

// A signal handler can only leave a note in a flag of this type.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void note_interrupt(int) {
    interrupted = 1;
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action = {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool take_interrupt() {
    if (interrupted == 0) return false;
    interrupted = 0;
    return true;
}

}  // namespace qv
