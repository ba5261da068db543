#include "platform/backends/x11_watch.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "platform/message.h"

namespace qv {

// Xlib takes plain functions for its handlers, so they find the watch here.
struct X11Handlers {
    static inline X11Watch* active = nullptr;
    static inline int last_error = 0;

    // Xlib calls this when the connection breaks and ends the process if it returns.
    static int io_error(Display* /*display*/) {
        X11Watch* const watch = active;
        if (watch == nullptr || watch->broken_ || !watch->lost_) {
            // Broken again while the run was ending, or nobody to tell.
            say_display_lost();
            std::_Exit(3);
        }
        watch->broken_ = true;
        say_display_lost();
        watch->lost_();
        std::exit(3);
    }

    static int error(Display* /*display*/, XErrorEvent* event) {
        last_error = event->error_code;
        return 0;
    }
};

X11Watch::X11Watch(std::function<void()> lost) : lost_(std::move(lost)) {
    X11Handlers::active = this;
    XSetIOErrorHandler(X11Handlers::io_error);
    XSetErrorHandler(X11Handlers::error);
}

X11Watch::~X11Watch() {
    if (X11Handlers::active == this) X11Handlers::active = nullptr;
}

int X11Watch::take_error() {
    const int error = X11Handlers::last_error;
    X11Handlers::last_error = 0;
    return error;
}

void say_display_lost() {
    static bool said = false;
    if (!said) say_message("the display was lost; ending the run");
    said = true;
}

}  // namespace qv
