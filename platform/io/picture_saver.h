// Pictures the user keeps while the program runs: the screen as it is, written as
// quovendral-001.png, quovendral-002.png, ... (the next free number) in a directory, an
// 8-bit indexed PNG like the screenshot. An existing file is never overwritten, even by
// another process saving at the same moment.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/graph/framebuffer.h"

namespace qv {

// Saves the screen and says so in one line on `messages` ("quovendral: saved
// quovendral-001.png"), or says why it could not. Returns the file written, if any.
std::optional<std::filesystem::path> save_numbered_picture(
    const Framebuffer& screen, const std::filesystem::path& directory = ".",
    std::FILE* messages = stderr);

}  // namespace qv
