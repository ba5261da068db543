// Working a program's window on an X display from a test: finding it, typing into it,
// dumping what the server shows for it, and asking it to close.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/xwd_image.h"

namespace qv::test {

class X11Window {
  public:
    // Waits up to `timeout` for a window whose title is `title`, or starts with it followed
    // by " — " (the window shows its speed there), to appear on `display`.
    static std::optional<X11Window> find(const std::string& display, const std::string& title,
                                         std::chrono::milliseconds timeout);

    // The window `id` on `display`, made by whoever made it (the test itself, say).
    static X11Window with_id(std::string display, unsigned long id) {
        return X11Window(std::move(display), id);
    }

    unsigned long id() const { return id_; }

    // Types the keys (xdotool key names, e.g. "Right", "ctrl+a") through the X server's
    // test extension, as a keyboard would, into this window.
    // `delay_ms` lies between two keys.
    bool type(const std::vector<std::string>& keys, int delay_ms = 20) const;

    // Presses `key` (an xdotool key name, e.g. "ctrl+F5") into this window and holds it
    // down for `duration`, so that the server repeats it as a held key repeats.
    bool hold(const std::string& key, std::chrono::milliseconds duration) const;

    // Unmaps the window and maps it again. Xvfb keeps no backing store, so the window's
    // contents are lost and only the program's own redraw brings them back.
    bool remap() const;

    // What the X server shows for the window, read back from the server.
    RgbImage capture() const;

    // The same as 0xRRGGBB values, read straight from the server without a dump file:
    // quick enough to sample a figure many times as it grows. Empty when it cannot.
    std::vector<std::uint32_t> grab() const;

    // Sends WM_DELETE_WINDOW, as a window manager does when its close button is clicked.
    bool request_close() const;

    // Destroys the window from this other client, as a misbehaving tool might.
    bool destroy() const;

    // The window's title as it shows it (UTF-8), or nothing when it has none.
    std::optional<std::string> title() const;

    // Asks the server to make the window width x height, as a window manager does when the
    // user drags its corner (without one, the server does it at once).
    bool resize(int width, int height) const;

    // Presses and releases the first mouse button inside the window.
    bool click() const;

    // Where the window is on the screen and how large, in the root window's pixels.
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<Placement> placement() const;

    // A property of 32-bit values (CARDINAL) of the window, or of the root window, empty
    // when it has none.
    std::vector<long> cardinals(const std::string& property) const;
    std::vector<long> root_cardinals(const std::string& property) const;
    // Sets such a property of the root window of `display`, as a window manager sets its
    // work area.
    static bool set_root_cardinals(const std::string& display, const std::string& property,
                                   const std::vector<long>& values);

    // The window's WM_CLASS: its instance name and its class.
    std::vector<std::string> wm_class() const;

  private:
    X11Window(std::string display, unsigned long id) : display_(std::move(display)), id_(id) {}

    std::string display_;
    unsigned long id_;
};

}  // namespace qv::test
