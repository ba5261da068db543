// How many operations of each kind the floating-point unit has carried out since the
// program started, so that the pace can tell how long they would have taken on the
// reference PC. Counting is one increment per operation; values worked out at compile
// time (the named constants) are not counted, as the original computed them once too.
// Each counter is a std::uint64_t with its cost in platform/pace/cycle_costs.h.
#pragma once

#include <cstdint>
#include <type_traits>

namespace qv {

struct OperationCounts {
    std::uint64_t add = 0;  // additions and subtractions
    std::uint64_t multiply = 0;
    std::uint64_t divide = 0;
    std::uint64_t square_root = 0;
    std::uint64_t sine = 0;
    std::uint64_t cosine = 0;
    std::uint64_t arctangent = 0;
    std::uint64_t compare = 0;
    std::uint64_t integer_load = 0;  // an integer entering an expression
    std::uint64_t truncate = 0;      // to an integer, toward zero
    std::uint64_t real48_store = 0;
    std::uint64_t real48_load = 0;
};

namespace detail {

// The one tally of the run. The program is single-threaded.
inline constinit OperationCounts operation_counts{};

// Counts one operation, unless it is being evaluated at compile time.
constexpr void count(std::uint64_t OperationCounts::*kind) {
    if (!std::is_constant_evaluated()) ++(operation_counts.*kind);
}

}  // namespace detail

// The operations counted so far.
inline OperationCounts operation_counts() {
    return detail::operation_counts;
}

}  // namespace qv
