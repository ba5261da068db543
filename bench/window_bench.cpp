// The window's cost per frame while a figure draws: finding what changed and converting it
// into the window's 32-bit pixels, for the worst case of a whole changed screen, at scale 1
// (also a 1920 x 1080 fullscreen), scale 2, and for a typical frame's few segments.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backends/scaled_picture.h"
#include "platform/graph/raster.h"

namespace {

qv::Framebuffer busy_screen() {
    qv::Framebuffer screen;
    for (int i = 0; i < 400; ++i)
        qv::draw_line(screen, (i * 37) % 1024, (i * 11) % 620, (i * 53) % 1024, (i * 29) % 620,
                      std::uint8_t(32 + i % 72));
    return screen;
}

void convert_whole_screen(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const qv::Framebuffer screen = busy_screen();
    std::array<std::uint32_t, 256> texels{};
    for (std::uint32_t i = 0; i < 256; ++i)
        texels[i] = i * 0x010101u;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    const qv::PixelTarget target{pixels.data(), width * 4, width, height};
    const qv::Placement at = qv::place_picture(width, height, 1024, 768);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::draw_scaled(screen, {0, 0, 1024, 768}, texels, target, at));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(convert_whole_screen)
    ->Args({1024, 768})
    ->Args({2048, 1536})
    ->Args({1920, 1080})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

void find_changed_rect(benchmark::State& state) {
    const qv::Framebuffer before = busy_screen();
    qv::Framebuffer now = before;
    // A frame's worth of new segments in one corner of the drawing area.
    for (int i = 0; i < 40; ++i)
        qv::draw_line(now, 100 + i, 100, 300, 200 + i, 40);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::changed_rect(now, before));
}
BENCHMARK(find_changed_rect)->Unit(benchmark::kMicrosecond);

}  // namespace
