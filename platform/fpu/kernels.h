// The inside of sine, cosine and arc tangent: fast approximations with error bounds, and
// the slow high-precision evaluation that settles the rare values the bounds leave open.
// Exposed for the tests, which check both against GNU MPFR.
#pragma once

#include "platform/fpu/approximation.h"
#include "platform/fpu/extended.h"

namespace qv::detail {

// For 2^-33 <= |x| < 2^63.
Approximation sine_approximation(Extended x);
Approximation cosine_approximation(Extended x);
Extended sine_high_precision(Extended x);
Extended cosine_high_precision(Extended x);

// For |x| >= 2^-33.
Approximation arctangent_approximation(Extended x);
Extended arctangent_high_precision(Extended x);

// The arc tangent of a in (0, 1], a = mantissa * 2^(exponent - 127), accurate to 2^-114
// or better; `a` itself may be off by one unit of its mantissa.
Approximation arctangent_kernel(u128 mantissa, std::int32_t exponent);

}  // namespace qv::detail
