// The window back end used directly, in this process, on a private X server: what the
// session asks of it between frames (showing the speed, sleeping until a deadline).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "platform/backends/display.h"
#include "tests/support/x11_window.h"
#include "tests/support/xvfb_server.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Xlib keeps a few allocations to the end of the process; the program's own memory is
// checked by the headless runs.
struct IgnoreLeaks {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
};

std::chrono::milliseconds cpu_time() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto total = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return std::chrono::duration_cast<std::chrono::milliseconds>(total(usage.ru_utime) +
                                                                 total(usage.ru_stime));
}

class WindowBackendTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string why_not;
        server_ = XvfbServer::start(1280, 1024, why_not);
        if (!server_) GTEST_SKIP() << "Xvfb cannot be started, no window tests: " << why_not;
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        window_ = open_display({.scale = 1, .display_lost = {}, .draw_on = {}});
        ASSERT_TRUE(window_) << "the window did not open";
        // The window appears with its first frame; the screen stays, as the session's does.
        window_->present(screen_);
        found_ = X11Window::find(server_->display(), "quovendral", 30s);
        ASSERT_TRUE(found_) << "no window appeared";
    }

    void TearDown() override { window_.reset(); }

    IgnoreLeaks ignore_leaks_;
    std::unique_ptr<XvfbServer> server_;
    Framebuffer screen_;
    std::unique_ptr<Backend> window_;
    std::optional<X11Window> found_;
};

TEST_F(WindowBackendTest, TitleShowsTheSpeed) {
    for (const char* speed : {"1×", "1/4×", "max"}) {
        window_->show_speed(speed);
        // The title reaches the server with the window's next requests, as when the
        // session polls between frames.
        const std::string wanted = std::string("quovendral — speed ") + speed;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<std::string> title;
        std::vector<InputEvent> events;
        do {
            window_->poll(events);
            title = found_->title();
        } while (title != wanted && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(title, wanted);
    }
}

TEST_F(WindowBackendTest, SleepsWithoutSpinningAndKeepsWhatArrives) {
    // A key typed before the sleep is in the server's queue; the sleep takes it from
    // there, and the next poll must still deliver it.
    ASSERT_TRUE(found_->type({"x"}));
    const std::chrono::milliseconds cpu_before = cpu_time();
    const std::uint64_t deadline = window_->now_ms() + 400;
    window_->sleep_until(deadline);
    EXPECT_GE(window_->now_ms(), deadline);
    EXPECT_LT(cpu_time() - cpu_before, 200ms) << "the sleep must wait, not spin";

    std::vector<InputEvent> events;
    window_->poll(events);
    const bool typed = std::ranges::any_of(events, [](const InputEvent& event) {
        return event.kind == InputEvent::Kind::Key && event.code == 'x';
    });
    EXPECT_TRUE(typed) << events.size() << " events, none the key typed";
}

}  // namespace
}  // namespace qv::test
