// Graphics mode open on a headless screen, for as long as a benchmark runs: the figures
// draw into memory, with nothing shown and the trace off.
#pragma once

#include "figures/random.h"
#include "platform/backends/backend.h"
#include "platform/graph/bgi.h"
#include "platform/pace/period_clock.h"
#include "platform/session.h"

namespace qv::bench {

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

}  // namespace qv::bench
