// Screenshots and trace files written by the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graph/palette.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Checks the file's palette and raw indices, not just the resulting colours, so a picture that
// looks right but was renumbered would fail.
TEST(Screenshot, KeepsThePaletteAndEveryIndex) {
    const TempDir dir;
    const auto shot = dir.path() / "menu.png";
    const auto result =
        run_quovendral({"--headless", "--keys", "Right Right", "--screenshot", shot.string()}, dir);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto image = read_indexed_png(shot);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    // The display's palette up to the highest index on the screen.
    const auto& palette = vga_palette_8bit();
    ASSERT_FALSE(image.palette.empty());
    // Also guards the comparison below, which takes as many entries from the display's palette as
    // the image has.
    ASSERT_LE(image.palette.size(), palette.size());
    // The palette stops right after the highest index in use. The white border checked below has
    // index 15, so at least 16 entries are needed.
    EXPECT_EQ(image.palette.size(), std::size_t(*std::ranges::max_element(image.indices)) + 1);
    EXPECT_TRUE(std::equal(image.palette.begin(), image.palette.end(), palette.begin()));
    // "Line.3" is highlighted: the corners of its bar are cyan, the panel's border white.
    EXPECT_EQ(image.at(410, 633), 3);
    // The opposite corner of the same bar, drawn as "Bar 410 633 600 695": both corners belong to
    // it. The next check, at x = 20, falls on an entry that is not highlighted.
    EXPECT_EQ(image.at(600, 695), 3);
    EXPECT_EQ(image.at(20, 633), 1);
    EXPECT_EQ(image.at(0, 767), 15);
    EXPECT_EQ(image.at(512, 5), 0);
}

// Three endings: the Esc key, a script that runs out, and Ctrl-Break. Either exit code is
// accepted, since only the picture matters here.
TEST(Screenshot, IsWrittenHoweverTheRunEnds) {
    for (const std::string keys : {"Esc", "Right", "Right CtrlBreak"}) {
        // A new directory for each ending, so that a picture left by the previous one cannot pass
        // for this one's.
        const TempDir dir;
        const auto shot = dir.path() / "end.png";
        const auto result =
            run_quovendral({"--headless", "--keys", keys, "--screenshot", shot.string()}, dir);
        EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 255) << keys;
        // The menu's bars start 195 pixels apart: 20, 215, 410. One Right highlights the second,
        // giving 3 at x = 215; with Esc alone the highlight never gets there and the pixel stays
        // 1.
        EXPECT_EQ(read_indexed_png(shot).at(215, 633), keys == "Esc" ? 1 : 3) << keys;
    }
}

TEST(Screenshot, AFailedRunLeavesAnEarlierFileAlone) {
    const TempDir dir;
    const auto shot = dir.path() / "menu.png";
    std::ofstream(shot) << "earlier";
    // The directory "no" does not exist, so the trace cannot be created. The failure must come
    // before the screenshot's old content is touched.
    const auto result = run_quovendral({"--headless", "--screenshot", shot.string(), "--trace",
                                        (dir.path() / "no" / "t").string()},
                                       dir);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(read_text(shot), "earlier");
}

// Compares two separate runs, so it also relies on the same keys giving the same trace each time.
TEST(Trace, TheFileHoldsWhatStandardOutputShows) {
    const TempDir dir;
    const auto file = dir.path() / "trace.txt";
    const auto to_file =
        run_quovendral({"--headless", "--keys", "Right Right", "--trace", file.string()}, dir);
    const auto to_stdout =
        run_quovendral({"--headless", "--keys", "Right Right", "--trace", "-"}, dir);
    ASSERT_EQ(to_file.exit_code, 0);
    ASSERT_EQ(to_stdout.exit_code, 0);
    EXPECT_EQ(read_text(file), to_stdout.out);
    EXPECT_TRUE(to_stdout.out.starts_with("InstallUserDriver \"SVGA256\" callback -> 11\n"));
    // The highlighted entry is drawn last: its bar, the text once in colour 0 as a shadow, then
    // four times in colour 42 at x = 420 to 423, which thickens it. The closing read has no key
    // code because the script is used up.
    EXPECT_TRUE(
        to_stdout.out.ends_with("SetFillStyle 1 3\n"
                                "Bar 410 633 600 695\n"
                                "SetColor 0\n"
                                "OutTextXY 424 616 \"Line.3\"\n"
                                "SetColor 42\n"
                                "OutTextXY 420 615 \"Line.3\"\n"
                                "OutTextXY 421 615 \"Line.3\"\n"
                                "OutTextXY 422 615 \"Line.3\"\n"
                                "OutTextXY 423 615 \"Line.3\"\n"
                                "ReadKey\n"))
        << to_stdout.out.substr(to_stdout.out.size() - 400);
}

// Eight Rights and an Enter reach Mirror from the menu's start. The option must leave the same
// trace as those keys, key reads included, before the script's own Left and Enter follow.
TEST(Show, DrawsTheFigureAsTheKeysWouldAndGoesOnWithTheScript) {
    const TempDir dir;
    const auto shown = run_quovendral(
        {"--headless", "--show", "mirror", "--keys", "Left Enter", "--trace", "-"}, dir);
    const auto typed = run_quovendral(
        {"--headless", "--keys", "Right Right Right Right Right Right Right Right Enter Left Enter",
         "--trace", "-"},
        dir);
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    ASSERT_EQ(typed.exit_code, 0) << typed.err;
    EXPECT_EQ(shown.out, typed.out) << "the same calls and the same key reads";
    std::size_t enters = 0;
    // The newline in the pattern keeps a longer code that begins with 13 from being counted. 13 is
    // the code of Enter.
    for (auto at = shown.out.find("ReadKey -> 13\n"); at != std::string::npos;
         at = shown.out.find("ReadKey -> 13\n", at + 1)) {
        ++enters;
    }
    EXPECT_EQ(enters, 2u) << "Mirror drawn at the start, then Dough.2 from the script";
}

}  // namespace
}  // namespace qv::test
