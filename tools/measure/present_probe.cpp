// Measures what one frame costs the window while a figure draws: the time of present() for
// a screen where a frame's worth of new segments appeared, and for a wholly changed screen,
// as medians over many frames, at the scale given. (Fullscreen on a 1920 x 1080 screen is
// scale 1 with a black border that no frame touches.)
//
//   present_probe MODULE SCALE     (DISPLAY: an X server)
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backends/window_module.h"
#include "platform/graph/raster.h"

namespace {

using Clock = std::chrono::steady_clock;

double median_ms(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename Change>
double frame_cost(qv::Backend& window, qv::Framebuffer& screen, Change change) {
    std::vector<double> samples;
    for (int frame = 0; frame < 60; ++frame) {
        change(screen, frame);
        const auto begin = Clock::now();
        window.present(screen);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        std::vector<qv::InputEvent> events;
        window.poll(events);
    }
    return median_ms(samples);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: present_probe MODULE SCALE\n");
        return 2;
    }
    void* const module = dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "present_probe: %s\n", dlerror());
        return 1;
    }
    const auto open =
        reinterpret_cast<qv::OpenWindowFunction>(dlsym(module, qv::kOpenWindowSymbol));
    std::unique_ptr<qv::Backend> window;
    open({.scale = std::atoi(argv[2]),
          .display_lost = [] { std::exit(3); },
          .wake_fd = -1,
          .draw_on = std::nullopt},
         window);
    if (!window) return 1;
    qv::Framebuffer screen;
    window->present(screen);
    // About what a figure draws in one display frame: a few dozen segments.
    const double segments = frame_cost(*window, screen, [](qv::Framebuffer& s, int frame) {
        for (int i = 0; i < 40; ++i)
            qv::draw_line(s, (frame * 17 + i * 5) % 1024, (frame * 7) % 620, (i * 53) % 1024,
                          (frame * 13 + i) % 620, std::uint8_t(32 + (frame + i) % 72));
    });
    // Every row of a colour of its own, so that no part is all of one colour, which the
    // server would fill instead.
    const double whole = frame_cost(*window, screen, [](qv::Framebuffer& s, int frame) {
        for (int y = 0; y < s.height(); ++y)
            std::ranges::fill(s.row(y), std::uint8_t(32 + (y + frame) % 72));
    });
    std::printf("scale %s: a frame of segments %.2f ms, a wholly changed screen %.2f ms\n", argv[2],
                segments, whole);
    return 0;
}
