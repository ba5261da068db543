// The interactive display on a desktop: one SDL2 window that shows the 1024 x 768 screen
// scaled by a whole number without smoothing, centred on black, and turns the keyboard into
// the codes a DOS keyboard reader returns. The picture goes straight into the window's own
// pixels (no renderer, so no OpenGL stack is started, which without a GPU is a software
// one with many threads): only the rectangle that changed since the last frame is
// converted and sent.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/backends/display.h"
#include "platform/backends/scaled_picture.h"
#include "platform/backends/window_keys.h"
#include "platform/backends/window_module.h"
#include "platform/backends/x11_watch.h"
#include "platform/graph/palette.h"

namespace qv {

namespace {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

// Holds SDL's video subsystem open for as long as it lives.
class SdlVideo {
  public:
    SdlVideo() {
        // The program answers the terminal's interrupt itself; SDL must not turn it into a
        // quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window's own pixels, sent by the system's windowing calls: SDL would otherwise
        // put them through an OpenGL texture, recreating the window for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A Wayland display needs its runtime directory; without one, probing for it
        // only prints an error of the Wayland library's own, so it is left out.
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
        }
        X11Watch::install_handlers();
        open_ = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (open_) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    bool open() const { return open_; }

    // Without any display SDL falls back to drivers that show nothing; a window there
    // could never receive a key.
    bool shows_windows() const {
        const char* const driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr) return false;
        const std::string_view name(driver);
        return name != "offscreen" && name != "dummy";
    }

    // Leaves SDL as it is at the end: its connection to the display is gone, and closing
    // it would only fail again.
    void abandon() { open_ = false; }

  private:
    bool open_ = false;
};

constexpr int kWaitTimeoutMs = 50;
constexpr std::uint64_t kFallbackFrameMs = 16;

// The largest whole scale at which the window fits the desktop, if the desktop says.
std::optional<int> fitting_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return std::nullopt;
    return std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
}

// The scale asked for, lowered to what fits (saying so), or the largest that fits.
int window_scale(int asked) {
    const std::optional<int> fits = fitting_scale();
    if (asked <= 0) return fits.value_or(1);
    if (fits && asked > *fits) {
        std::fprintf(stderr, "quovendral: --scale %d does not fit the desktop; using %d\n", asked,
                     *fits);
        return *fits;
    }
    return asked;
}

std::uint64_t display_frame_ms(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kFallbackFrameMs;
    }
    return std::max<std::uint64_t>(1, 1000 / std::uint64_t(mode.refresh_rate));
}

// The palette as pixels of `format`.
std::array<std::uint32_t, 256> palette_texels(const SDL_PixelFormat* format) {
    std::array<std::uint32_t, 256> texels{};
    const Palette& palette = vga_palette_8bit();
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = SDL_MapRGB(format, palette[i].r, palette[i].g, palette[i].b);
    }
    return texels;
}

bool is_one_of(InputEvent::Kind kind, std::initializer_list<InputEvent::Kind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

class WindowBackend final : public Backend {
  public:
    WindowBackend(std::unique_ptr<SdlVideo> video, WindowPtr window,
                  std::function<void()> display_lost)
        : video_(std::move(video)),
          window_(std::move(window)),
          watch_(window_.get(), std::move(display_lost)),
          frame_ms_(display_frame_ms(window_.get())) {
        SDL_StartTextInput();
        redraw();
    }

    // With the connection or the window gone, SDL's clean-up would only produce more errors
    // from the server, and the process is about to end: it is left as it is.
    ~WindowBackend() override {
        if (watch_.broken() || gone_) {
            (void)window_.release();
            video_->abandon();
        }
    }
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        if (gone_) return;
        if (screen.width() != shown_.width() || screen.height() != shown_.height()) {
            shown_ = screen;
            redraw();
            return;
        }
        // The program presents again while it waits; an unchanged screen costs a compare.
        const Rect changed = changed_rect(screen, shown_);
        if (changed.empty()) return;
        for (int y = changed.y; y < changed.y + changed.h; ++y) {
            const auto from = screen.row(y).subspan(std::size_t(changed.x), std::size_t(changed.w));
            std::ranges::copy(from, shown_.row(y).begin() + changed.x);
        }
        show(changed);
    }

    void poll(std::vector<InputEvent>& events) override {
        const std::size_t first = events.size();
        if (window_destroyed_) lose_window(events);
        for (const SDL_Event& event : held_)
            handle(event, events);
        held_.clear();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event, events);
        flush_keypad(events);
        settle_fullscreen(std::span(events).subspan(first));
    }

    void wait(std::vector<InputEvent>& events) override {
        SDL_Event event;
        if (held_.empty() && SDL_WaitEventTimeout(&event, kWaitTimeoutMs)) hold(event);
        poll(events);
    }

    void sleep_until(std::uint64_t deadline_ms) override {
        for (std::uint64_t now = now_ms(); now < deadline_ms; now = now_ms()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event,
                                     int(std::min<std::uint64_t>(deadline_ms - now, 1000)))) {
                hold(event);
            }
        }
    }

    std::uint64_t now_ms() const override { return SDL_GetTicks64(); }
    std::uint64_t frame_ms() const override { return frame_ms_; }

    void show_speed(std::string_view speed) override {
        if (gone_) return;
        const std::string title = "quovendral — speed " + std::string(speed);
        SDL_SetWindowTitle(window_.get(), title.c_str());
        watch_.set_title(title);
    }

  private:
    // Keeps an event taken from SDL's queue for the next poll. SDL's copy of an X event
    // lives only until the next event is taken, so the one that matters is noted now.
    void hold(const SDL_Event& event) {
        if (event.type == SDL_SYSWMEVENT) {
            if (watch_.destroys_window(event)) window_destroyed_ = true;
            return;
        }
        held_.push_back(event);
    }

    // Converts and sends one changed rectangle of the screen.
    void show(const Rect& area) {
        SDL_Surface* const surface = SDL_GetWindowSurface(window_.get());
        if (surface == nullptr) return;
        if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
            redraw();
            return;
        }
        SDL_Rect sent = to_sdl(draw(surface, area));
        if (sent.w > 0) SDL_UpdateWindowSurfaceRects(window_.get(), &sent, 1);
    }

    // Places the picture anew in the window as it is now and sends all of it, on black.
    void redraw() {
        if (gone_) return;
        SDL_Surface* const surface = SDL_GetWindowSurface(window_.get());
        if (surface == nullptr) return;
        surface_ = surface;
        surface_width_ = surface->w;
        surface_height_ = surface->h;
        // The picture goes into the part of the window the X server really shows.
        int width = surface->w;
        int height = surface->h;
        if (const auto real = watch_.server_size()) {
            width = std::min(width, real->width);
            height = std::min(height, real->height);
        }
        placement_ = place_picture(width, height, shown_.width(), shown_.height());
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (staging_) SDL_FillRect(staging_.get(), nullptr, 0);
        draw(surface, {0, 0, shown_.width(), shown_.height()});
        SDL_UpdateWindowSurface(window_.get());
    }

    // Draws `area` of the shown screen into the window's pixels; returns where it went.
    Rect draw(SDL_Surface* surface, const Rect& area) {
        SDL_Surface* const target = drawing_target(surface);
        if (target == nullptr) return {};
        if (target->format->format != texel_format_) {
            texels_ = palette_texels(target->format);
            texel_format_ = target->format->format;
        }
        const Rect done =
            draw_scaled(shown_, area, texels_,
                        {target->pixels, target->pitch, target->w, target->h}, placement_);
        if (target != surface && !done.empty()) {
            SDL_Rect rect = to_sdl(done);
            SDL_BlitSurface(target, &rect, surface, &rect);
        }
        return done;
    }

    // The window's pixels when they are 32 bits wide; otherwise a 32-bit copy of the
    // window that SDL converts from.
    SDL_Surface* drawing_target(SDL_Surface* surface) {
        if (surface->format->BytesPerPixel == 4) return surface;
        if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
            staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                          SDL_PIXELFORMAT_ARGB8888));
        }
        return staging_.get();
    }

    static SDL_Rect to_sdl(const Rect& rect) { return {rect.x, rect.y, rect.w, rect.h}; }

    // Fullscreen toggles of one batch are merged (only an odd count changes anything), a
    // close or Ctrl-Break in the same batch goes first, and at most one toggle happens
    // per display frame: a toggle can keep the window busy for a while.
    void settle_fullscreen(std::span<const InputEvent> batch) {
        using Kind = InputEvent::Kind;
        const bool ending = std::ranges::any_of(batch, [](const InputEvent& event) {
            return is_one_of(event.kind, {Kind::Quit, Kind::Break, Kind::DisplayLost});
        });
        if (ending || gone_) {
            toggle_pending_ = false;
            return;
        }
        if (!toggle_pending_ || now_ms() - last_toggle_ms_ < frame_ms_) return;
        toggle_pending_ = false;
        const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        last_toggle_ms_ = now_ms();
        redraw();
    }

    void handle(const SDL_Event& event, std::vector<InputEvent>& events) {
        if (event.type == SDL_TEXTINPUT) {
            keypad_key_.reset();
        } else {
            flush_keypad(events);
        }
        if (watch_.destroys_window(event)) lose_window(events);
        switch (event.type) {
            case SDL_QUIT:
                events.push_back({InputEvent::Kind::Quit, 0, 0});
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    redraw();
                }
                break;
            case SDL_KEYDOWN:
                key_down(event.key.keysym, event.key.repeat != 0, events);
                break;
            case SDL_TEXTINPUT:
                if (text_allowed_) text(event.text.text, events);
                break;
            default:
                break;
        }
    }

    // Another client destroyed the window: the run ends as the display lost.
    void lose_window(std::vector<InputEvent>& events) {
        if (gone_) return;
        gone_ = true;
        say_display_lost();
        events.push_back({InputEvent::Kind::DisplayLost, 0, 0});
    }

    void key_down(const SDL_Keysym& key, bool repeat, std::vector<InputEvent>& events) {
        text_allowed_ = key_allows_text(key);
        const KeyAction action = interpret_key(key);
        switch (action.kind) {
            case KeyAction::Kind::Ignore:
                break;
            case KeyAction::Kind::Event:
                events.push_back(action.event);
                break;
            case KeyAction::Kind::KeypadEvent:
                keypad_key_ = action.event;
                break;
            case KeyAction::Kind::ToggleFullscreen:
                if (!repeat) toggle_pending_ = !toggle_pending_;
                break;
        }
    }

    // A keypad key is a digit when the layout types one (Num Lock on) and a cursor key
    // otherwise. The text, if any, comes right after the key press, so the cursor key is
    // held back until the next event shows that none came.
    void flush_keypad(std::vector<InputEvent>& events) {
        if (keypad_key_) events.push_back(*keypad_key_);
        keypad_key_.reset();
    }

    static void text(std::string_view typed, std::vector<InputEvent>& events) {
        // Only ASCII characters have the same code here as on the original keyboard.
        for (const char c : typed) {
            const auto code = static_cast<unsigned char>(c);
            if (code >= 32 && code <= 126) events.push_back({InputEvent::Kind::Key, code, 0});
        }
    }

    // Declared first so that it is destroyed last, after every SDL object.
    std::unique_ptr<SdlVideo> video_;
    WindowPtr window_;
    X11Watch watch_;
    std::uint64_t frame_ms_;

    Framebuffer shown_;               // the screen as the window shows it
    SDL_Surface* surface_ = nullptr;  // the window's pixels when last placed, and their size
    int surface_width_ = 0;
    int surface_height_ = 0;
    Placement placement_;
    SurfacePtr staging_;  // for windows whose pixels are not 32 bits wide
    std::array<std::uint32_t, 256> texels_{};
    Uint32 texel_format_ = SDL_PIXELFORMAT_UNKNOWN;

    bool text_allowed_ = true;
    std::optional<InputEvent> keypad_key_;
    std::vector<SDL_Event> held_;  // taken from SDL while sleeping, for the next poll
    bool toggle_pending_ = false;
    std::uint64_t last_toggle_ms_ = 0;
    bool window_destroyed_ = false;  // seen while sleeping, reported at the next poll
    bool gone_ = false;              // the window no longer exists
};

void say_no_display() {
    std::fputs("quovendral: no display found; use --headless to run without a window\n", stderr);
}

}  // namespace

}  // namespace qv

extern "C" [[gnu::visibility("default")]] void quovendral_open_window(
    const qv::DisplayOptions& options, std::unique_ptr<qv::Backend>& display) {
    using namespace qv;
    auto video = std::make_unique<SdlVideo>();
    if (!video->open() || !video->shows_windows()) {
        say_no_display();
        return;
    }
    const int scale = window_scale(options.scale);
    WindowPtr window(SDL_CreateWindow("quovendral", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      scale * kScreenWidth, scale * kScreenHeight,
                                      SDL_WINDOW_RESIZABLE));
    if (!window) {
        std::fprintf(stderr, "quovendral: cannot open a window: %s\n", SDL_GetError());
        return;
    }
    display =
        std::make_unique<WindowBackend>(std::move(video), std::move(window), options.display_lost);
}

static_assert(std::is_same_v<decltype(&quovendral_open_window), qv::OpenWindowFunction>);
