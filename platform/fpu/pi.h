// The binary digits of pi, for named constants and the argument reduction of sine and
// cosine: floor(pi * 2^576), little-endian limbs. A test checks them against GNU MPFR.
#pragma once

#include "platform/fpu/multiword.h"

namespace qv::detail {

inline constexpr int kPiFractionBits = 576;

inline constexpr Multiword<10> kPi{{
    0x9216D5D98979FB1B,
    0x3F84D5B5B5470917,
    0xC0AC29B7C97C50DD,
    0xBE5466CF34E90C6C,
    0x452821E638D01377,
    0x082EFA98EC4E6C89,
    0xA4093822299F31D0,
    0x13198A2E03707344,
    0x243F6A8885A308D3,
    0x0000000000000003,
}};

}  // namespace qv::detail
