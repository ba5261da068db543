// Each figure's drawing time as the median of several runs, one line per figure:
// "NAME MILLISECONDS". The same source is built natively and as WebAssembly (run under
// Node.js), so that tools/bench can set the two side by side. Usage: figure_times [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bench/figure_list.h"
#include "bench/headless_graphics.h"
#include "figures/random.h"

namespace {

constexpr int kDefaultRuns = 15;
constexpr int kMaxRuns = 1000;
constexpr int kMinWarmUpDrawings = 3;
constexpr double kMinWarmUpMs = 200;

double draw_once_ms(void (*draw)()) {
    qv::RandSeed = 0;  // every Flowers drawing the first of a run
    const auto start = std::chrono::steady_clock::now();
    draw();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

double median_ms(void (*draw)(), int runs) {
    // Warm-up: the caches, and under Node.js the engine's optimising compiler, which
    // takes over from its quick first one only after a while.
    double warm_ms = 0;
    for (int i = 0; i < kMinWarmUpDrawings || warm_ms < kMinWarmUpMs; ++i)
        warm_ms += draw_once_ms(draw);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(draw_once_ms(draw));
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = kDefaultRuns;
    if (argc > 2 || (argc == 2 && ((runs = std::atoi(argv[1])) < 1 || runs > kMaxRuns))) {
        std::fprintf(stderr, "figure_times: usage: figure_times [RUNS 1..%d]\n", kMaxRuns);
        return 2;
    }
    const qv::bench::HeadlessGraphics graphics;
    for (const auto& figure : qv::bench::kFigures) {
        std::printf("%.*s %.4f\n", static_cast<int>(figure.name.size()), figure.name.data(),
                    median_ms(figure.draw, runs));
    }
    return 0;
}
