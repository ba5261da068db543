// Key scripts: keys written as words (`Enter Right Right Esc`) that feed ReadKey as if
// they were typed, one key per read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// One value that ReadKey hands out, or a Ctrl-Break.
struct ScriptKey {
    bool is_break = false;
    std::uint8_t code = 0;

    friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

struct KeyScriptError {
    std::string token;       // the token that could not be read
    std::string suggestion;  // the key name it matches in another case, or empty
};

// Parses tokens separated by any whitespace: Enter, Esc, Up, Down, Left, Right, Space, Tab,
// Backspace, F1..F10, CtrlBreak, one printable character, #N (character code N) or
// #0:N (an extended key: 0, then N). Extended keys become two values. Names are
// case-sensitive: a single letter is that character.
std::variant<std::vector<ScriptKey>, KeyScriptError> parse_key_script(std::string_view script);

}  // namespace qv
