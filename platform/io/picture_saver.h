// Pictures the user keeps while the program runs: the screen as it is, written as
// quovendral-001.png, quovendral-002.png, ... (the next free number) in a directory, an
// 8-bit indexed PNG like the screenshot. A picture is complete or absent: it is written to
// a temporary file and given its name only when complete. An existing file is never
// overwritten, even by another process saving at the same moment, and a name that one of
// the run's own outputs will write is never taken.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/graph/framebuffer.h"

namespace qv {

// Saves the screen and says so in one line on `messages` ("quovendral: saved
// quovendral-001.png"), or says why it could not. Numbers whose file is one of `reserved`
// (the run's outputs, in any spelling) are passed over. Returns the file written, if any.
std::optional<std::filesystem::path> save_numbered_picture(
    const Framebuffer& screen, const std::filesystem::path& directory = ".",
    std::FILE* messages = stderr, const std::vector<std::filesystem::path>& reserved = {});

}  // namespace qv
