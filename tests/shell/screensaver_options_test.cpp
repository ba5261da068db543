// --root and --window-id: the window's number is decimal or 0x hexadecimal and nothing
// else, either option implies autoplay, and they go neither together nor with --headless.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/options.h"

namespace qv {
namespace {

// Each row is checked twice, by parse_window_id alone and as the value of --window-id. The rows
// fix the range at 1 to 0xffffffff: 4294967295 is taken, 4294967296 and 0 are refused.
struct WindowIdCase {
    std::string_view text;
    std::optional<std::uint64_t> id;  // none: refused
};

// clang-format off
constexpr WindowIdCase kWindowIdCases[] = {
    {"4194311",     4194311},
    {"0x400007",    0x400007},
    {"0X400007",    0x400007},
    {"0xabcDEF",    0xabcdef},
    {"0xffffffff",  0xffffffff},
    {"4294967295",  0xffffffff},
    {"4294967296",  std::nullopt},
    {"0x100000000", std::nullopt},
    {"0",           std::nullopt},
    {"0x0",         std::nullopt},
    {"0x",          std::nullopt},
    {"x10",         std::nullopt},
    {"0x-1",        std::nullopt},
    {"-1",          std::nullopt},
    {"+1",          std::nullopt},
    {" 1",          std::nullopt},
    {"1 ",          std::nullopt},
    {"12z",         std::nullopt},
    {"0x0x1",       std::nullopt},
    {"1e3",         std::nullopt},
    {"",            std::nullopt},
};
// clang-format on

TEST(ScreensaverOptions, WindowIdIsDecimalOrHexadecimal) {
    for (const auto& c : kWindowIdCases) {
        // Comparing optionals covers both outcomes: a refused row holds no value and equals only
        // an empty result.
        EXPECT_EQ(parse_window_id(c.text), c.id) << c.text;
        // The text is an argument of its own, so "-1" must be taken as the option's value and
        // refused for its content, not read as another option.
        const std::vector<std::string_view> args{"--window-id", c.text};
        const auto parsed = parse_options(args);
        if (c.id) {
            // The assertion leaves the test on failure, so the std::get below cannot throw on the
            // wrong alternative. The streamed std::get<Failure> runs only when the check has
            // failed.
            ASSERT_TRUE(std::holds_alternative<Options>(parsed))
                << c.text << ": " << std::get<Failure>(parsed).message;
            EXPECT_EQ(std::get<Options>(parsed).window_id, c.id) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << c.text;
            // The whole line is compared, so the refused text must come back unchanged between the
            // quotes: " 1" keeps its space.
            EXPECT_EQ(message_line(std::get<Failure>(parsed).message),
                      "quovendral: --window-id takes a window's number, decimal or 0x "
                      "hexadecimal, not '" +
                          std::string(c.text) + "' (see 'quovendral --help')")
                << c.text;
        }
    }
}

struct ImpliedCase {
    std::vector<std::string_view> args;
    std::optional<double> autoplay;
};

TEST(ScreensaverOptions, DrawingOnAWindowImpliesAutoplay) {
    // 5 is the value implied when --autoplay is not given. A given value wins in either order: 2
    // comes after --root, 0.5 comes before --window-id=7, and neither is replaced by 5.
    const ImpliedCase cases[] = {
        {{"--root"}, 5},
        {{"--window-id", "0x20"}, 5},
        {{"--root", "--autoplay", "2"}, 2},
        {{"--autoplay", "0.5", "--window-id=7"}, 0.5},
        {{}, std::nullopt},
        {{"--speed", "8"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_options(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<Failure>(parsed).message;
        EXPECT_EQ(std::get<Options>(parsed).autoplay, c.autoplay) << testing::PrintToString(c.args);
    }
}

TEST(ScreensaverOptions, RefusesWhatCannotGoTogether) {
    // --headless stands first in one row and last in another, so the refusal must not depend on
    // which option is met first.
    const std::vector<std::string_view> cases[] = {
        {"--root", "--window-id", "5"},
        {"--headless", "--root"},
        {"--window-id", "5", "--headless"},
    };
    for (const auto& args : cases) {
        const auto parsed = parse_options(args);
        // Only the refusal is checked here; the wording of the message is left open.
        EXPECT_TRUE(std::holds_alternative<Failure>(parsed)) << testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace qv
