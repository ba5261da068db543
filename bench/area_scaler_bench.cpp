// The cost of showing the screen below full size: the whole screen area-averaged into the
// sizes a 1366 x 657 laptop window (868 x 651) and a phone held sideways at ratio 2
// (804 x 603) show, and a typical frame's changed strip, beside the whole-number
// conversion at scale 1 as the reference measured in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backends/area_scaler.h"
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

std::array<std::uint32_t, 256> grey_texels() {
    std::array<std::uint32_t, 256> texels{};
    for (std::uint32_t i = 0; i < 256; ++i)
        texels[i] = 0xff000000u | i * 0x010101u;
    return texels;
}

void whole_number_reference(benchmark::State& state) {
    const qv::Framebuffer screen = busy_screen();
    const auto texels = grey_texels();
    std::vector<std::uint32_t> pixels(1024 * 768);
    const qv::PixelTarget target{pixels.data(), 1024 * 4, 1024, 768};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qv::draw_scaled(screen, {0, 0, 1024, 768}, texels, target, {0, 0, 1}));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(whole_number_reference)->Unit(benchmark::kMicrosecond);

// Rows 0 to range(2) of the screen changed (768: all of it), shown at range(0) x range(1).
void area_average(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const qv::Rect changed{0, 0, 1024, int(state.range(2))};
    const qv::Framebuffer screen = busy_screen();
    const auto texels = grey_texels();
    std::vector<std::uint32_t> source(1024 * 768);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = texels[screen.pixels()[i]];
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    const qv::PixelTarget target{pixels.data(), width * 4, width, height};
    const qv::Rect part = qv::shown_part(changed, 1024, 768, target);
    for (auto _ : state) {
        qv::scale_part_by_area({source, 1024, 768}, target, part);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(area_average)
    ->Args({868, 651, 768})
    ->Args({804, 603, 768})
    ->Args({868, 651, 40})
    ->ArgNames({"w", "h", "rows"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
