/*
 * Starts a program with posix_spawnp, with its output redirected and its environment adjusted, and
 * collects its exit status with waitpid. Waiting, polling and killing go through reap(), which
 * stores the decoded status once, so they can be called in any order after the start. run_process
 * puts the pieces together: it spawns, waits up to the timeout, lets the child object go, and only
 * then reads the output files.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace qv::test {

namespace {

// The file actions of one spawn, released however the spawn ends.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    // A copy would destroy the same spawn actions twice.
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void open(int fd, const std::filesystem::path& path) {
        // A local string is enough, since addopen copies the path.
        const std::string name = path.empty() ? std::string("/dev/null") : path.string();
        posix_spawn_file_actions_addopen(&actions_, fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    void change_dir(const std::filesystem::path& path) {
        posix_spawn_file_actions_addchdir_np(&actions_, path.c_str());
    }
    void hand_over(int fd, int from) {
        if (from == ProcessOptions::kClosed) {
            posix_spawn_file_actions_addclose(&actions_, fd);
        } else {
            // The copy made by dup2 does not inherit close-on-exec, so a pipe end opened with that
            // flag still reaches the program.
            posix_spawn_file_actions_adddup2(&actions_, from, fd);
        }
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

std::vector<std::string> changed_environment(const ProcessOptions& options) {
    // A map keeps one entry per name, so setting a variable replaces the inherited value instead
    // of adding a second entry.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // The split is at the first equals sign: "A=b=c" is the name A with the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until the spawn
// returns. The null at the end is how the started program finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// An exit with 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const ProcessOptions& options) {
    if (options.argv.empty()) throw std::runtime_error("no program to start");
    FileActions actions;
    actions.open(STDIN_FILENO, "/dev/null");
    if (options.stdout_descriptor) {
        actions.hand_over(STDOUT_FILENO, *options.stdout_descriptor);
    } else {
        actions.open(STDOUT_FILENO, options.stdout_path);
    }
    actions.open(STDERR_FILENO, options.stderr_path);

    std::vector<std::string> args = options.argv;
    std::vector<std::string> env = changed_environment(options);
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(env);
    // File actions run in the order added, so relative output paths are opened before the folder
    // changes and refer to this process's own folder.
    if (!options.working_dir.empty()) actions.change_dir(options.working_dir);
    // The error number is the return value; errno is not used.
    const int error =
        posix_spawnp(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + options.argv[0] + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::reap(bool block) {
    // Once reaped, the pid may be given to another process, so it must not be waited for or
    // signalled again.
    if (exit_code_) return true;
    int status = 0;
    pid_t done = 0;
    do {
        // With WNOHANG the result is 0 while the child still runs, which differs from pid_ and so
        // yields false.
        done = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    exit_code_ = decode_status(status);
    return true;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The state is checked before the clock, so even a timeout of zero notices a child that has
    // already ended.
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_;
}

bool ChildProcess::running() {
    return pid_ > 0 && !reap(false);
}

void ChildProcess::kill() {
    // Reaping first keeps the real exit code of a child that ended by itself.
    if (pid_ <= 0 || reap(false)) return;
    ::kill(pid_, SIGKILL);
    reap(true);
}

ProcessResult run_process(ProcessOptions options, std::chrono::milliseconds timeout,
                          const std::filesystem::path& scratch_dir) {
    options.stdout_path = scratch_dir / "stdout.txt";
    options.stderr_path = scratch_dir / "stderr.txt";
    ProcessResult result;
    {
        // The inner scope kills and reaps a child that overran before its files are read. Its
        // exit_code stays empty, because the status from that kill is not copied into the result.
        ChildProcess child(options);
        result.exit_code = child.wait_for_exit(timeout);
    }
    result.out = read_text(options.stdout_path);
    result.err = read_text(options.stderr_path);
    return result;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace qv::test
