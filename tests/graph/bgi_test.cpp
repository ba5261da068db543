// The graphics library's own rules: driver installation and detection, graphics mode
// that is not open, the current position, and what each drawing call leaves behind.
#include <gtest/gtest.h>

#include "platform/graph/bgi.h"
#include "tests/core_support/capture.h"

namespace qv::test {
namespace {

// Lives outside the tests, so its value carries over between runs of the body; the test that
// checks it sets it to zero first.
int detections = 0;
// The 4 returned here must come back as the mode once InitGraph has run.
std::int16_t CountingDetect() {
    ++detections;
    return 4;
}

TEST(Bgi, DetectionAsksTheInstalledCallbackOnceAndOpensItsMode) {
    detections = 0;
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    // Installation comes before registration because registering the driver alone fails, as the
    // next test shows. Both calls give 11, and InitGraph must replace the zero in driver with that
    // same number.
    const auto capture = run_headless([&] {
        EXPECT_EQ(InstallUserDriver("SVGA256", CountingDetect), 11);
        EXPECT_EQ(RegisterBGIdriver(kSvga256DriverImage), 11);
        InitGraph(driver, mode, "");
        SetColor(7);
        Line(0, 0, 3, 0);
    });
    EXPECT_EQ(detections, 1);
    EXPECT_EQ(driver, 11);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(capture.exit_code, -1) << capture.console;
    // Column 3 is the line's last point, so this also requires that Line draws its end point.
    EXPECT_EQ(capture.screen.at(3, 0), 7);
}

TEST(Bgi, RegisteringADriverBeforeItsInstallationFindsNoEntry) {
    const auto capture = run_headless([] { EXPECT_LT(RegisterBGIdriver(kSvga256DriverImage), 0); });
    EXPECT_EQ(capture.trace, (std::vector<std::string>{"RegisterBGIdriver SVGA256 -> -3"}));
}

TEST(Bgi, DrawingWithoutGraphicsModeEndsTheProgramWithTheErrorLine) {
    // Nothing installed: InitGraph cannot open anything, and the first drawing call ends.
    const auto capture = run_headless([] {
        std::int16_t driver = 0;
        std::int16_t mode = 0;
        InitGraph(driver, mode, "");
        // InitGraph returns normally even though it opened nothing, so the failure surfaces only
        // here. The call must still be the last trace entry, which means it is recorded before the
        // program ends.
        SetFillStyle(1, 1);
        ADD_FAILURE() << "the program should have ended";
    });
    EXPECT_EQ(capture.exit_code, 1);
    EXPECT_EQ(capture.console, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_EQ(capture.trace.back(), "SetFillStyle 1 1");
}

TEST(Bgi, CurrentPositionFollowsLineToAndLineRelButNotLine) {
    const auto capture = capture_calls([] {
        SetColor(9);
        MoveTo(2, 2);
        LineRel(3, 0);  // to (5, 2)
        // Had this moved the position to (0, 4), the next LineTo would slant from there to (5, 6)
        // and leave (5, 3) to (5, 5) blank, failing the column check below.
        Line(0, 0, 0, 4);
        LineTo(5, 6);    // from (5, 2)
        LineRel(-5, 0);  // from (5, 6) to (0, 6)
    });
    const auto& screen = capture.screen;
    for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(screen.at(x, 2), 9) << x;
    for (int y = 2; y <= 6; ++y)
        EXPECT_EQ(screen.at(5, y), 9) << y;
    for (int x = 0; x <= 5; ++x)
        EXPECT_EQ(screen.at(x, 6), 9) << x;
    for (int y = 0; y <= 4; ++y)
        EXPECT_EQ(screen.at(0, y), 9) << y;
    EXPECT_EQ(screen.at(1, 3), 0);
}

TEST(Bgi, BarUsesTheFillColourAndRectangleAndTextTheDrawingColour) {
    const auto capture = capture_calls([] {
        SetColor(15);
        SetFillStyle(1, 3);
        Bar(10, 10, 12, 12);
        Rectangle(20, 20, 22, 22);
        SetTextStyle(RegisterBGIfont(kScriptFontImage), 0, 6);
        OutTextXY(100, 100, "Rose");
    });
    EXPECT_EQ(capture.screen.at(11, 11), 3);
    EXPECT_EQ(capture.screen.at(20, 22), 15);
    // The centre stays 0 because Rectangle draws only the outline, while Bar fills its centre.
    EXPECT_EQ(capture.screen.at(21, 21), 0);
    // The bar and rectangle lie outside the counted area, so only the text can add to this count.
    int text_pixels = 0;
    for (int y = 100; y < 200; ++y) {
        for (int x = 100; x < 300; ++x)
            text_pixels += capture.screen.at(x, y) == 15;
    }
    EXPECT_GT(text_pixels, 100);
}

TEST(Bgi, FontsAreNumberedByTheIdentifierInTheirImage) {
    const auto capture = capture_calls([] {
        // Triplex gives 1 and script 5 though registered one after the other, so the numbers do
        // not follow registration order.
        EXPECT_EQ(RegisterBGIfont(kTriplexFontImage), 1);
        EXPECT_EQ(RegisterBGIfont(kScriptFontImage), 5);
        EXPECT_LT(RegisterBGIfont(BgiImage{"NONE"}), 0);
    });
    EXPECT_EQ(capture.trace,
              (std::vector<std::string>{"RegisterBGIfont TRIP -> 1", "RegisterBGIfont SCRI -> 5",
                                        "RegisterBGIfont NONE -> -13"}));
}

}  // namespace
}  // namespace qv::test
