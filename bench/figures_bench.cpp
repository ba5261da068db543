// Time to compute and draw each figure into the headless screen, tracing off, with the
// floating-point unit counting its operations as always. Each figure also reports how
// long it took on the reference PC (period_ms), the drawing area's clearing included.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/figure_list.h"
#include "bench/headless_graphics.h"
#include "figures/random.h"

namespace qv::bench {
namespace {

void DrawFigure(benchmark::State& state, void (*figure)()) {
    HeadlessGraphics graphics;
    for (auto _ : state) {
        RandSeed = 0;  // every Flowers drawing the first of a run
        figure();
    }
    state.counters["period_ms"] = graphics.period_ms(figure);
}

// One benchmark for each figure, named DrawFigure/DrawLine1 and so on.
const bool kRegistered = [] {
    for (const auto& figure : kFigures) {
        const std::string name = "DrawFigure/Draw" + std::string(figure.name);
        benchmark::RegisterBenchmark(name.c_str(), DrawFigure, figure.draw)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    return true;
}();

}  // namespace
}  // namespace qv::bench
