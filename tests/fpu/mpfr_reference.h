// Reference results from GNU MPFR: conversions between Extended and MPFR numbers, and
// correctly rounded 64-bit results of the functions the software FPU implements.
#pragma once

#include <cstdint>
// clang-format off
#include <gmp.h>
#include <mpfr.h>
// clang-format on

#include <cstdio>
#include <random>
#include <string>

#include "platform/fpu/approximation.h"
#include "platform/fpu/extended.h"
#include "platform/fpu/int128.h"

namespace qv::testing {

// An MPFR number of the given precision, freed on scope exit.
class Mpfr {
  public:
    explicit Mpfr(mpfr_prec_t precision) {
        widen_exponent_range();
        mpfr_init2(value_, precision);
    }
    Mpfr(Extended x, mpfr_prec_t precision) : Mpfr(precision) { set(x); }
    ~Mpfr() { mpfr_clear(value_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

    // Exact for precision >= 64.
    void set(Extended x) {
        mpfr_set_uj_2exp(value_, x.significand(), x.exponent() - 63, MPFR_RNDN);
        if (x.negative()) mpfr_neg(value_, value_, MPFR_RNDN);
    }

    // Exact for a value that fits in 64 bits.
    Extended to_extended() const {
        if (mpfr_zero_p(value_)) return Extended();
        mpz_t z;
        mpz_init(z);
        const mpfr_exp_t e = mpfr_get_z_2exp(z, value_);
        const bool negative = mpz_sgn(z) < 0;
        mpz_abs(z, z);
        std::uint64_t significand = 0;
        mpz_export(&significand, nullptr, -1, sizeof significand, 0, 0, z);
        const int bits = static_cast<int>(mpz_sizeinbase(z, 2));
        mpz_clear(z);
        return Extended::from_parts(negative, static_cast<std::int32_t>(e + bits - 1),
                                    significand << (64 - bits));
    }

  private:
    static void widen_exponent_range() {
        static const bool done = [] {
            mpfr_set_emin(mpfr_get_emin_min());
            mpfr_set_emax(mpfr_get_emax_max());
            return true;
        }();
        (void)done;
    }

    mpfr_t value_;
};

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) correctly rounded to 64 bits, to nearest.
inline Extended reference(MpfrUnary f, Extended x) {
    const Mpfr in(x, 64);
    Mpfr out(64);
    f(out.get(), in.get(), MPFR_RNDN);
    return out.to_extended();
}

inline Extended reference(MpfrBinary f, Extended a, Extended b) {
    const Mpfr in_a(a, 64);
    const Mpfr in_b(b, 64);
    Mpfr out(64);
    f(out.get(), in_a.get(), in_b.get(), MPFR_RNDN);
    return out.to_extended();
}

// exact - (mantissa * 2^(exponent - 127)) in units of 2^(exponent - 127), for a 128-bit
// mantissa.
inline double error_in_units(bool negative, detail::u128 mantissa, std::int32_t exponent,
                             mpfr_srcptr exact) {
    Mpfr value(400);
    mpfr_set_uj_2exp(value.get(), detail::high64(mantissa), exponent - 63, MPFR_RNDN);
    Mpfr low(400);
    mpfr_set_uj_2exp(low.get(), detail::low64(mantissa), exponent - 127, MPFR_RNDN);
    mpfr_add(value.get(), value.get(), low.get(), MPFR_RNDN);
    if (negative) mpfr_neg(value.get(), value.get(), MPFR_RNDN);
    mpfr_sub(value.get(), exact, value.get(), MPFR_RNDN);
    mpfr_mul_2si(value.get(), value.get(), 127 - exponent, MPFR_RNDN);
    return mpfr_get_d(value.get(), MPFR_RNDN);
}

// |f(x) - a| in units of a's last mantissa bit, with f(x) from MPFR at 400 bits.
inline double error_in_units(const detail::Approximation& a, MpfrUnary f, Extended x) {
    Mpfr exact(400);
    const Mpfr in(x, 64);
    f(exact.get(), in.get(), MPFR_RNDN);
    const double units = error_in_units(a.negative, a.mantissa, a.exponent, exact.get());
    return units < 0 ? -units : units;
}

inline std::string describe(Extended x) {
    char text[96];
    std::snprintf(text, sizeof text, "%c0x%016llx*2^(%d-63)", x.negative() ? '-' : '+',
                  static_cast<unsigned long long>(x.significand()), x.exponent());
    return text;
}

// x moved by `ulps` units in its last place (within its binade, which the callers keep).
inline Extended offset_ulps(Extended x, std::int64_t ulps) {
    return Extended::from_parts(x.negative(), x.exponent(),
                                x.significand() + static_cast<std::uint64_t>(ulps));
}

// A random value sign * [1, 2) * 2^e with a uniformly random 63-bit fraction and e drawn
// uniformly from [min_exponent, max_exponent].
inline Extended random_extended(std::mt19937_64& rng, int min_exponent, int max_exponent,
                                bool allow_negative) {
    std::uniform_int_distribution<int> exponent(min_exponent, max_exponent);
    const bool negative = allow_negative && (rng() & 1) != 0;
    return Extended::from_parts(negative, exponent(rng), rng() | (std::uint64_t{1} << 63));
}

}  // namespace qv::testing
