// Running a program under strace's fault injection: a signal delivered, or an error
// returned, at the Nth call of one system call, so a test can stop a program at a
// chosen point of its work without guessing at times.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace qv::test {

// Why strace cannot inject faults here (not installed, tracing not permitted); none when
// it can.
std::optional<std::string> fault_injection_unavailable(const TempDir& dir);

// `args` run under strace, with `injection` ("write:signal=SIGTERM:when=20") on every
// process it starts.
ProcessOptions with_injection(const std::string& injection, std::vector<std::string> args);

}  // namespace qv::test
