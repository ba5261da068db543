#include "tests/support/fault_injection.h"

#include <chrono>
#include <utility>

namespace qv::test {

ProcessOptions with_injection(const std::string& injection, std::vector<std::string> args) {
    ProcessOptions options;
    options.argv = {"strace", "-f",
                    "-o",     "/dev/null",
                    "-e",     "trace=" + injection.substr(0, injection.find(':')),
                    "-e",     "inject=" + injection};
    options.argv.insert(options.argv.end(), std::make_move_iterator(args.begin()),
                        std::make_move_iterator(args.end()));
    // The sanitizer build's leak check cannot work under a tracer and would end the
    // program with its own error.
    options.environment = {{"LSAN_OPTIONS", "detect_leaks=0"}};
    return options;
}

std::optional<std::string> fault_injection_unavailable(const TempDir& dir) {
    // A write that fails with EIO: `echo` says so and ends with 1.
    ProcessOptions options = with_injection("write:error=EIO:when=1", {"echo", "probe"});
    ProcessResult result;
    try {
        result = run_process(std::move(options), std::chrono::seconds(30), dir.path());
    } catch (const std::exception& error) {
        return std::string("cannot start strace: ") + error.what();
    }
    if (result.exit_code == 1 && result.out.empty()) return std::nullopt;
    return "strace cannot inject faults here: " +
           (result.err.empty() ? "exit code " + std::to_string(result.exit_code.value_or(-1))
                               : result.err);
}

}  // namespace qv::test
