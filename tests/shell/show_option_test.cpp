// --show NAME: the figure named is selected and drawn by the keys a user would press.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/options.h"

namespace qv {
namespace {

// Taking the vector by value lets a test pass a braced list. The list is gone on return, but the
// views in it point at string literals, which live on.
Expected<Options> parse(std::vector<std::string_view> args) {
    return parse_options(args);
}

// std::get throws if the text is not a valid script, so a misspelt key name fails the test instead
// of being compared.
std::vector<ScriptKey> script(std::string_view text) {
    return std::get<std::vector<ScriptKey>>(parse_key_script(text));
}

struct ShowCase {
    std::vector<std::string_view> args;
    int rights;             // the item's index: Right pressed that often from Line.1
    std::string_view then;  // the keys after Enter
};

class ShowStartsWith : public testing::TestWithParam<ShowCase> {};

// The expected script is spelt out as text and parsed, so keys are compared, not spelling. The
// Flowers row gives nine Rights, Enter, then Esc.
TEST_P(ShowStartsWith, TheKeysThatSelectAndDrawTheFigure) {
    const auto parsed = parse(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<Failure>(parsed).message;
    std::string same_as;
    for (int i = 0; i < GetParam().rights; ++i)
        same_as += "Right ";
    same_as += "Enter ";
    // The keys from --keys follow the selection even where --keys comes first on the command line:
    // the dOUGH.1 row gives six Rights, Enter, Down, Enter.
    same_as += GetParam().then;
    EXPECT_EQ(start_script(std::get<Options>(parsed)), script(same_as));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, ShowStartsWith, testing::Values(
    ShowCase{{"--show", "Line.1"},                           0, ""},
    ShowCase{{"--show=line.2"},                              1, ""},
    ShowCase{{"--show", "MIRROR"},                           8, ""},
    ShowCase{{"--show", "Flowers", "--keys", "Esc"},         9, "Esc"},
    ShowCase{{"--keys", "Down Enter", "--show", "dOUGH.1"},  6, "Down Enter"},
    ShowCase{{"--show", "Rose", "--show", "Line.5"},         4, ""}));
// clang-format on

TEST(Show, AnUnknownNameIsRefusedNamingAllTen) {
    // "Line1" lacks the dot and "Rose " has a space too many: a name must match whole, with only
    // its case ignored.
    for (const std::string_view name : {"Line.6", "Line1", "", "Rose "}) {
        const auto parsed = parse({"--show", name});
        ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << name;
        const auto& message = std::get<Failure>(parsed).message;
        // The list is searched for as one piece, so the order of the names and their separators
        // are fixed too.
        EXPECT_NE(message.find("Line.1, Line.2, Line.3, Line.4, Line.5, Rose, Dough.1, Dough.2, "
                               "Mirror, Flowers"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(std::string("not '").append(name).append("'")), std::string::npos)
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(Show, WithoutItTheScriptIsTheKeysAlone) {
    // No Right or Enter may be added when no figure is named.
    const auto parsed = parse({"--keys", "Up Enter"});
    EXPECT_EQ(start_script(std::get<Options>(parsed)), script("Up Enter"));
}

TEST(Show, NeedsAName) {
    // --show is the last argument here, so there is nothing to take as its value.
    EXPECT_TRUE(std::holds_alternative<Failure>(parse({"--show"})));
}

}  // namespace
}  // namespace qv
