/*
 * Turns a script's text into the flat list of values that a reader then takes one by one. The
 * parser cuts the text at whitespace and hands each token to a matcher, which appends to the
 * shared list. The first token that fails ends the parse: the values gathered so far are dropped,
 * and the error carries that token with a differently cased name if one fits.
 */
#include "platform/console/key_script.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/console/ascii_case.h"

namespace qv {
namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t code;      // character code, or 0 for an extended key
    std::uint8_t extended;  // scan code after the 0
};

constexpr std::array kNamedKeys{
    NamedKey{"Enter", 13, 0}, NamedKey{"Esc", 27, 0},      NamedKey{"Space", 32, 0},
    NamedKey{"Tab", 9, 0},    NamedKey{"Backspace", 8, 0}, NamedKey{"Up", 0, 72},
    NamedKey{"Down", 0, 80},  NamedKey{"Left", 0, 75},     NamedKey{"Right", 0, 77},
    NamedKey{"F1", 0, 59},    NamedKey{"F2", 0, 60},       NamedKey{"F3", 0, 61},
    NamedKey{"F4", 0, 62},    NamedKey{"F5", 0, 63},       NamedKey{"F6", 0, 64},
    NamedKey{"F7", 0, 65},    NamedKey{"F8", 0, 66},       NamedKey{"F9", 0, 67},
    NamedKey{"F10", 0, 68},
};

// Takes decimal digits alone: a sign, a space or a trailing character fails, as "12x" stops short
// of the end, and "300" parses but exceeds 255.
std::optional<std::uint8_t> parse_byte(std::string_view digits) {
    unsigned value = 0;
    const auto* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != end || value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// Appends the values of one token; false when the token is not a key.
bool append_token(std::string_view token, std::vector<ScriptKey>& keys) {
    if (token == "CtrlBreak") {
        keys.push_back({.is_break = true});
        return true;
    }
    for (const auto& key : kNamedKeys) {
        if (key.name != token) continue;
        keys.push_back({.code = key.code});
        // The 0 must come first, as it announces a scan code: Up gives 0, then 72.
        if (key.code == 0) keys.push_back({.code = key.extended});
        return true;
    }
    // A lone "#" is taken here as character 35, so the # forms below see at least two characters.
    if (token.size() == 1 && token[0] > ' ' && token[0] < 127) {
        keys.push_back({.code = static_cast<std::uint8_t>(token[0])});
        return true;
    }
    // Tested before the plain # form, which would fail "#0:72" at the colon.
    if (token.starts_with("#0:")) {
        const auto scan = parse_byte(token.substr(3));
        if (!scan) return false;
        keys.push_back({.code = 0});
        keys.push_back({.code = *scan});
        return true;
    }
    if (token.starts_with('#')) {
        const auto code = parse_byte(token.substr(1));
        if (!code) return false;
        keys.push_back({.code = *code});
        return true;
    }
    return false;
}

constexpr std::string_view kWhitespace = " \t\n\r\v\f";

// The key name a mistyped token stands for, when only its case is wrong.
std::string suggestion_for(std::string_view token) {
    if (token.size() < 2) return {};
    if (same_ignoring_case(token, "CtrlBreak")) return "CtrlBreak";
    for (const auto& key : kNamedKeys) {
        if (same_ignoring_case(token, key.name)) return std::string(key.name);
    }
    return {};
}

}  // namespace

std::variant<std::vector<ScriptKey>, KeyScriptError> parse_key_script(std::string_view script) {
    std::vector<ScriptKey> keys;
    while (!script.empty()) {
        const auto start = script.find_first_not_of(kWhitespace);
        // Reached with only whitespace left; a blank script gives an empty list, not an error.
        if (start == std::string_view::npos) break;
        script.remove_prefix(start);
        // For the last token the search gives npos, and substr then takes the rest.
        const auto token = script.substr(0, script.find_first_of(kWhitespace));
        script.remove_prefix(token.size());
        if (!append_token(token, keys)) {
            return KeyScriptError{std::string(token), suggestion_for(token)};
        }
    }
    return keys;
}

}  // namespace qv
