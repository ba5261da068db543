// Pictures the user keeps while the program runs: the screen as it is, named after what it
// shows (quovendral-rose.png for the figure Rose drawn or drawing, quovendral-menu.png
// before any figure; quovendral-rose-2.png, -3, ... where that name is taken) in a
// directory, an 8-bit indexed PNG like the screenshot. A picture is complete or absent: it is
// written to a temporary file and given its name only when complete. An existing file is never
// overwritten, even by another process saving at the same moment, and a name that one of
// the run's own outputs will write is never taken.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/framebuffer.h"

namespace qv {

// The name a picture of `figure` starts with: "quovendral-" and the figure's name in lower
// case without its dots ("Line.1": quovendral-line1), or quovendral-menu for none.
std::string picture_stem(std::string_view figure);

// Saves the screen, showing `figure` (empty: the menu alone), and says so in one line on
// `messages` ("quovendral: saved quovendral-rose.png"), or says why it could not. Names
// whose file is one of `reserved` (the run's outputs, in any spelling) are passed over.
// Returns the file written, if any.
std::optional<std::filesystem::path> save_picture(
    const Framebuffer& screen, std::string_view figure,
    const std::filesystem::path& directory = ".", std::FILE* messages = stderr,
    const std::vector<std::filesystem::path>& reserved = {});

}  // namespace qv
