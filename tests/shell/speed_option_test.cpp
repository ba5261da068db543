// --speed X: what the speed keys reach, 1/64 to 64, as a number or a fraction, or max;
// anything else is refused with the range in the message.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "shell/options.h"

namespace qv {
namespace {

// The refused rows sit close to the limits: 0.0156 is just below 1/64 = 0.015625, and 64.001 just
// above 64. For a fraction the quotient counts, so 128/2 passes although 128 alone is too large.
struct SpeedCase {
    std::string_view text;
    // "max" is stored as 0, so the typed number "0" has to be refused, and a refusal needs the
    // empty optional rather than a number.
    std::optional<double> speed;  // none: refused
};

// clang-format off
constexpr SpeedCase kSpeedCases[] = {
    {"1",        1},
    {"0.25",     0.25},
    {"1/64",     1.0 / 64},
    {"0.015625", 1.0 / 64},
    {"3/4",      0.75},
    {"64",       64},
    {"128/2",    64},
    {"max",      0},
    {"1/65",     std::nullopt},
    {"0.0156",   std::nullopt},
    {"65",       std::nullopt},
    {"64.001",   std::nullopt},
    {"1e-300",   std::nullopt},
    {"4.9e-324", std::nullopt},
    {"1e400",    std::nullopt},
    {"1/0",      std::nullopt},
    {"0/0",      std::nullopt},
    {"nan",      std::nullopt},
    {"inf",      std::nullopt},
    {"0",        std::nullopt},
    {"-2",       std::nullopt},
    {"1/",       std::nullopt},
    {"/4",       std::nullopt},
    {"1/2/2",    std::nullopt},
    {" 1",       std::nullopt},
    {"",         std::nullopt},
};
// clang-format on

TEST(SpeedOption, TakesWhatTheSpeedKeysReach) {
    for (const auto& c : kSpeedCases) {
        const std::vector<std::string_view> args{"--speed", c.text};
        const auto parsed = parse_options(args);
        // This asks whether a value is present, not whether it is nonzero, so the 0 of "max" goes
        // down the accepting branch.
        if (c.speed) {
            ASSERT_TRUE(std::holds_alternative<Options>(parsed))
                << c.text << ": " << std::get<Failure>(parsed).message;
            // Exact equality works because 1/64 is a power of two: "1/64" and "0.015625" give the
            // same double.
            EXPECT_EQ(std::get<Options>(parsed).speed, *c.speed) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << c.text;
            EXPECT_EQ(message_line(std::get<Failure>(parsed).message),
                      "quovendral: --speed takes a number or a fraction from 1/64 to 64, or "
                      "'max', not '" +
                          std::string(c.text) + "' (see 'quovendral --help')")
                << c.text;
        }
    }
}

}  // namespace
}  // namespace qv
