/*
 * Carries out the graphics library's calls on the current session and records each one in its
 * trace. A screen opens in a fixed order: a driver is installed with its callback, its image is
 * registered under the same name, and InitGraph then asks the callbacks. Calls that draw or set
 * drawing state pass through graphics_call, which insists on open graphics mode. They then change
 * the session's drawing state or paint its screen, and those that paint add to the pixel counts
 * and end with drew().
 */
#include "platform/graph/bgi.h"

#include <array>

#include "platform/graph/raster.h"
#include "platform/graph/stroked_font.h"

namespace qv {
namespace {

// Drivers 1..10 are the library's built-in ones; installed drivers are numbered on.
constexpr std::int16_t kFirstUserDriver = 11;
// The one mode InitGraph accepts from a detection callback.
constexpr std::int16_t kSvgaMode = 4;
constexpr std::int16_t kErrorNotFound = -3;
constexpr std::int16_t kErrorInvalidFont = -13;

// Font numbers of the stroked fonts, by the identifier inside their image.
struct FontNumber {
    std::string_view id;
    std::int16_t number;
};
// These numbers are also slots in the session's font list, so the font given to SetTextStyle must
// be the number listed here.
constexpr std::array kFontNumbers{
    FontNumber{"TRIP", 1}, FontNumber{"LITT", 2},  FontNumber{"SANS", 3}, FontNumber{"GOTH", 4},
    FontNumber{"SCRI", 5}, FontNumber{"SIMP", 6},  FontNumber{"TSCR", 7}, FontNumber{"LCOM", 8},
    FontNumber{"EURO", 9}, FontNumber{"BOLD", 10},
};

Session& session() {
    return Session::current();
}

// Traces and counts a call that needs graphics mode; without it the library ends the
// program.
template <typename... Args>
Session& graphics_call(std::string_view name, const Args&... args) {
    Session& s = session();
    // Tracing and counting come before the check, so a call made outside graphics mode is still
    // recorded.
    s.trace.call(name, args...);
    ++s.graph_counts.calls;
    if (!s.graph.is_open()) {
        s.say("BGI Error: Graphics not initialized (use InitGraph)");
        s.end(1);
    }
    return s;
}

// Draws from the current position to (x, y), which becomes the current position.
void line_from_current_position(Session& s, int x, int y) {
    auto& drawing = s.graph.drawing;
    s.graph_counts.line_pixels += draw_line(s.screen, drawing.x, drawing.y, x, y, drawing.colour);
    drawing.x = x;
    drawing.y = y;
    s.drew();
}

// Keeps the low 8 bits: 256 becomes 0 and -1 becomes 255.
std::uint8_t colour_index(std::int16_t colour) {
    return static_cast<std::uint8_t>(colour);
}

}  // namespace

std::int16_t InstallUserDriver(std::string_view name, DetectFunction detect) {
    Session& s = session();
    auto& drivers = s.graph.drivers;
    drivers.push_back({.name = std::string(name), .detect = detect});
    // The size already includes the new entry, so the first driver gets 11 + 1 - 1 = 11 and the
    // second 12.
    const auto number = static_cast<std::int16_t>(kFirstUserDriver + drivers.size() - 1);
    s.trace.call_returning(number, "InstallUserDriver", name,
                           TraceWord{detect != nullptr ? "callback" : "nil"});
    return number;
}

// The image's identifier must equal an installed driver's name exactly, so installation comes
// first. With no match nothing changes and the result is -3.
std::int16_t RegisterBGIdriver(const BgiImage& image) {
    Session& s = session();
    std::int16_t number = kErrorNotFound;
    auto& drivers = s.graph.drivers;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        if (drivers[i].name != image.id) continue;
        drivers[i].image_registered = true;
        number = static_cast<std::int16_t>(kFirstUserDriver + i);
        break;
    }
    s.trace.call_returning(number, "RegisterBGIdriver", TraceWord{image.id});
    return number;
}

// Both arguments keep the caller's values unless the screen opens; with the first installed driver
// they then become 11 and 4.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
    Session& s = session();
    s.trace.call("InitGraph", driver, mode, path);
    if (driver != 0) return;  // only automatic detection is supported
    // Detection asks the installed drivers' callbacks in order; the first answer of 0
    // or more names the driver and its mode.
    const auto& drivers = s.graph.drivers;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        const auto& entry = drivers[i];
        if (entry.detect == nullptr) continue;
        const std::int16_t detected = entry.detect();
        if (detected < 0) continue;
        // The first answer of 0 or more is final: another mode or an unregistered image gives up
        // without asking later drivers.
        if (detected != kSvgaMode || !entry.image_registered) return;
        if (!s.open_graphics()) return;
        driver = static_cast<std::int16_t>(kFirstUserDriver + i);
        mode = detected;
        return;
    }
}

void CloseGraph() {
    Session& s = session();
    s.trace.call("CloseGraph");
    s.close_graphics();
}

// Only traced: the screen and the graphics state stay as they are.
void RestoreCrtMode() {
    session().trace.call("RestoreCrtMode");
}

void SetColor(std::int16_t colour) {
    graphics_call("SetColor", colour).graph.drawing.colour = colour_index(colour);
}

// Bars fill solid, with the pattern the program always asks for (1).
void SetFillStyle(std::int16_t pattern, std::int16_t colour) {
    graphics_call("SetFillStyle", pattern, colour).graph.drawing.fill_colour = colour_index(colour);
}

// Text runs left to right, in the direction the program always asks for (0).
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
    auto& drawing = graphics_call("SetTextStyle", font, direction, size).graph.drawing;
    // The font is not looked up until OutTextXY, so it may be selected before it is registered.
    drawing.font = font;
    drawing.text_size = size;
}

std::int16_t RegisterBGIfont(const BgiImage& image) {
    Session& s = session();
    std::int16_t number = kErrorInvalidFont;
    const StrokedFont* font = find_stroked_font(image.id);
    for (const auto& entry : kFontNumbers) {
        if (font == nullptr || entry.id != image.id) continue;
        auto& fonts = s.graph.fonts;
        if (fonts.size() <= std::size_t(entry.number)) {
            // Slots skipped over are null: registering "SCRI" (5) first makes six slots, with 0 to
            // 4 empty.
            fonts.resize(std::size_t(entry.number) + 1, nullptr);
        }
        // The list does not own the font, which must outlive its use here.
        fonts[std::size_t(entry.number)] = font;
        number = entry.number;
    }
    s.trace.call_returning(number, "RegisterBGIfont", TraceWord{image.id});
    return number;
}

void MoveTo(std::int16_t x, std::int16_t y) {
    auto& drawing = graphics_call("MoveTo", x, y).graph.drawing;
    drawing.x = x;
    drawing.y = y;
}

// Leaves the current position alone, unlike LineTo and LineRel.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Session& s = graphics_call("Line", x1, y1, x2, y2);
    s.graph_counts.line_pixels += draw_line(s.screen, x1, y1, x2, y2, s.graph.drawing.colour);
    s.drew();
}

void LineTo(std::int16_t x, std::int16_t y) {
    line_from_current_position(graphics_call("LineTo", x, y), x, y);
}

void LineRel(std::int16_t dx, std::int16_t dy) {
    Session& s = graphics_call("LineRel", dx, dy);
    const auto& drawing = s.graph.drawing;
    // The sums are made in int, so a position of 32767 moved by 10 gives 32777 instead of
    // wrapping.
    line_from_current_position(s, drawing.x + dx, drawing.y + dy);
}

void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Session& s = graphics_call("Bar", x1, y1, x2, y2);
    s.graph_counts.fill_pixels += fill_bar(s.screen, x1, y1, x2, y2, s.graph.drawing.fill_colour);
    s.drew();
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Session& s = graphics_call("Rectangle", x1, y1, x2, y2);
    // An outline takes the line colour and counts as line pixels, where Bar uses the fill colour
    // and fill count.
    s.graph_counts.line_pixels += draw_rectangle(s.screen, x1, y1, x2, y2, s.graph.drawing.colour);
    s.drew();
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
    Session& s = graphics_call("OutTextXY", x, y, text);
    const auto& drawing = s.graph.drawing;
    const auto& fonts = s.graph.fonts;
    // A negative font number becomes a huge index and fails the bounds test below. Font 0, the
    // initial setting, has no entry in kFontNumbers, so text in it draws nothing.
    const auto font = std::size_t(drawing.font);
    if (font < fonts.size() && fonts[font] != nullptr) {
        s.graph_counts.line_pixels +=
            draw_text(s.screen, *fonts[font], drawing.text_size, x, y, text, drawing.colour);
    }
    s.drew();
}

}  // namespace qv
