// --help and the parser agree: every option the help lists is one the parser knows, and
// takes a value exactly when the help names one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/options.h"

namespace qv {
namespace {

TEST(Help, ListsTheOptionsTheParserKnowsWithTheirValues) {
    std::istringstream help(usage_text());
    for (std::string line; std::getline(help, line);) {
        if (!line.starts_with("  --")) continue;
        // "  --name VALUE  description": the option and its value's name, one space apart,
        // end at the first two spaces.
        const std::string left = line.substr(2, line.find("  ", 2) - 2);
        const std::string name = left.substr(0, left.find(' '));
        const bool takes_value = left != name;
        const std::vector<std::string_view> args{name};
        const auto parsed = parse_options(args);
        if (takes_value) {
            ASSERT_TRUE(std::holds_alternative<Failure>(parsed)) << line;
            EXPECT_EQ(std::get<Failure>(parsed).message,
                      name + " needs a value (see 'quovendral --help')");
        } else {
            EXPECT_TRUE(std::holds_alternative<Options>(parsed))
                << line << ": " << std::get<Failure>(parsed).message;
        }
    }
}

}  // namespace
}  // namespace qv
