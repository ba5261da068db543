#include "platform/pace/period_clock.h"

namespace qv {

std::uint64_t reference_cycles(const OperationCounts& operations, const GraphCounts& graph,
                               const CycleCosts& costs) {
    const auto& o = operations;
    return o.add * costs.add + o.multiply * costs.multiply + o.divide * costs.divide +
           o.square_root * costs.square_root + o.sine * costs.sine + o.cosine * costs.cosine +
           o.arctangent * costs.arctangent + o.compare * costs.compare +
           o.integer_load * costs.integer_load + o.truncate * costs.truncate +
           o.real48_store * costs.real48_store + o.real48_load * costs.real48_load +
           graph.calls * costs.graphics_call + graph.line_pixels * costs.line_pixel +
           graph.fill_pixels * costs.fill_pixel;
}

double PeriodClock::now_ms() const {
    return double(reference_cycles(operation_counts(), graph_)) / double(kReferenceCyclesPerMs);
}

}  // namespace qv
