/*
 * Builds each line in line_, from begin through the appends to end, which writes it with one
 * fwrite. The private steps don't check out_ themselves; they rely on call and call_returning
 * having done so.
 */
#include "platform/trace.h"

#include <cerrno>
#include <charconv>

namespace qv {

void Tracer::begin(std::string_view name) {
    line_.clear();
    line_ += name;
}

void Tracer::append(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters.
    char digits[16];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    line_ += ' ';
    line_.append(digits, result.ptr);
}

void Tracer::append(std::string_view text) {
    line_ += " \"";
    for (const char c : text) {
        if (c == '"' || c == '\\') line_ += '\\';
        line_ += c;
    }
    line_ += '"';
}

void Tracer::append(TraceWord word) {
    line_ += ' ';
    line_ += word.text;
}

void Tracer::end() {
    line_ += '\n';
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) failed(errno);
}

void Tracer::flush() {
    if (out_ != nullptr && std::fflush(out_) != 0) failed(errno);
}

void Tracer::failed(int error) {
    // errno is read right after the failed call, before anything can change it.
    out_ = nullptr;
    // errno may still be 0 after a failure; the handler gets EIO then.
    if (on_failure_) on_failure_(error != 0 ? error : EIO);
}

}  // namespace qv
