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
std::uint64_t reference_cycles(const OperationCounts& operations, const GraphCounts& graph);

class PeriodClock {
  public:
    // Reads the floating-point unit's counts and these graphics counts.
    explicit PeriodClock(const GraphCounts& graph) : graph_(graph) {}

    // Milliseconds of reference-PC time since some fixed origin; only differences count.
    double now_ms() const;

  private:
    const GraphCounts& graph_;
};

}  // namespace qv
