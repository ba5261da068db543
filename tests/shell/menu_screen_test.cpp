// The start screen: the calls that draw it, and what they leave on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "figures/figures.h"
#include "shell/menu_screen.h"
#include "tests/core_support/capture.h"

namespace qv::test {
namespace {

std::string text_call(int x, int y, std::string_view text) {
    return "OutTextXY " + std::to_string(x) + " " + std::to_string(y) + " \"" + std::string(text) +
           "\"";
}

// The calls of the start-up and menu screen, written out from the screen's layout rules.
std::vector<std::string> expected_start() {
    std::vector<std::string> calls{
        "InstallUserDriver \"SVGA256\" callback -> 11",
        "RegisterBGIdriver SVGA256 -> 11",
        "InitGraph 0 0 \"\"",
        "SetFillStyle 1 1",
        "Bar 0 620 1023 767",
        "SetColor 15",
        "Rectangle 0 620 1023 767",
        "RegisterBGIfont TRIP -> 1",
        "SetTextStyle 1 0 5",
    };
    for (int i = 0; i < 7; ++i) {
        calls.push_back("SetColor " + std::to_string(64 + i));
        calls.push_back(text_call(80, 60 + 70 * i, TitleLines[std::size_t(i)]));
        calls.push_back(text_call(81, 60 + 70 * i, TitleLines[std::size_t(i)]));
    }
    calls.push_back("RegisterBGIfont SCRI -> 5");
    calls.push_back("SetTextStyle 5 0 6");
    for (int i = 0; i < 10; ++i) {
        const int X = 30 + 195 * (i % 5);
        const int Y = 615 + 60 * (i / 5);
        calls.push_back("SetColor 0");
        calls.push_back(text_call(X + 4, Y + 1, MenuItemNames[std::size_t(i)]));
        calls.push_back("SetColor " + std::to_string(40 + i));
        for (int k = 0; k < 4; ++k)
            calls.push_back(text_call(X + k, Y, MenuItemNames[std::size_t(i)]));
    }
    return calls;
}

std::set<int> colours_in(const Framebuffer& screen, int x1, int y1, int x2, int y2) {
    std::set<int> colours;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x)
            colours.insert(screen.at(x, y));
    }
    return colours;
}

TEST(MenuScreen, IsDrawnByTheCallsOfItsLayout) {
    const auto capture = run_program("");
    const auto expected = expected_start();
    ASSERT_GE(capture.trace.size(), expected.size());
    const std::vector<std::string> start(capture.trace.begin(),
                                         capture.trace.begin() + std::ptrdiff_t(expected.size()));
    EXPECT_EQ(start, expected);
}

TEST(MenuScreen, PanelTitlesAndLabelsLandOnTheScreen) {
    const auto screen = run_program("").screen;
    // Border in white, corners included; the panel's inside is blue around the labels.
    for (const auto& [x, y] : {std::pair{0, 620}, {1023, 620}, {0, 767}, {1023, 767}, {500, 620}}) {
        EXPECT_EQ(screen.at(x, y), 15) << x << "," << y;
    }
    EXPECT_EQ(screen.at(5, 700), 1);
    EXPECT_EQ(screen.at(1010, 760), 1);
    // Title line i only uses its own colour, within its rows; the area between is black.
    for (int i = 0; i < 7; ++i) {
        const int y = 60 + 70 * i;
        EXPECT_EQ(colours_in(screen, 0, y + 13, 1023, y + 50), (std::set<int>{0, 64 + i})) << i;
    }
    EXPECT_EQ(colours_in(screen, 0, 0, 1023, 60 + 12), std::set<int>{0});
    EXPECT_EQ(colours_in(screen, 0, 60 + 6 * 70 + 51, 1023, 619), std::set<int>{0});
}

TEST(MenuScreen, LabelColoursFollowTheIndexAndHaveABlackFringe) {
    const auto screen = run_program("Esc").screen;  // no highlight left
    for (int i = 0; i < 10; ++i) {
        const int X = MenuItemX(std::int16_t(i));
        const int Y = MenuItemY(std::int16_t(i));
        const auto colours = colours_in(screen, X - 10, Y + 18, X + 180, std::min(Y + 81, 766));
        EXPECT_EQ(colours, (std::set<int>{0, 1, 40 + i})) << MenuItemNames[std::size_t(i)];
        // The shadow shows one pixel right of the rightmost coloured pixel in some row.
        bool fringe = false;
        for (int y = Y + 26; y <= Y + 61 && !fringe; ++y) {
            for (int x = X + 180; x > X; --x) {
                if (screen.at(x, y) == 40 + i) {
                    fringe = screen.at(x + 1, y) == 0;
                    break;
                }
            }
        }
        EXPECT_TRUE(fringe) << MenuItemNames[std::size_t(i)];
    }
}

TEST(MenuScreen, HighlightBarIsCyanAndNeverTouchesItsNeighbours) {
    const auto screen = run_program("Right Right").screen;  // "Line.3" highlighted
    const int X = MenuItemX(2);
    const int Y = MenuItemY(2);
    for (const auto& [x, y] :
         {std::pair{X - 10, Y + 18}, {X + 180, Y + 18}, {X - 10, Y + 80}, {X + 180, Y + 80}}) {
        EXPECT_EQ(screen.at(x, y), 3) << x << "," << y;
    }
    EXPECT_EQ(screen.at(X - 11, Y + 40), 1);
    EXPECT_EQ(screen.at(X + 181, Y + 40), 1);
    EXPECT_EQ(screen.at(X + 60, Y + 17), 1);
    // The columns between bars stay panel blue in both rows: no label reaches them.
    for (int column = 0; column < 4; ++column) {
        const int gap = 30 + 195 * column + 181;
        EXPECT_EQ(colours_in(screen, gap, 621, gap + 3, 766), std::set<int>{1}) << column;
    }
    EXPECT_EQ(colours_in(screen, 1, 621, 19, 766), std::set<int>{1});
    EXPECT_EQ(colours_in(screen, 991, 621, 1022, 766), std::set<int>{1});
}

TEST(MenuScreen, TitleLinesAreGoneAfterTheFirstEnter) {
    // After Enter and a move, the drawing area holds the figure and nothing else.
    const auto screen = run_program("Enter Right").screen;
    const auto alone = capture_calls(DrawLine1).screen;
    for (int y = 0; y <= 619; ++y) {
        ASSERT_TRUE(std::ranges::equal(screen.row(y), alone.row(y))) << "row " << y;
    }
}

}  // namespace
}  // namespace qv::test
