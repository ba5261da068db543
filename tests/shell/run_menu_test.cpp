// The selection loop against its trace: which item is highlighted after which keys, what
// Enter and Esc do, and how keys typed during a figure wait their turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menu_screen.h"
#include "tests/core_support/capture.h"
#include "tests/pace/fake_display.h"

namespace qv::test {
namespace {

std::string bar_of(int index) {
    const int X = MenuItemX(std::int16_t(index));
    const int Y = MenuItemY(std::int16_t(index));
    return "Bar " + std::to_string(X - 10) + " " + std::to_string(Y + 18) + " " +
           std::to_string(X + 180) + " " + std::to_string(Y + 80);
}

// The items highlighted in cyan, in order, read off the trace.
std::vector<int> highlighted(const std::vector<std::string>& trace) {
    std::vector<int> items;
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        if (trace[i] != "SetFillStyle 1 3") continue;
        for (int index = 0; index < 10; ++index) {
            if (trace[i + 1] == bar_of(index)) items.push_back(index);
        }
    }
    return items;
}

int count(const std::vector<std::string>& trace, const std::string& line) {
    return int(std::count(trace.begin(), trace.end(), line));
}

struct Walk {
    const char* keys;
    std::vector<int> items;  // every highlight, the first one included
};

class KeyWalk : public testing::TestWithParam<Walk> {};

TEST_P(KeyWalk, HighlightsTheItemsTheKeysSelect) {
    const auto capture = run_program(GetParam().keys);
    EXPECT_EQ(highlighted(capture.trace), GetParam().items);
    EXPECT_EQ(capture.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWalk,
    testing::Values(
        // From 0: Left wraps to 9, Up and Down both reach the other row, Right gives 1.
        Walk{"Left", {0, 9}}, Walk{"Up", {0, 5}}, Walk{"Down", {0, 5}}, Walk{"Right", {0, 1}},
        // From 9: Right wraps to 0, Up and Down give 4; rows join at 4/5.
        Walk{"Left Right", {0, 9, 0}}, Walk{"Left Up", {0, 9, 4}}, Walk{"Left Down", {0, 9, 4}},
        Walk{"Right Right Right Right Right", {0, 1, 2, 3, 4, 5}}, Walk{"Down Left", {0, 5, 4}},
        // Capitals H P K M arrive with the arrows' codes; small letters do nothing.
        Walk{"H", {0, 5}}, Walk{"P", {0, 5}}, Walk{"K", {0, 9}}, Walk{"M", {0, 1}},
        Walk{"h p k m", {0, 0, 0, 0, 0}},
        // 0 followed by a code outside the table (F1, Home) changes nothing.
        Walk{"F1 #0:71 Right", {0, 0, 0, 1}},
        // Any other key removes the highlight and draws it again on the same item.
        Walk{"Space a Tab", {0, 0, 0, 0}}));

// What the display is told the program does: each highlight as a selection, and a
// figure's start and end; a key other than Enter after a figure selects again.
TEST(RunMenu, TellsTheDisplayWhatIsSelectedAndDrawn) {
    const InputEvent right{.code = 0, .extended = 77};
    const InputEvent enter{.code = 13};
    const InputEvent down{.code = 0, .extended = 80};
    DisplayLog log;
    run_program_on(fake_display({.keys = {right, enter, down, enter}, .scheduled = {}}, log), "");
    const std::vector<std::string> expected = {
        "selected Line.1",  "selected Line.2", "drawing Line.2", "drawn Line.2",
        "selected Dough.1", "drawing Dough.1", "drawn Dough.1"};
    EXPECT_EQ(log.activities, expected);
}

TEST(RunMenu, EscAsTheFirstKeyEndsAfterRemovingTheHighlight) {
    const auto capture = run_program("Esc");
    ASSERT_GE(capture.trace.size(), 4u);
    const std::vector<std::string> tail(capture.trace.end() - 4, capture.trace.end());
    // The highlight is painted back to the panel colour, then graphics mode closes.
    const auto removal = lines_between(capture.trace, "ReadKey -> 27", "CloseGraph");
    ASSERT_GE(removal.size(), 3u);
    EXPECT_EQ(removal[1], "SetFillStyle 1 1");
    EXPECT_EQ(removal[2], bar_of(0));
    EXPECT_EQ(capture.trace.back(), "RestoreCrtMode");
    EXPECT_EQ(count(capture.trace, "Bar 0 0 1023 619"), 0) << "the drawing area is untouched";
    EXPECT_EQ(capture.exit_code, 0);
}

TEST(RunMenu, ZeroThenEnterOrEscActsAsEnterOrEsc) {
    const auto enter = run_program("#0:13 Esc");
    EXPECT_EQ(count(enter.trace, "Bar 0 0 1023 619"), 1);
    const auto esc = run_program("#0:27");
    EXPECT_EQ(esc.trace.back(), "RestoreCrtMode");
    EXPECT_EQ(esc.exit_code, 0);
}

TEST(RunMenu, EnterClearsTheDrawingAreaEachTimeAndKeepsTheItem) {
    const auto capture = run_program("Right Enter Enter Esc");
    EXPECT_EQ(count(capture.trace, "Bar 0 0 1023 619"), 2);
    EXPECT_EQ(highlighted(capture.trace), (std::vector<int>{0, 1, 1, 1}));
    // Each clearing comes right after the fill colour is set to black.
    for (std::size_t i = 0; i < capture.trace.size(); ++i) {
        if (capture.trace[i] == "Bar 0 0 1023 619") {
            EXPECT_EQ(capture.trace[i - 1], "SetFillStyle 1 0");
        }
    }
}

TEST(RunMenu, TheRunEndsWhenTheScriptRunsOutHeadless) {
    const auto capture = run_program("Right");
    EXPECT_EQ(capture.exit_code, 0);
    EXPECT_EQ(capture.trace.back(), "ReadKey");
    EXPECT_EQ(count(capture.trace, "CloseGraph"), 0);
}

TEST(RunMenu, CtrlBreakEndsAtTheKeyReadWith255) {
    const auto capture = run_program("Right CtrlBreak Left");
    EXPECT_EQ(capture.exit_code, 255);
    EXPECT_EQ(capture.console, "^C\n");
    EXPECT_EQ(capture.trace.back(), "ReadKey");
    EXPECT_EQ(highlighted(capture.trace), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace qv::test
