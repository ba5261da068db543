// Starting another program from a test: an argument vector (never a shell line), changes
// to the environment, and where its output goes. The process is killed and reaped when the
// object goes away, so a failing test leaves nothing running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qv::test {

struct ProcessOptions {
    std::vector<std::string> argv;  // argv[0] is the program; a name is looked up in PATH
    // Variables to set (a value) or remove (no value) in a copy of this environment.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // Files for standard output and error; empty means /dev/null.
    std::filesystem::path stdout_path;
    std::filesystem::path stderr_path;
    // The folder it starts in; empty means this process's own.
    std::filesystem::path working_dir;
    // Instead of stdout_path: a descriptor of this process to hand over as standard
    // output (a pipe, say), or kClosed to start the program with standard output closed.
    static constexpr int kClosed = -1;
    std::optional<int> stdout_descriptor;
};

class ChildProcess {
  public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const ProcessOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits up to `timeout` for the process to end. Returns its exit code, or 128 plus the
    // signal that ended it; no value if it is still running.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

    // True while the process has not ended (it is reaped if it has).
    bool running();

    // Ends the process at once and reaps it.
    void kill();

  private:
    bool reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

struct ProcessResult {
    std::optional<int> exit_code;  // none when it had to be killed at the timeout
    std::string out;
    std::string err;
};

// Runs a program to its end (killing it after `timeout`) and returns its output.
ProcessResult run_process(ProcessOptions options, std::chrono::milliseconds timeout,
                          const std::filesystem::path& scratch_dir);

// The whole content of a file, or an empty string if it cannot be read.
std::string read_text(const std::filesystem::path& path);

}  // namespace qv::test
