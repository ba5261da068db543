// Keys typed while a figure draws wait in the keyboard buffer and are handled one per
// pass afterwards, in the order typed; closing the window ends the run at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/core_support/capture.h"

namespace qv::test {
namespace {

// A display whose user presses Enter at the first wait, types more keys while the figure
// draws, and closes the window if the program ever waits again.
class TypingUser final : public Backend {
  public:
    explicit TypingUser(std::vector<InputEvent> typed_while_drawing, int* waits)
        : typed_(std::move(typed_while_drawing)), waits_(waits) {}

    bool interactive() const override { return true; }
    void present(const Framebuffer&) override {}
    void poll(std::vector<InputEvent>& events) override {
        if (*waits_ == 0) return;  // still drawing the menu screen
        events.insert(events.end(), typed_.begin(), typed_.end());
        typed_.clear();
    }
    void wait(std::vector<InputEvent>& events) override {
        ++*waits_;
        if (*waits_ == 1)
            events.push_back({.code = 13});
        else
            events.push_back({.kind = InputEvent::Kind::Quit});
    }
    std::uint64_t now_ms() const override { return clock_ += 20; }

  private:
    std::vector<InputEvent> typed_;
    int* waits_;
    mutable std::uint64_t clock_ = 0;
};

std::vector<std::string> read_keys(const std::vector<std::string>& trace) {
    std::vector<std::string> keys;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(keys),
                 [](const std::string& line) { return line.starts_with("ReadKey"); });
    return keys;
}

TEST(Typeahead, KeysTypedDuringAFigureAreReadAfterItInOrder) {
    int waits = 0;
    const std::vector<InputEvent> typed{
        {.code = 0, .extended = 77}, {.code = 0, .extended = 77}, {.code = 27}, {.code = 13}};
    const auto capture =
        run_program_on([&] { return std::make_unique<TypingUser>(typed, &waits); }, "");
    EXPECT_EQ(waits, 1) << "the typed-ahead Esc ends the loop before another wait";
    EXPECT_EQ(read_keys(capture.trace),
              (std::vector<std::string>{"ReadKey -> 13", "ReadKey -> 0", "ReadKey -> 77",
                                        "ReadKey -> 0", "ReadKey -> 77", "ReadKey -> 27"}));
    EXPECT_EQ(capture.trace.back(), "RestoreCrtMode");
    EXPECT_EQ(capture.exit_code, 0);
}

TEST(Typeahead, ClosingTheWindowEndsTheRunWithZero) {
    int waits = 1;  // the first wait already closes the window
    const auto capture = run_program_on(
        [&] { return std::make_unique<TypingUser>(std::vector<InputEvent>{}, &waits); }, "");
    EXPECT_EQ(capture.exit_code, 0);
    EXPECT_EQ(capture.trace.back(), "OutTextXY 33 615 \"Line.1\"") << "ended inside the key wait";
}

}  // namespace
}  // namespace qv::test
