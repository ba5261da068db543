#include "platform/backends/x11_picture.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

#include "platform/backends/x11_watch.h"
#include "platform/graph/palette.h"

namespace qv {

namespace {

// A colour channel of 8 bits placed in the pixel bits of `mask`.
std::uint32_t channel(std::uint8_t value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return std::uint32_t(((value * top + 127) / 255) << shift);
}

// Pixels are written as this machine's 32-bit numbers; the server reads them in its own
// byte order.
bool byte_order_differs(Display* display) {
    const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return ImageByteOrder(display) != native;
}

std::array<std::uint32_t, 256> palette_texels(const XImage& image, bool swap) {
    std::array<std::uint32_t, 256> texels{};
    const Palette& palette = vga_palette_8bit();
    for (std::size_t i = 0; i < texels.size(); ++i) {
        const std::uint32_t pixel = channel(palette[i].r, image.red_mask) |
                                    channel(palette[i].g, image.green_mask) |
                                    channel(palette[i].b, image.blue_mask);
        texels[i] = swap ? __builtin_bswap32(pixel) : pixel;
    }
    return texels;
}

// The shared-memory image, or null where the server cannot share memory with this
// process (another machine, or the extension missing).
XImage* shared_image(Display* display, Visual* visual, int depth, int width, int height,
                     XShmSegmentInfo& segment) {
    if (XShmQueryExtension(display) == False) return nullptr;
    XImage* const image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr,
                                          &segment, unsigned(width), unsigned(height));
    if (image == nullptr) return nullptr;
    segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(height),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    X11Watch::take_error();
    const bool attached = image->data != reinterpret_cast<char*>(-1) &&
                          XShmAttach(display, &segment) != False && XSync(display, False) != 0 &&
                          X11Watch::take_error() == 0;
    // Marked for removal now, so that the segment goes with the last process using it
    // however this one ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

}  // namespace

std::unique_ptr<X11Picture> X11Picture::make(Display* display, Visual* visual, int depth, int width,
                                             int height) {
    if (visual->c_class != TrueColor) return nullptr;
    // The image keeps a pointer to its segment's description: it lives in the picture.
    auto segment = std::make_unique<XShmSegmentInfo>();
    if (XImage* const image = shared_image(display, visual, depth, width, height, *segment)) {
        auto picture = std::make_unique<X11Picture>(display, image, std::move(segment));
        if (image->bits_per_pixel != 32) return nullptr;
        return picture;
    }
    XImage* const image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                       unsigned(width), unsigned(height), 32, 0);
    if (image == nullptr) return nullptr;
    auto picture = std::make_unique<X11Picture>(display, image, nullptr);
    if (image->bits_per_pixel != 32) return nullptr;
    picture->memory_.resize(std::size_t(image->bytes_per_line / 4) * std::size_t(height));
    image->data = reinterpret_cast<char*>(picture->memory_.data());
    return picture;
}

X11Picture::X11Picture(Display* display, XImage* image, std::unique_ptr<XShmSegmentInfo> segment)
    : display_(display),
      image_(image),
      segment_(std::move(segment)),
      swapped_(byte_order_differs(display)),
      texels_(palette_texels(*image, swapped_)),
      completion_type_(segment_ ? XShmGetEventBase(display) + ShmCompletion : -1) {}

X11Picture::~X11Picture() {
    if (segment_) {
        XShmDetach(display_, segment_.get());
        shmdt(segment_->shmaddr);
    }
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
}

void X11Picture::wait_for_server() {
    // Usually the server has said so long before the next frame, and its word waits in
    // the connection.
    XEvent completion;
    while (puts_pending_ > 0 &&
           XCheckTypedEvent(display_, completion_type_, &completion) != False) {
        (void)take_completion(completion);
    }
    if (puts_pending_ == 0) return;
    // Otherwise: once it has answered, it has done every request before, every put too,
    // and what it said of them is all queued.
    XSync(display_, False);
    while (XCheckTypedEvent(display_, completion_type_, &completion) != False) {
    }
    puts_pending_ = 0;
}

bool X11Picture::take_completion(const XEvent& event) {
    if (event.type != completion_type_) return false;
    // One for a picture made before this one is left over; it says nothing of this one.
    const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
    if (completion.shmseg == segment_->shmseg && puts_pending_ > 0) --puts_pending_;
    return true;
}

PixelTarget X11Picture::pixels() {
    wait_for_server();
    const bool zeroed = zeroed_;
    zeroed_ = false;
    return {image_->data, image_->bytes_per_line, image_->width, image_->height, zeroed};
}

std::span<std::uint32_t> X11Picture::packed_pixels() {
    wait_for_server();
    zeroed_ = false;
    return {reinterpret_cast<std::uint32_t*>(image_->data),
            std::size_t(image_->width) * std::size_t(image_->height)};
}

void X11Picture::put_image(Window window, GC gc, XImage& image, const Rect& from, int to_x,
                           int to_y, bool ask) {
    if (segment_) {
        XShmPutImage(display_, window, gc, &image, from.x, from.y, to_x, to_y, unsigned(from.w),
                     unsigned(from.h), ask ? True : False);
    } else {
        XPutImage(display_, window, gc, &image, from.x, from.y, to_x, to_y, unsigned(from.w),
                  unsigned(from.h));
    }
}

void X11Picture::sent() {
    if (segment_) ++puts_pending_;
    XFlush(display_);
}

void X11Picture::put(Window window, GC gc, const Rect& area, int x, int y) {
    if (area.empty()) return;
    put_image(window, gc, *image_, area, x + area.x, y + area.y, true);
    sent();
}

void X11Picture::put_packed(Window window, GC gc, std::span<const Fill> fills,
                            std::span<const Rect> parts, int x, int y) {
    for (const Fill& fill : fills) {
        const std::uint32_t texel = texels_[fill.colour];
        // Xlib leaves out a foreground that is already set.
        XSetForeground(display_, gc, swapped_ ? __builtin_bswap32(texel) : texel);
        XFillRectangle(display_, window, gc, x + fill.area.x, y + fill.area.y,
                       unsigned(fill.area.w), unsigned(fill.area.h));
    }
    if (parts.empty()) {
        if (!fills.empty()) XFlush(display_);
        return;
    }
    // Each part is an image of its own size in the same memory: the server finds its pixels
    // from its offset in the segment and its width. Only the last part asks the server to
    // say when it has read them: it reads the parts in order.
    XImage part = *image_;
    std::size_t offset = 0;
    for (const Rect& area : parts) {
        part.width = area.w;
        part.height = area.h;
        part.bytes_per_line = area.w * int(sizeof(std::uint32_t));
        part.data = image_->data + offset * sizeof(std::uint32_t);
        offset += std::size_t(area.w) * std::size_t(area.h);
        put_image(window, gc, part, {0, 0, area.w, area.h}, x + area.x, y + area.y,
                  &area == &parts.back());
    }
    sent();
}

}  // namespace qv
