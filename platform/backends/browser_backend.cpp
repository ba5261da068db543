// The interactive display in a web page: the page's canvas shows the 1024 x 768 screen,
// and its key presses (real keys, the on-screen keys and touch gestures) arrive as the
// codes a DOS keyboard reader returns. The program's ReadKey still blocks and its figures
// still draw in one pass: the build uses Asyncify, so that waiting for a key, each present
// while a figure draws and each pause between frames of a paced figure give the browser
// its turn. The page side of this lives in browser_backend.js.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/display.h"
#include "platform/console/key_codes.h"
#include "platform/io/web/page_canvas.h"

extern "C" {
// True when the page has a canvas to show the screen on (never under Node.js).
int qv_page_open(int width, int height);
// The oldest event not yet taken, packed as code | extended << 8 | kind << 16, or -1
// when there is none.
int qv_page_take_event();
// Lets the browser run once: it draws the page and handles the events that are due.
void qv_page_yield();
// Sleeps for timeout_ms, giving the browser its turn. With for_key, a key ends the sleep
// early and the page meanwhile shows that the program waits for a key; without, keys
// stay queued until the next take.
void qv_page_wait(int timeout_ms, int for_key);
// Shows the drawing speed beside the page's speed buttons.
void qv_page_show_speed(const char* text);
// Tells the page what the program is doing (an Activity) with which figure.
void qv_page_show_activity(int activity, const char* figure);
// Tells the page whether autoplay plays (1) or not (0).
void qv_page_show_autoplay(int playing);
}

namespace qv {
namespace {

// Nothing but a key can end a wait in the browser; the timeout only hands control back
// to the session now and then.
constexpr int kWaitTimeoutMs = 50;
// One sleep between paced frames at most; a longer pause is several.
constexpr std::uint64_t kLongestSleepMs = 1000;

// The page queues its events packed in one number: code | extended << 8 | kind << 16,
// with these kinds. Only this file packs and unpacks them; the page gets them packed from
// qv_page_key and qv_page_command.
enum PackedKind : int {
    kKey = 0,
    kBreak = 1,
    kSlower = 2,
    kFaster = 3,
    kAutoplayOn = 4,
    kAutoplayOff = 5,
};

int pack(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Break:
            return kBreak << 16;
        case InputEvent::Kind::Slower:
            return kSlower << 16;
        case InputEvent::Kind::Faster:
            return kFaster << 16;
        case InputEvent::Kind::AutoplayOn:
            return kAutoplayOn << 16;
        case InputEvent::Kind::AutoplayOff:
            return kAutoplayOff << 16;
        default:
            return kKey << 16 | event.extended << 8 | event.code;
    }
}

InputEvent unpack(int packed) {
    switch (packed >> 16) {
        case kBreak:
            return {InputEvent::Kind::Break, 0, 0};
        case kSlower:
            return {InputEvent::Kind::Slower, 0, 0};
        case kFaster:
            return {InputEvent::Kind::Faster, 0, 0};
        case kAutoplayOn:
            return {InputEvent::Kind::AutoplayOn, 0, 0};
        case kAutoplayOff:
            return {InputEvent::Kind::AutoplayOff, 0, 0};
        default:
            return {InputEvent::Kind::Key, std::uint8_t(packed & 0xff),
                    std::uint8_t((packed >> 8) & 0xff)};
    }
}

class BrowserBackend final : public Backend {
  public:
    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        canvas_.show(screen);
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
        qv_page_wait(kWaitTimeoutMs, 1);
        poll(events);
    }

    std::uint64_t now_ms() const override { return std::uint64_t(emscripten_get_now()); }

    void sleep_until(std::uint64_t deadline_ms) override {
        // A browser timer may fire a little early; sleep again for what is left.
        for (std::uint64_t now = now_ms(); now < deadline_ms; now = now_ms()) {
            qv_page_wait(int(std::min<std::uint64_t>(deadline_ms - now, kLongestSleepMs)), 0);
        }
    }

    void show_speed(std::string_view speed) override {
        qv_page_show_speed(std::string(speed).c_str());
    }

    void show_autoplay(bool playing) override { qv_page_show_autoplay(playing ? 1 : 0); }

    void show_activity(Activity activity, std::string_view figure) override {
        qv_page_show_activity(int(activity), std::string(figure).c_str());
    }

  private:
    PageCanvas canvas_;
};

}  // namespace

extern "C" {

// What the page calls the key numbered `key` (a Key), or null past the last one: the page
// learns the numbers of the keys by their names from this.
EMSCRIPTEN_KEEPALIVE const char* qv_page_key_name(int key) {
    if (key < 0 || key >= kKeyCount) return nullptr;
    return key_name(Key(key)).data();  // the names are literals, ended by a NUL
}

// The packed event for a key press on the screen (a Key, the modifiers held and the
// character it types), or -1 when the page leaves the press to the browser.
EMSCRIPTEN_KEEPALIVE int qv_page_key(int key, int shift, int ctrl, int alt, int meta,
                                     int character) {
    if (key < 0 || key >= kKeyCount || character < 0) return -1;
    const unsigned modifiers = (shift != 0 ? kShift : 0u) | (ctrl != 0 ? kCtrl : 0u) |
                               (alt != 0 ? kAlt : 0u) | (meta != 0 ? kMeta : 0u);
    const PressedKey press{Key(key), modifiers, char32_t(character)};
    if (!page_takes(press)) return -1;
    return pack(*key_event(press));
}

// The packed event for one of the page's commands (`slower`, `faster`, `autoplay-on`,
// `autoplay-off`), or -1 for none.
EMSCRIPTEN_KEEPALIVE int qv_page_command(const char* name) {
    const std::string_view command = name;
    if (command == "slower") return pack({InputEvent::Kind::Slower, 0, 0});
    if (command == "faster") return pack({InputEvent::Kind::Faster, 0, 0});
    if (command == "autoplay-on") return pack({InputEvent::Kind::AutoplayOn, 0, 0});
    if (command == "autoplay-off") return pack({InputEvent::Kind::AutoplayOff, 0, 0});
    return -1;
}

}  // extern "C"

std::unique_ptr<Backend> open_display(const DisplayOptions&) {
    if (qv_page_open(kScreenWidth, kScreenHeight) == 0) return nullptr;
    return std::make_unique<BrowserBackend>();
}

}  // namespace qv
