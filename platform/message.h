// The program's own one-line messages ("quovendral: cannot write out.png: No space left
// on device") and how a step fails: with a Failure that holds the message's text, which
// the caller says or passes on.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

// Why a step failed, in one line, without the program's name before it.
struct Failure {
    std::string message;
};

// A step's result: its value, or the Failure that says why there is none.
template <typename T>
using Expected = std::variant<T, Failure>;

// The line the program says for `text`: its name first, and control characters shown
// escaped so that they can neither end the line nor drive the terminal.
std::string message_line(std::string_view text);

// Writes message_line(text) and a newline on `stream`.
void say_message(std::string_view text, std::FILE* stream = stderr);

// "cannot write <what>: <reason>".
std::string cannot_write(std::string_view what, std::string_view reason);

}  // namespace qv
