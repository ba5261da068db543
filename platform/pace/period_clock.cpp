#include "platform/pace/period_clock.h"

namespace qv {

std::uint64_t reference_cycles(const OperationCounts& operations, const GraphCounts& graph) {
    return cycles_of(operations, kOperationCosts) + cycles_of(graph, kGraphCosts);
}

double PeriodClock::now_ms() const {
    return double(reference_cycles(operation_counts(), graph_)) / double(kReferenceCyclesPerMs);
}

}  // namespace qv
