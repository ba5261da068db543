// The screen shown in an X window of any size, as fit_view places it: converted into an
// X11Picture of the shown size, centred, the rest of the window black. It keeps hold of the
// screen last presented (the caller's, which stays where it is), so that a change of the
// window's size, or an exposure, draws the whole window afresh without waiting for the
// next frame. Any window will do: the program's own, or another program's.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "platform/backends/screen_view.h"
#include "platform/backends/x11_picture.h"
#include "platform/graph/framebuffer.h"

namespace qv {

class X11ScreenView {
  public:
    // Shows in `window` (of `visual`, true colour, and `depth`), now width x height.
    X11ScreenView(Display* display, Visual* visual, int depth, Window window, int width,
                  int height);
    ~X11ScreenView();
    X11ScreenView(const X11ScreenView&) = delete;
    X11ScreenView& operator=(const X11ScreenView&) = delete;

    // Sends what changed on the screen since the last present (its touched area, which
    // this takes); the first present, and the first after a change of size, send it all.
    // `screen` must stay alive, at the same place, until the next present or the view's
    // end: a resize reads it again. False when the window cannot take a picture (the
    // server has no memory for it).
    bool present(const Framebuffer& screen);

    // The window is now width x height: the picture follows, and the whole window is
    // drawn again at once.
    void resize(int width, int height);

    // Draws the whole window again (black before any present): as last presented, or
    // where parts were packed since, converted afresh from the screen kept.
    void redraw();

    // Takes the server's word that it has read a shared-memory picture (true), or leaves
    // an event of any other kind alone.
    bool take_completion(const XEvent& event);

    // Lets go of the server's resources without a word to the server, whose connection
    // has broken.
    void abandon();

  private:
    bool make_picture();
    // Converts the whole screen into the picture.
    void draw_whole();
    // Converts and sends the touched parts of bands_.
    void send_bands(const Framebuffer& screen, const Rect& whole);
    void keep(const Framebuffer& screen);
    void send(const Rect& area);

    Display* display_;
    Visual* visual_;
    int depth_;
    Window window_;
    GC gc_;
    int width_;
    int height_;
    ScreenView view_;
    const Framebuffer* screen_ = nullptr;  // the screen last presented
    bool picture_current_ = false;         // the picture shows screen_ at the view's size
    bool whole_ = false;                   // the picture's memory holds all of it, not parts packed
    std::vector<TouchedArea> bands_;       // the touched parts of the present in hand, by band
    std::vector<Rect> parts_;              // and the parts of the picture they make,
    std::vector<X11Picture::Fill> fills_;  // or the server fills, all of one colour
    std::unique_ptr<X11Picture> picture_;
};

}  // namespace qv
