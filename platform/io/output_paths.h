// The checks on the output file names made before any file is opened: each name ends in
// the extension of the format written into it, and no two outputs name the same file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/io/run_outputs.h"

namespace qv {

// True when writing through the two paths would write one file: one file under two names
// when both exist, otherwise the same path once "." and ".." and the links along it are
// resolved.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// A one-line message saying what is wrong with the paths; none when they are fine.
std::optional<std::string> check_output_paths(const RunOutputs::Paths& paths);

}  // namespace qv
