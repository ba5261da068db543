// The built program, run as a user runs it: exit codes, console lines, option errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/run_quovendral.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

TEST(ExitCodes, EscEndsWithZeroAndSaysNothing) {
    const TempDir dir;
    const auto result = run_quovendral({"--headless", "--keys", "Right Esc"}, dir);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

// The Esc after CtrlBreak would end the run with 0 if it were read, so 255 also shows that the
// break ended the run first.
TEST(ExitCodes, CtrlBreakEndsWith255AfterSayingCaret) {
    const TempDir dir;
    const auto result = run_quovendral({"--headless", "--keys", "Right CtrlBreak Esc"}, dir);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, "^C\n");
}

TEST(ExitCodes, NoDisplayGivesTheGraphicsErrorAndOne) {
    const TempDir dir;
    ProcessOptions options;
    // No display of any kind.
    options.environment = {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"XDG_RUNTIME_DIR", std::nullopt}};
    // The picture's path lies in the directory whose entries are counted below, so a partly
    // written file beside it would be noticed too.
    const auto shot = dir.path() / "never.png";
    const auto result =
        run_quovendral({"--keys", "Esc", "--screenshot", shot.string()}, dir, options);
    EXPECT_EQ(result.exit_code, 1);
    // The graphics error goes to standard output and the advice to standard error. Both are
    // compared whole, so an extra line on either fails.
    EXPECT_EQ(result.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_EQ(result.err, "quovendral: no display found; use --headless to run without a window\n")
        << "one line of advice beside the graphics error";
    EXPECT_FALSE(std::filesystem::exists(shot)) << "nothing was drawn, so nothing is saved";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2)  // the child's captured stdout and stderr only
        << "no temporary file is left behind";
}

// One rejected command line. `says` is searched for as a fragment, so a row can name just the part
// of the message it is about.
struct BadInput {
    std::vector<std::string> args;
    std::string says;  // part of the one-line error

    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. Each
    // argument is cut to 40 characters because one row passes 100 KiB.
    friend void PrintTo(const BadInput& input, std::ostream* out) {
        for (const auto& arg : input.args)
            *out << '[' << arg.substr(0, 40) << "] ";
    }
};

class BadInputs : public testing::TestWithParam<BadInput> {};

// Holds for every row alike: a bad command line exits with 2, unlike the graphics error's 1,
// prints nothing on standard output and exactly one newline on standard error.
TEST_P(BadInputs, AreRejectedWithOneLineAndTwo) {
    const TempDir dir;
    const auto result = run_quovendral(GetParam().args, dir);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Whatever the input held, the line carries no control character to the terminal.
    EXPECT_TRUE(std::ranges::none_of(std::string_view(result.err).substr(0, result.err.size() - 1),
                                     [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        << result.err;
    // The limit matters for the 100 KiB key, which the message must cut to 60 characters and an
    // ellipsis.
    EXPECT_LT(result.err.size(), 300u);
}

// Several rows sit just outside a limit: scale 0 and 9 around 1 to 8, speed 1/65 below 1/64,
// autoplay 0.09 and 3601 around 0.1 to 3600. An empty value after `=` is quoted as '', while an
// option that ends the line needs a value. The key with \xc2\x9b is written as two literals
// because the hexadecimal escape would otherwise swallow the 2. Both of its bytes lie above 0x7f
// and pass the byte check, so the expected text itself demands the escaped form.
INSTANTIATE_TEST_SUITE_P(
    Options, BadInputs,
    testing::Values(BadInput{{"--fast"}, "unknown option '--fast'"},
                    BadInput{{"--headless", "--keys"}, "--keys needs a value"},
                    BadInput{{"--headless", "--keys", "Enter Ente Esc"}, "bad key 'Ente'"},
                    BadInput{{"--headless", "--keys", "#256"}, "bad key '#256'"},
                    BadInput{{"--headless", "--keys", "#0:x"}, "bad key '#0:x'"},
                    BadInput{{"--scale", "0"}, "--scale takes a whole number"},
                    BadInput{{"--scale", "9"}, "from 1 to 8, not '9'"},
                    BadInput{{"--headless", "--keys", "enter"}, "did you mean 'Enter'?"},
                    BadInput{{"--headless", "--keys", "Right ctrlbreak"},
                             "bad key 'ctrlbreak' in --keys; did you mean 'CtrlBreak'?"},
                    BadInput{{"--x\x1b[2J"}, "unknown option '--x\\x1b[2J'"},
                    BadInput{{"--headless", "--keys", "Enter\nRihgt"}, "bad key 'Rihgt'"},
                    BadInput{{"--keys",
                              "Left \xc2\x9b"
                              "2J"},
                             "bad key '\\u009b2J'"},
                    BadInput{{"--headless", "--keys", std::string(100 * 1024, 'x')},
                             "bad key '" + std::string(60, 'x') + "…' in --keys"},
                    BadInput{{"--speed", "0"},
                             "--speed takes a number or a fraction from 1/64 to 64"},
                    BadInput{{"--speed", "-2"}, "from 1/64 to 64, or 'max', not '-2'"},
                    BadInput{{"--speed", "fast"}, "from 1/64 to 64, or 'max', not 'fast'"},
                    BadInput{{"--speed", "nan"}, "from 1/64 to 64, or 'max', not 'nan'"},
                    BadInput{{"--speed", "1/65"}, "from 1/64 to 64, or 'max', not '1/65'"},
                    BadInput{{"--speed", "1e-300"}, "from 1/64 to 64, or 'max', not '1e-300'"},
                    BadInput{{"--speed"}, "--speed needs a value"},
                    BadInput{{"--autoplay", "0.09"},
                             "--autoplay takes a number of seconds from 0.1 to 3600, not '0.09'"},
                    BadInput{{"--headless", "--autoplay", "3601"}, "from 0.1 to 3600, not '3601'"},
                    BadInput{{"--autoplay", "0"}, "from 0.1 to 3600, not '0'"},
                    BadInput{{"--autoplay", "-5"}, "from 0.1 to 3600, not '-5'"},
                    BadInput{{"--autoplay", "inf"}, "from 0.1 to 3600, not 'inf'"},
                    BadInput{{"--autoplay", "2s"}, "from 0.1 to 3600, not '2s'"},
                    BadInput{{"--autoplay", " 2"}, "from 0.1 to 3600, not ' 2'"},
                    BadInput{{"--autoplay="}, "from 0.1 to 3600, not ''"},
                    BadInput{{"--headless", "--autoplay"}, "--autoplay needs a value"},
                    BadInput{{"--record="}, "--record needs a file name"},
                    BadInput{{"--headless=yes"}, "--headless takes no value"},
                    BadInput{{"menu"}, "unexpected argument 'menu'"},
                    BadInput{{"--headless", "--show", "Tulips"},
                             "Line.1, Line.2, Line.3, Line.4, Line.5, Rose, Dough.1, Dough.2, "
                             "Mirror, Flowers), not 'Tulips'"},
                    BadInput{{"--headless", "--screenshot", "/nonexistent/dir/menu.png"},
                             "cannot write /nonexistent/dir/menu.png"},
                    BadInput{{"--headless", "--trace", "/nonexistent/dir/trace.txt"},
                             "cannot write /nonexistent/dir/trace.txt"}));

// Only the beginnings are compared, so the help text and the version number can change without
// touching this test. Neither run is given --headless or any keys.
TEST(ExitCodes, HelpAndVersionAnswerAndEnd) {
    const TempDir dir;
    const auto help = run_quovendral({"--help"}, dir);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quovendral")) << help.out;
    const auto version = run_quovendral({"--version"}, dir);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(version.out.starts_with("quovendral ")) << version.out;
}

// The trace could be written and comes first on the command line; only the picture's directory is
// missing. A program that created its outputs one by one would leave the trace behind, so its
// absence shows that a refused output leaves nothing of the others.
TEST(ExitCodes, AnUnwritableOutputStopsTheRunBeforeItStarts) {
    const TempDir dir;
    const auto trace = dir.path() / "trace.txt";
    const auto result = run_quovendral({"--headless", "--keys", "Esc", "--trace", trace.string(),
                                        "--screenshot", "/nonexistent/a.png"},
                                       dir);
    // The same code as for a bad option, although each option here is well formed.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(trace));
}

}  // namespace
}  // namespace qv::test
