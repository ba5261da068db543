// The cost of the files: each frame of a recording and a screenshot, encoded as the
// program does it (a screenshot in pieces on several threads) and, beside it, as the
// references do: the recorder's earlier way (each changed rectangle opaque, through
// giflib's encoder with all 256 colours) and a PNG at zlib's best level with no filter
// (what optipng -o7 picks for these screens). The bytes counter is each one's output size.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/figure_list.h"
#include "bench/headless_graphics.h"
#include "platform/backends/scaled_picture.h"
#include "platform/graph/raster.h"
#include "platform/io/gif_frame.h"
#include "platform/io/png_writer.h"
#include "platform/session.h"

namespace qv::bench {
namespace {

// A drawing's frames: 50 of them, each adding 12 lines of the hues over the last.
std::vector<Framebuffer> drawing_frames() {
    std::vector<Framebuffer> frames(1);
    for (int frame = 0; frame < 50; ++frame) {
        Framebuffer next = frames.back();
        for (int i = 0; i < 12; ++i) {
            const int n = frame * 12 + i;
            draw_line(next, 200 + (n * 37) % 600, 20 + (n * 11) % 580, 200 + (n * 53) % 600,
                      20 + (n * 29) % 580, std::uint8_t(32 + n % 72));
        }
        frames.push_back(std::move(next));
    }
    return frames;
}

struct CloseGif {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

int count_bytes(GifFileType* gif, const GifByteType*, int size) {
    *static_cast<std::size_t*>(gif->UserData) += std::size_t(size);
    return size;
}

void EncodeRecordingFrames(benchmark::State& state) {
    const std::vector<Framebuffer> frames = drawing_frames();
    GifFrameEncoder encoder(vga_palette_8bit());
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Framebuffer* before = i == 0 ? nullptr : &frames[i - 1];
            const Rect rect =
                before ? changed_rect(frames[i], *before) : Rect{0, 0, kScreenWidth, kScreenHeight};
            if (rect.empty()) continue;
            const GifFrameData& frame = encoder.encode(frames[i], before, rect);
            bytes += frame.data.size() + 3 * frame.local_colours.size();
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(EncodeRecordingFrames)->Unit(benchmark::kMillisecond);

void EncodeRecordingFramesGiflibOpaque(benchmark::State& state) {
    std::vector<Framebuffer> frames = drawing_frames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        int error = 0;
        const std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&bytes, count_bytes, &error));
        ColorMapObject* map = GifMakeMapObject(256, nullptr);
        EGifPutScreenDesc(gif.get(), kScreenWidth, kScreenHeight, 8, 0, map);
        GifFreeMapObject(map);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Rect rect = i == 0 ? Rect{0, 0, kScreenWidth, kScreenHeight}
                                     : changed_rect(frames[i], frames[i - 1]);
            if (rect.empty()) continue;
            EGifPutImageDesc(gif.get(), rect.x, rect.y, rect.w, rect.h, false, nullptr);
            for (int y = rect.y; y < rect.y + rect.h; ++y)
                EGifPutLine(gif.get(), frames[i].row(y).data() + rect.x, rect.w);
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(EncodeRecordingFramesGiflibOpaque)->Unit(benchmark::kMillisecond);

// The screen a figure leaves, drawn headless.
Framebuffer figure_screen(void (*figure)()) {
    HeadlessGraphics graphics;
    graphics.period_ms(figure);
    return Session::current().screen;
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::size_t file_size(std::FILE* file) {
    std::fflush(file);
    return std::size_t(std::ftell(file));
}

void EncodeScreenshot(benchmark::State& state, void (*figure)()) {
    const Framebuffer screen = figure_screen(figure);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<std::FILE, CloseFile> out(std::tmpfile());
        write_indexed_png(out.get(), screen);
        bytes = file_size(out.get());
    }
    state.counters["bytes"] = double(bytes);
}

void EncodeScreenshotZlibBest(benchmark::State& state, void (*figure)()) {
    const Framebuffer screen = figure_screen(figure);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<std::FILE, CloseFile> out(std::tmpfile());
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, out.get());
        png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> plte(256);
        png_set_PLTE(png, info, plte.data(), 256);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < kScreenHeight; ++y)
            png_write_row(png, screen.row(y).data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        bytes = file_size(out.get());
    }
    state.counters["bytes"] = double(bytes);
}

const bool kRegistered = [] {
    for (const auto& figure : kFigures) {
        if (figure.name != "Mirror" && figure.name != "Flowers") continue;
        const std::string name(figure.name);
        // Its pieces go on threads: the time on the clock, and the processor time of them
        // all.
        benchmark::RegisterBenchmark(("EncodeScreenshot/" + name).c_str(), EncodeScreenshot,
                                     figure.draw)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("EncodeScreenshotZlibBest/" + name).c_str(),
                                     EncodeScreenshotZlibBest, figure.draw)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace qv::bench
