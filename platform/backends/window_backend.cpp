// The interactive display on a desktop: one X window that shows the 1024 x 768 screen at
// the largest whole scale its size allows without smoothing, or area-averaged where the
// window is smaller than the screen, centred on black (X11ScreenView), and turns the
// keyboard into the codes a DOS keyboard reader returns. It talks to the X server itself, over one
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
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/backends/display.h"
#include "platform/backends/foreign_window.h"
#include "platform/backends/module_clock.h"
#include "platform/backends/screen_view.h"
#include "platform/backends/window_icon.h"
#include "platform/backends/window_keys.h"
#include "platform/backends/window_module.h"
#include "platform/backends/x11_screen_view.h"
#include "platform/backends/x11_watch.h"
#include "platform/message.h"

namespace qv {

namespace {

constexpr std::uint64_t kFallbackFrameMs = 16;
// How long the first map is waited for before it is asked again, and how often.
constexpr std::uint64_t kMapWaitMs = 500;
constexpr int kMapAttempts = 6;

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
    Atom net_wm_icon = None;
    Atom net_frame_extents = None;
    Atom net_request_frame_extents = None;

    explicit Atoms(Display* display) {
        static constexpr std::array<std::pair<Atom Atoms::*, const char*>, 12> kNames{{
            {&Atoms::wm_protocols, "WM_PROTOCOLS"},
            {&Atoms::wm_delete_window, "WM_DELETE_WINDOW"},
            {&Atoms::net_wm_name, "_NET_WM_NAME"},
            {&Atoms::utf8_string, "UTF8_STRING"},
            {&Atoms::net_wm_state, "_NET_WM_STATE"},
            {&Atoms::net_wm_state_fullscreen, "_NET_WM_STATE_FULLSCREEN"},
            {&Atoms::net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
            {&Atoms::net_workarea, "_NET_WORKAREA"},
            {&Atoms::net_wm_pid, "_NET_WM_PID"},
            {&Atoms::net_wm_icon, "_NET_WM_ICON"},
            {&Atoms::net_frame_extents, "_NET_FRAME_EXTENTS"},
            {&Atoms::net_request_frame_extents, "_NET_REQUEST_FRAME_EXTENTS"},
        }};
        std::array<const char*, kNames.size()> names{};
        std::ranges::transform(kNames, names.begin(), [](const auto& name) { return name.second; });
        std::array<Atom, kNames.size()> atoms{};
        XInternAtoms(display, const_cast<char**>(names.data()), int(names.size()), False,
                     atoms.data());
        for (std::size_t i = 0; i < kNames.size(); ++i)
            this->*kNames[i].first = atoms[i];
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

bool has_window_manager(Display* display, const Atoms& atoms) {
    return !read_property(display, DefaultRootWindow(display), atoms.net_supporting_wm_check,
                          XA_WINDOW, 1)
                .empty();
}

// The widths of the window manager's frame around the window: left, right, top, bottom.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// How long a window manager is given to say how large its frame will be.
constexpr std::uint64_t kFrameExtentsWaitMs = 500;

// Asks the window manager, if any, how large its frame around the unmapped window will be,
// so that the frame can be fitted too (none when it does not say).
FrameExtents frame_extents(Display* display, const Atoms& atoms, Window window) {
    if (!has_window_manager(display, atoms)) return {};
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.net_request_frame_extents;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    const std::uint64_t until = monotonic_ms() + kFrameExtentsWaitMs;
    for (;;) {
        XSync(display, False);
        const std::vector<long> extents =
            read_property(display, window, atoms.net_frame_extents, XA_CARDINAL, 4);
        if (extents.size() == 4) {
            return {int(extents[0]), int(extents[1]), int(extents[2]), int(extents[3])};
        }
        if (monotonic_ms() >= until) return {};
        usleep(10000);
    }
}

// The window's size: the scale asked for, lowered to what fits (saying so), or the largest
// whole scale that fits; where even the screen's own size does not fit, the largest size
// of its shape that does.
Size window_size(int asked, int usable_width, int usable_height) {
    const int fits = std::min(usable_width / kScreenWidth, usable_height / kScreenHeight);
    int scale = asked <= 0 ? fits : asked;
    if (asked > fits) {
        // snprintf rather than std::to_string, which would add to the module's exports.
        std::array<char, 96> line{};
        if (fits >= 1) {
            std::snprintf(line.data(), line.size(), "--scale %d does not fit the desktop; using %d",
                          asked, fits);
        } else {
            std::snprintf(line.data(), line.size(),
                          "--scale %d does not fit the desktop; showing the screen smaller", asked);
        }
        say_message(line.data());
        scale = fits;
    }
    if (scale >= 1) return {scale * kScreenWidth, scale * kScreenHeight};
    return fit_shape(usable_width, usable_height, kScreenWidth, kScreenHeight);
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

// How long the title says that a picture was saved.
constexpr std::uint64_t kSavedTitleMs = 2000;

class WindowBackend final : public Backend {
  public:
    WindowBackend(std::unique_ptr<X11Watch> watch, std::unique_ptr<ServerConnection> connection,
                  const Atoms& atoms, const VisualChoice& visual, Window window, Rect geometry,
                  int wake_fd, bool detectable_repeat)
        : watch_(std::move(watch)),
          connection_(std::move(connection)),
          display_(connection_->get()),
          atoms_(atoms),
          window_(window),
          view_(display_, visual.visual, visual.depth, window, geometry.w, geometry.h),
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
            view_.abandon();
            connection_->abandon();
            return;
        }
        if (!gone_) XDestroyWindow(display_, window_);
    }
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    bool interactive() const override { return true; }

    void present(const Framebuffer& screen) override {
        if (gone_) {
            (void)screen.take_touched();
            return;
        }
        if (!mapped_) show_first();
        refresh_title();
        view_.present(screen);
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

    void wait_until(std::uint64_t deadline_ms, std::vector<InputEvent>& events) override {
        const std::uint64_t now = now_ms();
        if (!gone_ && XPending(display_) == 0 && now < deadline_ms) {
            block(int(std::min<std::uint64_t>(deadline_ms - now, kLongestBlockMs)));
        }
        poll(events);
    }

    void sleep_until(std::uint64_t deadline_ms) override {
        // A signal ends the sleep, so that the session takes its note at once.
        if (!gone_) XFlush(display_);
        (void)sleep_until_signal(wake_fd_, deadline_ms);
    }

    std::uint64_t now_ms() const override { return monotonic_ms(); }
    std::uint64_t frame_ms() const override { return frame_ms_; }

    void show_speed(std::string_view speed) override {
        speed_title_ = "quovendral — speed " + std::string(speed);
        refresh_title();
    }

    void show_autoplay(bool playing) override {
        autoplay_ = playing;
        refresh_title();
    }

    void show_saved(std::string_view name) override {
        saved_title_ = "quovendral — saved " + std::string(name);
        saved_until_ms_ = now_ms() + kSavedTitleMs;
        refresh_title();
    }

  private:
    static constexpr std::uint64_t kLongestBlockMs = 1000 * 1000;

    // What ended a block: the time passed, the server sent something, or a signal came.
    enum class Woken { Timeout, Server, Signal };

    // Blocks until the server sends something, a signal arrives, or `timeout_ms` passes
    // (-1: no limit). A title shown for a while goes back meanwhile when its time is up.
    Woken block(int timeout_ms) {
        const std::uint64_t until = timeout_ms < 0 ? std::numeric_limits<std::uint64_t>::max()
                                                   : now_ms() + std::uint64_t(timeout_ms);
        for (;;) {
            XFlush(display_);
            const std::uint64_t wake =
                saved_until_ms_ != 0 ? std::min(until, saved_until_ms_) : until;
            const std::uint64_t now = now_ms();
            const int wait_ms =
                wake == std::numeric_limits<std::uint64_t>::max()
                    ? -1
                    : int(std::min<std::uint64_t>(wake > now ? wake - now : 0, kLongestBlockMs));
            std::array<pollfd, 2> fds{
                {{ConnectionNumber(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}}};
            const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
            const int ready = ::poll(fds.data(), count, wait_ms);
            refresh_title();
            if (ready > 0) {
                if (count == 2 && (fds[1].revents & POLLIN) != 0) {
                    drain(wake_fd_);
                    return Woken::Signal;
                }
                return Woken::Server;
            }
            if (ready < 0 || now_ms() >= until) return Woken::Timeout;
        }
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
        refresh_title();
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

    // The title for now: a picture just saved, autoplay playing, or the speed.
    std::string_view title() {
        if (saved_until_ms_ != 0 && now_ms() >= saved_until_ms_) saved_until_ms_ = 0;
        if (saved_until_ms_ != 0) return saved_title_;
        if (autoplay_) return "quovendral — autoplay";
        return speed_title_;
    }

    // Sets the title where it has changed; nothing before the window is mapped. Called at
    // every present, so it costs only a comparison when nothing changed.
    void refresh_title() {
        const std::string_view now = title();
        if (!mapped_ || gone_ || now == shown_title_) return;
        shown_title_ = now;
        const auto* const data = reinterpret_cast<const unsigned char*>(now.data());
        for (const Atom property : {atoms_.net_wm_name, Atom(XA_WM_NAME)}) {
            XChangeProperty(display_, window_, property, atoms_.utf8_string, 8, PropModeReplace,
                            data, int(now.size()));
        }
        XFlush(display_);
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

    // With a window manager, asks it for the fullscreen state; without one, the window
    // itself is made the size of the screen, and given its place back after.
    void set_fullscreen(bool on) {
        fullscreen_ = on;
        if (has_window_manager(display_, atoms_)) {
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
        if (view_.take_completion(event)) return;
        switch (event.type) {
            case KeyPress:
                key_press(event.xkey, events);
                break;
            case KeyRelease:
                if (!repeats_next(event.xkey)) held_keys_.erase(event.xkey.keycode);
                break;
            case ButtonPress:
                events.push_back({InputEvent::Kind::MouseButton, 0, 0});
                break;
            case FocusOut:
                // Keys let go of elsewhere are never seen released.
                held_keys_.clear();
                break;
            case Expose:
                if (event.xexpose.count == 0 && mapped_) view_.redraw();
                break;
            case ConfigureNotify:
                if (event.xconfigure.window != window_) break;
                x_ = event.xconfigure.x;
                y_ = event.xconfigure.y;
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                // The picture follows the size, and the whole window is drawn afresh.
                view_.resize(width_, height_);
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
            case KeyAction::Kind::ToggleFullscreen:
                toggle_pending_ = !toggle_pending_;
                break;
        }
    }

    // Declared first so that it goes last, after everything that talks to the server.
    std::unique_ptr<X11Watch> watch_;
    std::unique_ptr<ServerConnection> connection_;
    Display* display_;
    Atoms atoms_;
    Window window_;
    X11ScreenView view_;
    int x_;  // the window's place and size as the server last said
    int y_;
    int width_;
    int height_;
    Rect windowed_;  // the place to go back to from fullscreen without a window manager
    std::uint64_t frame_ms_;
    int wake_fd_;
    bool detectable_repeat_;  // a held key repeats as presses without releases

    std::string speed_title_ = "quovendral";
    std::string saved_title_;
    std::uint64_t saved_until_ms_ = 0;  // the saved title shows until then (0: not shown)
    bool autoplay_ = false;
    std::string shown_title_;

    std::set<unsigned> held_keys_;  // pressed and not yet released
    bool mapped_ = false;
    bool fullscreen_ = false;
    bool toggle_pending_ = false;
    std::uint64_t last_toggle_ms_ = 0;
    bool gone_ = false;  // the window no longer exists
};

void say_no_display() {
    say_message("no display found; use --headless to run without a window");
}

// Opens the window, unmapped and still without its size: it appears with its first frame.
Window create_window(Display* display, const Atoms& atoms, const VisualChoice& visual) {
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask;
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
    if (visual.own_colormap) {
        attributes.background_pixel = 0;
        attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
        mask |= CWColormap;
    }
    const Window window =
        XCreateWindow(display, root, 0, 0, kScreenWidth, kScreenHeight, 0, visual.depth,
                      InputOutput, visual.visual, mask, &attributes);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    // The desktop entry's StartupWMClass, so that a task bar groups the two.
    std::array<char, 11> name{"quovendral"};
    std::array<char, 11> class_name{"Quovendral"};
    XClassHint class_hint{name.data(), class_name.data()};
    XSetClassHint(display, window, &class_hint);
    Atom protocols = atoms.wm_delete_window;
    XSetWMProtocols(display, window, &protocols, 1);
    const long pid = getpid();
    XChangeProperty(display, window, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    set_window_icon(display, window, atoms.net_wm_icon);
    return window;
}

// Gives the window its place and size, and tells the window manager how it may be sized:
// no smaller than a quarter of the screen each way, in the screen's shape.
void place_window(Display* display, Window window, const Rect& geometry) {
    XSizeHints size{};
    size.flags = PPosition | PSize | PMinSize | PAspect | PWinGravity;
    size.x = geometry.x;
    size.y = geometry.y;
    size.width = geometry.w;
    size.height = geometry.h;
    size.min_width = kScreenWidth / 4;
    size.min_height = kScreenHeight / 4;
    size.min_aspect = {kScreenWidth, kScreenHeight};
    size.max_aspect = {kScreenWidth, kScreenHeight};
    size.win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, window, &size);
    XMoveResizeWindow(display, window, geometry.x, geometry.y, unsigned(geometry.w),
                      unsigned(geometry.h));
}

// Where the window goes: its frame centred in the usable area, the window as large as fits.
Rect fitted_geometry(int scale, const Rect& usable, const FrameExtents& frame) {
    const int frame_width = frame.left + frame.right;
    const int frame_height = frame.top + frame.bottom;
    const Size size = window_size(scale, std::max(1, usable.w - frame_width),
                                  std::max(1, usable.h - frame_height));
    // With north-west gravity, the window manager puts the frame's corner where the
    // window is asked to be.
    return {usable.x + (usable.w - size.w - frame_width) / 2,
            usable.y + (usable.h - size.h - frame_height) / 2, size.w, size.h};
}

}  // namespace

}  // namespace qv

extern "C" [[gnu::visibility("default")]] void quovendral_open_window(
    const qv::DisplayOptions& options, std::unique_ptr<qv::Backend>& display) {
    using namespace qv;
    if (options.draw_on) {
        display = open_foreign_window(options);
        return;
    }
    auto watch = std::make_unique<X11Watch>(options.display_lost);
    auto connection = std::make_unique<ServerConnection>(XOpenDisplay(nullptr));
    Display* const x = connection->get();
    if (x == nullptr) {
        say_no_display();
        return;
    }
    const std::optional<VisualChoice> visual = choose_visual(x);
    if (!visual) {
        say_message("cannot open a window: the display has no true-colour visual");
        return;
    }
    // Keys held down repeat as presses alone, so that a repeat is told from a new press.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(x, True, &detectable);
    const Atoms atoms(x);
    const Window window = create_window(x, atoms, *visual);
    const Rect geometry =
        fitted_geometry(options.scale, usable_area(x, atoms), frame_extents(x, atoms, window));
    place_window(x, window, geometry);
    display =
        std::make_unique<WindowBackend>(std::move(watch), std::move(connection), atoms, *visual,
                                        window, geometry, options.wake_fd, detectable != False);
}

static_assert(std::is_same_v<decltype(&quovendral_open_window), qv::OpenWindowFunction>);
