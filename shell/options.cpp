#include "shell/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/console/ascii_case.h"
#include "platform/shown_text.h"
#include "shell/menu_screen.h"

namespace qv {
namespace {

constexpr int kMaxScale = 8;
constexpr double kMinAutoplaySeconds = 0.1;
constexpr double kMaxAutoplaySeconds = 3600;

Failure error(std::string_view what) {
    return {std::string(what) + " (see 'quovendral --help')"};
}

// Splits "--name=value" into its parts; a plain "--name" has no value.
struct Argument {
    std::string_view name;
    std::optional<std::string_view> value;
};

Argument split(std::string_view arg) {
    const auto equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

std::optional<int> parse_scale(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    if (value < 1 || value > kMaxScale) return std::nullopt;
    return value;
}

// What the speed keys reach: 1/64 to 64.
constexpr double kSlowestSpeed = 1.0 / 64;
constexpr double kFastestSpeed = 64;

// A plain number: digits with a point and an exponent (0.25, 4, 1e1), nothing else.
std::optional<double> parse_number(std::string_view text) {
    // strtod wants a terminated string and accepts leading spaces, "nan" and "inf", which
    // a number here may not have; the program never changes the C locale, so the point
    // is '.'.
    const std::string digits(text);
    if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    return value;
}

// A number or a fraction (1/64) from 1/64 to 64, or "max", which is 0: no pacing at all.
std::optional<double> parse_speed(std::string_view text) {
    if (text == "max") return 0.0;
    const auto slash = text.find('/');
    const auto numerator = parse_number(text.substr(0, slash));
    if (!numerator) return std::nullopt;
    double value = *numerator;
    if (slash != std::string_view::npos) {
        const auto denominator = parse_number(text.substr(slash + 1));
        if (!denominator) return std::nullopt;
        value /= *denominator;
    }
    // Written so that NaN fails too.
    if (!(value >= kSlowestSpeed && value <= kFastestSpeed)) return std::nullopt;
    return value;
}

// A number of seconds from 0.1 to 3600 (2, 0.5, 1e2), written as --speed's numbers are.
std::optional<double> parse_seconds(std::string_view text) {
    const std::string digits(text);
    if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    if (!(value >= kMinAutoplaySeconds && value <= kMaxAutoplaySeconds)) return std::nullopt;
    return value;
}

// The menu index of a figure named in any mix of cases.
std::optional<std::size_t> find_figure(std::string_view name) {
    const auto found =
        std::find_if(MenuItemNames.begin(), MenuItemNames.end(),
                     [name](std::string_view item) { return same_ignoring_case(item, name); });
    if (found == MenuItemNames.end()) return std::nullopt;
    return std::size_t(found - MenuItemNames.begin());
}

std::string figure_list() {
    std::string list;
    for (const auto name : MenuItemNames) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

std::optional<Failure> apply(std::string_view name, std::string_view value, Options& options) {
    if (name == "--keys") {
        auto parsed = parse_key_script(value);
        if (auto* bad = std::get_if<KeyScriptError>(&parsed)) {
            std::string message = "bad key '" + shown(bad->token) + "' in --keys";
            if (!bad->suggestion.empty()) message += "; did you mean '" + bad->suggestion + "'?";
            return error(message);
        }
        options.keys = std::move(std::get<std::vector<ScriptKey>>(parsed));
    } else if (name == "--screenshot" || name == "--trace" || name == "--record") {
        if (value.empty()) return error(std::string(name) + " needs a file name");
        (name == "--trace"    ? options.trace
         : name == "--record" ? options.record
                              : options.screenshot) = value;
    } else if (name == "--show") {
        options.show = find_figure(value);
        if (!options.show)
            return error("--show takes a figure's name (" + figure_list() + "), not '" +
                         shown(value) + "'");
    } else if (name == "--speed") {
        const auto speed = parse_speed(value);
        if (!speed)
            return error("--speed takes a number or a fraction from 1/64 to 64, or 'max', not '" +
                         shown(value) + "'");
        options.speed = *speed;
    } else if (name == "--autoplay") {
        options.autoplay = parse_seconds(value);
        if (!options.autoplay)
            return error("--autoplay takes a number of seconds from 0.1 to 3600, not '" +
                         shown(value) + "'");
    } else if (name == "--scale") {
        const auto scale = parse_scale(value);
        if (!scale)
            return error("--scale takes a whole number from 1 to " + std::to_string(kMaxScale) +
                         ", not '" + shown(value) + "'");
        options.scale = *scale;
    }
    return std::nullopt;
}

bool takes_value(std::string_view name) {
    return name == "--keys" || name == "--screenshot" || name == "--trace" || name == "--record" ||
           name == "--scale" || name == "--speed" || name == "--show" || name == "--autoplay";
}

}  // namespace

Expected<Options> parse_options(std::span<const std::string_view> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto [name, inline_value] = split(args[i]);
        if (takes_value(name)) {
            std::string_view value;
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return error(std::string(name) + " needs a value");
            }
            if (auto failure = apply(name, value, options)) return *failure;
        } else if (inline_value) {
            return error(shown(name) + " takes no value");
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name.starts_with("-")) {
            return error("unknown option '" + shown(name) + "'");
        } else {
            return error("unexpected argument '" + shown(name) + "'");
        }
    }
    return options;
}

std::vector<ScriptKey> start_script(const Options& options) {
    if (!options.show) return options.keys;
    std::string select;
    for (std::size_t i = 0; i < *options.show; ++i)
        select += "Right ";
    auto keys = std::get<std::vector<ScriptKey>>(parse_key_script(select + "Enter"));
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    return keys;
}

std::string_view usage_text() {
    return R"(Usage: quovendral [options]
The 1024 x 768 line-art demo. Arrow keys select a figure, Enter draws it, Esc quits.

Options:
  --headless          draw into memory only, with no window; keys come from --keys
  --keys SCRIPT       keys to read first, separated by whitespace: Enter Esc Up Down Left
                      Right Space Tab Backspace F1..F10 CtrlBreak, a single character,
                      #N (character code N) or #0:N (an extended key, 0 then N)
  --screenshot FILE.png  when the program ends, write the screen as an indexed PNG
  --trace FILE        write every graphics and keyboard call to FILE (- for standard output)
  --record FILE.gif   write the run as an animated GIF, as it was seen at the chosen speed
  --speed X           drawing speed: 1 is a 33 MHz 486 of 1993, 0.25 or 1/4 four times
                      slower, 4 four times faster, from 1/64 to 64; max as fast as this
                      machine can (default 1)
  --scale N           window size N x 1024 by N x 768, N from 1 to 8 (default: the
                      largest that fits)
  --show NAME         select the figure NAME (Line.1 ... Flowers) and draw it at the start,
                      as the arrow keys and Enter would, then go on with --keys or the keyboard
  --autoplay SECONDS  play the menu by itself once --keys have run out: Enter on the
                      highlighted figure, keep it SECONDS (0.1 to 3600), then Right and
                      Enter, and so on; headless one round of the ten figures, in the
                      window until a key or mouse button is pressed
  --help              show this help and exit
  --version           show the version and exit

In the window: F11 or Alt+Enter toggles fullscreen, Ctrl+F11 halves the speed,
Ctrl+F12 doubles it, Ctrl+F5 saves the screen as quovendral-NNN.png in the current
directory, Ctrl+Pause is Ctrl-Break.

Exit status: 0 after Esc, at the end of a headless key script or when the window is
closed; 1 when graphics mode cannot be opened; 2 for bad options or an output file that
cannot be written; 3 when the display was lost; 255 after Ctrl-Break; 128 + N when ended
by signal N (SIGTERM, SIGHUP).
)";
}

}  // namespace qv
