#include "platform/backends/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace qv {

// Xlib takes plain functions for its handlers, so they find the watch here.
struct X11Handlers {
    static inline X11Watch* active = nullptr;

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

    // An error on a request: the window may have been destroyed by another client, which
    // DestroyNotify reports; nothing else the window does is worth ending the run for.
    static int error(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }
};

void X11Watch::install_handlers() {
    XSetIOErrorHandler(X11Handlers::io_error);
    XSetErrorHandler(X11Handlers::error);
}

X11Watch::X11Watch(SDL_Window* window, std::function<void()> lost) : lost_(std::move(lost)) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    X11Handlers::active = this;
    // Again, over the one SDL has put in front while it runs. They stay in place for the
    // rest of the process: SDL may still talk to the server after the window is gone.
    install_handlers();
    // DestroyNotify reaches the program only as SDL's copy of the X event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11Watch::~X11Watch() {
    if (X11Handlers::active == this) X11Handlers::active = nullptr;
}

bool X11Watch::destroys_window(const SDL_Event& event) const {
    if (event.type != SDL_SYSWMEVENT || display_ == nullptr) return false;
    const SDL_SysWMmsg* const message = event.syswm.msg;
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = message->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == window_;
}

std::optional<WindowSize> X11Watch::server_size() const {
    if (display_ == nullptr || broken_) return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return std::nullopt;
    return WindowSize{attributes.width, attributes.height};
}

void X11Watch::set_title(std::string_view utf8) const {
    if (display_ == nullptr || broken_) return;
    const Atom utf8_string = XInternAtom(display_, "UTF8_STRING", False);
    const auto* const data = reinterpret_cast<const unsigned char*>(utf8.data());
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        XChangeProperty(display_, window_, XInternAtom(display_, property, False), utf8_string, 8,
                        PropModeReplace, data, int(utf8.size()));
    }
    XFlush(display_);
}

void say_display_lost() {
    static bool said = false;
    if (!said) std::fputs("quovendral: the display was lost; ending the run\n", stderr);
    said = true;
}

}  // namespace qv
