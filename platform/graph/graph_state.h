// The graphics library's state, in one value: whether graphics mode is open, the drawing
// state the calls read and change, and the drivers and fonts registered with the library,
// which stay registered when graphics mode closes and opens again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct StrokedFont;

using DetectFunction = std::int16_t (*)();

// An installed driver: its name, the callback that detects its hardware, and whether its
// image has been registered.
struct DriverEntry {
    std::string name;
    DetectFunction detect = nullptr;
    bool image_registered = false;
};

// What the drawing calls read and change; opening graphics mode starts from these values.
struct DrawingState {
    std::uint8_t colour = 255;
    std::uint8_t fill_colour = 255;
    std::int16_t font = 0;
    std::int16_t text_size = 1;
    int x = 0;  // current position
    int y = 0;
};

class GraphState {
  public:
    // Graphics mode opens with a fresh drawing state and the registrations kept.
    void open() {
        drawing = DrawingState();
        open_ = true;
        was_opened_ = true;
    }
    void close() { open_ = false; }

    bool is_open() const { return open_; }
    bool was_opened() const { return was_opened_; }  // at any time in this run

    DrawingState drawing;
    std::vector<DriverEntry> drivers;       // as installed, numbered on from the built-in ones
    std::vector<const StrokedFont*> fonts;  // indexed by font number; null: none registered

  private:
    bool open_ = false;
    bool was_opened_ = false;
};

}  // namespace qv
