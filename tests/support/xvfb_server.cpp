#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Both ends of a pipe, closed when it goes away. Only the write end is inherited by
// programs started meanwhile.
class Pipe {
  public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0 || ::fcntl(fds_[1], F_SETFD, 0) != 0) {
            throw std::runtime_error("cannot create a pipe");
        }
    }
    ~Pipe() {
        close_write();
        ::close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_write() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2] = {-1, -1};
};

// Reads the first line from `fd`, giving up at the timeout or when the writer goes away.
std::string read_line(int fd, int timeout_ms) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0) return line;
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

}  // namespace

std::unique_ptr<XvfbServer> XvfbServer::start(int width, int height, std::string& why_not,
                                              const std::vector<std::string>& more) {
    Pipe pipe;
    ProcessOptions options;
    // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
    // Without -noreset it starts afresh whenever its last client leaves: it would refuse
    // the clients that connect meanwhile (a window manager started right after a probe)
    // and forget what the test set on the root window (a work area).
    options.argv = {
        "Xvfb",      "-displayfd", std::to_string(pipe.write_end()),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    options.argv.insert(options.argv.end(), more.begin(), more.end());
    std::unique_ptr<ChildProcess> process;
    try {
        process = std::make_unique<ChildProcess>(options);
    } catch (const std::exception& error) {
        why_not = error.what();
        return nullptr;
    }
    // Only Xvfb may hold the write end now, so its exit ends the read.
    pipe.close_write();
    const std::string number = read_line(pipe.read_end(), kStartTimeoutMs);
    if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) {
        why_not = process->running() ? "Xvfb did not report a display in time"
                                     : "Xvfb exited without opening a display";
        return nullptr;
    }
    return std::make_unique<XvfbServer>(std::move(process), ":" + number);
}

}  // namespace qv::test
