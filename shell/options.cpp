/*
 * Turns the command line into Options by looking up each argument in the kOptions table, which
 * also supplies the help text. parse_options walks the arguments in order; take stores a file name
 * itself or passes the value to the option's own checking function, and the first failure ends the
 * parse. Rules that involve two options are checked after the loop, when all have been seen.
 * Later, start_script turns the chosen figure into key presses placed before the user's own keys.
 */
#include "shell/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <variant>

#include "platform/console/ascii_case.h"
#include "platform/shown_text.h"
#include "shell/menu_screen.h"

namespace qv {
namespace {

// take_scale builds its message from this limit, but the help in kOptions spells out the 8, so the
// two must change together.
constexpr int kMaxScale = 8;
constexpr double kMinAutoplaySeconds = 0.1;
// The --autoplay help and take_autoplay's message both state these limits as text and must follow
// any change here.
constexpr double kMaxAutoplaySeconds = 3600;
// How long each figure stays when drawing on another program's window without --autoplay.
constexpr double kScreensaverAutoplaySeconds = 5;

// Each failure that parse_options returns is made here, so all its messages end with the pointer
// to the help.
Failure error(std::string_view what) {
    return {std::string(what) + " (see 'quovendral --help')"};
}

// Splits "--name=value" into its parts; a plain "--name" has no value.
struct Argument {
    std::string_view name;
    // "--trace" has none and takes the next argument as its value; "--trace=" has an empty one,
    // which counts as given.
    std::optional<std::string_view> value;
};

// Only the first '=' splits, so "--trace=a=b" gives "--trace" and "a=b". An argument without a
// leading "--" stays whole, even with a '=' in it.
Argument split(std::string_view arg) {
    const auto equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

std::optional<int> parse_scale(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end check refuses "2x"; a
    // number too large for an int fails through ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    if (value < 1 || value > kMaxScale) return std::nullopt;
    return value;
}

// What the speed keys reach: 1/64 to 64.
constexpr double kSlowestSpeed = 1.0 / 64;
// Like the other limits, these two are also written out in the --speed help and in take_speed's
// message.
constexpr double kFastestSpeed = 64;

// A plain number: digits with a point and an exponent (0.25, 4, 1e1), nothing else.
std::optional<double> parse_number(std::string_view text) {
    // strtod wants a terminated string and accepts leading spaces, "nan" and "inf", which
    // a number here may not have; the program never changes the C locale, so the point
    // is '.'.
    const std::string digits(text);
    // The letters allowed are just e and E, which keeps out "nan", "inf" and hexadecimal such as
    // "0x10". Signs have to pass because an exponent may need one, as in 1e-1.
    if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    // strtod stops where the number ends: "1e" is read as 1 with the e left over, and "1.2.3" as
    // 1.2, so both are refused.
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    return value;
}

// A number or a fraction (1/64) from 1/64 to 64, or "max", which is 0: no pacing at all.
std::optional<double> parse_speed(std::string_view text) {
    // Returned before the range check, which 0 would fail.
    if (text == "max") return 0.0;
    const auto slash = text.find('/');
    // Without a slash, `slash` is npos and substr gives the whole text.
    const auto numerator = parse_number(text.substr(0, slash));
    if (!numerator) return std::nullopt;
    double value = *numerator;
    if (slash != std::string_view::npos) {
        // A second slash stays in this part, so "1/2/4" fails on "2/4".
        const auto denominator = parse_number(text.substr(slash + 1));
        if (!denominator) return std::nullopt;
        // The limits apply to the quotient, not to its parts: 100/200 is accepted as 0.5, while
        // 1/100 is too slow. A zero denominator gives infinity or NaN, and both fail below.
        value /= *denominator;
    }
    // Written so that NaN fails too.
    if (!(value >= kSlowestSpeed && value <= kFastestSpeed)) return std::nullopt;
    return value;
}

// A number of seconds from 0.1 to 3600 (2, 0.5, 1e2), written as --speed's numbers are.
std::optional<double> parse_seconds(std::string_view text) {
    const auto value = parse_number(text);
    // parse_number never gives NaN, so plain comparisons are enough here. Both limits themselves
    // are accepted.
    if (!value || *value < kMinAutoplaySeconds || *value > kMaxAutoplaySeconds) return std::nullopt;
    return value;
}

// A whole number in `base` from the digits of `text` alone (no sign, no spaces).
std::optional<std::uint64_t> parse_digits(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    // For an unsigned type from_chars takes no minus sign, and in base 16 no "0x" either, so the
    // caller has to strip that prefix first. A value past 64 bits fails through ec.
    const auto result = std::from_chars(text.data(), end, value, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// The menu index of a figure named in any mix of cases.
std::optional<std::size_t> find_figure(std::string_view name) {
    // The index is the figure's place in MenuItemNames, which start_script turns into a number of
    // Right presses: "rose" gives 5.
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

// As with the other functions used as a TakeValue, none means success.
std::optional<Failure> take_keys(std::string_view value, Options& options) {
    auto parsed = parse_key_script(value);
    // The bad token is the user's text and so goes through shown before it enters the message.
    if (auto* bad = std::get_if<KeyScriptError>(&parsed)) {
        std::string message = "bad key '" + shown(bad->token) + "' in --keys";
        if (!bad->suggestion.empty()) message += "; did you mean '" + bad->suggestion + "'?";
        return error(message);
    }
    // Replaces the keys of an earlier --keys instead of adding to them.
    options.keys = std::move(std::get<std::vector<ScriptKey>>(parsed));
    return std::nullopt;
}

std::optional<Failure> take_show(std::string_view value, Options& options) {
    options.show = find_figure(value);
    if (options.show) return std::nullopt;
    return error("--show takes a figure's name (" + figure_list() + "), not '" + shown(value) +
                 "'");
}

std::optional<Failure> take_speed(std::string_view value, Options& options) {
    const auto speed = parse_speed(value);
    if (!speed) {
        return error("--speed takes a number or a fraction from 1/64 to 64, or 'max', not '" +
                     shown(value) + "'");
    }
    // 0 is a real setting here, the one "max" gives, and doesn't mean that no speed was chosen.
    options.speed = *speed;
    return std::nullopt;
}

std::optional<Failure> take_autoplay(std::string_view value, Options& options) {
    options.autoplay = parse_seconds(value);
    if (options.autoplay) return std::nullopt;
    return error("--autoplay takes a number of seconds from 0.1 to 3600, not '" + shown(value) +
                 "'");
}

std::optional<Failure> take_scale(std::string_view value, Options& options) {
    const auto scale = parse_scale(value);
    if (!scale) {
        return error("--scale takes a whole number from 1 to " + std::to_string(kMaxScale) +
                     ", not '" + shown(value) + "'");
    }
    options.scale = *scale;
    return std::nullopt;
}

std::optional<Failure> take_window_id(std::string_view value, Options& options) {
    // main reads XSCREENSAVER_WINDOW with the same function, so a change to what it accepts
    // affects both.
    options.window_id = parse_window_id(value);
    if (options.window_id) return std::nullopt;
    return error("--window-id takes a window's number, decimal or 0x hexadecimal, not '" +
                 shown(value) + "'");
}

// Takes an option's value into the options, or says why it cannot.
using TakeValue = std::optional<Failure> (*)(std::string_view value, Options& options);

// An option: how it is written, what its help says and where it goes. A flag sets a bool;
// a file option takes a file name; any other value is checked by its TakeValue.
struct OptionSpec {
    std::string_view name;
    // parse_options goes by this field to decide whether a value is needed, so it must agree with
    // target: empty with a bool member, a name with a string member or a TakeValue. Otherwise
    // std::get throws when the option is used.
    std::string_view value;  // the value's name in the help; empty: a flag
    // Its help, one line or several: the lines after the first line up under it.
    std::string_view help;
    std::variant<bool Options::*, std::string Options::*, TakeValue> target;
    // Written with its dash, since split leaves "-h" whole.
    std::string_view alias = {};  // another spelling, not in the help
};

// The options in the order of the help.
constexpr OptionSpec kOptions[] = {
    {"--headless", "", "draw into memory only, with no window; keys come from --keys",
     &Options::headless},
    {"--keys", "SCRIPT",
     "keys to read first, separated by whitespace: Enter Esc Up Down Left\n"
     "Right Space Tab Backspace F1..F10 CtrlBreak, a single character,\n"
     "#N (character code N) or #0:N (an extended key, 0 then N)",
     take_keys},
    {"--screenshot", "FILE.png", "when the program ends, write the screen as an indexed PNG",
     &Options::screenshot},
    {"--trace", "FILE", "write every graphics and keyboard call to FILE (- for standard output)",
     &Options::trace},
    {"--record", "FILE.gif", "write the run as an animated GIF, as it was seen at the chosen speed",
     &Options::record},
    {"--speed", "X",
     "drawing speed: 1 is a 33 MHz 486 of 1993, 0.25 or 1/4 four times\n"
     "slower, 4 four times faster, from 1/64 to 64; max as fast as this\n"
     "machine can (default 1)",
     take_speed},
    {"--scale", "N",
     "window size N x 1024 by N x 768, N from 1 to 8 (default: the\n"
     "largest that fits)",
     take_scale},
    {"--show", "NAME",
     "select the figure NAME (Line.1 ... Flowers) and draw it at the start,\n"
     "as the arrow keys and Enter would, then go on with --keys or the keyboard",
     take_show},
    {"--autoplay", "SECONDS",
     "play the menu by itself once --keys have run out: Enter on the\n"
     "highlighted figure, keep it SECONDS (0.1 to 3600), then Right and\n"
     "Enter, and so on; headless one round of the ten figures, in the\n"
     "window until a key or mouse button is pressed",
     take_autoplay},
    {"--root", "",
     "draw on the screen's root window, or on the screensaver daemon's\n"
     "window when XSCREENSAVER_WINDOW names one; implies --autoplay 5",
     &Options::root},
    {"--window-id", "ID",
     "draw on the X window ID (decimal or 0x hexadecimal) of another\n"
     "program; implies --autoplay 5",
     take_window_id},
    {"--help", "", "show this help and exit", &Options::help, "-h"},
    {"--version", "", "show the version and exit", &Options::version},
};

// Names must match exactly, case included, and can't be shortened: "--head" gives null.
const OptionSpec* find_option(std::string_view name) {
    const auto found =
        std::find_if(std::begin(kOptions), std::end(kOptions), [name](const OptionSpec& option) {
            // An empty argument has an empty name; without the check for an empty alias it would
            // match the first option that has none.
            return option.name == name || (!option.alias.empty() && option.alias == name);
        });
    return found == std::end(kOptions) ? nullptr : &*found;
}

// Called only for options that take a value; flags are set in parse_options.
std::optional<Failure> take(const OptionSpec& option, std::string_view value, Options& options) {
    if (const auto* file = std::get_if<std::string Options::*>(&option.target)) {
        if (value.empty()) return error(std::string(option.name) + " needs a file name");
        // The member pointer picks the string to fill, so all file options share this line. The
        // text is copied and doesn't depend on the argument afterwards.
        options.*(*file) = value;
        return std::nullopt;
    }
    return std::get<TakeValue>(option.target)(value, options);
}

// The help's column of descriptions, and how far the option before one may reach.
constexpr std::size_t kHelpIndent = 2;
constexpr std::size_t kHelpColumn = 22;
constexpr std::size_t kHelpGap = 2;

std::string help_lines(const OptionSpec& option) {
    std::string left(option.name);
    if (!option.value.empty()) left.append(" ").append(option.value);
    std::string lines = std::string(kHelpIndent, ' ') + left;
    const std::size_t used = kHelpIndent + left.size();
    // Pads to the description column, or by the gap alone when the left part reaches too far.
    // "--speed X" ends at 11, so 11 spaces follow; "--screenshot FILE.png" ends at 23, so 2
    // follow. The test comes first because 22 - 23 would wrap around in an unsigned type.
    lines.append(used + kHelpGap > kHelpColumn ? kHelpGap : kHelpColumn - used, ' ');
    // Each pass takes one line of the help. The last has no '\n', so find gives npos, substr takes
    // the rest and the loop returns; an empty help would still end its line.
    for (std::string_view help = option.help;;) {
        const auto end = help.find('\n');
        lines += help.substr(0, end);
        lines += '\n';
        if (end == std::string_view::npos) return lines;
        help.remove_prefix(end + 1);
        lines.append(kHelpColumn, ' ');
    }
}

constexpr std::string_view kUsageStart = R"(Usage: quovendral [options]
The 1024 x 768 line-art demo. Arrow keys select a figure, Enter draws it, Esc quits.

Options:
)";

// The leading line break leaves an empty line between the last option and this text.
constexpr std::string_view kUsageEnd = R"(
In the window: F11 or Alt+Enter toggles fullscreen, Ctrl+F11 halves the speed,
Ctrl+F12 doubles it, Ctrl+F5 saves the screen in the current directory as
quovendral-FIGURE.png (quovendral-rose.png, quovendral-menu.png before any figure;
quovendral-rose-2.png where that is taken), Ctrl+Pause is Ctrl-Break.

Exit status: 0 after Esc, at the end of a headless key script or when the window is
closed; 1 when graphics mode cannot be opened; 2 for bad options or an output file that
cannot be written; 3 when the display was lost; 255 after Ctrl-Break; 128 + N when ended
by signal N (SIGTERM, SIGHUP).
)";

}  // namespace

// Expects the arguments without the program's name. When an option is repeated, the last value
// counts: "--scale 2 --scale 3" gives 3.
Expected<Options> parse_options(std::span<const std::string_view> args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto [name, inline_value] = split(args[i]);
        const OptionSpec* option = find_option(name);
        if (option && !option->value.empty()) {
            std::string_view value;
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--trace -" works and
                // "--keys --help" reads "--help" as the script. Advancing i keeps the loop from
                // treating it as an option as well.
                value = args[++i];
            } else {
                return error(std::string(name) + " needs a value");
            }
            if (auto failure = take(*option, value, options)) return *failure;
        } else if (inline_value) {
            return error(shown(name) + " takes no value");
        } else if (option) {
            // --help and --version are only noted here. main acts on them after the whole parse
            // has succeeded, so a bad option beside them still gives its error.
            options.*std::get<bool Options::*>(option->target) = true;
        } else if (name.starts_with("-")) {
            return error("unknown option '" + shown(name) + "'");
        } else {
            return error("unexpected argument '" + shown(name) + "'");
        }
    }
    // Checked after the loop so that the order of the options doesn't matter.
    if (options.root && options.window_id)
        return error("--root and --window-id exclude each other");
    if ((options.root || options.window_id) && options.headless) {
        return error("--headless draws on no window; --root and --window-id draw on one");
    }
    // Fills in the time only when none was given, so "--root --autoplay 10" keeps 10 seconds. It
    // has to wait for the end of the loop, as --autoplay may come after --root.
    if ((options.root || options.window_id) && !options.autoplay) {
        options.autoplay = kScreensaverAutoplaySeconds;
    }
    return options;
}

std::optional<std::uint64_t> parse_window_id(std::string_view text) {
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    const auto value = hexadecimal ? parse_digits(text.substr(2), 16) : parse_digits(text, 10);
    // X window numbers fit in 32 bits and 0 names no window. "0x2a" and "42" both give 42; "0x"
    // alone has no digits and fails; "010" is decimal 10.
    if (!value || *value == 0 || *value > 0xffffffffu) return std::nullopt;
    return value;
}

// Counts the Right presses from the first label: for Line.3, index 2, the script is "Right Right
// Enter", followed by the keys of --keys. For index 0 it is "Enter" alone.
std::vector<ScriptKey> start_script(const Options& options) {
    if (!options.show) return options.keys;
    std::string select;
    for (std::size_t i = 0; i < *options.show; ++i)
        select += "Right ";
    // The result is taken without checking for an error because the script holds only the key
    // names Right and Enter; a name the parser refused would make std::get throw.
    auto keys = std::get<std::vector<ScriptKey>>(parse_key_script(select + "Enter"));
    keys.insert(keys.end(), options.keys.begin(), options.keys.end());
    return keys;
}

std::string usage_text() {
    std::string text(kUsageStart);
    // Runs over the same table as find_option, so each option that can be parsed is also listed.
    for (const auto& option : kOptions)
        text += help_lines(option);
    return text.append(kUsageEnd);
}

}  // namespace qv
