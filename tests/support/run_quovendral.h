// Running the built program to its end, as a user runs it, in a test's folder.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace qv::test {

// The program with `args`, its output kept in `dir`; killed if it has not ended within a
// minute.
inline ProcessResult run_quovendral(std::vector<std::string> args, const TempDir& dir,
                                    ProcessOptions options = {}) {
    options.argv = {QUOVENDRAL_BINARY};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    return run_process(std::move(options), std::chrono::seconds(60), dir.path());
}

}  // namespace qv::test
