#include "platform/backends/x11_screen_view.h"

#include <optional>
#include <span>

namespace qv {

namespace {

Rect rect_of(const TouchedArea& area) {
    return {area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
}

// The colour of every pixel of `area` (not empty), if they all have one.
std::optional<std::uint8_t> one_colour(const Framebuffer& screen, const Rect& area) {
    const std::uint8_t colour = screen.at(area.x, area.y);
    for (int y = area.y; y < area.y + area.h; ++y) {
        if (!all_one_colour(screen.row(y).data() + area.x, area.w, colour)) return std::nullopt;
    }
    return colour;
}

}  // namespace

X11ScreenView::X11ScreenView(Display* display, Visual* visual, int depth, Window window, int width,
                             int height)
    : display_(display),
      visual_(visual),
      depth_(depth),
      window_(window),
      gc_(XCreateGC(display, window, 0, nullptr)),
      width_(width),
      height_(height),
      view_(fit_view(width, height, kScreenWidth, kScreenHeight)) {
    // Black in every true-colour format.
    XSetForeground(display_, gc_, 0);
}

X11ScreenView::~X11ScreenView() {
    if (gc_ == nullptr) return;
    picture_.reset();
    XFreeGC(display_, gc_);
}

void X11ScreenView::abandon() {
    (void)picture_.release();
    gc_ = nullptr;
}

bool X11ScreenView::take_completion(const XEvent& event) {
    return picture_ && picture_->take_completion(event);
}

void X11ScreenView::keep(const Framebuffer& screen) {
    if (screen_ == &screen) return;
    screen_ = &screen;
    picture_current_ = false;
    view_ = fit_view(width_, height_, screen.width(), screen.height());
}

bool X11ScreenView::make_picture() {
    if (!picture_ || picture_->width() != view_.shown.w || picture_->height() != view_.shown.h) {
        picture_.reset();
        picture_ = X11Picture::make(display_, visual_, depth_, view_.shown.w, view_.shown.h);
        if (!picture_) return false;
    }
    draw_whole();
    picture_current_ = true;
    return true;
}

void X11ScreenView::draw_whole() {
    draw_view(*screen_, {0, 0, screen_->width(), screen_->height()}, picture_->texels(),
              picture_->pixels(), view_);
    whole_ = true;
}

bool X11ScreenView::present(const Framebuffer& screen) {
    const TouchedArea touched = screen.take_touched(&bands_);
    keep(screen);
    if (!picture_current_) {
        if (!make_picture()) return false;
        redraw();
        return true;
    }
    if (touched.empty()) return true;
    const Rect whole{0, 0, screen.width(), screen.height()};
    if (view_.scale >= 1) {
        send_bands(screen, whole);
        return true;
    }
    // Below full size, where neighbouring screen pixels share a shown one, the whole box is
    // converted in place (nothing is packed at this size, so the picture holds the rest).
    const Rect part = draw_view(screen, intersect(rect_of(touched), whole), picture_->texels(),
                                picture_->pixels(), view_);
    send(part);
    return true;
}

void X11ScreenView::send_bands(const Framebuffer& screen, const Rect& whole) {
    // Each band's touched part is converted on its own, packed after the one before, and
    // all are sent in one batch; a part all of one colour (a cleared area, a bar) the server
    // fills instead. The picture's memory then holds those parts, not the whole.
    const std::span<std::uint32_t> memory = picture_->packed_pixels();
    std::size_t used = 0;
    parts_.clear();
    fills_.clear();
    for (const TouchedArea& band : bands_) {
        const Rect area = intersect(rect_of(band), whole);
        const Rect shown = scaled_area(area, {0, 0, view_.scale}, view_.shown.w, view_.shown.h);
        if (shown.empty()) continue;
        if (const auto colour = one_colour(screen, area)) {
            fills_.push_back({shown, *colour});
            continue;
        }
        const PixelTarget target{memory.data() + used, shown.w * int(sizeof(std::uint32_t)),
                                 shown.w, shown.h};
        (void)draw_scaled(screen, area, picture_->texels(), target,
                          {-shown.x, -shown.y, view_.scale});
        used += std::size_t(shown.w) * std::size_t(shown.h);
        parts_.push_back(shown);
    }
    if (parts_.empty() && fills_.empty()) return;
    whole_ = false;
    picture_->put_packed(window_, gc_, fills_, parts_, view_.shown.x, view_.shown.y);
}

void X11ScreenView::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    picture_current_ = false;
    // Before the first present there is only black to draw; the present places the view.
    if (screen_ != nullptr) {
        view_ = fit_view(width_, height_, screen_->width(), screen_->height());
        if (!make_picture()) return;
    }
    redraw();
}

void X11ScreenView::redraw() {
    XSetForeground(display_, gc_, 0);  // black, which the fills of parts may have changed
    if (screen_ == nullptr || !picture_current_) {
        XFillRectangle(display_, window_, gc_, 0, 0, unsigned(width_), unsigned(height_));
        XFlush(display_);
        return;
    }
    for (const Rect& border : borders(view_, width_, height_)) {
        if (!border.empty()) {
            XFillRectangle(display_, window_, gc_, border.x, border.y, unsigned(border.w),
                           unsigned(border.h));
        }
    }
    if (!whole_) draw_whole();
    const Rect all{0, 0, view_.shown.w, view_.shown.h};
    send(all);
}

void X11ScreenView::send(const Rect& area) {
    if (!picture_) return;
    picture_->put(window_, gc_, area, view_.shown.x, view_.shown.y);
}

}  // namespace qv
