// The screen on a window that another program owns (a screensaver daemon's, or the root
// window). The program only draws there: it asks for no input, so the keyboard and the
// mouse stay with whoever owns them, only for the window's size, its exposure and its end.
// The screen shows at the largest whole scale that fits, or area-averaged where even its own
// size does not, centred on black; when the window's size changes the picture is made
// again from a copy of the screen as last presented. The window's destruction ends the run
// as closing a window does.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/backends/area_scaler.h"
#include "platform/backends/foreign_window.h"
#include "platform/backends/scaled_picture.h"
#include "platform/backends/x11_picture.h"
#include "platform/backends/x11_watch.h"

namespace qv {

namespace {

std::uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

// Empties the signal pipe; the notes themselves wait for the session's look.
void drain(int fd) {
    std::array<char, 64> bytes{};
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

// Where a width x height screen goes in an output: `area`, at a whole `scale`, or
// area-averaged to area's size (scale 0) where the screen is larger than the output, at
// the largest size of the screen's shape that fits (rounded down).
struct Fit {
    Rect area;
    int scale = 0;
};

Fit fit_screen(int output_width, int output_height, int width, int height) {
    if (output_width >= width && output_height >= height) {
        const Placement at = place_picture(output_width, output_height, width, height);
        return {{at.x, at.y, at.scale * width, at.scale * height}, at.scale};
    }
    int shown_width = output_width;
    int shown_height = output_height;
    if (long(output_width) * height <= long(output_height) * width) {
        shown_height = int(long(output_width) * height / width);
    } else {
        shown_width = int(long(output_height) * width / height);
    }
    shown_width = std::max(shown_width, 1);
    shown_height = std::max(shown_height, 1);
    return {{(output_width - shown_width) / 2, (output_height - shown_height) / 2, shown_width,
             shown_height},
            0};
}

class ForeignWindowBackend final : public Backend {
  public:
    ForeignWindowBackend(std::unique_ptr<X11Watch> watch, Display* display, Window window,
                         const XWindowAttributes& attributes, int wake_fd)
        : watch_(std::move(watch)),
          display_(display),
          window_(window),
          visual_(attributes.visual),
          depth_(attributes.depth),
          gc_(XCreateGC(display, window, 0, nullptr)),
          width_(attributes.width),
          height_(attributes.height),
          wake_fd_(wake_fd) {}

    // The window stays as it is, with the last picture: it is not this program's. With the
    // connection gone, the clean-up would only fail again, and the process is about to
    // end: it is left as it is.
    ~ForeignWindowBackend() override {
        if (watch_->broken()) {
            (void)picture_.release();
            return;
        }
        picture_.reset();
        XFreeGC(display_, gc_);
        XCloseDisplay(display_);
    }
    ForeignWindowBackend(const ForeignWindowBackend&) = delete;
    ForeignWindowBackend& operator=(const ForeignWindowBackend&) = delete;

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        TouchedArea touched = screen.take_touched();
        if (gone_) return;
        if (screen.width() != copy_width_ || screen.height() != copy_height_) {
            copy_width_ = screen.width();
            copy_height_ = screen.height();
            copy_.assign(std::size_t(copy_width_) * std::size_t(copy_height_), 0);
            copy_filled_ = false;
            picture_.reset();
        }
        if (!picture_ && !refit()) return;
        if (!copy_filled_) {
            touched = {0, 0, copy_width_ - 1, copy_height_ - 1};
            copy_filled_ = true;
        }
        const Rect area = intersect({touched.left, touched.top, touched.right - touched.left + 1,
                                     touched.bottom - touched.top + 1},
                                    {0, 0, copy_width_, copy_height_});
        if (area.empty()) return;
        draw_scaled(screen, area, picture_->texels(), copy_target(), {0, 0, 1});
        const PixelTarget target = picture_->pixels();
        if (fit_.scale > 0) {
            send(draw_scaled(screen, area, picture_->texels(), target, {0, 0, fit_.scale}));
        } else {
            const Rect part = shown_part(area, copy_width_, copy_height_, target);
            scale_part_by_area(copy_source(), target, part);
            send(part);
        }
    }

    void poll(std::vector<InputEvent>& events) override {
        while (!gone_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event, events);
        }
        if (gone_) return;
        // A batch of size changes makes the picture once, at the last size.
        if (refit_pending_ && picture_) refit();
        if (repaint_pending_ && picture_) repaint();
        refit_pending_ = false;
        repaint_pending_ = false;
    }

    void wait(std::vector<InputEvent>& events) override {
        if (!gone_ && XPending(display_) == 0) block(-1);
        poll(events);
    }

    void sleep_until(std::uint64_t deadline_ms) override {
        for (std::uint64_t now = now_ms(); now < deadline_ms; now = now_ms()) {
            // Events that come meanwhile stay in the connection's queue for the next poll;
            // a signal ends the sleep, so that the session takes its note at once.
            if (block(int(std::min<std::uint64_t>(deadline_ms - now, 1000)))) return;
            if (!gone_) XEventsQueued(display_, QueuedAfterReading);
        }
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

    PixelTarget copy_target() {
        return {copy_.data(), copy_width_ * int(sizeof(std::uint32_t)), copy_width_, copy_height_};
    }
    PixelSource copy_source() const { return {copy_, copy_width_, copy_height_}; }

    // Fits the picture to the window's size as it is now, makes it from the copy of the
    // screen, and shows it. False when there is no picture to show.
    bool refit() {
        fit_ = fit_screen(width_, height_, copy_width_, copy_height_);
        if (!picture_ || picture_->width() != fit_.area.w || picture_->height() != fit_.area.h) {
            picture_.reset();
            picture_ = X11Picture::make(display_, visual_, depth_, fit_.area.w, fit_.area.h);
            if (!picture_) return false;
        }
        if (copy_filled_) {
            const PixelTarget copy = copy_target();
            if (fit_.scale > 0) {
                rescale(copy, 1, picture_->pixels(), fit_.scale);
            } else {
                scale_by_area(copy_source(), picture_->pixels());
            }
        }
        repaint();
        return true;
    }

    // Shows the whole window: black around the picture, and the picture when it holds
    // the screen.
    void repaint() {
        const Rect& at = fit_.area;
        XSetForeground(display_, gc_, 0);  // black in any true-colour visual
        const std::array<Rect, 4> borders{{
            {0, 0, width_, at.y},
            {0, at.y + at.h, width_, height_ - at.y - at.h},
            {0, at.y, at.x, at.h},
            {at.x + at.w, at.y, width_ - at.x - at.w, at.h},
        }};
        for (const Rect& border : borders) {
            if (!border.empty()) {
                XFillRectangle(display_, window_, gc_, border.x, border.y, unsigned(border.w),
                               unsigned(border.h));
            }
        }
        if (copy_filled_) send({0, 0, at.w, at.h});
        XFlush(display_);
    }

    void send(const Rect& part) {
        if (!picture_ || gone_ || part.empty()) return;
        picture_->put(window_, gc_, part, fit_.area.x + part.x, fit_.area.y + part.y);
    }

    void handle(const XEvent& event, std::vector<InputEvent>& events) {
        if (picture_ && picture_->take_completion(event)) return;
        switch (event.type) {
            case ConfigureNotify:
                if (event.xconfigure.window != window_) break;
                if (event.xconfigure.width == width_ && event.xconfigure.height == height_) break;
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                refit_pending_ = true;
                break;
            case Expose:
                if (event.xexpose.window == window_ && event.xexpose.count == 0) {
                    repaint_pending_ = true;
                }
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
    Visual* visual_;
    int depth_;
    GC gc_;
    int width_;  // the window's size as the server last said
    int height_;
    int wake_fd_;

    // The screen as last presented, in the picture's pixels at its own size.
    std::vector<std::uint32_t> copy_;
    int copy_width_ = 0;
    int copy_height_ = 0;
    bool copy_filled_ = false;
    Fit fit_;
    std::unique_ptr<X11Picture> picture_;
    bool refit_pending_ = false;
    bool repaint_pending_ = false;
    bool gone_ = false;  // the window no longer exists
};

void say_no_window(std::uint64_t id) {
    std::fprintf(stderr, "quovendral: there is no window 0x%llx on the display\n",
                 static_cast<unsigned long long>(id));
}

}  // namespace

std::unique_ptr<Backend> open_foreign_window(const DisplayOptions& options) {
    auto watch = std::make_unique<X11Watch>(options.display_lost);
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("quovendral: no display found to draw on\n", stderr);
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
        std::fprintf(stderr, "quovendral: cannot draw on window 0x%lx: it has no true colour\n",
                     window);
        return close();
    }
    return std::make_unique<ForeignWindowBackend>(std::move(watch), display, window, attributes,
                                                  options.wake_fd);
}

}  // namespace qv
