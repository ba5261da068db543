// Watching the window's connection to the X server. Xlib ends the process (with its own
// message and exit code 1) when the connection breaks or an error arrives; instead, a
// broken connection ends the run as the display lost, and errors on requests are noted
// for whoever asked, or dropped: the window learns from DestroyNotify when another client
// destroyed it.
#pragma once

#include <functional>

namespace qv {

class X11Watch {
  public:
    // Puts the handlers in place for every connection of the process. `lost` runs once
    // when the connection breaks; it must end the process, for Xlib cannot go on.
    explicit X11Watch(std::function<void()> lost);
    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    // True once the connection has broken: nothing may talk to the server any more.
    bool broken() const { return broken_; }

    // The error code of the last failed request since the last call (0 for none).
    static int take_error();

  private:
    friend struct X11Handlers;

    std::function<void()> lost_;
    bool broken_ = false;
};

// The one line that says so, on standard error, once whichever way the display went.
void say_display_lost();

}  // namespace qv
