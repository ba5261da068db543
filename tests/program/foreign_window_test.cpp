// The program drawing on a window of another program (--window-id), as a screensaver draws
// on its daemon's window: the test makes the window itself and reads it back. The screen
// shows at the window's size, area-averaged below its own size (the screensaver settings'
// preview is about 300 x 200), at a whole scale above, centred on black, and follows the
// window when it is resized; figures follow each other; SIGTERM ends the run at once
// whatever it is doing, and the window's destruction ends it with exit 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/area_scaler.h"
#include "tests/support/child_process.h"
#include "tests/support/own_window.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"
#include "tests/support/x11_window.h"
#include "tests/support/xvfb_server.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a slow sanitizer build to start and draw; only a failing test waits
// this long.
constexpr auto kPatience = 30s;
// What the test's window shows where nobody draws: not black, so that the program's black
// around the picture is seen to be its own.
constexpr std::uint32_t kBackground = 0x405060;
// How soon SIGTERM ends the run: the screensaver daemon's limit. The signal is taken at the
// next frame at the latest; the unoptimized sanitizer build takes about 150 ms for one
// frame that area-averages the whole screen, so it is given more.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kPromptly = 500ms;
#else
constexpr auto kPromptly = 100ms;
#endif
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

struct Size {
    int width;
    int height;
};

std::string describe(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

void PrintTo(Size size, std::ostream* out) {
    *out << describe(size);
}

// What a window of `size` shows of the screen: black, and the screen centred at the
// largest whole scale that fits, or area-averaged to the largest size of its shape that
// fits (rounded down) where the window is smaller than the screen.
std::vector<std::uint32_t> fitted(const IndexedImage& screen, Size size) {
    std::vector<std::uint32_t> shown(std::size_t(size.width) * std::size_t(size.height), 0);
    std::vector<std::uint32_t> colours;
    for (const Rgb& c : screen.colours())
        colours.push_back(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> picture;
    if (size.width >= screen.width && size.height >= screen.height) {
        const int scale = std::min(size.width / screen.width, size.height / screen.height);
        width = scale * screen.width;
        height = scale * screen.height;
        picture.resize(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                picture[std::size_t(y * width + x)] =
                    colours[std::size_t(y / scale * screen.width + x / scale)];
            }
        }
    } else {
        const bool width_limits =
            long(size.width) * screen.height <= long(size.height) * screen.width;
        width = width_limits ? size.width : size.height * screen.width / screen.height;
        height = width_limits ? size.width * screen.height / screen.width : size.height;
        picture.resize(std::size_t(width) * std::size_t(height));
        scale_by_area({colours, screen.width, screen.height},
                      {picture.data(), width * 4, width, height});
    }
    const int left = (size.width - width) / 2;
    const int top = (size.height - height) / 2;
    for (int y = 0; y < height; ++y) {
        std::copy_n(picture.begin() + std::ptrdiff_t(y) * width, width,
                    shown.begin() + std::ptrdiff_t(y + top) * size.width + left);
    }
    return shown;
}

// Where two pictures of a window of `size` differ: none, or the first place and how many.
std::optional<std::string> difference(const std::vector<std::uint32_t>& shown,
                                      const std::vector<std::uint32_t>& expected, Size size) {
    if (shown.size() != expected.size()) {
        return "the window holds " + std::to_string(shown.size()) + " pixels, not " +
               std::to_string(expected.size()) + " (" + describe(size) + ")";
    }
    const auto first = std::mismatch(shown.begin(), shown.end(), expected.begin());
    if (first.first == shown.end()) return std::nullopt;
    const auto at = first.first - shown.begin();
    std::ostringstream text;
    text << std::count_if(shown.begin(), shown.end(),
                          [&, i = std::size_t(0)](std::uint32_t pixel) mutable {
                              return pixel != expected[i++];
                          })
         << " pixels differ in " << describe(size) << ", the first at (" << at % size.width << ", "
         << at / size.width << "): shown " << std::hex << *first.first << ", expected "
         << *first.second;
    return text.str();
}

class ForeignWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string why_not;
        server_ = XvfbServer::start(2304, 1728, why_not);
        if (!server_) GTEST_SKIP() << "Xvfb cannot be started, no window tests: " << why_not;
    }

    // The screen as the headless run saves it after the same keys.
    IndexedImage headless_screen() {
        const auto file = dir_.path() / "headless.png";
        const ProcessResult result =
            run_quovendral({"--headless", "--screenshot", file.string()}, dir_);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return read_indexed_png(file);
    }

    void open_window(Size size) {
        window_ =
            std::make_unique<OwnWindow>(server_->display(), size.width, size.height, kBackground);
    }

    // Starts the program on the test's X server, with XSCREENSAVER_WINDOW as given.
    void start(std::vector<std::string> args,
               std::optional<std::string> daemon_window = std::nullopt) {
        ProcessOptions options;
        options.argv = {QUOVENDRAL_BINARY};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        // Xlib keeps a few allocations to the end; the headless runs check the program's
        // own memory.
        options.environment = {{"DISPLAY", server_->display()},
                               {"LSAN_OPTIONS", "detect_leaks=0"},
                               {"XSCREENSAVER_WINDOW", daemon_window}};
        options.stderr_path = dir_.path() / "stderr.txt";
        program_ = std::make_unique<ChildProcess>(options);
    }

    // Starts the program drawing on the test's window.
    void start_on_window(std::vector<std::string> args) {
        args.insert(args.begin(), {"--window-id", "0x" + hex(window_->id())});
        start(args);
    }

    std::string err() const { return read_text(dir_.path() / "stderr.txt"); }

    std::vector<std::uint32_t> grab(std::optional<unsigned long> id = std::nullopt) const {
        return X11Window::with_id(server_->display(), id ? *id : window_->id()).grab();
    }

    // Waits until the test's window (or window `id`) shows `expected` at `size`; fails
    // with the last difference seen if it never does.
    void expect_shows(const std::vector<std::uint32_t>& expected, Size size,
                      std::optional<unsigned long> id = std::nullopt) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::optional<std::string> last;
        do {
            last = difference(grab(id), expected, size);
            if (!last) return;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline && program_->running());
        ADD_FAILURE() << *last << "; the program said: " << err();
    }

    // Waits until the program has drawn on the window.
    bool wait_for_drawing() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline && program_->running()) {
            const auto pixels = grab();
            if (std::find(pixels.begin(), pixels.end(), kBackground) == pixels.end()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    static std::string hex(unsigned long value) {
        std::ostringstream text;
        text << std::hex << value;
        return text.str();
    }

    std::unique_ptr<XvfbServer> server_;
    TempDir dir_;
    std::unique_ptr<OwnWindow> window_;
    std::unique_ptr<ChildProcess> program_;
};

class ForeignWindowSizeTest : public ForeignWindowTest, public testing::WithParamInterface<Size> {};

TEST_P(ForeignWindowSizeTest, ShowsTheScreenFittedAndFollowsTheWindowsSize) {
    const IndexedImage screen = headless_screen();
    ASSERT_EQ(screen.width, kScreenWidth);
    ASSERT_EQ(screen.height, kScreenHeight);
    const Size first = GetParam();
    open_window(first);
    const int windows_before = window_->windows_on_root();
    // The menu stays on the screen all the while, before autoplay's first Enter.
    start_on_window({"--autoplay", "3600"});
    expect_shows(fitted(screen, first), first);
    EXPECT_EQ(window_->windows_on_root(), windows_before) << "the program made a window";
    // Smaller, at the screen's size, at whole scales, and back: the picture is made anew
    // from the screen shown, with nothing drawn meanwhile.
    const Size sizes[] = {{300, 200}, {1024, 768}, {2100, 1600}, {1100, 800}, {640, 480}, first};
    for (const Size size : sizes) {
        window_->resize(size.width, size.height);
        expect_shows(fitted(screen, size), size);
    }
    // Uncovered, the window is drawn again without waiting for the next figure.
    window_->remap();
    expect_shows(fitted(screen, first), first);
    window_->destroy();
    EXPECT_EQ(program_->wait_for_exit(kPatience), 0) << err();
    EXPECT_EQ(err(), "");
}

INSTANTIATE_TEST_SUITE_P(Window, ForeignWindowSizeTest,
                         testing::Values(Size{640, 480}, Size{300, 200}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return "Starting" + describe(info.param);
                         });

TEST_F(ForeignWindowTest, PlaysFigureAfterFigure) {
    const Size size{640, 480};
    open_window(size);
    start_on_window({"--autoplay", "0.3", "--speed", "64"});
    ASSERT_TRUE(wait_for_drawing()) << err();
    // The menu's panel along the bottom shows which figure is highlighted.
    std::set<std::vector<std::uint32_t>> panels;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (panels.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        const auto pixels = grab();
        if (pixels.size() != std::size_t(size.width * size.height)) continue;
        panels.emplace(pixels.end() - std::ptrdiff_t(size.width * size.height / 6), pixels.end());
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(panels.size(), 3u) << "the highlight did not move from figure to figure";
    EXPECT_TRUE(program_->running()) << err();
}

// --root draws on the window that XSCREENSAVER_WINDOW names, in either way of writing its
// number, and on the root window without it.
TEST_F(ForeignWindowTest, RootDrawsOnTheDaemonsWindowOrTheRoot) {
    const IndexedImage screen = headless_screen();
    const Size size{300, 200};
    open_window(size);
    for (const std::string& named : {"0x" + hex(window_->id()), std::to_string(window_->id())}) {
        window_->resize(640, 480);  // what the last run drew goes
        window_->resize(size.width, size.height);
        start({"--root", "--autoplay", "3600"}, named);
        expect_shows(fitted(screen, size), size);
        ::kill(program_->pid(), SIGTERM);
        EXPECT_EQ(program_->wait_for_exit(kPatience), 128 + SIGTERM) << named << ": " << err();
    }
    window_->destroy();  // so that the root shows only what the program draws
    start({"--root", "--autoplay", "3600"});
    expect_shows(fitted(screen, {2304, 1728}), {2304, 1728}, window_->root());
}

// The X server going away is not the window's end: the run ends as the display lost.
TEST_F(ForeignWindowTest, EndsWithThreeWhenTheDisplayIsLost) {
    const IndexedImage screen = headless_screen();
    // On the root window, so that the test holds no connection of its own to lose.
    open_window({300, 200});
    const unsigned long root = window_->root();
    window_.reset();
    start({"--root", "--autoplay", "3600"});
    expect_shows(fitted(screen, {2304, 1728}), {2304, 1728}, root);
    server_->kill();
    EXPECT_EQ(program_->wait_for_exit(kPatience), 3) << err();
    EXPECT_EQ(err(), "quovendral: the display was lost; ending the run\n");
}

TEST_F(ForeignWindowTest, SaysSoWhenTheWindowDoesNotExist) {
    start({"--window-id", "0x7ffffff"});
    EXPECT_EQ(program_->wait_for_exit(kPatience), 1);
    EXPECT_EQ(err(), "quovendral: there is no window 0x7ffffff on the display\n");
}

// A value of XSCREENSAVER_WINDOW that is no window's number is refused before anything
// starts, display or not.
TEST(ScreensaverEnvironment, RefusesABadDaemonWindow) {
    const TempDir dir;
    for (const char* value : {"", "zz", "0x", "12 ", "-5", "0", "0x1g", "99999999999"}) {
        ProcessOptions options;
        options.environment = {{"XSCREENSAVER_WINDOW", value}, {"DISPLAY", std::nullopt}};
        const ProcessResult result = run_quovendral({"--root"}, dir, options);
        EXPECT_EQ(result.exit_code, 2) << value;
        EXPECT_EQ(result.err,
                  "quovendral: XSCREENSAVER_WINDOW must be a window's number, decimal or 0x "
                  "hexadecimal, not '" +
                      std::string(value) + "'\n")
            << value;
    }
}

struct Pace {
    const char* name;
    std::vector<std::string> args;
    std::chrono::milliseconds after;  // how long after the first picture the signal comes
};

void PrintTo(const Pace& pace, std::ostream* out) {
    *out << pace.name;
}

class SigtermTest : public ForeignWindowTest, public testing::WithParamInterface<Pace> {};

TEST_P(SigtermTest, EndsTheRunAtOnce) {
    open_window({300, 200});
    start_on_window(GetParam().args);
    ASSERT_TRUE(wait_for_drawing()) << err();
    std::this_thread::sleep_for(GetParam().after);
    ASSERT_TRUE(program_->running()) << err();
    const auto sent = std::chrono::steady_clock::now();
    ::kill(program_->pid(), SIGTERM);
    const std::optional<int> code = program_->wait_for_exit(kPatience);
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(code, 128 + SIGTERM) << err();
    EXPECT_LT(took, kPromptly);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, SigtermTest,
    testing::Values(Pace{"HoldingAFigure", {"--autoplay", "3600"}, 200ms},
                    Pace{"DrawingSlowly", {"--autoplay", "0.1", "--speed", "1/64"}, 1s},
                    Pace{"DrawingAtFullSpeed", {"--autoplay", "0.1", "--speed", "max"}, 1s}),
    [](const testing::TestParamInfo<Pace>& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
