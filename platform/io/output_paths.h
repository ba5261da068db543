// The checks on the output file names made before any file is opened: each name ends in
// the extension of the format written into it, and no two outputs name the same file.
#pragma once

#include <filesystem>
#include "platform/io/run_outputs.h"
#include "platform/message.h"

namespace qv {

// True when writing through the two paths would write one file: one file under two names
// when both exist, otherwise the same path once "." and ".." and the links along it are
// resolved.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The paths when they are fine, or what is wrong with them.
Expected<RunOutputs::Paths> check_output_paths(const RunOutputs::Paths& paths);

}  // namespace qv
