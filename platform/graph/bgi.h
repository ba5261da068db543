// The graphics library the program draws through: the calls it makes to open a
// 1024 x 768 screen of 256 colours, set colours, fill styles and text styles, and draw
// lines clipped to the screen that include both end points, bars, rectangles and
// stroked text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/session.h"

namespace qv {

// A driver or font image held in the program, known to the library by its identifier.
struct BgiImage {
    std::string_view id;
};

inline constexpr BgiImage kSvga256DriverImage{"SVGA256"};
inline constexpr BgiImage kTriplexFontImage{"TRIP"};
inline constexpr BgiImage kScriptFontImage{"SCRI"};

// Opening and closing graphics mode.
std::int16_t InstallUserDriver(std::string_view name, DetectFunction detect);
std::int16_t RegisterBGIdriver(const BgiImage& image);
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);
void CloseGraph();
void RestoreCrtMode();

// Drawing state.
void SetColor(std::int16_t colour);
void SetFillStyle(std::int16_t pattern, std::int16_t colour);
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
std::int16_t RegisterBGIfont(const BgiImage& image);
void MoveTo(std::int16_t x, std::int16_t y);

// Drawing.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void LineTo(std::int16_t x, std::int16_t y);
void LineRel(std::int16_t dx, std::int16_t dy);
void Bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);

}  // namespace qv
