#include "platform/session.h"

#include <algorithm>
#include <cstdlib>

#include "platform/console/interrupt.h"

namespace qv {
namespace {

Session* current_session = nullptr;

// Looking at the clock costs little, but not nothing: check it every few calls.
constexpr unsigned kCallsPerClockCheck = 32;

// How long a wait for a key lasts in a recording: without a display, where nobody
// waits, a second; with one, what the user waited, up to three seconds.
constexpr std::uint64_t kRecordedPauseHeadlessMs = 1000;
constexpr std::uint64_t kRecordedPauseMaxMs = 3000;

// How long autoplay started during the run keeps each figure without --autoplay's time.
constexpr std::uint64_t kStartedAutoplayHoldMs = 5000;

}  // namespace

Session::Session(SessionConfig config)
    : trace(config.trace, [this](int error) { trace_failed(error); }),
      config_(std::move(config)),
      speed_(config_.speed) {
    current_session = this;
}

Session::~Session() {
    if (current_session == this) current_session = nullptr;
}

Session& Session::current() {
    return *current_session;
}

void Session::end(int code) {
    ending_ = true;
    trace.flush();
    if (timeline_) {
        // A round autoplay has played keeps its last figure as long as each one before.
        const bool round_played = autoplay_ && autoplay_->round_played();
        timeline_->end(screen, period_.now_ms(),
                       round_played ? std::optional(autoplay_->hold_ms()) : std::nullopt);
    }
    show_last_screen();
    const Framebuffer* shown = graph.was_opened() ? &screen : nullptr;
    const int exit_code = config_.on_end ? config_.on_end(code, shown) : code;
    backend_.reset();
    std::fflush(config_.console);
    std::exit(exit_code);
}

bool Session::open_graphics() {
    timing_.close();
    backend_ = config_.open_backend ? config_.open_backend() : nullptr;
    if (!backend_) return false;
    screen.clear();
    graph.open();
    if (backend_->interactive()) {
        timing_.open(speed_, backend_->frame_ms(), backend_->now_ms(), period_.now_ms());
    }
    if (config_.recording != nullptr && !timeline_) {
        timeline_.emplace(*config_.recording, speed_);
    }
    backend_->show_speed(speed_.label());
    if (config_.autoplay_hold_ms && !autoplay_) {
        autoplay_.emplace(*config_.autoplay_hold_ms, backend_->interactive()
                                                         ? Autoplay::Length::UntilStopped
                                                         : Autoplay::Length::OneRound);
    }
    if (autoplay_ && autoplay_->playing()) backend_->show_autoplay(true);
    return true;
}

void Session::close_graphics() {
    show_last_screen();
    graph.close();
    timing_.close();
    backend_.reset();
}

void Session::show_last_screen() {
    // What was drawn since the last present stays where a user sees it (a page keeps its
    // canvas after the program has ended).
    if (backend_ && backend_->interactive()) backend_->present(screen);
}

void Session::drew() {
    // Called after every drawing call: the common case returns after a few tests, and the
    // rest stays out of line so that this stays small.
    if (pacing()) {
        // The recording takes the call's frame once the call has been held to its time,
        // which a speed key meanwhile may change.
        if (timeline_) timeline_->changed();
        hold_to_period();
        if (timeline_) timeline_->drew(screen, period_.now_ms());
        return;
    }
    if (timeline_) timeline_->drew(screen, period_.now_ms());
    if (++drawing_calls_ % kCallsPerClockCheck != 0) return;
    // Only an interactive display has a pacer, and shows the drawing; without one a
    // figure may draw for long before its next key read, and a signal ends it here.
    if (timing_.has_display()) {
        present_if_frame_over();
    } else {
        check_interrupt();
    }
}

void Session::present_if_frame_over() {
    if (!timing_.frame_over(backend_->now_ms())) return;
    backend_->present(screen);
    timing_.presented(backend_->now_ms(), false);
    poll_events();
}

bool Session::pacing() const {
    return timing_.paced() && !keyboard.break_pressed;
}

void Session::hold_to_period() {
    if (!pacing()) return;
    // Most calls end well before the next frame: they need neither the wall clock nor a
    // look at whether the display has fallen behind, which waits for the call that
    // reaches the frame (a figure draws on at most a frame's work at full pace after a
    // stop of the process).
    if (timing_.surely_before_next_frame(period_.cycles())) return;
    // Nothing done while holding is counted work, so the period time stays where it is.
    const double period = period_.now_ms();
    if (!timing_.reaches_next_frame(period)) return;
    timing_.catch_up(backend_->now_ms(), period);
    while (pacing()) {
        const auto frame = timing_.next_frame(period);
        if (!frame) return;
        backend_->sleep_until(frame->at_ms);
        if (frame->show) {
            backend_->present(screen);
            timing_.presented(backend_->now_ms(), true);
        }
        poll_events();
    }
}

void Session::present_when_due() {
    hold_to_period();
    const bool paced = pacing();
    if (paced) backend_->sleep_until(timing_.next_frame_ms());
    backend_->present(screen);
    timing_.presented(backend_->now_ms(), paced);
}

void Session::set_speed(Speed speed) {
    double period = period_.now_ms();
    if (timing_.has_display()) {
        const bool held = pacing();
        const double due_now = timing_.set_speed(speed, backend_->now_ms(), period);
        // While a call is held back to its time, the rest of the hold goes at the new
        // speed, in the recording as on the display.
        if (held) period = due_now;
    }
    speed_ = speed;
    if (timeline_) timeline_->set_speed(speed, period);
    if (backend_) backend_->show_speed(speed.label());
}

std::uint8_t Session::read_key() {
    check_interrupt();
    if (timeline_) timeline_->key_read(screen, period_.now_ms());
    bool shown = false;
    std::optional<std::uint64_t> wait_start_ms;
    for (;;) {
        if (keyboard.break_pressed) break_program();
        if (keyboard.script_next < config_.script.size()) {
            const ScriptKey key = config_.script[keyboard.script_next++];
            if (key.is_break) break_program();
            return took_key(key.code, wait_start_ms);
        }
        // Autoplay comes before typed keys, which reach the keyboard only once it has
        // stopped: so the step it is in, Right and then Enter, ends first.
        if (const auto press = autoplay_ ? autoplay_->next() : std::nullopt) {
            if (const auto code = autoplay_key(*press)) return *code;
            continue;
        }
        if (!keyboard.typed.empty()) {
            const std::uint8_t code = keyboard.typed.front();
            keyboard.typed.pop_front();
            return took_key(code, wait_start_ms);
        }
        if (!backend_ || !backend_->interactive()) {
            // The key script has run out and nobody can type: the run is over.
            trace.call("ReadKey");
            end(0);
        }
        if (!shown) {
            // Nothing changes the screen while waiting: show it once, when it is due. Keys
            // may come in meanwhile.
            present_when_due();
            trace.flush();
            shown = true;
            continue;
        }
        if (!wait_start_ms) wait_start_ms = backend_->now_ms();
        events_.clear();
        backend_->wait(events_);
        timing_.waited(backend_->now_ms());
        take_events(events_);
        check_interrupt();
    }
}

std::optional<std::uint8_t> Session::autoplay_key(Autoplay::Press press) {
    std::optional<std::uint64_t> hold_start_ms;
    if (press.hold_ms > 0 && backend_ && backend_->interactive()) {
        // The finished screen shows first, and then stays.
        present_when_due();
        trace.flush();
        hold_start_ms = backend_->now_ms();
        if (!hold_for_autoplay(*hold_start_ms + press.hold_ms)) return std::nullopt;
    }
    autoplay_->pressed();
    return took_key(press.code, hold_start_ms, press.hold_ms);
}

bool Session::hold_for_autoplay(std::uint64_t deadline_ms) {
    for (;;) {
        // A press may have come in while the screen was shown.
        if (keyboard.break_pressed || !autoplay_->playing()) return false;
        if (backend_->now_ms() >= deadline_ms) return true;
        events_.clear();
        backend_->wait_until(deadline_ms, events_);
        timing_.waited(backend_->now_ms());
        take_events(events_);
        check_interrupt();
    }
}

bool Session::stopped_autoplay() {
    if (!autoplay_ || !autoplay_->playing()) return false;
    autoplay_->stop();
    if (backend_) backend_->show_autoplay(false);
    return true;
}

void Session::start_autoplay() {
    if (autoplay_ && autoplay_->playing()) return;
    const auto from = figure_shown_ ? Autoplay::From::Figure : Autoplay::From::Menu;
    if (autoplay_) {
        autoplay_->play_on(from);
    } else {
        autoplay_.emplace(config_.autoplay_hold_ms.value_or(kStartedAutoplayHoldMs),
                          Autoplay::Length::UntilStopped, from);
    }
    if (backend_) backend_->show_autoplay(true);
}

std::uint8_t Session::took_key(std::uint8_t code, std::optional<std::uint64_t> wait_start_ms,
                               std::optional<std::uint64_t> pause_ms) {
    const bool interactive = backend_ && backend_->interactive();
    const std::uint64_t now = interactive ? backend_->now_ms() : 0;
    const std::uint64_t waited = wait_start_ms ? now - *wait_start_ms : 0;
    const double period = period_.now_ms();
    if (timeline_) {
        const std::uint64_t waited_pause =
            interactive ? std::min(waited, kRecordedPauseMaxMs) : kRecordedPauseHeadlessMs;
        timeline_->key_taken(pause_ms.value_or(waited_pause), period);
    }
    timing_.key_taken(now, period, wait_start_ms.has_value());
    trace.call_returning(code, "ReadKey");
    return code;
}

void Session::say(std::string_view line) {
    trace.flush();
    std::fwrite(line.data(), 1, line.size(), config_.console);
    std::fputc('\n', config_.console);
}

void Session::show_activity(Activity activity, std::string_view figure) {
    // A figure being drawn is on the screen when the program next reads a key.
    figure_shown_ = activity != Activity::Selected;
    if (activity != Activity::Selected) figure_ = figure;
    if (backend_) backend_->show_activity(activity, figure);
}

void Session::take_events(const std::vector<InputEvent>& events) {
    for (const auto& event : events) {
        switch (event.kind) {
            case InputEvent::Kind::Key:
                if (stopped_autoplay()) break;
                keyboard.typed.push_back(event.code);
                if (event.code == 0) keyboard.typed.push_back(event.extended);
                break;
            case InputEvent::Kind::Break:
                keyboard.break_pressed = true;
                break;
            case InputEvent::Kind::Quit:
                end(0);
            case InputEvent::Kind::DisplayLost:
                end(3);
            case InputEvent::Kind::Slower:
                set_speed(speed_.slower());
                break;
            case InputEvent::Kind::Faster:
                set_speed(speed_.faster());
                break;
            case InputEvent::Kind::SavePicture:
                save_picture();
                break;
            case InputEvent::Kind::MouseButton:
            case InputEvent::Kind::AutoplayOff:
                stopped_autoplay();
                break;
            case InputEvent::Kind::AutoplayOn:
                start_autoplay();
                break;
        }
    }
}

void Session::save_picture() {
    if (!config_.save_picture) return;
    const std::optional<std::string> name = config_.save_picture(screen, figure_);
    if (name && backend_) backend_->show_saved(*name);
}

void Session::poll_events() {
    events_.clear();
    backend_->poll(events_);
    take_events(events_);
    check_interrupt();
}

void Session::check_interrupt() {
    // SIGTERM and SIGHUP end the run as closing the window does, with the shell's code.
    if (const int signal = termination_signal()) end(128 + signal);
    if (take_interrupt()) keyboard.break_pressed = true;
}

void Session::trace_failed(int error) {
    if (config_.on_trace_error) config_.on_trace_error(error);
    // A failure while the run is already ending has been noted; the end goes on.
    if (!ending_) end(2);
}

void Session::break_program() {
    // Ctrl-Break empties the keyboard buffer and ends the program at this key read.
    keyboard.typed.clear();
    trace.call("ReadKey");
    say("^C");
    end(255);
}

}  // namespace qv
