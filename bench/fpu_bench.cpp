// The software floating-point unit beside the host's long double functions, which are
// here for comparison only. Arguments cycle through 1024 values of the kinds the figures
// use: angles up to 150 radians, arc tangent quotients, squared distances.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "platform/fpu/extended.h"

namespace {

using qv::Extended;

// A power of two, so the wrap by % kCount stays regular even if the unsigned counter itself
// overflows.
constexpr std::size_t kCount = 1024;

// The same arguments in both formats: soft[i] and hard[i] come from the same random bits, so each
// unit is timed on matching values.
struct Arguments {
    std::array<Extended, kCount> soft;
    std::array<long double, kCount> hard;
};

// Uniform in [0, limit) with 64 random bits, the same values for both.
Arguments make_arguments(std::int64_t limit, bool signed_values, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Arguments a{};
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::uint64_t bits = rng() >> 11;  // 53 bits, exact in both formats
        // The sign takes a second draw only for signed tables; an unsigned table uses one draw per
        // value.
        const bool negative = signed_values && (rng() & 1) != 0;
        // Dividing by a power of two is exact, so only the multiplication by limit can round: bits
        // = 2^52 gives 0.5, and 75 for a limit of 150.
        const Extended fraction = Extended(bits) / Extended(std::int64_t{1} << 53);
        a.soft[i] = negative ? -(fraction * limit) : fraction * limit;
        const long double hard = static_cast<long double>(bits) / 9007199254740992.0L * limit;
        a.hard[i] = negative ? -hard : hard;
    }
    return a;
}

// Built on the first call, which happens while the runner's arguments are evaluated, so the timed
// loop never includes it.
const Arguments& angles() {
    static const Arguments a = make_arguments(150, false, 1);
    return a;
}
const Arguments& quotients() {
    static const Arguments a = make_arguments(10, true, 2);
    return a;
}
// Unsigned, so the square roots get no negative argument.
const Arguments& distances() {
    static const Arguments a = make_arguments(65536, false, 3);
    return a;
}

// The operation's type is a template parameter, so the compiler can inline it; the time still
// includes the table read and index step, which run_hard has too.
template <typename F>
void run_soft(benchmark::State& state, const Arguments& args, F f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args.soft[i++ % kCount]));
    }
}

template <typename F>
void run_hard(benchmark::State& state, const Arguments& args, F f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args.hard[i++ % kCount]));
    }
}

// Pairs each value with its neighbour; at i = 1023 the second operand wraps to entry 0.
template <typename F>
void run_soft_binary(benchmark::State& state, const Arguments& args, F f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args.soft[i % kCount], args.soft[(i + 1) % kCount]));
        // Stepped apart from the call, since i is read twice there and the order of evaluating
        // arguments isn't fixed.
        ++i;
    }
}

template <typename F>
void run_hard_binary(benchmark::State& state, const Arguments& args, F f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(args.hard[i % kCount], args.hard[(i + 1) % kCount]));
        ++i;
    }
}

void BM_SoftSin(benchmark::State& s) {
    run_soft(s, angles(), [](Extended x) { return sin(x); });
}
void BM_HostSinl(benchmark::State& s) {
    run_hard(s, angles(), [](long double x) { return sinl(x); });
}
void BM_SoftCos(benchmark::State& s) {
    run_soft(s, angles(), [](Extended x) { return cos(x); });
}
void BM_HostCosl(benchmark::State& s) {
    run_hard(s, angles(), [](long double x) { return cosl(x); });
}
void BM_SoftAtan(benchmark::State& s) {
    run_soft(s, quotients(), [](Extended x) { return atan(x); });
}
void BM_HostAtanl(benchmark::State& s) {
    run_hard(s, quotients(), [](long double x) { return atanl(x); });
}
void BM_SoftSqrt(benchmark::State& s) {
    run_soft(s, distances(), [](Extended x) { return sqrt(x); });
}
void BM_HostSqrtl(benchmark::State& s) {
    run_hard(s, distances(), [](long double x) { return sqrtl(x); });
}
void BM_SoftMultiply(benchmark::State& s) {
    run_soft_binary(s, quotients(), [](Extended a, Extended b) { return a * b; });
}
void BM_HostMultiply(benchmark::State& s) {
    run_hard_binary(s, quotients(), [](long double a, long double b) { return a * b; });
}
void BM_SoftDivide(benchmark::State& s) {
    run_soft_binary(s, quotients(), [](Extended a, Extended b) { return a / b; });
}
void BM_HostDivide(benchmark::State& s) {
    run_hard_binary(s, quotients(), [](long double a, long double b) { return a / b; });
}
// Signs are mixed, so some pairs add magnitudes and others subtract them.
void BM_SoftAdd(benchmark::State& s) {
    run_soft_binary(s, quotients(), [](Extended a, Extended b) { return a + b; });
}
void BM_HostAdd(benchmark::State& s) {
    run_hard_binary(s, quotients(), [](long double a, long double b) { return a + b; });
}

// Each soft benchmark is registered just before its host counterpart, so the two are reported side
// by side.
BENCHMARK(BM_SoftSin);
BENCHMARK(BM_HostSinl);
BENCHMARK(BM_SoftCos);
BENCHMARK(BM_HostCosl);
BENCHMARK(BM_SoftAtan);
BENCHMARK(BM_HostAtanl);
BENCHMARK(BM_SoftSqrt);
BENCHMARK(BM_HostSqrtl);
BENCHMARK(BM_SoftMultiply);
BENCHMARK(BM_HostMultiply);
BENCHMARK(BM_SoftDivide);
BENCHMARK(BM_HostDivide);
BENCHMARK(BM_SoftAdd);
BENCHMARK(BM_HostAdd);

}  // namespace
