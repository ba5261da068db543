/*
 * Reports a floating-point fault and ends the process, the enumerator's value serving as both
 * printed number and exit status.
 */
#include "platform/fpu/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace qv::detail {

namespace {

const char* describe(FpuFault fault) {
    switch (fault) {
        case FpuFault::kDivisionByZero:
            return "division by zero";
        case FpuFault::kOverflow:
            return "floating point overflow";
        case FpuFault::kInvalidOperation:
            return "invalid floating point operation";
    }
    // Reached only when the value matches no enumerator.
    return "floating point fault";
}

}  // namespace

void fpu_fault(FpuFault fault) {
    const int code = static_cast<int>(fault);
    std::fprintf(stderr, "Runtime error %d: %s\n", code, describe(fault));
    // Flushed here because _Exit runs no destructors or atexit handlers and need not flush
    // streams.
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace qv::detail
