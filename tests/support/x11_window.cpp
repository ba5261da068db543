/*
 * Drives and inspects one window, known by display name and id, from outside the program that owns
 * it. Searching, keyboard and mouse input, remapping and the dump run xdotool or xwd through
 * run_tool; the other methods open an Xlib connection of their own and close it on return. Nothing
 * read from the server is kept between calls, so a result describes the window at the time of that
 * call. In the Xlib methods a display that cannot be opened gives false, nullopt or an empty
 * vector.
 */
#include "tests/support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"

namespace qv::test {

namespace {

// Limits each tool run except the search in find, which gets what is left of the caller's timeout.
constexpr std::chrono::seconds kToolTimeout{15};

// The result has no exit code when the tool timed out. Comparing an empty optional with 0 gives
// unequal, so callers that test the exit code against 0 treat a timeout as a failure.
ProcessResult run_tool(const std::string& display, std::vector<std::string> argv,
                       std::chrono::milliseconds timeout, const TempDir& scratch) {
    ProcessOptions options;
    options.argv = std::move(argv);
    options.environment = {{"DISPLAY", display}};
    return run_process(std::move(options), timeout, scratch.path());
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

std::optional<X11Window> X11Window::find(const std::string& display, const std::string& title,
                                         std::chrono::milliseconds timeout) {
    const TempDir scratch;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // --sync keeps searching until the window is there; the timeout ends it otherwise. A
    // search also fails at once when a window it looks at goes away meanwhile (a window
    // manager's frames come and go), so it is made again until the time is up.
    for (;;) {
        // Worked out anew each round, so that all the searches share one timeout: if it is 1000 ms
        // and the first search fails after 300 ms, the second gets about 650 ms, the pause
        // included.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) return std::nullopt;
        // The pattern is anchored at both ends: for the title "Foo" it accepts "Foo" and "Foo —
        // 2x" but not "Foobar". The title goes in unescaped, so regular expression characters in
        // it act as such.
        const ProcessResult found =
            run_tool(display, {"xdotool", "search", "--sync", "--name", "^" + title + "( — .*)?$"},
                     left, scratch);
        std::istringstream ids(found.out);
        unsigned long id = 0;
        // If several windows match, the first id printed is taken.
        if (found.exit_code == 0 && (ids >> id)) return X11Window(display, id);
        if (!found.exit_code) return std::nullopt;  // timed out
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool X11Window::type(const std::vector<std::string>& keys, int delay_ms) const {
    const TempDir scratch;
    const std::string window = std::to_string(id_);
    // Focus first: without --window, xdotool sends real key events through XTEST to the
    // window that has the focus, rather than synthetic events to one window.
    if (run_tool(display_, {"xdotool", "windowfocus", "--sync", window}, kToolTimeout, scratch)
            .exit_code != 0) {
        return false;
    }
    // All keys go into a single xdotool run, because the delay applies between the keys of one
    // command.
    std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delay_ms)};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return run_tool(display_, argv, kToolTimeout, scratch).exit_code == 0;
}

bool X11Window::hold(const std::string& key, std::chrono::milliseconds duration) const {
    const TempDir scratch;
    const std::string window = std::to_string(id_);
    if (run_tool(display_, {"xdotool", "windowfocus", "--sync", window}, kToolTimeout, scratch)
            .exit_code != 0) {
        return false;
    }
    // The sleep command takes seconds, so 1500 ms becomes "1.500000". The hold counts towards
    // kToolTimeout and must stay well below it, or the run ends before the key is released.
    const auto seconds = std::to_string(double(duration.count()) / 1000.0);
    return run_tool(display_, {"xdotool", "keydown", key, "sleep", seconds, "keyup", key},
                    kToolTimeout, scratch)
               .exit_code == 0;
}

bool X11Window::remap() const {
    const TempDir scratch;
    const std::string window = std::to_string(id_);
    // Each --sync waits until the change has happened, so the window is really unmapped before it
    // is mapped again.
    for (const char* command : {"windowunmap", "windowmap"}) {
        if (run_tool(display_, {"xdotool", command, "--sync", window}, kToolTimeout, scratch)
                .exit_code != 0) {
            return false;
        }
    }
    return true;
}

RgbImage X11Window::capture() const {
    const TempDir scratch;
    const auto dump = scratch.path() / "window.xwd";
    run_tool(display_, {"xwd", "-silent", "-id", std::to_string(id_), "-out", dump.string()},
             kToolTimeout, scratch);
    // The dump has to be read before scratch goes out of scope and deletes it.
    return read_xwd(dump);
}

std::vector<std::uint32_t> X11Window::grab() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return {};
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), id_, &attributes) == 0) return {};
    XImage* const image = XGetImage(display.get(), id_, 0, 0, unsigned(attributes.width),
                                    unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    // Scales one colour channel to 0..255 whatever its width. For the mask 0xf800 the shift is 11
    // and the largest value 31, so a channel value of 31 gives 255 and 16 gives 131. A zero mask
    // has no set bit for the loop to stop at, hence the early return.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0ul;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        return ((pixel & mask) >> shift) * 255 / (mask >> shift);
    };
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(image->width) * std::size_t(image->height));
    // The usual true-colour layout: the rows are the values wanted, bar the top byte.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
        image->blue_mask == 0xff && image->byte_order == LSBFirst) {
        pixels.resize(pixels.capacity());
        // Copied row by row because bytes_per_line may include padding after the last pixel.
        for (int y = 0; y < image->height; ++y) {
            std::memcpy(pixels.data() + std::size_t(y) * std::size_t(image->width),
                        image->data + std::ptrdiff_t(y) * image->bytes_per_line,
                        std::size_t(image->width) * 4);
        }
        // The top byte carries no colour. Clearing it turns 0xff336699 into 0x336699, the same
        // form as the slower path below produces.
        for (auto& pixel : pixels)
            pixel &= 0xffffff;
        // Frees the pixel data along with the image, so everything needed must have been copied by
        // now.
        XDestroyImage(image);
        return pixels;
    }
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            // XGetPixel deals with the image's byte order and pixel size, so this path serves the
            // layouts that the block copy above cannot.
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(std::uint32_t(channel(pixel, image->red_mask) << 16 |
                                           channel(pixel, image->green_mask) << 8 |
                                           channel(pixel, image->blue_mask)));
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool X11Window::request_close() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id_;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The result only says that the event could be sent, not that the program has closed
    // the window or even listens for this message.
    const bool sent = XSendEvent(display.get(), id_, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}

bool X11Window::destroy() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return false;
    // Only the window goes; the owning program keeps its connection, unlike with XKillClient.
    XDestroyWindow(display.get(), id_);
    XSync(display.get(), False);
    return true;
}

std::optional<std::string> X11Window::title() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return std::nullopt;
    const Atom name = XInternAtom(display.get(), "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display.get(), "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so at most 4096 bytes of title are read. A missing property
    // still counts as Success but leaves data null, which is why both are tested. There is no
    // fallback to the older WM_NAME.
    if (XGetWindowProperty(display.get(), id_, name, 0, 1024, False, utf8, &type, &format, &count,
                           &left, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    const std::string text(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

bool X11Window::resize(int width, int height) const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return false;
    // Under a window manager the request is redirected to it, so the new size may come after this
    // returns, or differ from the one asked for.
    XResizeWindow(display.get(), id_, unsigned(width), unsigned(height));
    XSync(display.get(), False);
    return true;
}

// The pointer goes to (20, 20) from the window's top-left corner, so the window must be larger
// than that both ways for the click to land in it.
bool X11Window::click() const {
    const TempDir scratch;
    return run_tool(display_,
                    {"xdotool", "mousemove", "--sync", "--window", std::to_string(id_), "20", "20",
                     "click", "1"},
                    kToolTimeout, scratch)
               .exit_code == 0;
}

std::optional<X11Window::Placement> X11Window::placement() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), id_, &attributes) == 0) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to the root instead. A window at (4, 24) inside
    // a frame at (100, 50), without borders, gives (104, 74).
    XTranslateCoordinates(display.get(), id_, DefaultRootWindow(display.get()), 0, 0, &x, &y,
                          &child);
    return Placement{x, y, attributes.width, attributes.height};
}

namespace {

// Shared by cardinals and root_cardinals, which differ only in the window they pass. A property
// that is missing or not of type CARDINAL gives an empty vector, so callers cannot tell these from
// a property without values.
std::vector<long> read_cardinals(Display* display, Window window, const std::string& property) {
    const Atom atom = XInternAtom(display, property.c_str(), False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, atom, 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib hands over format 32 items as an array of long, even where long has 64 bits.
            // Reading them as 32-bit integers would give wrong values there.
            const auto* const longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

}  // namespace

std::vector<long> X11Window::cardinals(const std::string& property) const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return {};
    return read_cardinals(display.get(), id_, property);
}

std::vector<long> X11Window::root_cardinals(const std::string& property) const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return {};
    return read_cardinals(display.get(), DefaultRootWindow(display.get()), property);
}

bool X11Window::set_root_cardinals(const std::string& display_name, const std::string& property,
                                   const std::vector<long>& values) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_name.c_str()));
    if (!display) return false;
    // Format 32 again means an array of long on the caller's side, which is why values can be
    // passed as it is. An empty vector leaves the property present but without values; it does not
    // delete it.
    XChangeProperty(display.get(), DefaultRootWindow(display.get()),
                    XInternAtom(display.get(), property.c_str(), False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    int(values.size()));
    XSync(display.get(), False);
    return true;
}

std::vector<std::string> X11Window::wm_class() const {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(display_.c_str()));
    if (!display) return {};
    XClassHint hint{};
    if (XGetClassHint(display.get(), id_, &hint) == 0) return {};
    // The strings belong to Xlib's allocator, so they are copied first and then released with
    // XFree.
    std::vector<std::string> names{hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

}  // namespace qv::test
