// What each kind of work cost on the reference PC: a 33 MHz 486DX, floating point on its
// built-in unit, drawing on an SVGA card in a 16-bit ISA slot. Costs are clock cycles, one
// entry for each counter the floating-point unit and the graphics library keep; a counter
// without its entry here does not compile.
//
// "Published": the instruction's clock count in Intel's i486 Microprocessor Programmer's
// Reference Manual; where it gives a range, the middle of it. "Estimate": no published
// figure exists (the work was done by library code of the time), so the number is our
// own estimate of that code's work, and says what it counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fpu/operation_counts.h"
#include "platform/graph/graph_counts.h"

namespace qv {

inline constexpr std::uint64_t kReferenceCyclesPerMs = 33'000;  // 33 MHz

// One counter and the cycles each unit of it cost.
template <typename Counts>
struct CycleCost {
    std::uint64_t Counts::*counter;
    std::uint64_t cycles;
};

inline constexpr CycleCost<OperationCounts> kOperationCosts[]{
    // Published: FADD/FSUB 8-20.
    {&OperationCounts::add, 14},
    // Published: FMUL 16.
    {&OperationCounts::multiply, 16},
    // Published: FDIV 73.
    {&OperationCounts::divide, 73},
    // Published: FSQRT 83-87.
    {&OperationCounts::square_root, 85},
    // Published: FSIN 257-354.
    {&OperationCounts::sine, 306},
    // Published: FCOS 257-354.
    {&OperationCounts::cosine, 306},
    // Published: FPATAN 218-303, plus FLD1 4 for the divisor 1.
    {&OperationCounts::arctangent, 265},
    // Published: FCOM 4, FSTSW AX 3, SAHF 2 (the result reaches the processor's flags).
    {&OperationCounts::compare, 9},
    // Published: FILD m16int 13-16.
    {&OperationCounts::integer_load, 15},
    // Published: FSTCW 3, FLDCW 4 to set truncation, FISTP m32int 28-34, FLDCW 4 to
    // restore rounding; plus an estimate of 6 for changing the saved control word.
    {&OperationCounts::truncate, 3 + 4 + 31 + 4 + 6},
    // Estimate: the 6-byte real was done in software. Storing takes FSTP m80real
    // (published 6) to a temporary and a library routine that rounds the 64-bit
    // significand to 40 bits, checks the exponent range and packs the bytes, with its
    // call and return: about 200.
    {&OperationCounts::real48_store, 200},
    // Estimate: a library routine that unpacks the 6 bytes into an 80-bit temporary, with
    // its call and return, then FLD m80real (published 6): about 150.
    {&OperationCounts::real48_load, 150},
};

inline constexpr CycleCost<GraphCounts> kGraphCosts[]{
    // Estimate: a far call into the graphics library, its checks, the viewport and
    // clipping work, and the driver's dispatch and set-up: about 400, for every call
    // alike (setting the colour costs less, starting a line more).
    {&GraphCounts::calls, 400},
    // Estimate: the driver's line loop calls its pixel routine for each pixel, which
    // works out the 20-bit display address and its 64 KB bank, compares the bank with
    // the one selected, and writes one byte to the card over the ISA bus (about a
    // microsecond with the card's wait states): about 120.
    {&GraphCounts::line_pixels, 120},
    // Estimate: filled rows are written by string stores, two pixels per 16-bit bus
    // write, at about 5.5 MB/s: about 6 per pixel.
    {&GraphCounts::fill_pixels, 6},
};

// True when the table names every counter once. Every counter is a std::uint64_t, so
// entries that are all different and as many as the counters cover them all.
template <typename Counts, std::size_t N>
constexpr bool costs_every_counter(const CycleCost<Counts> (&costs)[N]) {
    if (N * sizeof(std::uint64_t) != sizeof(Counts)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (costs[i].counter == costs[j].counter) return false;
        }
    }
    return true;
}
static_assert(costs_every_counter(kOperationCosts), "each operation counter needs its cost");
static_assert(costs_every_counter(kGraphCosts), "each graphics counter needs its cost");

// The cycles of the work counted.
template <typename Counts, std::size_t N>
constexpr std::uint64_t cycles_of(const Counts& counts, const CycleCost<Counts> (&costs)[N]) {
    std::uint64_t cycles = 0;
    for (const auto& cost : costs)
        cycles += counts.*cost.counter * cost.cycles;
    return cycles;
}

}  // namespace qv
