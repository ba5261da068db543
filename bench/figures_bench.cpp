// Time to compute and draw each figure into the headless screen, tracing off.
#include <benchmark/benchmark.h>

#include "figures/figures.h"
#include "figures/random.h"
#include "platform/backends/backend.h"
#include "platform/session.h"

namespace qv {
namespace {

// Graphics mode open on a headless screen, for as long as the benchmark runs.
class HeadlessGraphics {
  public:
    HeadlessGraphics() : session_(config()) { session_.open_graphics(); }

  private:
    static SessionConfig config() {
        SessionConfig config;
        config.open_backend = [] { return make_headless_backend(); };
        return config;
    }
    Session session_;
};

void DrawFigure(benchmark::State& state, void (*figure)()) {
    const HeadlessGraphics graphics;
    for (auto _ : state) {
        RandSeed = 0;  // every Flowers drawing the first of a run
        figure();
    }
}

#define FIGURE_BENCHMARK(figure)                  \
    BENCHMARK_CAPTURE(DrawFigure, figure, figure) \
        ->Unit(benchmark::kMillisecond)           \
        ->Repetitions(5)                          \
        ->ReportAggregatesOnly(true)

FIGURE_BENCHMARK(DrawLine1);
FIGURE_BENCHMARK(DrawLine2);
FIGURE_BENCHMARK(DrawLine3);
FIGURE_BENCHMARK(DrawLine4);
FIGURE_BENCHMARK(DrawLine5);
FIGURE_BENCHMARK(DrawRose);
FIGURE_BENCHMARK(DrawDough1);
FIGURE_BENCHMARK(DrawDough2);
FIGURE_BENCHMARK(DrawMirror);
FIGURE_BENCHMARK(DrawFlowers);

}  // namespace
}  // namespace qv
