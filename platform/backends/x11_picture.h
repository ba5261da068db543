// The window's picture on the X side: an image of the scaled screen in the display's
// pixel format, kept in memory shared with the X server (MIT-SHM) where the server
// allows it, so that sending a part of it costs no copy through the connection; a plain
// image sent through the connection otherwise (a display on another machine).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/backends/scaled_picture.h"

namespace qv {

class X11Picture {
  public:
    // A width x height picture for windows of `visual`, which must be true colour with
    // 32-bit pixels in images (null otherwise).
    static std::unique_ptr<X11Picture> make(Display* display, Visual* visual, int depth, int width,
                                            int height);
    // Takes `image` (its pixels are set by make), and the shared memory it is in, if any.
    X11Picture(Display* display, XImage* image, std::unique_ptr<XShmSegmentInfo> segment);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    int width() const { return image_->width; }
    int height() const { return image_->height; }
    bool shared() const { return segment_ != nullptr; }

    // The pixels to write into; waits first until the server has read the last part sent.
    // Those of a new picture are all 0 (PixelTarget::zeroed).
    PixelTarget pixels();
    // The same memory for parts packed one after another, each w x h part as a small image
    // of its own (rows w pixels apart), the next right after it: a frame's parts then lie
    // together in a few pages, where in the whole picture each row is a page of its own.
    // Waits as pixels() does; holds width() x height() pixels.
    std::span<std::uint32_t> packed_pixels();
    // The palette's colours as pixels of this picture.
    const std::array<std::uint32_t, 256>& texels() const { return texels_; }

    // Sends `area` of the picture to `window`, with the picture's top-left corner at
    // (x, y) there.
    void put(Window window, GC gc, const Rect& area, int x, int y);
    // A part of the picture all of one colour, which the server fills by itself.
    struct Fill {
        Rect area;
        std::uint8_t colour;
    };
    // Fills `fills`, then sends `parts` (none empty), packed in that order from the start
    // of packed_pixels(), to their places in the picture, with its top-left corner at
    // (x, y) in `window`. The fills leave `gc`'s foreground at their last colour.
    void put_packed(Window window, GC gc, std::span<const Fill> fills, std::span<const Rect> parts,
                    int x, int y);

    // Takes the server's word that it has read one batch of parts sent (true), or leaves
    // an event of any other kind alone (false).
    bool take_completion(const XEvent& event);

  private:
    void wait_for_server();
    // Sends w x h pixels of `image` from (from_x, from_y) to (to_x, to_y) in `window`; from
    // shared memory the server says when it has read them if `ask`.
    void put_image(Window window, GC gc, XImage& image, const Rect& from, int to_x, int to_y,
                   bool ask);
    // After a batch of puts: flushes, and counts it as one to hear of.
    void sent();

    Display* display_;
    XImage* image_;
    std::unique_ptr<XShmSegmentInfo> segment_;
    std::vector<std::uint32_t> memory_;  // the plain image's pixels
    bool swapped_ = false;  // texels_ in the other byte order than this machine's numbers
    std::array<std::uint32_t, 256> texels_{};
    int completion_type_ = -1;  // the event that says a shared-memory put has been read
    int puts_pending_ = 0;      // batches sent from shared memory whose reading is not known
    bool zeroed_ = true;        // no pixel written yet: new memory is all 0
};

}  // namespace qv
