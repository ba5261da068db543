// The platform's whole state for one run of the program: the screen, the graphics
// library's drawing state, the keyboard, the trace and the back end that shows it all.
// The graphics and console calls (SetColor, ReadKey, ...) work on the current session.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/activity.h"
#include "platform/backends/backend.h"
#include "platform/console/autoplay.h"
#include "platform/console/key_script.h"
#include "platform/graph/framebuffer.h"
#include "platform/graph/graph_counts.h"
#include "platform/graph/graph_state.h"
#include "platform/pace/frame_timing.h"
#include "platform/pace/period_clock.h"
#include "platform/pace/recording_timeline.h"
#include "platform/pace/speed.h"
#include "platform/recording.h"
#include "platform/trace.h"

namespace qv {

struct SessionConfig {
    // Keys read before the keyboard; its end ends a run that has no interactive display.
    std::vector<ScriptKey> script;
    // Opens the back end when graphics mode opens; null means the display is unavailable.
    std::function<std::unique_ptr<Backend>()> open_backend;
    std::FILE* trace = nullptr;   // null: no trace
    std::FILE* console = stdout;  // where "^C" and error lines go
    // Told the system's error number when the trace can no longer be written; the run
    // then ends with exit code 2.
    std::function<void(int error)> on_trace_error;
    // Runs once as the program ends, with its exit code and the screen when graphics mode
    // was ever open; returns the exit code to end with.
    std::function<int(int code, const Framebuffer* screen)> on_end;
    // The drawing speed relative to the reference PC (2: twice as fast); 0: full speed.
    double speed = 1.0;
    // Takes the frames of an animated recording of the run; null: none.
    Recording* recording = nullptr;
    // Keeps a picture of the screen when the user asks for one, named after `figure` (the
    // figure drawn or drawing; empty before any); returns the name it was given, none when
    // it could not be saved. Null: not offered.
    std::function<std::optional<std::string>(const Framebuffer& screen, std::string_view figure)>
        save_picture;
    // Plays the menu by itself once the key script has run out, each finished figure kept
    // this long: one round without an interactive display, with one until the user
    // presses a key or a mouse button. None: no autoplay at the start. Autoplay started
    // later (AutoplayOn) keeps each figure this long too, or 5 s when none is given.
    std::optional<std::uint64_t> autoplay_hold_ms;
};

// Keys waiting to be read and a pending Ctrl-Break.
struct Keyboard {
    std::size_t script_next = 0;
    std::deque<std::uint8_t> typed;
    bool break_pressed = false;
};

class Session {
  public:
    explicit Session(SessionConfig config);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session the graphics and console calls work on.
    static Session& current();

    // Ends the program: flushes the trace, hands the screen to on_end, closes the back
    // end and exits the process with the code on_end returns.
    [[noreturn]] void end(int code);

    // Graphics mode: opening asks the configured back end; closing releases it.
    bool open_graphics();
    void close_graphics();

    // Called after every drawing call: while a figure draws, shows the screen once per
    // display frame, no sooner than the reference PC would have drawn it at the chosen
    // speed, and takes in the keys typed meanwhile.
    void drew();

    // Writes a line to the console, after everything traced so far.
    void say(std::string_view line);

    // Tells the display what the program is doing (nothing when none is open).
    void show_activity(Activity activity, std::string_view figure);

    // The console's ReadKey: the next key value, waiting for one when none is there.
    std::uint8_t read_key();

    Framebuffer screen;
    GraphState graph;
    Keyboard keyboard;
    Tracer trace;
    GraphCounts graph_counts;

  private:
    void take_events(const std::vector<InputEvent>& events);
    void poll_events();
    // Keeps the screen as the user asked, and says so on the display.
    void save_picture();
    void check_interrupt();
    [[noreturn]] void break_program();
    void trace_failed(int error);

    // Pacing on an interactive display: from the first key read on (the start screen
    // comes up at once; what the user asks for then is drawn at the chosen pace), off at
    // max speed and once a Ctrl-Break is pending, so that the figure completes at once
    // and the break ends it as it would.
    bool pacing() const;
    [[gnu::noinline]] void hold_to_period();
    [[gnu::noinline]] void present_if_frame_over();
    // Shows an interactive display the screen as it is, before the display goes away.
    void show_last_screen();
    void present_when_due();
    void set_speed(Speed speed);
    // A key has been read, after waiting since wait_start_ms when it had to wait; a
    // recording pauses there for pause_ms when given.
    std::uint8_t took_key(std::uint8_t code, std::optional<std::uint64_t> wait_start_ms,
                          std::optional<std::uint64_t> pause_ms = std::nullopt);
    // Autoplay's next press, once the screen has stayed its while; none when the user
    // stopped autoplay or a Ctrl-Break came meanwhile.
    std::optional<std::uint8_t> autoplay_key(Autoplay::Press press);
    // Keeps the screen as it is until deadline_ms, taking in events; false when the user
    // stopped autoplay or a Ctrl-Break came first.
    bool hold_for_autoplay(std::uint64_t deadline_ms);
    // A press while autoplay plays stops it and goes no further: true then.
    bool stopped_autoplay();
    // Autoplay from what the screen shows (a page button), unless it plays already.
    void start_autoplay();

    SessionConfig config_;
    std::unique_ptr<Backend> backend_;
    unsigned drawing_calls_ = 0;
    std::vector<InputEvent> events_;
    bool ending_ = false;
    Speed speed_;
    PeriodClock period_{graph_counts};
    FrameTiming timing_;
    std::optional<RecordingTimeline> timeline_;  // with a recording
    std::optional<Autoplay> autoplay_;           // from graphics mode on, when asked for
    bool figure_shown_ = false;                  // the screen shows a figure, not the menu alone
    std::string figure_;  // the figure drawn or drawing; empty before the first
};

}  // namespace qv
