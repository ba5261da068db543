// Time to compute and draw each figure into the headless screen, tracing off, with the
// floating-point unit counting its operations as always. Each figure also reports how
// long it took on the reference PC (period_ms), the drawing area's clearing included.
#include <benchmark/benchmark.h>

#include "figures/figures.h"
#include "figures/random.h"
#include "platform/backends/backend.h"
#include "platform/graph/bgi.h"
#include "platform/pace/period_clock.h"
#include "platform/session.h"

namespace qv {
namespace {

// Graphics mode open on a headless screen, for as long as the benchmark runs.
class HeadlessGraphics {
  public:
    HeadlessGraphics() : session_(config()) { session_.open_graphics(); }

    // Reference-PC milliseconds of clearing the drawing area and drawing the figure.
    double period_ms(void (*figure)()) {
        const PeriodClock clock(session_.graph_counts);
        const double start = clock.now_ms();
        SetFillStyle(1, 0);
        Bar(0, 0, 1023, 619);
        RandSeed = 0;
        figure();
        return clock.now_ms() - start;
    }

  private:
    static SessionConfig config() {
        SessionConfig config;
        config.open_backend = [] { return make_headless_backend(); };
        return config;
    }
    Session session_;
};

void DrawFigure(benchmark::State& state, void (*figure)()) {
    HeadlessGraphics graphics;
    for (auto _ : state) {
        RandSeed = 0;  // every Flowers drawing the first of a run
        figure();
    }
    state.counters["period_ms"] = graphics.period_ms(figure);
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
