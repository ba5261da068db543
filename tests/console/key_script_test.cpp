// Key scripts: how words become the values ReadKey hands out.
#include "platform/console/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<ScriptKey> keys_of(std::string_view script) {
    auto parsed = parse_key_script(script);
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptKey>>(parsed)) << script;
    return std::get<std::vector<ScriptKey>>(parsed);
}

TEST(KeyScript, AnyWhitespaceSeparatesKeys) {
    const std::vector<ScriptKey> expected{{.code = 13}, {.code = 0}, {.code = 77}, {.code = 27}};
    for (const std::string_view script : {"Enter Right Esc", "Enter\nRight\nEsc",
                                          "\tEnter\tRight  Esc\n", "Enter\r\nRight\vEsc\f"}) {
        EXPECT_EQ(keys_of(script), expected) << script;
    }
    EXPECT_TRUE(keys_of(" \n\t ").empty());
}

struct Mistyped {
    std::string_view token;
    std::string_view suggestion;  // empty: none
};

TEST(KeyScript, AWrongCaseNamesTheKeyMeant) {
    // clang-format off
    const Mistyped cases[] = {
        {"enter", "Enter"}, {"ESC", "Esc"}, {"rIGHT", "Right"}, {"f10", "F10"},
        {"ctrlbreak", "CtrlBreak"}, {"Ente", ""}, {"#300", ""},
    };
    // clang-format on
    for (const auto& [token, suggestion] : cases) {
        const auto parsed = parse_key_script(std::string("Up ") + std::string(token));
        const auto* error = std::get_if<KeyScriptError>(&parsed);
        ASSERT_NE(error, nullptr) << token;
        EXPECT_EQ(error->token, token);
        EXPECT_EQ(error->suggestion, suggestion) << token;
    }
    // A single letter is that character in either case, never a key name.
    EXPECT_EQ(keys_of("h H"), (std::vector<ScriptKey>{{.code = 'h'}, {.code = 'H'}}));
}

}  // namespace
}  // namespace qv
