// Floating-point exceptions. The program runs with invalid operation, division by zero
// and overflow unmasked, so any of them ends it with a runtime error, as the original did.
#pragma once

namespace qv::detail {

enum class FpuFault {
    kDivisionByZero = 200,
    kOverflow = 205,
    kInvalidOperation = 207,
};

// Prints "Runtime error <code>: <what>" to stderr and ends the process with the code.
[[noreturn]] void fpu_fault(FpuFault fault);

}  // namespace qv::detail
