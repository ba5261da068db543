#include "platform/session.h"

#include <cstdlib>

#include "platform/console/interrupt.h"

namespace qv {
namespace {

Session* current_session = nullptr;

// Looking at the clock costs little, but not nothing: check it every few calls.
constexpr unsigned kCallsPerClockCheck = 32;

}  // namespace

Session::Session(SessionConfig config)
    : trace(config.trace, [this](int error) { trace_failed(error); }), config_(std::move(config)) {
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
    const Framebuffer* shown = graph.was_opened ? &screen : nullptr;
    const int exit_code = config_.on_end ? config_.on_end(code, shown) : code;
    backend_.reset();
    std::fflush(config_.console);
    std::exit(exit_code);
}

bool Session::open_graphics() {
    backend_ = config_.open_backend ? config_.open_backend() : nullptr;
    if (!backend_) return false;
    screen = Framebuffer();
    graph = GraphState{.open = true, .was_opened = true};
    last_present_ms_ = backend_->now_ms();
    return true;
}

void Session::close_graphics() {
    graph.open = false;
    backend_.reset();
}

void Session::drew() {
    if (!backend_ || !backend_->interactive()) return;
    if (++drawing_calls_ % kCallsPerClockCheck != 0) return;
    if (backend_->now_ms() - last_present_ms_ < backend_->frame_ms()) return;
    backend_->present(screen);
    // Timed from the end of the present, so that a slow present cannot take every frame.
    last_present_ms_ = backend_->now_ms();
    events_.clear();
    backend_->poll(events_);
    take_events(events_);
    check_interrupt();
}

std::uint8_t Session::read_key() {
    check_interrupt();
    bool shown = false;
    for (;;) {
        if (keyboard.break_pressed) break_program();
        if (keyboard.script_next < config_.script.size()) {
            const ScriptKey key = config_.script[keyboard.script_next++];
            if (key.is_break) break_program();
            trace.call_returning(key.code, "ReadKey");
            return key.code;
        }
        if (!keyboard.typed.empty()) {
            const std::uint8_t code = keyboard.typed.front();
            keyboard.typed.pop_front();
            trace.call_returning(code, "ReadKey");
            return code;
        }
        if (!backend_ || !backend_->interactive()) {
            // The key script has run out and nobody can type: the run is over.
            trace.call("ReadKey");
            end(0);
        }
        if (!shown) {
            // Nothing changes the screen while waiting: show it once.
            backend_->present(screen);
            trace.flush();
            shown = true;
        }
        events_.clear();
        backend_->wait(events_);
        last_present_ms_ = backend_->now_ms();
        take_events(events_);
        check_interrupt();
    }
}

void Session::say(std::string_view line) {
    trace.flush();
    std::fwrite(line.data(), 1, line.size(), config_.console);
    std::fputc('\n', config_.console);
}

void Session::take_events(const std::vector<InputEvent>& events) {
    for (const auto& event : events) {
        switch (event.kind) {
            case InputEvent::Kind::Key:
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
            case InputEvent::Kind::Faster:
            case InputEvent::Kind::SavePicture:
                break;
        }
    }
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
