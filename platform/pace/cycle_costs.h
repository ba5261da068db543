// What each kind of work cost on the reference PC: a 33 MHz 486DX, floating point on its
// built-in unit, drawing on an SVGA card in a 16-bit ISA slot. Costs are clock cycles.
//
// "Published": the instruction's clock count in Intel's i486 Microprocessor Programmer's
// Reference Manual; where it gives a range, the middle of it. "Estimate": no published
// figure exists (the work was done by library code of the time), so the number is our
// own estimate of that code's work, and says what it counts.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr std::uint64_t kReferenceCyclesPerMs = 33'000;  // 33 MHz

struct CycleCosts {
    std::uint64_t add;
    std::uint64_t multiply;
    std::uint64_t divide;
    std::uint64_t square_root;
    std::uint64_t sine;
    std::uint64_t cosine;
    std::uint64_t arctangent;
    std::uint64_t compare;
    std::uint64_t integer_load;
    std::uint64_t truncate;
    std::uint64_t real48_store;
    std::uint64_t real48_load;
    std::uint64_t graphics_call;
    std::uint64_t line_pixel;
    std::uint64_t fill_pixel;
};

inline constexpr CycleCosts kReferenceCosts{
    // Published: FADD/FSUB 8-20.
    .add = 14,
    // Published: FMUL 16.
    .multiply = 16,
    // Published: FDIV 73.
    .divide = 73,
    // Published: FSQRT 83-87.
    .square_root = 85,
    // Published: FSIN 257-354.
    .sine = 306,
    // Published: FCOS 257-354.
    .cosine = 306,
    // Published: FPATAN 218-303, plus FLD1 4 for the divisor 1.
    .arctangent = 265,
    // Published: FCOM 4, FSTSW AX 3, SAHF 2 (the result reaches the processor's flags).
    .compare = 9,
    // Published: FILD m16int 13-16.
    .integer_load = 15,
    // Published: FSTCW 3, FLDCW 4 to set truncation, FISTP m32int 28-34, FLDCW 4 to
    // restore rounding; plus an estimate of 6 for changing the saved control word.
    .truncate = 3 + 4 + 31 + 4 + 6,
    // Estimate: the 6-byte real was done in software. Storing takes FSTP m80real
    // (published 6) to a temporary and a library routine that rounds the 64-bit
    // significand to 40 bits, checks the exponent range and packs the bytes, with its
    // call and return: about 200.
    .real48_store = 200,
    // Estimate: a library routine that unpacks the 6 bytes into an 80-bit temporary, with
    // its call and return, then FLD m80real (published 6): about 150.
    .real48_load = 150,
    // Estimate: a far call into the graphics library, its checks, the viewport and
    // clipping work, and the driver's dispatch and set-up: about 400, for every call
    // alike (setting the colour costs less, starting a line more).
    .graphics_call = 400,
    // Estimate: the driver's line loop calls its pixel routine for each pixel, which
    // works out the 20-bit display address and its 64 KB bank, compares the bank with
    // the one selected, and writes one byte to the card over the ISA bus (about a
    // microsecond with the card's wait states): about 120.
    .line_pixel = 120,
    // Estimate: filled rows are written by string stores, two pixels per 16-bit bus
    // write, at about 5.5 MB/s: about 6 per pixel.
    .fill_pixel = 6,
};

}  // namespace qv
