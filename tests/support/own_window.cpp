/*
 * Keeps one Xlib connection for the object's whole life and makes every request about its window
 * through it. The constructor opens the connection, then creates and maps the window on the
 * default root; the other methods act on the stored id. Those that change the window end in XSync,
 * so the server has handled the request before the test looks at the result from another
 * connection.
 */
#include "tests/support/own_window.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace qv::test {

struct OwnWindow::Connection {
    Display* display;
};

OwnWindow::OwnWindow(const std::string& display, int width, int height, std::uint32_t background)
    : connection_(std::make_unique<Connection>(Connection{XOpenDisplay(display.c_str())})) {
    Display* const x = connection_->display;
    // A throw here means the destructor does not run, so XCloseDisplay is not given a null
    // display.
    if (x == nullptr) throw std::runtime_error("cannot open the display " + display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = background;
    window_ = XCreateWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(x, window_);
    XSync(x, False);
}

OwnWindow::~OwnWindow() {
    // Closing the connection makes the server destroy the window if it still exists, so this also
    // works after destroy().
    XCloseDisplay(connection_->display);
}

unsigned long OwnWindow::root() const {
    return DefaultRootWindow(connection_->display);
}

void OwnWindow::resize(int width, int height) {
    XResizeWindow(connection_->display, window_, unsigned(width), unsigned(height));
    XSync(connection_->display, False);
}

void OwnWindow::remap() {
    XUnmapWindow(connection_->display, window_);
    XMapWindow(connection_->display, window_);
    XSync(connection_->display, False);
}

void OwnWindow::destroy() {
    XDestroyWindow(connection_->display, window_);
    XSync(connection_->display, False);
}

int OwnWindow::windows_on_root() {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(connection_->display, DefaultRootWindow(connection_->display), &root, &parent,
               &children, &count);
    if (children != nullptr) XFree(children);
    return int(count);
}

}  // namespace qv::test
