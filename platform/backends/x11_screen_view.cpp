#include "platform/backends/x11_screen_view.h"

#include <algorithm>

namespace qv {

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
    draw_view(*screen_, {0, 0, screen_->width(), screen_->height()}, picture_->texels(),
              picture_->pixels(), view_);
    picture_current_ = true;
    return true;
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
    // Each band's touched part is converted on its own and all are sent in one batch; below
    // full size, where neighbouring screen pixels share a shown one, the whole box is.
    const Rect whole{0, 0, screen.width(), screen.height()};
    const auto rect_of = [](const TouchedArea& area) {
        return Rect{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
    };
    parts_.clear();
    if (view_.scale >= 1) {
        for (const TouchedArea& band : bands_) {
            const Rect part = draw_view(screen, intersect(rect_of(band), whole), picture_->texels(),
                                        picture_->pixels(), view_);
            if (!part.empty()) parts_.push_back(part);
        }
    } else {
        const Rect part = draw_view(screen, intersect(rect_of(touched), whole), picture_->texels(),
                                    picture_->pixels(), view_);
        if (!part.empty()) parts_.push_back(part);
    }
    send(parts_);
    return true;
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
    const Rect all{0, 0, view_.shown.w, view_.shown.h};
    send(std::span(&all, 1));
}

void X11ScreenView::send(std::span<const Rect> parts) {
    if (!picture_ || parts.empty()) return;
    picture_->put(window_, gc_, parts, view_.shown.x, view_.shown.y);
}

}  // namespace qv
