// The call trace: one line per call the program makes into the platform layer, in the
// order made, e.g. `SetColor 32`, `OutTextXY 80 60 "SVGA 1024x768 256 Colors"`,
// `ReadKey -> 72`. Tracing changes nothing else the program does, unless the trace can no
// longer be written: then it stops and says so once, with the system's error number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// An argument printed as a bare word: an image or callback identifier.
struct TraceWord {
    std::string_view text;
};

class Tracer {
  public:
    using FailureHandler = std::function<void(int error)>;

    explicit Tracer(std::FILE* out = nullptr, FailureHandler on_failure = {})
        : out_(out), on_failure_(std::move(on_failure)) {}
    ~Tracer() { flush(); }
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    bool enabled() const { return out_ != nullptr; }

    // Writes `name arg arg ...`; integers in decimal, strings quoted, words bare.
    template <typename... Args>
    void call(std::string_view name, const Args&... args) {
        if (!enabled()) return;
        begin(name);
        (append(args), ...);
        end();
    }

    // Writes `name arg ... -> result`.
    template <typename... Args>
    void call_returning(std::int32_t result, std::string_view name, const Args&... args) {
        if (!enabled()) return;
        begin(name);
        (append(args), ...);
        line_ += " ->";
        append(result);
        end();
    }

    void flush();

  private:
    void begin(std::string_view name);
    void append(std::int32_t value);
    void append(std::string_view text);
    void append(TraceWord word);
    void end();
    void failed(int error);

    std::FILE* out_;  // null when tracing is off, or once a write has failed
    FailureHandler on_failure_;
    std::string line_;
};

}  // namespace qv
