// The narrow interface between the platform layer and whatever shows the screen and
// delivers keys: a window, nothing at all (headless), or a browser canvas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/activity.h"
#include "platform/graph/framebuffer.h"

namespace qv {

// What a back end reports from the outside world, in the order it happened.
struct InputEvent {
    enum class Kind {
        Key,          // codes: 1 byte (character code) or 2 (0, then the scan code)
        Break,        // Ctrl-Break, or the terminal's interrupt
        Quit,         // the user closed the window
        Slower,       // halve the drawing speed (Ctrl+F11 in the window, a page button)
        Faster,       // double the drawing speed (Ctrl+F12, a page button)
        SavePicture,  // keep the screen as it is now (Ctrl+F5)
        DisplayLost,  // the display went away: the run ends as on Quit, with exit code 3
        MouseButton,  // a mouse button pressed in the window: no key, it only stops autoplay
        AutoplayOn,   // a page button: autoplay plays on from what the screen shows now
        AutoplayOff,  // a page button: autoplay stops, as a press would, with no key
    };
    Kind kind = Kind::Key;
    std::uint8_t code = 0;      // character code, or 0 for an extended key
    std::uint8_t extended = 0;  // scan code that follows a 0
};

class Backend {
  public:
    virtual ~Backend() = default;

    // True when a user can still type keys; false for headless, where only the key
    // script exists and its end ends the program.
    virtual bool interactive() const = 0;

    // Shows the framebuffer. Called while a figure draws, at most once per display
    // frame, and always before the program waits for a key. The framebuffer's touched
    // area says what changed since the last present; a back end may take it. The caller
    // keeps the framebuffer alive, at the same place, for as long as the back end lives,
    // so that a back end may read it again to draw its output afresh.
    virtual void present(const Framebuffer& screen) = 0;

    // Appends what happened since the last call without waiting.
    virtual void poll(std::vector<InputEvent>& events) = 0;

    // Blocks until at least one event has arrived (or a signal has, so that the session
    // takes its note at once), then appends the events as poll does.
    virtual void wait(std::vector<InputEvent>& events) = 0;

    // Milliseconds on a monotonic clock; used to pace presents while a figure draws.
    virtual std::uint64_t now_ms() const = 0;

    // The interval between presents while a figure draws: one display frame.
    virtual std::uint64_t frame_ms() const { return 16; }

    // Sleeps until now_ms() reaches deadline_ms (at once when it has); used between frames
    // while a paced figure draws. Events that arrive meanwhile wait for the next poll.
    virtual void sleep_until(std::uint64_t deadline_ms) { (void)deadline_ms; }

    // Blocks until at least one event has arrived or now_ms() reaches deadline_ms, then
    // appends the events as poll does; used while autoplay keeps a finished figure on the
    // screen. This default looks for events once per display frame.
    virtual void wait_until(std::uint64_t deadline_ms, std::vector<InputEvent>& events) {
        sleep_until(std::min(deadline_ms, now_ms() + frame_ms()));
        poll(events);
    }

    // Shows the current drawing speed ("1×", "1/4×", "max") where the user sees it: the
    // window's title, the page's speed label.
    virtual void show_speed(std::string_view speed) { (void)speed; }

    // Shows whether autoplay plays: while it does, the window's title reads
    // "quovendral — autoplay" (a speed shown meanwhile is kept for later); once it stops,
    // the title shows the speed again.
    virtual void show_autoplay(bool playing) { (void)playing; }

    // Says for a while where the user sees it that the screen was saved as `name`: the
    // window's title reads "quovendral — saved NAME" for about two seconds.
    virtual void show_saved(std::string_view name) { (void)name; }

    // Says what the program is doing (a figure selected, drawing, drawn) where the user
    // hears or sees it: the page's live region and title.
    virtual void show_activity(Activity activity, std::string_view figure) {
        (void)activity;
        (void)figure;
    }
};

std::unique_ptr<Backend> make_headless_backend();

}  // namespace qv
