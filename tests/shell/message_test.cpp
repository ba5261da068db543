// The program's one-line messages: its name first, control characters escaped, text
// already escaped for a message left as it is.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/message.h"
#include "platform/shown_text.h"

namespace qv {
namespace {

struct LineCase {
    std::string_view text;
    std::string_view line;
};

// clang-format off
constexpr LineCase kLineCases[] = {
    {"saved quovendral-rose.png", "quovendral: saved quovendral-rose.png"},
    {"cannot write a\nb.png",    "quovendral: cannot write a\\nb.png"},
    {"tab\there\x1b[2J",         "quovendral: tab\\there\\x1b[2J"},
    {"c1 \xc2\x85 end",          "quovendral: c1 \\u0085 end"},
    {"ü and … stay",             "quovendral: ü and … stay"},
};
// clang-format on

TEST(Message, NameFirstAndControlCharactersEscaped) {
    for (const auto& c : kLineCases)
        EXPECT_EQ(message_line(c.text), c.line) << c.text;
}

TEST(Message, TextShownForAMessageStaysAsItIs) {
    const std::string long_text(100, 'x');
    for (const std::string_view text :
         {std::string_view("a\nb\x7f\xc2\x9b"), std::string_view(long_text)}) {
        const std::string piece = shown(text);
        EXPECT_EQ(message_line(piece), "quovendral: " + piece) << piece;
    }
}

TEST(Message, CannotWriteNamesTheFileAndTheReason) {
    EXPECT_EQ(cannot_write("out.gif", "No space left on device"),
              "cannot write out.gif: No space left on device");
}

}  // namespace
}  // namespace qv
