// The program in a real window on a private X server: what the server shows for the
// window at every scale and in fullscreen (with and without a window manager), the codes
// that typed keys arrive as, Ctrl-Break, closing the window, and losing the display.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/backends/screen_view.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"
#include "tests/support/window_manager.h"
#include "tests/support/x11_window.h"
#include "tests/support/xvfb_server.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a slow sanitizer build to start, draw the menu and handle a few keys;
// only a failing test waits this long.
constexpr auto kPatience = 30s;

// The screen as the headless run saves it after the same keys.
IndexedImage headless_screenshot(const std::string& keys, const TempDir& dir) {
    const auto file = dir.path() / "headless.png";
    std::vector<std::string> args{"--headless", "--screenshot", file.string()};
    if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
    const ProcessResult result = run_quovendral(args, dir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return read_indexed_png(file);
}

// The trace of a headless run after the same keys, written into `dir`.
std::filesystem::path headless_trace_in(const std::string& keys, const TempDir& dir) {
    const auto file = dir.path() / "headless.txt";
    const ProcessResult result =
        run_quovendral({"--headless", "--keys", keys, "--trace", file.string()}, dir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return file;
}

// Where the window's picture differs from the screenshot shown as a window of any size
// shows it: at the largest whole scale that fits, centred, on black.
std::optional<std::string> placed_difference(const RgbImage& shown, const IndexedImage& expected) {
    const int scale =
        std::max(1, std::min(shown.width / expected.width, shown.height / expected.height));
    const int left = (shown.width - expected.width * scale) / 2;
    const int top = (shown.height - expected.height * scale) / 2;
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const int px = x - left;
            const int py = y - top;
            const bool inside =
                px >= 0 && py >= 0 && px < expected.width * scale && py < expected.height * scale;
            const Rgb want =
                inside ? expected.palette[expected.at(px / scale, py / scale)] : Rgb{0, 0, 0};
            const Rgb got = shown.at(x, y);
            if (got == want) continue;
            if (count++ == 0) {
                first << "first at (" << x << ", " << y << ") of " << shown.width << "x"
                      << shown.height << ": shown " << int(got.r) << "," << int(got.g) << ","
                      << int(got.b) << ", expected " << int(want.r) << "," << int(want.g) << ","
                      << int(want.b);
            }
        }
    }
    if (count == 0) return std::nullopt;
    return std::to_string(count) + " pixels differ, " + first.str();
}

// The screenshot as a window of width x height shows it, made by the window's own scaler
// (fit_view, draw_view) from the headless screen: the reference for every size.
RgbImage scaler_view(const IndexedImage& screenshot, int width, int height) {
    Framebuffer screen(screenshot.width, screenshot.height);
    for (int y = 0; y < screenshot.height; ++y) {
        for (int x = 0; x < screenshot.width; ++x)
            screen.plot(x, y, screenshot.at(x, y));
    }
    std::array<std::uint32_t, 256> texels{};
    // The PNG's palette holds as many colours as it needs.
    for (std::size_t i = 0; i < std::min(texels.size(), screenshot.palette.size()); ++i) {
        const Rgb c = screenshot.palette[i];
        texels[i] = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    }
    const ScreenView view = fit_view(width, height, screen.width(), screen.height());
    std::vector<std::uint32_t> picture(std::size_t(view.shown.w) * std::size_t(view.shown.h));
    draw_view(screen, {0, 0, screen.width(), screen.height()}, texels,
              {picture.data(), view.shown.w * 4, view.shown.w, view.shown.h}, view);
    RgbImage shown{width, height, std::vector<Rgb>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < view.shown.h; ++y) {
        for (int x = 0; x < view.shown.w; ++x) {
            const std::uint32_t p = picture[std::size_t(y) * std::size_t(view.shown.w) + x];
            shown.pixels[std::size_t(view.shown.y + y) * std::size_t(width) + view.shown.x + x] =
                Rgb{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
        }
    }
    return shown;
}

// Where the window differs from what the scaler makes of the screenshot at its size.
std::optional<std::string> scaled_difference(const RgbImage& shown, const IndexedImage& expected) {
    const RgbImage want = scaler_view(expected, shown.width, shown.height);
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (shown.at(x, y) == want.at(x, y)) continue;
            if (count++ == 0) first << "first at (" << x << ", " << y << ")";
        }
    }
    if (count == 0) return std::nullopt;
    return std::to_string(count) + " pixels of " + std::to_string(shown.width) + "x" +
           std::to_string(shown.height) + " differ from the scaler's picture, " + first.str();
}

// Where the window's picture differs from the screenshot with every pixel made a
// scale x scale block, or nothing when they are the same.
std::optional<std::string> difference(const RgbImage& shown, const IndexedImage& expected,
                                      int scale) {
    if (shown.width != expected.width * scale || shown.height != expected.height * scale) {
        std::ostringstream text;
        text << "window is " << shown.width << "x" << shown.height << ", expected "
             << expected.width * scale << "x" << expected.height * scale;
        return text.str();
    }
    return placed_difference(shown, expected);  // of that size, it is at that scale
}

// The trace's ReadKey results, in order.
std::vector<int> read_keys(const std::string& trace) {
    std::vector<int> codes;
    std::istringstream lines(trace);
    const std::string prefix = "ReadKey -> ";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix)) codes.push_back(std::stoi(line.substr(prefix.size())));
    }
    return codes;
}

class WindowTest : public testing::Test {
  protected:
    explicit WindowTest(int screen_width = 1280, int screen_height = 1024,
                        std::vector<std::string> server_options = {})
        : screen_width_(screen_width),
          screen_height_(screen_height),
          server_options_(std::move(server_options)) {}

    void SetUp() override {
        std::string why_not;
        server_ = XvfbServer::start(screen_width_, screen_height_, why_not, server_options_);
        if (!server_) GTEST_SKIP() << "Xvfb cannot be started, no window tests: " << why_not;
    }

    // Starts the program on the test's X server, tracing to its standard output.
    void start(std::vector<std::string> args) {
        ProcessOptions options;
        options.argv = {QUOVENDRAL_BINARY};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        // Xlib keeps a few allocations to the end; the headless runs check the program's
        // own memory.
        options.environment = {{"DISPLAY", server_->display()}, {"LSAN_OPTIONS", "detect_leaks=0"}};
        options.stdout_path = dir_.path() / "stdout.txt";
        options.stderr_path = dir_.path() / "stderr.txt";
        // Pictures the user asks for land in the folder the program starts in.
        options.working_dir = dir_.path();
        program_ = std::make_unique<ChildProcess>(options);
        window_ = X11Window::find(server_->display(), "quovendral", kPatience);
        ASSERT_TRUE(window_) << "no window appeared; the program said: " << err();
    }

    // Waits until the window shows the screenshot (the program handles keys in its own
    // time); fails with the last difference seen if it never does.
    void expect_window_shows(const IndexedImage& expected, int scale) {
        expect_eventually(
            [&](const RgbImage& shown) { return difference(shown, expected, scale); });
    }

    // The same for a window of the given size, or of any size, placed as the window
    // places its picture.
    void expect_window_shows_placed(const IndexedImage& expected,
                                    std::optional<std::pair<int, int>> size = std::nullopt) {
        expect_eventually([&](const RgbImage& shown) -> std::optional<std::string> {
            if (size && (shown.width != size->first || shown.height != size->second)) {
                return "window is " + std::to_string(shown.width) + "x" +
                       std::to_string(shown.height) + ", expected " + std::to_string(size->first) +
                       "x" + std::to_string(size->second);
            }
            return placed_difference(shown, expected);
        });
    }

    // The same for the scaler's picture at the window's size (of the given size, if any).
    void expect_window_shows_scaled(const IndexedImage& expected,
                                    std::optional<std::pair<int, int>> size = std::nullopt) {
        expect_eventually([&](const RgbImage& shown) -> std::optional<std::string> {
            if (size && (shown.width != size->first || shown.height != size->second)) {
                return "window is " + std::to_string(shown.width) + "x" +
                       std::to_string(shown.height) + ", expected " + std::to_string(size->first) +
                       "x" + std::to_string(size->second);
            }
            return scaled_difference(shown, expected);
        });
    }

    template <typename Check>
    void expect_eventually(const Check& check) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::optional<std::string> last;
        do {
            try {
                last = check(window_->capture());
            } catch (const std::exception& error) {
                last = error.what();
            }
            if (!last) return;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "the window never showed the headless screen: " << *last;
    }

    // Starts a window manager on the test's server, or skips the test saying why.
    void start_window_manager() {
        std::string why_not;
        manager_ = WindowManager::start(server_->display(), why_not);
        if (!manager_) GTEST_SKIP() << "no window manager, no test under one: " << why_not;
    }

    // Waits until the window's title is `title`; false if it never is.
    bool title_becomes(const std::string& title) const {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::optional<std::string> last;
        while (std::chrono::steady_clock::now() < deadline) {
            last = window_->title();
            if (last == title) return true;
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "the title never became \"" << title << "\"; last \""
                      << last.value_or("(none)") << "\"";
        return false;
    }

    std::optional<int> exit_code() { return program_->wait_for_exit(kPatience); }
    std::string out() const { return read_text(dir_.path() / "stdout.txt"); }
    std::string err() const { return read_text(dir_.path() / "stderr.txt"); }

    const TempDir dir_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<WindowManager> manager_;
    std::unique_ptr<ChildProcess> program_;
    std::optional<X11Window> window_;

  private:
    int screen_width_;
    int screen_height_;
    std::vector<std::string> server_options_;
};

TEST_F(WindowTest, ShowsWhatTheHeadlessRunDraws) {
    const IndexedImage expected = headless_screenshot("Right Right", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--trace", "-"}));
    ASSERT_TRUE(window_->type({"Right", "Right"}));
    expect_window_shows(expected, 1);

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_F(WindowTest, DrawsItsPictureAgainWhenUncovered) {
    const IndexedImage expected = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    expect_window_shows(expected, 1);

    // The program sends no new frame while it waits for a key: the window must repaint
    // from what it was last given.
    ASSERT_TRUE(window_->remap());
    expect_window_shows(expected, 1);

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

// How the picture reaches the server: in memory shared with it, or through the connection
// where the server has no such memory; at scale 1 and 2. A present sends only the parts
// that changed, each converted on its own, or filled by the server where it is all of one
// colour (the cleared drawing area); an exposure after them draws all of it again.
struct PictureWay {
    const char* name;
    int screen_width;
    int screen_height;
    bool shared_memory;
    int scale;
};

class PictureWayTest : public WindowTest, public testing::WithParamInterface<PictureWay> {
  protected:
    PictureWayTest()
        : WindowTest(GetParam().screen_width, GetParam().screen_height,
                     GetParam().shared_memory ? std::vector<std::string>{}
                                              : std::vector<std::string>{"-extension", "MIT-SHM"}) {
    }
};

TEST_P(PictureWayTest, ChangedPartsAndRedrawsShowWhatTheHeadlessRunDraws) {
    const int scale = GetParam().scale;
    const IndexedImage menu = headless_screenshot("", dir_);
    const IndexedImage moved = headless_screenshot("Right Right", dir_);
    const IndexedImage drawn = headless_screenshot("Right Right Enter", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", std::to_string(scale), "--speed", "max"}));
    expect_window_shows(menu, scale);
    ASSERT_TRUE(window_->type({"Right", "Right"}));
    expect_window_shows(moved, scale);

    ASSERT_TRUE(window_->remap());
    expect_window_shows(moved, scale);

    ASSERT_TRUE(window_->type({"Return"}));
    expect_window_shows(drawn, scale);
    ASSERT_TRUE(window_->remap());
    expect_window_shows(drawn, scale);

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

INSTANTIATE_TEST_SUITE_P(Ways, PictureWayTest,
                         testing::Values(PictureWay{"SharedMemory", 1280, 1024, true, 1},
                                         PictureWay{"SharedMemoryScale2", 2560, 1600, true, 2},
                                         PictureWay{"ThroughTheConnection", 1280, 1024, false, 1}),
                         [](const testing::TestParamInfo<PictureWay>& info) {
                             return std::string(info.param.name);
                         });

struct TypedKey {
    std::string name;        // as xdotool names it
    std::vector<int> codes;  // what ReadKey returns for it, one call per code
};

TEST_F(WindowTest, TypedKeysArriveAsTheirKeyboardCodes) {
    // The moves end on "Line.2", the quickest figure, for the two Enter keys.
    const std::vector<TypedKey> keys = {
        {"Up", {0, 72}},
        {"Down", {0, 80}},
        {"Left", {0, 75}},
        {"Right", {0, 77}},
        {"Right", {0, 77}},
        {"KP_Up", {0, 72}},
        {"H", {72}},
        {"Home", {0, 71}},
        {"End", {0, 79}},
        {"Prior", {0, 73}},
        {"Next", {0, 81}},
        {"Insert", {0, 82}},
        {"Delete", {0, 83}},
        {"F1", {0, 59}},
        {"F10", {0, 68}},
        {"F11", {}},
        {"alt+Return", {}},
        {"Return", {13}},
        {"KP_Enter", {13}},
        {"BackSpace", {8}},
        {"Tab", {9}},
        {"h", {104}},
        {"space", {32}},
        {"asciitilde", {126}},
        {"ctrl+a", {1}},
        {"ctrl+z", {26}},
        {"F12", {0, 134}},
        {"shift+F12", {0, 136}},
        // The speed and picture keys belong to the window: they never reach ReadKey.
        {"ctrl+F11", {}},
        {"ctrl+F12", {}},
        {"ctrl+F5", {}},
        {"Escape", {27}},
    };
    std::vector<std::string> names;
    std::vector<int> expected;
    for (const TypedKey& key : keys) {
        names.push_back(key.name);
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
    }
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--trace", "-"}));
    ASSERT_TRUE(window_->type(names));
    EXPECT_EQ(exit_code(), 0) << err();
    EXPECT_EQ(read_keys(out()), expected);
}

TEST_F(WindowTest, HeldPictureAndSpeedKeysActOncePerPress) {
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--trace", "-"}));
    // Held past the keyboard's repeat delay, each repeats many times.
    ASSERT_TRUE(window_->hold("ctrl+F5", 1500ms));
    ASSERT_TRUE(window_->hold("ctrl+F12", 1500ms));
    ASSERT_TRUE(window_->hold("Right", 1500ms));
    // The Right presses came after the others, which the menu took at once.
    EXPECT_EQ(window_->title(), "quovendral — speed 2×");
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
    EXPECT_EQ(err(), "quovendral: saved quovendral-menu.png\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "quovendral-menu-2.png"));
    // An ordinary key repeats as it is held.
    const std::vector<int> keys = read_keys(out());
    EXPECT_GT(std::ranges::count(keys, 77), 2) << "the server did not repeat the held keys";
}

TEST_F(WindowTest, CtrlBreakEndsTheProgramWith255) {
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    ASSERT_TRUE(window_->type({"ctrl+Pause"}));
    EXPECT_EQ(exit_code(), 255) << err();
    EXPECT_EQ(out(), "^C\n");
}

TEST_F(WindowTest, TerminalInterruptEndsTheProgramWith255) {
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    // The window's wait for a key must wake for the interrupt.
    ASSERT_EQ(::kill(program_->pid(), SIGINT), 0);
    EXPECT_EQ(exit_code(), 255) << err();
    EXPECT_EQ(out(), "^C\n");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    ASSERT_TRUE(window_->request_close());
    EXPECT_EQ(exit_code(), 0) << err();
    EXPECT_EQ(out(), "");
}

TEST_F(WindowTest, ScaleLargerThanTheDesktopIsLoweredToWhatFits) {
    const IndexedImage expected = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "3"}));
    expect_window_shows(expected, 1);
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
    EXPECT_EQ(err(), "quovendral: --scale 3 does not fit the desktop; using 1\n");
}

TEST_F(WindowTest, StartsNoSoftwareOpenGlThreads) {
    const IndexedImage expected = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    expect_window_shows(expected, 1);
    // Mesa's software OpenGL names its worker threads after itself, one per core.
    std::vector<std::string> names;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(program_->pid()) / "task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        names.push_back(read_text(task.path() / "comm"));
    }
    EXPECT_LT(names.size(), 4u) << "threads: " << testing::PrintToString(names);
    EXPECT_TRUE(std::ranges::none_of(names, [](const std::string& name) {
        return name.starts_with("llvmpipe");
    })) << testing::PrintToString(names);
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

// How the display goes away under a running program.
struct DisplayLoss {
    std::string name;
    void (*lose)(XvfbServer& server, const X11Window& window);
};

class DisplayLossTest : public WindowTest, public testing::WithParamInterface<DisplayLoss> {};

TEST_P(DisplayLossTest, EndsTheRunAsClosingDoesWithThree) {
    const IndexedImage expected = headless_screenshot("Right", dir_);
    const auto shot = dir_.path() / "shot.png";
    const auto trace = dir_.path() / "trace.txt";
    ASSERT_NO_FATAL_FAILURE(
        start({"--scale", "1", "--screenshot", shot.string(), "--trace", trace.string()}));
    ASSERT_TRUE(window_->type({"Right"}));
    expect_window_shows(expected, 1);

    GetParam().lose(*server_, *window_);
    EXPECT_EQ(exit_code(), 3) << err();
    EXPECT_EQ(err(), "quovendral: the display was lost; ending the run\n");
    // The outputs are complete, as when the window is closed.
    const IndexedImage saved = read_indexed_png(shot);
    EXPECT_EQ(saved.indices, expected.indices);
    // Everything up to the key read that was waiting, which the headless run shows too.
    std::string headless_trace = read_text(headless_trace_in("Right", dir_));
    ASSERT_TRUE(headless_trace.ends_with("\nReadKey\n"));
    headless_trace.resize(headless_trace.size() - std::string("ReadKey\n").size());
    EXPECT_EQ(read_text(trace), headless_trace);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DisplayLossTest,
    testing::Values(
        DisplayLoss{"ServerEnds", [](XvfbServer& server, const X11Window&) { server.kill(); }},
        DisplayLoss{"WindowDestroyedByAnotherClient",
                    [](XvfbServer&, const X11Window& window) { ASSERT_TRUE(window.destroy()); }}),
    [](const testing::TestParamInfo<DisplayLoss>& info) { return info.param.name; });

// Fullscreen on a screen that fits the picture twice over, with a window manager that
// makes the window cover the screen, and without one, where the window keeps its size.
class FullscreenTest : public WindowTest, public testing::WithParamInterface<bool> {
  protected:
    FullscreenTest() : WindowTest(2560, 1600) {}

    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && GetParam()) start_window_manager();
    }

    bool managed() const { return GetParam(); }
};

TEST_P(FullscreenTest, PictureStaysCentredAndSharpBothWays) {
    const IndexedImage menu = headless_screenshot("", dir_);
    const IndexedImage once = headless_screenshot("Right", dir_);
    const IndexedImage twice = headless_screenshot("Right Right", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    expect_window_shows(menu, 1);

    // A key typed after the toggle is handled after it: once the window shows its
    // effect, the toggle has been made.
    ASSERT_TRUE(window_->type({"F11", "Right"}));
    expect_window_shows_placed(once,
                               managed() ? std::optional(std::pair(2560, 1600)) : std::nullopt);

    ASSERT_TRUE(window_->type({"alt+Return", "Right"}));
    expect_window_shows_placed(twice, std::pair(1024, 768));

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_P(FullscreenTest, BurstOfTogglesDoesNotHoldUpClosing) {
    const IndexedImage menu = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    expect_window_shows(menu, 1);
    std::vector<std::string> burst;
    for (int i = 0; i < 150; ++i) {
        burst.push_back("F11");
        burst.push_back("alt+Return");
    }
    burst.push_back("F11");
    ASSERT_TRUE(window_->type(burst, 1));

    // Each toggle can keep the window busy for a while; one after another they held a
    // close up for minutes. Merged, the close is taken within a couple of seconds (more
    // allowed for a slow sanitizer build).
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(window_->request_close());
    EXPECT_EQ(program_->wait_for_exit(10s), 0) << err();
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 10s);
    RecordProperty("close_ms",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FullscreenTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });

// A screen that fits the picture twice over in both directions.
class LargeScreenWindowTest : public WindowTest {
  protected:
    LargeScreenWindowTest() : WindowTest(2560, 1600) {}
};

TEST_F(LargeScreenWindowTest, DefaultScaleIsTheLargestThatFitsWithSharpPixels) {
    const IndexedImage expected = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({}));
    expect_window_shows(expected, 2);

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

// --- Watching a figure grow ---------------------------------------------------------

// The screenshot as the window shows it at scale 1, in the form X11Window::grab gives.
std::vector<std::uint32_t> as_grabbed(const IndexedImage& image) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(image.indices.size());
    for (const std::uint8_t index : image.indices) {
        const Rgb c = image.palette[index];
        pixels.push_back(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
    }
    return pixels;
}

// Samples the window until it shows `final` (the figure complete): how many distinct
// pictures other than `before` it showed on the way, and how long it took.
struct Growth {
    std::size_t part_drawn_frames = 0;
    std::chrono::milliseconds took{};
    bool completed = false;
};

Growth watch_until(const X11Window& window, const IndexedImage& final,
                   const std::vector<std::uint32_t>& before) {
    const std::vector<std::uint32_t> complete = as_grabbed(final);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kPatience;
    std::vector<std::size_t> seen;  // a hash of each picture seen on the way
    Growth growth;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::uint32_t> shown = window.grab();
        if (shown == complete) {
            growth.completed = true;
            break;
        }
        if (shown == before) continue;
        const std::size_t hash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(shown.data()), shown.size() * 4));
        if (std::ranges::find(seen, hash) == seen.end()) seen.push_back(hash);
    }
    growth.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    growth.part_drawn_frames = seen.size();
    return growth;
}

TEST_F(WindowTest, AtSpeedOneTheFigureGrowsInView) {
    const IndexedImage menu = headless_screenshot("Left Left", dir_);
    const IndexedImage mirror = headless_screenshot("Left Left Enter", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--speed", "1"}));
    ASSERT_TRUE(window_->type({"Left", "Left"}));
    expect_window_shows(menu, 1);
    const std::vector<std::uint32_t> before = window_->grab();

    ASSERT_TRUE(window_->type({"Return"}));
    const Growth growth = watch_until(*window_, mirror, before);
    ASSERT_TRUE(growth.completed) << "the figure never completed";
    EXPECT_GE(growth.part_drawn_frames, 10u) << "in " << growth.took.count() << " ms";

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_F(WindowTest, CtrlF12WhileAFigureDrawsShortensIt) {
    // Line.1 takes about a second at speed 1, so eight seconds at 1/8; four doublings
    // during the figure bring the rest of it to speed 2.
    const IndexedImage line1 = headless_screenshot("Enter", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--speed", "0.125"}));
    expect_window_shows(headless_screenshot("", dir_), 1);
    const std::vector<std::uint32_t> before = window_->grab();

    ASSERT_TRUE(window_->type({"Return", "ctrl+F12", "ctrl+F12", "ctrl+F12", "ctrl+F12"}));
    const Growth growth = watch_until(*window_, line1, before);
    ASSERT_TRUE(growth.completed) << "the figure never completed";
    EXPECT_LT(growth.took, 5s);
    EXPECT_EQ(window_->title(), "quovendral — speed 2×");

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_F(WindowTest, CtrlF5SavesTheScreenAsTheHeadlessRunWould) {
    const auto expected_file = dir_.path() / "headless.png";
    const IndexedImage expected = headless_screenshot("Right Enter", dir_);
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1", "--speed", "max"}));
    ASSERT_TRUE(window_->type({"Right", "Return"}));
    expect_window_shows(expected, 1);

    ASSERT_TRUE(window_->type({"ctrl+F5"}));
    // Named after the figure on the screen; the title says so for a while, then shows the
    // speed again.
    const auto saved = dir_.path() / "quovendral-line2.png";
    EXPECT_TRUE(title_becomes("quovendral — saved quovendral-line2.png"));
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(title_becomes("quovendral — speed max"));
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
    ASSERT_TRUE(std::filesystem::exists(saved)) << err();
    EXPECT_EQ(read_text(saved), read_text(expected_file));
    EXPECT_EQ(err(), "quovendral: saved quovendral-line2.png\n");
}

// The run's own outputs take the picture's first two names: the pictures pass over them.
TEST_F(WindowTest, CtrlF5NeverTakesANameTheOutputsWillWrite) {
    ASSERT_NO_FATAL_FAILURE(
        start({"--scale", "1", "--speed", "max", "--show", "Rose", "--trace",
               "quovendral-rose-2.png", "--screenshot", "quovendral-rose.png"}));
    const auto picture = [&](int number) {
        return dir_.path() / (number == 1 ? std::string("quovendral-rose.png")
                                          : "quovendral-rose-" + std::to_string(number) + ".png");
    };
    for (const int number : {3, 4}) {
        ASSERT_TRUE(window_->type({"ctrl+F5"}));
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!std::filesystem::exists(picture(number)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
        }
    }
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
    EXPECT_EQ(err(),
              "quovendral: saved quovendral-rose-3.png\nquovendral: saved quovendral-rose-4.png\n");
    EXPECT_EQ(read_indexed_png(picture(1)).width, 1024) << "the screenshot";
    EXPECT_TRUE(read_text(picture(2)).starts_with("InstallUserDriver")) << "the trace";
    EXPECT_EQ(read_indexed_png(picture(3)).width, 1024) << "a picture";
    EXPECT_EQ(read_indexed_png(picture(4)).width, 1024) << "a picture";
}

// --- Fitting a small desktop ------------------------------------------------------------

// A 1280 x 720 desktop, too low for the screen at its own size, with a window manager and
// without one.
class SmallDesktopTest : public WindowTest, public testing::WithParamInterface<bool> {
  protected:
    SmallDesktopTest() : WindowTest(1280, 720) {}

    void SetUp() override {
        WindowTest::SetUp();
        if (!IsSkipped() && GetParam()) start_window_manager();
    }

    bool managed() const { return GetParam(); }
};

TEST_P(SmallDesktopTest, FitsTheWorkAreaAndRedrawsEverythingAfterFullscreen) {
    const IndexedImage menu = headless_screenshot("", dir_);
    const IndexedImage once = headless_screenshot("Right", dir_);
    const IndexedImage twice = headless_screenshot("Right Right", dir_);
    ASSERT_NO_FATAL_FAILURE(start({}));
    expect_window_shows_scaled(menu);

    // The window and its frame lie inside the work area (the screen without a manager).
    const auto placed = window_->placement();
    ASSERT_TRUE(placed);
    std::vector<long> area = window_->root_cardinals("_NET_WORKAREA");
    if (area.size() < 4) area = {0, 0, 1280, 720};
    std::vector<long> frame = window_->cardinals("_NET_FRAME_EXTENTS");
    if (frame.size() < 4) frame = {0, 0, 0, 0};
    EXPECT_GE(placed->x - frame[0], area[0]);
    EXPECT_GE(placed->y - frame[2], area[1]);
    EXPECT_LE(placed->x + placed->width + frame[1], area[0] + area[2]);
    EXPECT_LE(placed->y + placed->height + frame[3], area[1] + area[3]);
    if (!managed()) {
        EXPECT_EQ(placed->width, 960);
        EXPECT_EQ(placed->height, 720);
    }

    // Fullscreen shows the whole screen, and each change draws the whole window afresh: a
    // row left from before would differ from the scaler's picture.
    ASSERT_TRUE(window_->type({"F11", "Right"}));
    expect_window_shows_scaled(once, std::pair(1280, 720));
    ASSERT_TRUE(window_->type({"F11", "Right"}));
    expect_window_shows_scaled(twice, std::pair(placed->width, placed->height));

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_P(SmallDesktopTest, PictureFollowsTheWindowsSize) {
    const IndexedImage menu = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({}));
    expect_window_shows_scaled(menu);
    const auto before = window_->placement();
    ASSERT_TRUE(before);

    // A window manager may keep the screen's shape; without one the size is as asked.
    ASSERT_TRUE(window_->resize(700, 450));
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (window_->placement()->width == before->width &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(window_->placement()->width, before->width) << "the window was not resized";
    expect_window_shows_scaled(menu, managed() ? std::nullopt : std::optional(std::pair(700, 450)));

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SmallDesktopTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });

TEST_F(WindowTest, FitsTheWorkAreaThatTheDesktopGives) {
    // Panels above and below leave 600 rows of the 1024: the window is the largest of the
    // screen's shape that fits there, in the middle of it.
    ASSERT_TRUE(
        X11Window::set_root_cardinals(server_->display(), "_NET_WORKAREA", {0, 100, 1280, 600}));
    const IndexedImage menu = headless_screenshot("", dir_);
    ASSERT_NO_FATAL_FAILURE(start({}));
    expect_window_shows_scaled(menu, std::pair(800, 600));
    const auto placed = window_->placement();
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, 240);
    EXPECT_EQ(placed->y, 100);
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_F(WindowTest, HasTheDesktopEntrysIconAndClass) {
    ASSERT_NO_FATAL_FAILURE(start({"--scale", "1"}));
    const std::vector<long> icon = window_->cardinals("_NET_WM_ICON");
    // Each size: its width and height, then one pixel per number; the 48-pixel one first.
    ASSERT_GE(icon.size(), 2u + 48 * 48);
    EXPECT_EQ(icon[0], 48);
    EXPECT_EQ(icon[1], 48);
    std::size_t at = 0;
    while (at + 2 <= icon.size())
        at += 2 + std::size_t(icon[at] * icon[at + 1]);
    EXPECT_EQ(at, icon.size()) << "the sizes do not add up";
    // The icons are opaque: every pixel's alpha (the top byte of its 32 bits) is full.
    EXPECT_TRUE(std::ranges::all_of(std::span(icon).subspan(2, 48 * 48),
                                    [](long n) { return (std::uint32_t(n) >> 24) == 0xff; }));

    // The desktop entry's StartupWMClass names the window's class.
    std::ifstream entry(std::filesystem::path(QUOVENDRAL_SOURCE_DIR) / "data/quovendral.desktop");
    std::string startup_class;
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with("StartupWMClass=")) startup_class = line.substr(15);
    }
    const std::vector<std::string> names = window_->wm_class();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], startup_class);
    EXPECT_EQ(names[0], "quovendral");

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

// --- Autoplay ----------------------------------------------------------------------------

// The key script that the trace's key reads so far spell (Enter and the arrows).
std::string keys_read(const std::string& trace) {
    std::string keys;
    const std::vector<int> codes = read_keys(trace);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::string name = "Enter";
        if (codes[i] == 0 && i + 1 < codes.size()) {
            name = codes[++i] == 77 ? "Right" : "Key" + std::to_string(codes[i]);
        }
        keys += (keys.empty() ? "" : " ") + name;
    }
    return keys;
}

class AutoplayWindowTest : public WindowTest {
  protected:
    // Starts autoplay at speed 8 and waits until it says so in the title.
    void start_autoplay() {
        ASSERT_NO_FATAL_FAILURE(
            start({"--scale", "1", "--autoplay", "1", "--speed", "8", "--trace", "-"}));
        ASSERT_TRUE(title_becomes("quovendral — autoplay"));
    }

    // Once autoplay has stopped: the screen settles and then stays as it is for three
    // seconds; returns the keys read until then.
    std::string expect_still_for_three_seconds() {
        EXPECT_TRUE(title_becomes("quovendral — speed 8×"));
        std::vector<std::uint32_t> settled = window_->grab();
        for (auto shown = settled;; settled = shown) {
            std::this_thread::sleep_for(300ms);
            shown = window_->grab();
            if (shown == settled) break;
        }
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            if (window_->grab() != settled) {
                ADD_FAILURE() << "autoplay drew on after it was stopped";
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        return keys_read(out());
    }
};

TEST_F(AutoplayWindowTest, PlaysFiguresUntilAKeyThenWaitsAsUsual) {
    const std::vector<std::vector<std::uint32_t>> figures = {
        as_grabbed(headless_screenshot("Enter", dir_)),
        as_grabbed(headless_screenshot("Enter Right Enter", dir_)),
        as_grabbed(headless_screenshot("Enter Right Enter Right Enter", dir_)),
    };
    ASSERT_NO_FATAL_FAILURE(start_autoplay());
    std::vector<bool> seen(figures.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!seen.back() && std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::uint32_t> shown = window_->grab();
        for (std::size_t i = 0; i < figures.size(); ++i)
            seen[i] = seen[i] || shown == figures[i];
    }
    ASSERT_EQ(seen, std::vector<bool>(figures.size(), true)) << "figures seen within 15 s";

    // The key stops autoplay and reaches nobody: the menu waits, and Enter draws the
    // highlighted figure as the same keys typed would.
    ASSERT_TRUE(window_->type({"x"}));
    const std::string keys = expect_still_for_three_seconds();
    ASSERT_TRUE(keys.starts_with("Enter Right Enter Right Enter")) << keys;
    ASSERT_TRUE(window_->type({"Return"}));
    expect_window_shows(headless_screenshot(keys + " Enter", dir_), 1);

    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
}

TEST_F(AutoplayWindowTest, AMouseButtonStopsIt) {
    ASSERT_NO_FATAL_FAILURE(start_autoplay());
    ASSERT_TRUE(window_->click());
    const std::string keys = expect_still_for_three_seconds();
    ASSERT_TRUE(window_->type({"Escape"}));
    EXPECT_EQ(exit_code(), 0) << err();
    // Nothing but autoplay's own presses and the Escape reached the program.
    EXPECT_EQ(read_keys(out()).back(), 27) << keys;
}

}  // namespace
}  // namespace qv::test
