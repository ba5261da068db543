// The checks on the output file names made before any file is opened: each name ends in
// the extension of the format written into it, and no two outputs name the same file.
#pragma once

#include <optional>
#include <string>

#include "platform/io/run_outputs.h"

namespace qv {

// A one-line message saying what is wrong with the paths; none when they are fine.
std::optional<std::string> check_output_paths(const RunOutputs::Paths& paths);

}  // namespace qv
