// The program entry: graphics mode on, the selection loop, graphics mode off.
#pragma once

#include <cstdint>

namespace qv {

// The driver and mode numbers that InitGraph takes by reference; 0 at program start.
extern std::int16_t GraphDriver;
extern std::int16_t GraphMode;

// The detection callback of the SVGA256 driver: always mode 4, 1024 x 768 x 256.
std::int16_t DetectSvgaMode();

// Runs the program from installing the driver to restoring the text mode; returns the
// exit code. Failures end the program from inside the platform calls.
int RunProgram();

}  // namespace qv
