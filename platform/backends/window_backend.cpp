// The interactive display on a desktop: one X window that shows the 1024 x 768 screen
// scaled by a whole number without smoothing, centred on black, and turns the keyboard into
// the codes a DOS keyboard reader returns. It talks to the X server itself, over one
// connection: the picture goes through an image in shared memory, and only the part of
// the screen that the drawing touched since the last frame is converted and sent. Keys
// come from the layout's key symbols (no input method). Waiting blocks on the connection
// and on the pipe that the signal handlers write to, so a window at rest does nothing.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/backends/display.h"
#include "platform/backends/scaled_picture.h"
#include "platform/backends/window_keys.h"
#include "platform/backends/window_module.h"
#include "platform/backends/x11_picture.h"
#include "platform/backends/x11_watch.h"

namespace qv {

namespace {

constexpr std::uint64_t kFallbackFrameMs = 16;
// How long the first map is waited for before it is asked again, and how often.
constexpr std::uint64_t kMapWaitMs = 500;
constexpr int kMapAttempts = 6;

std::uint64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

bool is_one_of(InputEvent::Kind kind, std::initializer_list<InputEvent::Kind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The connection, closed when it goes away unless it broke.
class ServerConnection {
  public:
    explicit ServerConnection(Display* display) : display_(display) {}
    ~ServerConnection() {
        if (display_ != nullptr && !abandoned_) XCloseDisplay(display_);
    }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    Display* get() const { return display_; }
    // With the connection gone, closing it would only fail again.
    void abandon() { abandoned_ = true; }

  private:
    Display* display_;
    bool abandoned_ = false;
};

// The atoms the window uses, fetched in one round trip.
struct Atoms {
    Atom wm_protocols = None;
    Atom wm_delete_window = None;
    Atom net_wm_name = None;
    Atom utf8_string = None;
    Atom net_wm_state = None;
    Atom net_wm_state_fullscreen = None;
    Atom net_supporting_wm_check = None;
    Atom net_workarea = None;
    Atom net_wm_pid = None;

    explicit Atoms(Display* display) {
        std::array<char*, 9> names{
            const_cast<char*>("WM_PROTOCOLS"),
            const_cast<char*>("WM_DELETE_WINDOW"),
            const_cast<char*>("_NET_WM_NAME"),
            const_cast<char*>("UTF8_STRING"),
            const_cast<char*>("_NET_WM_STATE"),
            const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
            const_cast<char*>("_NET_SUPPORTING_WM_CHECK"),
            const_cast<char*>("_NET_WORKAREA"),
            const_cast<char*>("_NET_WM_PID"),
        };
        std::array<Atom, 9> atoms{};
        XInternAtoms(display, names.data(), int(names.size()), False, atoms.data());
        wm_protocols = atoms[0];
        wm_delete_window = atoms[1];
        net_wm_name = atoms[2];
        utf8_string = atoms[3];
        net_wm_state = atoms[4];
        net_wm_state_fullscreen = atoms[5];
        net_supporting_wm_check = atoms[6];
        net_workarea = atoms[7];
        net_wm_pid = atoms[8];
    }
};

// The first `count` 32-bit values of a window property, or none.
std::vector<long> read_property(Display* display, Window window, Atom property, Atom type,
                                long count) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actual, &format,
                           &items, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* const longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + items);
        }
        XFree(data);
    }
    return values;
}

// Where windows may go on the screen: the window manager's work area, or all of it.
Rect usable_area(Display* display, const Atoms& atoms) {
    const Screen* const screen = DefaultScreenOfDisplay(display);
    const Rect whole{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    const std::vector<long> area =
        read_property(display, DefaultRootWindow(display), atoms.net_workarea, XA_CARDINAL, 4);
    if (area.size() < 4) return whole;
    const Rect work = intersect(whole, {int(area[0]), int(area[1]), int(area[2]), int(area[3])});
    return work.empty() ? whole : work;
}

// The scale asked for, lowered to what fits (saying so), or the largest that fits.
int window_scale(int asked, const Rect& usable) {
    const int fits = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
    if (asked <= 0) return fits;
    if (asked > fits) {
        std::fprintf(stderr, "quovendral: --scale %d does not fit the desktop; using %d\n", asked,
                     fits);
        return fits;
    }
    return asked;
}

// One display frame of the monitor that shows the point, as RandR reports its mode.
std::uint64_t display_frame_ms(Display* display, int x, int y) {
    int event_base = 0;
    int error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return kFallbackFrameMs;
    XRRScreenResources* const resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return kFallbackFrameMs;
    double rate = 0;
    for (int c = 0; c < resources->ncrtc && rate == 0; ++c) {
        XRRCrtcInfo* const crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (crtc == nullptr) continue;
        const bool shows = crtc->mode != None && x >= crtc->x && y >= crtc->y &&
                           x < crtc->x + int(crtc->width) && y < crtc->y + int(crtc->height);
        for (int m = 0; shows && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal != 0 && mode.vTotal != 0) {
                rate = double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal));
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    if (rate < 1) return kFallbackFrameMs;
    return std::max<std::uint64_t>(1, std::uint64_t(1000 / rate));
}

// A visual for the window: the screen's own when it is true colour, or one that is.
struct VisualChoice {
    Visual* visual = nullptr;
    int depth = 0;
    bool own_colormap = false;
};

std::optional<VisualChoice> choose_visual(Display* display) {
    const int screen = DefaultScreen(display);
    Visual* const visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (visual->c_class == TrueColor && depth >= 24) return VisualChoice{visual, depth, false};
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, 24, TrueColor, &info) != 0) {
        return VisualChoice{info.visual, info.depth, true};
    }
    return std::nullopt;
}

// The modifiers of a key event: Mod1 is Alt; AltGr is a level shift of its own.
unsigned modifiers_of(unsigned state) {
    unsigned modifiers = 0;
    if ((state & ShiftMask) != 0) modifiers |= kShift;
    if ((state & ControlMask) != 0) modifiers |= kCtrl;
    if ((state & Mod1Mask) != 0) modifiers |= kAlt;
    return modifiers;
}

// Empties the signal pipe; the notes themselves wait for the session's look.
void drain(int fd) {
    std::array<char, 64> bytes{};
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

class WindowBackend final : public Backend {
  public:
    WindowBackend(std::unique_ptr<X11Watch> watch, std::unique_ptr<ServerConnection> connection,
                  const Atoms& atoms, const VisualChoice& visual, Window window, Rect geometry,
                  int wake_fd, bool detectable_repeat)
        : watch_(std::move(watch)),
          connection_(std::move(connection)),
          display_(connection_->get()),
          atoms_(atoms),
          visual_(visual),
          window_(window),
          gc_(XCreateGC(display_, window, 0, nullptr)),
          x_(geometry.x),
          y_(geometry.y),
          width_(geometry.w),
          height_(geometry.h),
          frame_ms_(
              display_frame_ms(display_, geometry.x + geometry.w / 2, geometry.y + geometry.h / 2)),
          wake_fd_(wake_fd),
          detectable_repeat_(detectable_repeat) {}

    // With the connection gone, the clean-up would only fail again, and the process is
    // about to end: it is left as it is.
    ~WindowBackend() override {
        if (watch_->broken()) {
            (void)picture_.release();
            connection_->abandon();
            return;
        }
        picture_.reset();
        XFreeGC(display_, gc_);
        if (!gone_) XDestroyWindow(display_, window_);
    }
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        screen.take_touched(&touched_);
        if (gone_) return;
        if (screen.width() != screen_width_ || screen.height() != screen_height_) {
            screen_width_ = screen.width();
            screen_height_ = screen.height();
            picture_.reset();
        }
        if (!mapped_) show_first();
        if (!place()) return;
        if (!picture_filled_) {
            touched_.assign(1, {0, 0, screen_width_ - 1, screen_height_ - 1});
            picture_filled_ = true;
        }
        // Each band's touched part is converted and sent on its own, in one batch.
        parts_.clear();
        const PixelTarget target = picture_->pixels();
        for (const TouchedArea& band : touched_) {
            const TouchedArea touched = clip(band);
            if (touched.empty()) continue;
            const Rect area{touched.left, touched.top, touched.right - touched.left + 1,
                            touched.bottom - touched.top + 1};
            const Rect part =
                draw_scaled(screen, area, picture_->texels(), target, {0, 0, placement_.scale});
            if (!part.empty()) parts_.push_back(part);
        }
        send(parts_);
    }

    // Reads the connection once, and handles what is queued then; what comes meanwhile
    // waits for the next poll.
    void poll(std::vector<InputEvent>& events) override {
        const std::size_t first = events.size();
        for (int queued = gone_ ? 0 : XEventsQueued(display_, QueuedAfterFlush);
             queued > 0 && !gone_; --queued) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event, events);
        }
        settle_fullscreen(std::span(events).subspan(first));
    }

    void wait(std::vector<InputEvent>& events) override {
        if (!gone_ && XPending(display_) == 0) block(-1);
        poll(events);
    }

    void sleep_until(std::uint64_t deadline_ms) override {
        for (std::uint64_t now = now_ms(); now < deadline_ms; now = now_ms()) {
            // Events that come meanwhile stay in the connection's queue for the next poll;
            // a signal ends the sleep, so that the session takes its note at once.
            const Woken woken = block(int(std::min<std::uint64_t>(deadline_ms - now, 1000)));
            if (woken == Woken::Signal) return;
            if (woken == Woken::Server && !gone_) XEventsQueued(display_, QueuedAfterReading);
        }
    }

    std::uint64_t now_ms() const override { return monotonic_ms(); }
    std::uint64_t frame_ms() const override { return frame_ms_; }

    void show_speed(std::string_view speed) override {
        title_ = "quovendral — speed " + std::string(speed);
        if (mapped_ && !gone_) set_title();
    }

  private:
    // What ended a block: the time passed, the server sent something, or a signal came.
    enum class Woken { Timeout, Server, Signal };

    // Blocks until the server sends something, a signal arrives, or `timeout_ms` passes
    // (-1: no limit).
    Woken block(int timeout_ms) {
        XFlush(display_);
        std::array<pollfd, 2> fds{{{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
        const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
        if (::poll(fds.data(), count, timeout_ms) <= 0) return Woken::Timeout;
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            drain(wake_fd_);
            return Woken::Signal;
        }
        return Woken::Server;
    }

    TouchedArea clip(const TouchedArea& area) const {
        return {std::max(area.left, 0), std::max(area.top, 0),
                std::min(area.right, screen_width_ - 1), std::min(area.bottom, screen_height_ - 1)};
    }

    // The first frame: the window appears with it, so that it never shows anything else.
    void show_first() {
        // A window manager that is still starting can drop the request to map the window,
        // so the request is made again after a while, and the wait is never endless.
        for (int attempt = 0; attempt < kMapAttempts && !map_seen(); ++attempt) {
            XMapWindow(display_, window_);
            const std::uint64_t until = monotonic_ms() + kMapWaitMs;
            while (!map_seen() && monotonic_ms() < until) {
                const Woken woken = block(int(until - monotonic_ms()));
                if (woken == Woken::Signal) break;
                if (woken == Woken::Server) XEventsQueued(display_, QueuedAfterReading);
            }
        }
        // Named once it is mapped, so that whoever finds it by its name finds it viewable.
        mapped_ = true;
        set_title();
    }

    // Whether the window's map (or its destruction) is in the queue. The predicate only
    // notes what it sees and takes nothing, so every event stays where it is.
    bool map_seen() {
        struct Look {
            Window window;
            bool seen;
        } look{window_, false};
        XEvent event;
        XCheckIfEvent(
            display_, &event,
            [](Display*, XEvent* queued, XPointer arg) {
                auto* const look = reinterpret_cast<Look*>(arg);
                look->seen = look->seen || maps_or_destroys(*queued, look->window);
                return False;
            },
            reinterpret_cast<XPointer>(&look));
        return look.seen;
    }

    static bool maps_or_destroys(const XEvent& event, Window window) {
        return (event.type == MapNotify && event.xmap.window == window) ||
               (event.type == DestroyNotify && event.xdestroywindow.window == window);
    }

    void set_title() {
        const auto* const data = reinterpret_cast<const unsigned char*>(title_.data());
        for (const Atom property : {atoms_.net_wm_name, Atom(XA_WM_NAME)}) {
            XChangeProperty(display_, window_, property, atoms_.utf8_string, 8, PropModeReplace,
                            data, int(title_.size()));
        }
        XFlush(display_);
    }

    // Places the picture in the window as it is now. A picture at a new scale is made from
    // the one before, each block of the old scale made one of the new; the first is filled
    // by the next present. False when there is no picture to show.
    bool place() {
        placement_ = place_picture(width_, height_, screen_width_, screen_height_);
        const int width = placement_.scale * screen_width_;
        const int height = placement_.scale * screen_height_;
        if (picture_ && picture_->width() == width && picture_->height() == height) return true;
        std::unique_ptr<X11Picture> before = std::move(picture_);
        picture_ = X11Picture::make(display_, visual_.visual, visual_.depth, width, height);
        if (!picture_) return false;
        if (before && picture_filled_) {
            rescale(before->pixels(), before->width() / screen_width_, picture_->pixels(),
                    placement_.scale);
        } else {
            picture_filled_ = false;
        }
        return true;
    }

    // Sends parts of the picture to where it is placed in the window.
    void send(std::span<const Rect> parts) {
        if (!picture_ || gone_) return;
        picture_->put(window_, gc_, parts, placement_.x, placement_.y);
    }

    void send_all() {
        if (!mapped_ || !place()) return;
        const Rect all{0, 0, picture_->width(), picture_->height()};
        send(std::span(&all, 1));
    }

    // Fullscreen toggles of one batch are merged (only an odd count changes anything), a
    // close or Ctrl-Break in the same batch goes first, and at most one toggle happens
    // per display frame: a toggle can keep the window busy for a while.
    void settle_fullscreen(std::span<const InputEvent> batch) {
        using Kind = InputEvent::Kind;
        const bool ending = std::ranges::any_of(batch, [](const InputEvent& event) {
            return is_one_of(event.kind, {Kind::Quit, Kind::Break, Kind::DisplayLost});
        });
        if (ending || gone_) {
            toggle_pending_ = false;
            return;
        }
        if (!toggle_pending_ || now_ms() - last_toggle_ms_ < frame_ms_) return;
        toggle_pending_ = false;
        set_fullscreen(!fullscreen_);
        last_toggle_ms_ = now_ms();
    }

    bool has_window_manager() const {
        const Window root = DefaultRootWindow(display_);
        return !read_property(display_, root, atoms_.net_supporting_wm_check, XA_WINDOW, 1).empty();
    }

    // With a window manager, asks it for the fullscreen state; without one, the window
    // itself is made the size of the screen, and given its place back after.
    void set_fullscreen(bool on) {
        fullscreen_ = on;
        if (has_window_manager()) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window_;
            event.xclient.message_type = atoms_.net_wm_state;
            event.xclient.format = 32;
            event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
            event.xclient.data.l[1] = long(atoms_.net_wm_state_fullscreen);
            event.xclient.data.l[3] = 1;  // asked by an application
            XSendEvent(display_, DefaultRootWindow(display_), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else if (on) {
            windowed_ = {x_, y_, width_, height_};
            const Screen* const screen = DefaultScreenOfDisplay(display_);
            XMoveResizeWindow(display_, window_, 0, 0, unsigned(WidthOfScreen(screen)),
                              unsigned(HeightOfScreen(screen)));
            XRaiseWindow(display_, window_);
        } else {
            XMoveResizeWindow(display_, window_, windowed_.x, windowed_.y, unsigned(windowed_.w),
                              unsigned(windowed_.h));
        }
        XFlush(display_);
    }

    void handle(XEvent& event, std::vector<InputEvent>& events) {
        if (picture_ && picture_->take_completion(event)) return;
        switch (event.type) {
            case KeyPress:
                key_press(event.xkey, events);
                break;
            case KeyRelease:
                if (!repeats_next(event.xkey)) held_keys_.erase(event.xkey.keycode);
                break;
            case FocusOut:
                // Keys let go of elsewhere are never seen released.
                held_keys_.clear();
                break;
            case Expose:
                if (event.xexpose.count == 0) send_all();
                break;
            case ConfigureNotify:
                if (event.xconfigure.window != window_) break;
                x_ = event.xconfigure.x;
                y_ = event.xconfigure.y;
                if (event.xconfigure.width == width_ && event.xconfigure.height == height_) break;
                // A part sent before this was seen may lie where the picture no longer is.
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                XClearWindow(display_, window_);
                send_all();
                break;
            case ClientMessage:
                if (event.xclient.message_type == atoms_.wm_protocols &&
                    Atom(event.xclient.data.l[0]) == atoms_.wm_delete_window) {
                    events.push_back({InputEvent::Kind::Quit, 0, 0});
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window_) lose_window(events);
                break;
            default:
                break;
        }
    }

    // Another client destroyed the window: the run ends as the display lost.
    void lose_window(std::vector<InputEvent>& events) {
        if (gone_) return;
        gone_ = true;
        say_display_lost();
        events.push_back({InputEvent::Kind::DisplayLost, 0, 0});
    }

    // Where the server cannot repeat a held key as presses alone, it sends a release and a
    // press at the same moment: that release is part of the repeat.
    bool repeats_next(const XKeyEvent& release) {
        if (detectable_repeat_ || XEventsQueued(display_, QueuedAfterReading) == 0) return false;
        XEvent next;
        XPeekEvent(display_, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode &&
               next.xkey.time == release.time;
    }

    void key_press(XKeyEvent& key, std::vector<InputEvent>& events) {
        // Detectable auto-repeat: a key held down presses again without being released.
        const bool repeat = !held_keys_.insert(key.keycode).second;
        std::array<char, 32> typed{};
        KeySym ignored = NoSymbol;
        const int length = XLookupString(&key, typed.data(), int(typed.size()), &ignored, nullptr);
        const unsigned group = (key.state >> 13) & 3;
        const KeyStroke press{
            .keysym = XkbKeycodeToKeysym(display_, KeyCode(key.keycode), int(group), 0),
            .position = key.keycode >= 8 ? key.keycode - 8 : 0,
            .modifiers = modifiers_of(key.state),
            .text = std::string_view(typed.data(), std::size_t(std::max(length, 0))),
        };
        const KeyAction action = interpret_key(press);
        if (repeat && !action.repeats) return;
        switch (action.kind) {
            case KeyAction::Kind::Ignore:
                break;
            case KeyAction::Kind::Event:
                events.push_back(action.event);
                break;
            case KeyAction::Kind::Text:
                text(press.text, events);
                break;
            case KeyAction::Kind::ToggleFullscreen:
                toggle_pending_ = !toggle_pending_;
                break;
        }
    }

    static void text(std::string_view typed, std::vector<InputEvent>& events) {
        // Only ASCII characters have the same code here as on the original keyboard.
        for (const char c : typed) {
            const auto code = static_cast<unsigned char>(c);
            if (code >= 32 && code <= 126) events.push_back({InputEvent::Kind::Key, code, 0});
        }
    }

    // Declared first so that it goes last, after everything that talks to the server.
    std::unique_ptr<X11Watch> watch_;
    std::unique_ptr<ServerConnection> connection_;
    Display* display_;
    Atoms atoms_;
    VisualChoice visual_;
    Window window_;
    GC gc_;
    int x_;  // the window's place and size as the server last said
    int y_;
    int width_;
    int height_;
    Rect windowed_;  // the place to go back to from fullscreen without a window manager
    std::uint64_t frame_ms_;
    int wake_fd_;
    bool detectable_repeat_;  // a held key repeats as presses without releases

    int screen_width_ = 0;  // the size of the screen presented
    int screen_height_ = 0;
    bool picture_filled_ = false;  // the picture holds the screen as last presented
    Placement placement_;
    std::unique_ptr<X11Picture> picture_;
    std::vector<TouchedArea> touched_;  // the bands touched for the present in hand
    std::vector<Rect> parts_;           // and the parts of the picture they make
    std::string title_ = "quovendral";

    std::set<unsigned> held_keys_;  // pressed and not yet released
    bool mapped_ = false;
    bool fullscreen_ = false;
    bool toggle_pending_ = false;
    std::uint64_t last_toggle_ms_ = 0;
    bool gone_ = false;  // the window no longer exists
};

void say_no_display() {
    std::fputs("quovendral: no display found; use --headless to run without a window\n", stderr);
}

// Opens the window, unmapped: it appears with its first frame.
Window create_window(Display* display, const Atoms& atoms, const VisualChoice& visual,
                     const Rect& geometry) {
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.border_pixel = 0;
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    if (visual.own_colormap) {
        attributes.background_pixel = 0;
        attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
        mask |= CWColormap;
    }
    const Window window = XCreateWindow(display, root, geometry.x, geometry.y, unsigned(geometry.w),
                                        unsigned(geometry.h), 0, visual.depth, InputOutput,
                                        visual.visual, mask, &attributes);
    XSizeHints size{};
    size.flags = PPosition | PSize;
    size.x = geometry.x;
    size.y = geometry.y;
    size.width = geometry.w;
    size.height = geometry.h;
    XSetWMNormalHints(display, window, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    std::array<char, 11> name{"quovendral"};
    XClassHint class_hint{name.data(), name.data()};
    XSetClassHint(display, window, &class_hint);
    Atom protocols = atoms.wm_delete_window;
    XSetWMProtocols(display, window, &protocols, 1);
    const long pid = getpid();
    XChangeProperty(display, window, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    return window;
}

}  // namespace

}  // namespace qv

extern "C" [[gnu::visibility("default")]] void quovendral_open_window(
    const qv::DisplayOptions& options, std::unique_ptr<qv::Backend>& display) {
    using namespace qv;
    auto watch = std::make_unique<X11Watch>(options.display_lost);
    auto connection = std::make_unique<ServerConnection>(XOpenDisplay(nullptr));
    Display* const x = connection->get();
    if (x == nullptr) {
        say_no_display();
        return;
    }
    const std::optional<VisualChoice> visual = choose_visual(x);
    if (!visual) {
        std::fputs("quovendral: cannot open a window: the display has no true-colour visual\n",
                   stderr);
        return;
    }
    // Keys held down repeat as presses alone, so that a repeat is told from a new press.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(x, True, &detectable);
    const Atoms atoms(x);
    const Rect usable = usable_area(x, atoms);
    const int scale = window_scale(options.scale, usable);
    const int width = scale * kScreenWidth;
    const int height = scale * kScreenHeight;
    const Rect geometry{usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2,
                        width, height};
    const Window window = create_window(x, atoms, *visual, geometry);
    display =
        std::make_unique<WindowBackend>(std::move(watch), std::move(connection), atoms, *visual,
                                        window, geometry, options.wake_fd, detectable != False);
}

static_assert(std::is_same_v<decltype(&quovendral_open_window), qv::OpenWindowFunction>);
