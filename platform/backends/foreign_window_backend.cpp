// The screen on a window that another program owns (a screensaver daemon's, or the root
// window). The program only draws there: it asks for the window's size, its exposure and
// its end, never for its input, so the keyboard and the mouse stay with whoever owns them.
// The screen shows as in a window of the program's own (X11ScreenView): at the largest whole
// scale that fits, or area-averaged where even its own size does not, centred on black, and
// drawn afresh when the window's size changes. The window's destruction ends the run as
// closing a window does.
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/backends/foreign_window.h"
#include "platform/backends/module_clock.h"
#include "platform/backends/x11_screen_view.h"
#include "platform/backends/x11_watch.h"
#include "platform/message.h"

namespace qv {

namespace {

class ForeignWindowBackend final : public Backend {
  public:
    ForeignWindowBackend(std::unique_ptr<X11Watch> watch, Display* display, Window window,
                         const XWindowAttributes& attributes, int wake_fd)
        : watch_(std::move(watch)),
          display_(display),
          window_(window),
          view_(std::make_unique<X11ScreenView>(display, attributes.visual, attributes.depth,
                                                window, attributes.width, attributes.height)),
          width_(attributes.width),
          height_(attributes.height),
          wake_fd_(wake_fd) {}

    // The window stays as it is, with the last picture: it is not this program's. With the
    // connection gone, the clean-up would only fail again, and the process is about to
    // end: it is left as it is.
    ~ForeignWindowBackend() override {
        if (watch_->broken()) {
            view_->abandon();
            return;
        }
        view_.reset();
        XCloseDisplay(display_);
    }
    ForeignWindowBackend(const ForeignWindowBackend&) = delete;
    ForeignWindowBackend& operator=(const ForeignWindowBackend&) = delete;

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        if (gone_) {
            (void)screen.take_touched();
            return;
        }
        view_->present(screen);
    }

    void poll(std::vector<InputEvent>& events) override {
        while (!gone_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event, events);
        }
        if (gone_) return;
        // A batch of size changes and exposures draws the window once, at the last size.
        if (resized_) {
            view_->resize(width_, height_);
        } else if (exposed_) {
            view_->redraw();
        }
        resized_ = false;
        exposed_ = false;
    }

    void wait(std::vector<InputEvent>& events) override {
        if (!gone_ && XPending(display_) == 0) block(-1);
        poll(events);
    }

    void sleep_until(std::uint64_t deadline_ms) override {
        // A signal ends the sleep, so that the session takes its note at once.
        if (!gone_) XFlush(display_);
        (void)sleep_until_signal(wake_fd_, deadline_ms);
    }

    void wait_until(std::uint64_t deadline_ms, std::vector<InputEvent>& events) override {
        const std::uint64_t now = now_ms();
        if (!gone_ && XPending(display_) == 0 && now < deadline_ms) {
            block(int(std::min<std::uint64_t>(deadline_ms - now, 1000)));
        }
        poll(events);
    }

    std::uint64_t now_ms() const override { return monotonic_ms(); }

  private:
    // Blocks until the server sends something, a signal arrives, or `timeout_ms` passes
    // (-1: no limit). True when a signal arrived.
    bool block(int timeout_ms) {
        XFlush(display_);
        std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
        const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
        if (::poll(fds.data(), count, timeout_ms) <= 0) return false;
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            drain(wake_fd_);
            return true;
        }
        return false;
    }

    void handle(const XEvent& event, std::vector<InputEvent>& events) {
        if (view_->take_completion(event)) return;
        switch (event.type) {
            case ConfigureNotify:
                if (event.xconfigure.window != window_) break;
                if (event.xconfigure.width == width_ && event.xconfigure.height == height_) break;
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                resized_ = true;
                break;
            case Expose:
                if (event.xexpose.window == window_ && event.xexpose.count == 0) exposed_ = true;
                break;
            case DestroyNotify:
                // The owner is done with the window: for a screensaver the normal end.
                if (event.xdestroywindow.window == window_ && !gone_) {
                    gone_ = true;
                    events.push_back({InputEvent::Kind::Quit, 0, 0});
                }
                break;
            default:
                break;
        }
    }

    // Declared first so that it goes last, after everything that talks to the server.
    std::unique_ptr<X11Watch> watch_;
    Display* display_;
    Window window_;
    std::unique_ptr<X11ScreenView> view_;
    int width_;  // the window's size as the server last said
    int height_;
    int wake_fd_;
    bool resized_ = false;  // since the last poll
    bool exposed_ = false;
    bool gone_ = false;  // the window no longer exists
};

// What the program says of the window it was to draw on; snprintf rather than the C++
// formatting, which would add to the module's exports.
void say_about_window(const char* format, std::uint64_t id) {
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), format, static_cast<unsigned long long>(id));
    say_message(line.data());
}

void say_no_window(std::uint64_t id) {
    say_about_window("there is no window 0x%llx on the display", id);
}

}  // namespace

std::unique_ptr<Backend> open_foreign_window(const DisplayOptions& options) {
    auto watch = std::make_unique<X11Watch>(options.display_lost);
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        say_message("no display found to draw on");
        return nullptr;
    }
    const auto close = [display] {
        XCloseDisplay(display);
        return nullptr;
    };
    const Window window =
        *options.draw_on == kRootWindow ? DefaultRootWindow(display) : Window(*options.draw_on);
    X11Watch::take_error();
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        say_no_window(window);
        return close();
    }
    // Only what the window does, never its input: that stays with its owner.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XSync(display, False);
    if (X11Watch::take_error() != 0) {  // destroyed meanwhile
        say_no_window(window);
        return close();
    }
    if (attributes.visual->c_class != TrueColor) {
        say_about_window("cannot draw on window 0x%llx: it has no true colour", window);
        return close();
    }
    return std::make_unique<ForeignWindowBackend>(std::move(watch), display, window, attributes,
                                                  options.wake_fd);
}

}  // namespace qv
