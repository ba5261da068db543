// The period clock: how long the work the program has done so far would have taken on
// the reference PC, from the operations the floating-point unit counted and the calls
// and pixels the graphics library counted, each at its cost in the cycle table.
#pragma once

#include <cstdint>

#include "platform/fpu/operation_counts.h"
#include "platform/graph/graph_counts.h"
#include "platform/pace/cycle_costs.h"

namespace qv {

// Reference-PC cycles of the work counted.
inline std::uint64_t reference_cycles(const OperationCounts& operations, const GraphCounts& graph) {
    return cycles_of(operations, kOperationCosts) + cycles_of(graph, kGraphCosts);
}

// Milliseconds of `cycles` reference-PC cycles.
inline double period_ms_of(std::uint64_t cycles) {
    return double(cycles) / double(kReferenceCyclesPerMs);
}

// A number of cycles below which the period time is surely before `ms`: at most the
// first whose time reaches it, and 0 when there is none below it to tell apart.
std::uint64_t cycles_surely_before(double ms);

class PeriodClock {
  public:
    // Reads the floating-point unit's counts and these graphics counts.
    explicit PeriodClock(const GraphCounts& graph) : graph_(graph) {}

    // Reference-PC cycles since some fixed origin.
    std::uint64_t cycles() const { return reference_cycles(detail::operation_counts, graph_); }
    // Milliseconds of reference-PC time since some fixed origin; only differences count.
    double now_ms() const { return period_ms_of(cycles()); }

  private:
    const GraphCounts& graph_;
};

}  // namespace qv
