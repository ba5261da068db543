/*
 * Runs a piece of code or the whole program inside a Session and returns what it left behind:
 * trace lines, console text, the last screen and the exit code. The public runners all end in run,
 * which points the session's output at memory streams and turns the end of the session into an
 * exception that it catches itself. Whole-program runs first parse their key script and reset the
 * program's globals, so that one run does not affect the next. lines_between then cuts a section
 * out of a captured trace.
 */
#include "tests/core_support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <variant>

#include "figures/random.h"
#include "platform/console/key_script.h"
#include "platform/session.h"
#include "shell/program.h"

namespace qv::test {
namespace {

// Thrown by the session's end hook instead of exiting the test process.
struct ProgramEnded {
    int code;
};

// A stream into memory, read back as text.
class MemoryStream {
  public:
    // The stream keeps the addresses of buffer_ and size_ and updates both on a flush or close, so
    // the object must stay where it is; that is why copying is deleted.
    MemoryStream() : stream_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        // Closing comes before freeing because fclose still flushes and may move the buffer.
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(buffer_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* get() { return stream_; }
    std::string text() {
        // Without the flush, buffer_ and size_ may lag behind what has been written.
        std::fflush(stream_);
        return {buffer_, size_};
    }

  private:
    // Declared before stream_, since members are initialised in this order: the other way round,
    // these initialisers would overwrite what open_memstream had stored.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

// Runs body in a new session. If body returns, exit_code stays -1; if the session ends first, the
// hook's exception brings the code here.
Capture run(std::vector<ScriptKey> script, const BackendFactory& open_backend,
            const std::function<void(Session&)>& body,
            const std::function<void(SessionConfig&)>& configure = {}) {
    MemoryStream trace;
    MemoryStream console;
    Capture capture;
    {
        // The inner block destroys the session before the streams are read, so output from its
        // destruction is captured too, and the streams outlive the pointers it holds.
        SessionConfig config;
        config.script = std::move(script);
        config.open_backend = open_backend;
        config.trace = trace.get();
        config.console = console.get();
        // Copies the screen before throwing, because unwinding leaves the body for good. With no
        // screen, the capture keeps its default one. The return type is written out because the
        // lambda has no return statement.
        config.on_end = [&capture](int code, const Framebuffer* screen) -> int {
            if (screen != nullptr) capture.screen = *screen;
            throw ProgramEnded{code};
        };
        if (configure) configure(config);
        Session session(std::move(config));
        try {
            body(session);
            capture.screen = session.screen;
        } catch (const ProgramEnded& ended) {
            capture.exit_code = ended.code;
        }
    }
    capture.trace = split_lines(trace.text());
    capture.console = console.text();
    return capture;
}

}  // namespace

Capture capture_calls(const std::function<void()>& body) {
    return run({}, make_headless_backend, [&body](Session& session) {
        session.open_graphics();
        body();
    });
}

Capture run_headless(const std::function<void()>& body) {
    return run({}, make_headless_backend, [&body](Session&) { body(); });
}

Capture run_program(std::string_view keys) {
    return run_program_on(make_headless_backend, keys);
}

Capture run_program_on(const BackendFactory& open_backend, std::string_view keys) {
    return run_program_on(open_backend, keys, {});
}

Capture run_program_on(const BackendFactory& open_backend, std::string_view keys,
                       const std::function<void(SessionConfig&)>& configure) {
    auto parsed = parse_key_script(keys);
    if (std::holds_alternative<KeyScriptError>(parsed)) {
        // ADD_FAILURE does not leave the function, so an empty capture is returned, with exit_code
        // still -1.
        ADD_FAILURE() << "bad key script: " << keys;
        return {};
    }
    // Every run of the program starts with its globals as a new process has them.
    RandSeed = 0;
    GraphDriver = 0;
    GraphMode = 0;
    return run(
        std::get<std::vector<ScriptKey>>(std::move(parsed)), open_backend,
        [](Session& session) { session.end(RunProgram()); }, configure);
}

std::vector<std::string> lines_between(const std::vector<std::string>& trace,
                                       std::string_view first, std::string_view stop) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const auto& line : trace) {
        // The starting line is not tested against `stop`, so it may itself begin with that text.
        // If it never occurs, the result is empty.
        if (!inside && line == first)
            inside = true;
        else if (inside && line.starts_with(stop))
            break;
        if (inside) lines.push_back(line);
    }
    return lines;
}

}  // namespace qv::test
