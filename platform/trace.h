// The call trace: one line per call the program makes into the platform layer, in the
// order made, e.g. `SetColor 32`, `OutTextXY 80 60 "SVGA 1024x768 256 Colors"`,
// `ReadKey -> 72`. Tracing changes nothing else the program does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

// An argument printed as a bare word: an image or callback identifier.
struct TraceWord {
    std::string_view text;
};

class Tracer {
  public:
    explicit Tracer(std::FILE* out = nullptr) : out_(out) {}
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

    std::FILE* out_;
    std::string line_;
};

}  // namespace qv
