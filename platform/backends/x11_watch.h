// Watching the window's connection to the X server. Xlib ends the process (with its own
// message and exit code 1) when the connection breaks or an error arrives; instead, a
// broken connection ends the run as the display lost, and errors are left to the window,
// which is told when its window was destroyed by another client.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string_view>

struct _XDisplay;  // Xlib's Display

namespace qv {

struct WindowSize {
    int width = 0;
    int height = 0;
};

class X11Watch {
  public:
    // Puts the handlers in place before SDL opens its connections. SDL keeps the handler it
    // finds and puts it back as it closes, and then handles the errors still owed, such as
    // SDL's own wake-up message sent to a window just destroyed: Xlib's handler would end
    // the process for one.
    static void install_handlers();

    // Watches `window` when it is an X11 window (otherwise does nothing). `lost` runs once
    // when the connection breaks; it must end the process, for Xlib cannot go on.
    X11Watch(SDL_Window* window, std::function<void()> lost);
    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    // True once the connection has broken: nothing may talk to the server any more.
    bool broken() const { return broken_; }

    // True for SDL's copy of the X event saying that the window was destroyed.
    bool destroys_window(const SDL_Event& event) const;

    // The window's size as the X server has it. SDL believes a window is fullscreen as
    // soon as it asks for it, even when no window manager is there to make it so.
    std::optional<WindowSize> server_size() const;

    // Sets the window's title as UTF-8. SDL sets a title with characters beyond ASCII only
    // when the C library's locale can convert them, and the program keeps the C locale.
    // Does nothing when the window is not an X11 one.
    void set_title(std::string_view utf8) const;

  private:
    friend struct X11Handlers;

    ::_XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    std::function<void()> lost_;
    bool broken_ = false;
};

// The one line that says so, on standard error, once whichever way the display went.
void say_display_lost();

}  // namespace qv
