// The interactive display in a web page: the page's canvas shows the 1024 x 768 screen,
// and its key presses arrive as the codes a DOS keyboard reader returns. The program's
// ReadKey still blocks and its figures still draw in one pass: the build uses Asyncify,
// so that waiting for a key, and each present while a figure draws, gives the browser
// its turn. The page side of this lives in browser_backend.js.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backends/display.h"
#include "platform/graph/palette.h"

extern "C" {
// True when the page has a canvas to show the screen on (never under Node.js).
int qv_page_open(int width, int height);
// Puts width x height RGBA pixels on the canvas.
void qv_page_show(const std::uint32_t* pixels);
// The oldest key event not yet taken, packed as code | extended << 8 | kind << 16,
// or -1 when there is none.
int qv_page_take_event();
// Lets the browser run once: it draws the page and handles the events that are due.
void qv_page_yield();
// Sleeps until a key arrives or timeout_ms have passed; meanwhile the page shows that
// the program waits for a key.
void qv_page_wait(int timeout_ms);
}

namespace qv {
namespace {

// Nothing but a key can end a wait in the browser; the timeout only hands control back
// to the session now and then.
constexpr int kWaitTimeoutMs = 50;
constexpr int kBreakKind = 1;

InputEvent unpack(int packed) {
    if ((packed >> 16) == kBreakKind) return {InputEvent::Kind::Break, 0, 0};
    return {InputEvent::Kind::Key, std::uint8_t(packed & 0xff), std::uint8_t((packed >> 8) & 0xff)};
}

// The palette as canvas pixels: bytes R, G, B, A in memory.
std::array<std::uint32_t, 256> palette_pixels() {
    std::array<std::uint32_t, 256> pixels{};
    const Palette& palette = vga_palette_8bit();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgb c = palette[i];
        pixels[i] = 0xff000000u | std::uint32_t(c.b) << 16 | std::uint32_t(c.g) << 8 | c.r;
    }
    return pixels;
}

class BrowserBackend final : public Backend {
  public:
    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        show(screen);
        qv_page_yield();
    }

    void poll(std::vector<InputEvent>& events) override {
        for (int packed = qv_page_take_event(); packed >= 0; packed = qv_page_take_event()) {
            events.push_back(unpack(packed));
        }
    }

    void wait(std::vector<InputEvent>& events) override {
        poll(events);
        if (!events.empty()) return;
        qv_page_wait(kWaitTimeoutMs);
        poll(events);
    }

    std::uint64_t now_ms() const override { return std::uint64_t(emscripten_get_now()); }

  private:
    // Converts and puts the screen on the canvas, unless it shows that screen already
    // (the session presents before every wait, and most waits follow no drawing).
    void show(const Framebuffer& screen) {
        const auto indices = screen.pixels();
        if (std::equal(indices.begin(), indices.end(), shown_.begin(), shown_.end())) return;
        shown_.assign(indices.begin(), indices.end());
        pixels_.resize(indices.size());
        std::transform(indices.begin(), indices.end(), pixels_.begin(),
                       [this](std::uint8_t index) { return palette_[index]; });
        qv_page_show(pixels_.data());
    }

    std::array<std::uint32_t, 256> palette_ = palette_pixels();
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<Backend> open_display(const DisplayOptions&) {
    if (qv_page_open(kScreenWidth, kScreenHeight) == 0) return nullptr;
    return std::make_unique<BrowserBackend>();
}

}  // namespace qv
