// The interactive display on a desktop: one SDL2 window that shows the 1024 x 768 screen
// scaled by a whole number without smoothing, and turns the keyboard into the codes a DOS
// keyboard reader returns (a character code, or 0 and then a scan code).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backends/display.h"
#include "platform/graph/palette.h"

namespace qv {

namespace {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;

// Holds SDL's video subsystem open for as long as it lives.
class SdlVideo {
  public:
    SdlVideo() {
        // The program answers the terminal's interrupt itself; SDL must not turn it into a
        // quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Nearest-pixel scaling: every screen pixel becomes a sharp block.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        // A Wayland display needs its runtime directory; without one, probing for it
        // only prints an error of the Wayland library's own, so it is left out.
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
        }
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

  private:
    bool open_ = false;
};

constexpr int kWaitTimeoutMs = 50;
constexpr std::uint64_t kFallbackFrameMs = 16;

InputEvent character(std::uint8_t code) {
    return {InputEvent::Kind::Key, code, 0};
}
InputEvent extended(std::uint8_t scan) {
    return {InputEvent::Kind::Key, 0, scan};
}

bool has(Uint16 mod, Uint16 mask) {
    return (mod & mask) != 0;
}

// Left Alt is the DOS Alt key; right Alt is AltGr on most layouts and only selects
// characters, so it is left to the text the layout produces.
bool alt_held(Uint16 mod) {
    return has(mod, KMOD_LALT);
}
bool ctrl_held(Uint16 mod) {
    return has(mod, KMOD_CTRL) && !has(mod, KMOD_RALT);
}

// A key without a character code: its scan code, and the one it has with Ctrl held.
struct ExtendedKey {
    SDL_Scancode scancode;
    std::uint8_t plain;
    std::uint8_t with_ctrl;
};

// The cursor block, and the keypad with Num Lock off, which gives the same codes.
constexpr std::array<ExtendedKey, 20> kCursorKeys{{
    {SDL_SCANCODE_HOME, 71, 119},  {SDL_SCANCODE_UP, 72, 72},        {SDL_SCANCODE_PAGEUP, 73, 132},
    {SDL_SCANCODE_LEFT, 75, 115},  {SDL_SCANCODE_RIGHT, 77, 116},    {SDL_SCANCODE_END, 79, 117},
    {SDL_SCANCODE_DOWN, 80, 80},   {SDL_SCANCODE_PAGEDOWN, 81, 118}, {SDL_SCANCODE_INSERT, 82, 82},
    {SDL_SCANCODE_DELETE, 83, 83}, {SDL_SCANCODE_KP_7, 71, 119},     {SDL_SCANCODE_KP_8, 72, 72},
    {SDL_SCANCODE_KP_9, 73, 132},  {SDL_SCANCODE_KP_4, 75, 115},     {SDL_SCANCODE_KP_6, 77, 116},
    {SDL_SCANCODE_KP_1, 79, 117},  {SDL_SCANCODE_KP_2, 80, 80},      {SDL_SCANCODE_KP_3, 81, 118},
    {SDL_SCANCODE_KP_0, 82, 82},   {SDL_SCANCODE_KP_PERIOD, 83, 83},
}};

bool on_keypad(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

std::optional<InputEvent> cursor_key(const SDL_Keysym& key) {
    for (const ExtendedKey& entry : kCursorKeys) {
        if (entry.scancode == key.scancode) {
            return extended(ctrl_held(key.mod) ? entry.with_ctrl : entry.plain);
        }
    }
    return std::nullopt;
}

// F1..F10 are 59..68; Shift, Ctrl and Alt move them to 84, 94 and 104 onwards. F12 has
// codes of its own (F11 toggles full screen and never reaches the program).
std::optional<InputEvent> function_key(const SDL_Keysym& key) {
    const int shift = has(key.mod, KMOD_SHIFT) ? 1 : 0;
    const int ctrl = ctrl_held(key.mod) ? 1 : 0;
    const int alt = alt_held(key.mod) ? 1 : 0;
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10) {
        const int number = key.scancode - SDL_SCANCODE_F1;
        const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
        return extended(std::uint8_t(base + number));
    }
    if (key.scancode == SDL_SCANCODE_F12) {
        return extended(alt ? 140 : ctrl ? 138 : shift ? 136 : 134);
    }
    return std::nullopt;
}

// Keys whose character code is a control code.
std::optional<InputEvent> control_key(const SDL_Keysym& key) {
    const bool ctrl = ctrl_held(key.mod);
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return character(ctrl ? 10 : 13);
        case SDLK_ESCAPE:
            return character(27);
        case SDLK_BACKSPACE:
            return character(ctrl ? 127 : 8);
        case SDLK_TAB:
            return has(key.mod, KMOD_SHIFT) ? extended(15) : character(9);
        default:
            break;
    }
    // Ctrl with a letter of the layout gives 1..26.
    if (ctrl && !alt_held(key.mod) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return character(std::uint8_t(key.sym - SDLK_a + 1));
    }
    return std::nullopt;
}

// Alt with a letter gives 0 and the scan code of the letter's place on the keyboard.
std::optional<InputEvent> alt_letter(const SDL_Keysym& key) {
    constexpr std::string_view kLetterScanCodes =
        "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
        "\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    if (!alt_held(key.mod) || key.scancode < SDL_SCANCODE_A || key.scancode > SDL_SCANCODE_Z) {
        return std::nullopt;
    }
    return extended(std::uint8_t(kLetterScanCodes[key.scancode - SDL_SCANCODE_A]));
}

// The code a key press gives, when it is not a printable character (those arrive as
// text, so that Shift and the keyboard layout are respected).
std::optional<InputEvent> translate_key(const SDL_Keysym& key) {
    if (auto event = control_key(key)) return event;
    if (auto event = cursor_key(key)) return event;
    if (auto event = function_key(key)) return event;
    return alt_letter(key);
}

bool toggles_fullscreen(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.scancode == SDL_SCANCODE_F11 || (enter && has(key.mod, KMOD_ALT));
}

bool is_break(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_PAUSE && has(key.mod, KMOD_CTRL);
}

// The largest whole scale at which the window fits the desktop, at least 1.
int fitting_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
}

std::uint64_t display_frame_ms(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kFallbackFrameMs;
    }
    return std::max<std::uint64_t>(1, 1000 / std::uint64_t(mode.refresh_rate));
}

// The palette as texels of the texture format below.
std::array<std::uint32_t, 256> palette_texels() {
    std::array<std::uint32_t, 256> texels{};
    const Palette& palette = vga_palette_8bit();
    for (std::size_t i = 0; i < texels.size(); ++i) {
        const Rgb c = palette[i];
        texels[i] = 0xff000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    }
    return texels;
}
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

class WindowBackend final : public Backend {
  public:
    WindowBackend(std::unique_ptr<SdlVideo> video, WindowPtr window, RendererPtr renderer)
        : video_(std::move(video)),
          window_(std::move(window)),
          renderer_(std::move(renderer)),
          frame_ms_(display_frame_ms(window_.get())) {
        SDL_StartTextInput();
        render();
    }

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        // The program presents again while it waits; an unchanged screen costs a compare.
        const bool same_size =
            screen.width() == texture_width_ && screen.height() == texture_height_;
        if (texture_ && same_size && std::ranges::equal(screen.pixels(), shown_)) return;
        if (!fit_texture(screen.width(), screen.height())) return;
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_.get(), nullptr, &texels, &pitch) != 0) return;
        for (int y = 0; y < screen.height(); ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) +
                                                         std::ptrdiff_t(y) * pitch);
            for (const std::uint8_t index : screen.row(y))
                *out++ = texels_[index];
        }
        SDL_UnlockTexture(texture_.get());
        shown_.assign(screen.pixels().begin(), screen.pixels().end());
        render();
    }

    void poll(std::vector<InputEvent>& events) override {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handle(event, events);
        flush_keypad(events);
    }

    void wait(std::vector<InputEvent>& events) override {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kWaitTimeoutMs)) {
            handle(event, events);
            poll(events);
        }
    }

    std::uint64_t now_ms() const override { return SDL_GetTicks64(); }
    std::uint64_t frame_ms() const override { return frame_ms_; }

  private:
    // Makes the texture match the screen's size; the window keeps its size, the picture
    // is scaled into it.
    bool fit_texture(int width, int height) {
        if (texture_ && width == texture_width_ && height == texture_height_) return true;
        texture_.reset(SDL_CreateTexture(renderer_.get(), kTextureFormat,
                                         SDL_TEXTUREACCESS_STREAMING, width, height));
        if (!texture_) return false;
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        SDL_RenderSetLogicalSize(renderer_.get(), width, height);
        SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
        texture_width_ = width;
        texture_height_ = height;
        return true;
    }

    // Shows the last presented screen again, centred on black.
    void render() {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        if (texture_) SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer_.get());
    }

    void toggle_fullscreen() {
        const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        render();
    }

    void handle(const SDL_Event& event, std::vector<InputEvent>& events) {
        if (event.type == SDL_TEXTINPUT) {
            keypad_key_.reset();
        } else {
            flush_keypad(events);
        }
        switch (event.type) {
            case SDL_QUIT:
                events.push_back({InputEvent::Kind::Quit, 0, 0});
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    render();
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

    void key_down(const SDL_Keysym& key, bool repeat, std::vector<InputEvent>& events) {
        // Text follows its key press; with Ctrl or Alt held the press gives its own code
        // (or none), so the text that may come with it is dropped.
        text_allowed_ = !ctrl_held(key.mod) && !alt_held(key.mod);
        if (toggles_fullscreen(key)) {
            if (!repeat) toggle_fullscreen();
            return;
        }
        if (is_break(key)) {
            events.push_back({InputEvent::Kind::Break, 0, 0});
            return;
        }
        const auto event = translate_key(key);
        if (!event) return;
        if (on_keypad(key.scancode)) {
            keypad_key_ = event;
        } else {
            events.push_back(*event);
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
            if (code >= 32 && code <= 126) events.push_back(character(code));
        }
    }

    // Declared first so that it is destroyed last, after every SDL object.
    std::unique_ptr<SdlVideo> video_;
    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_;
    int texture_width_ = 0;
    int texture_height_ = 0;
    std::vector<std::uint8_t> shown_;  // the screen the texture holds
    std::array<std::uint32_t, 256> texels_ = palette_texels();
    std::uint64_t frame_ms_;
    bool text_allowed_ = true;
    std::optional<InputEvent> keypad_key_;
};

}  // namespace

std::unique_ptr<Backend> open_display(const DisplayOptions& options) {
    auto video = std::make_unique<SdlVideo>();
    if (!video->open() || !video->shows_windows()) return nullptr;
    const int scale = options.scale > 0 ? options.scale : fitting_scale();
    WindowPtr window(SDL_CreateWindow("quovendral", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      scale * kScreenWidth, scale * kScreenHeight,
                                      SDL_WINDOW_RESIZABLE));
    if (!window) return nullptr;
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, 0));
    if (!renderer) return nullptr;
    return std::make_unique<WindowBackend>(std::move(video), std::move(window),
                                           std::move(renderer));
}

}  // namespace qv
