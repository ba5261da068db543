// A display with a clock of its own, for paced runs that take no real time: the clock
// moves only when the program sleeps between frames or waits for a key. At each wait the
// user thinks for a while and presses the next key; when the keys run out they close the
// window. Events can also be scheduled to arrive while a figure draws or autoplay holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/pace/period_clock.h"
#include "platform/session.h"

namespace qv::test {

// One 64-bit digest of a screen, to tell frames apart.
inline std::uint64_t screen_digest(const Framebuffer& screen) {
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t pixel : screen.pixels())
        hash = (hash ^ pixel) * 1099511628211u;
    return hash;
}

// The period time of the session running the program now.
inline double session_period_ms() {
    return PeriodClock(Session::current().graph_counts).now_ms();
}

// What the display saw.
struct DisplayLog {
    struct Present {
        std::uint64_t at_ms;
        double period_ms;
        std::uint64_t digest;  // 0 unless the display keeps digests
    };
    std::vector<Present> presents;
    struct Key {
        std::uint64_t at_ms;  // when the user pressed it
        double period_ms;     // the period time then
    };
    std::vector<Key> keys;
    std::vector<std::uint64_t> waits_ms;   // when each wait for a key began
    std::vector<std::string> speeds;       // every speed shown
    std::vector<bool> autoplay_shown;      // every change of the autoplay title
    std::vector<std::string> activities;   // "selected Rose", "drawing Rose", "drawn Rose"
    std::vector<std::string> saved_shown;  // the name of every picture said to be saved
    std::uint64_t clock_ms = 0;            // the clock when the run ended
};

struct ScheduledEvent {
    std::uint64_t after_key_ms;  // after the last key the user pressed, or from the start
    InputEvent event;
};

struct FakeDisplaySetup {
    std::vector<InputEvent> keys;  // one per wait
    std::uint64_t think_ms = 700;
    std::vector<ScheduledEvent> scheduled;  // in time order
    bool digests = false;
    std::uint64_t present_ms = 0;  // how long a present takes
};

class FakeDisplay final : public Backend {
  public:
    FakeDisplay(FakeDisplaySetup setup, DisplayLog& log) : setup_(std::move(setup)), log_(log) {}

    bool interactive() const override { return true; }
    void present(const Framebuffer& screen) override {
        log_.presents.push_back(
            {clock_, session_period_ms(), setup_.digests ? screen_digest(screen) : 0});
        advance_to(clock_ + setup_.present_ms);
    }
    void poll(std::vector<InputEvent>& events) override {
        while (next_scheduled_ < setup_.scheduled.size()) {
            const auto& next = setup_.scheduled[next_scheduled_];
            const std::uint64_t since = log_.keys.empty() ? 0 : log_.keys.back().at_ms;
            if (clock_ < since + next.after_key_ms) break;
            events.push_back(next.event);
            ++next_scheduled_;
        }
    }
    void wait(std::vector<InputEvent>& events) override {
        log_.waits_ms.push_back(clock_);
        advance_to(clock_ + setup_.think_ms);
        if (next_key_ == setup_.keys.size()) {
            events.push_back({.kind = InputEvent::Kind::Quit});
            return;
        }
        events.push_back(setup_.keys[next_key_++]);
        log_.keys.push_back({clock_, session_period_ms()});
    }
    std::uint64_t now_ms() const override { return clock_; }
    void sleep_until(std::uint64_t deadline_ms) override { advance_to(deadline_ms); }
    void show_speed(std::string_view speed) override { log_.speeds.emplace_back(speed); }
    void show_autoplay(bool playing) override { log_.autoplay_shown.push_back(playing); }
    void show_saved(std::string_view name) override { log_.saved_shown.emplace_back(name); }
    void show_activity(Activity activity, std::string_view figure) override {
        const char* const kinds[] = {"selected ", "drawing ", "drawn "};
        log_.activities.push_back(kinds[int(activity)] + std::string(figure));
    }

  private:
    void advance_to(std::uint64_t ms) {
        clock_ = std::max(clock_, ms);
        log_.clock_ms = clock_;
    }

    FakeDisplaySetup setup_;
    DisplayLog& log_;
    std::uint64_t clock_ = 0;
    std::size_t next_key_ = 0;
    std::size_t next_scheduled_ = 0;
};

inline std::function<std::unique_ptr<Backend>()> fake_display(const FakeDisplaySetup& setup,
                                                              DisplayLog& log) {
    return [setup, &log] { return std::make_unique<FakeDisplay>(setup, log); };
}

}  // namespace qv::test
