// quovendral: the line-art demo. Parses the options, prepares the platform and runs the
// program exactly as it always ran: graphics mode, the menu, the figures.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/display.h"
#include "platform/console/interrupt.h"
#include "platform/io/picture_saver.h"
#include "platform/io/run_outputs.h"
#include "platform/message.h"
#include "platform/session.h"
#include "platform/shown_text.h"
#include "shell/options.h"
#include "shell/program.h"

namespace {

constexpr std::string_view kVersion = "quovendral 1.0.0";

// The window to draw on: none (a window of the program's own), --window-id's, or with
// --root the screensaver daemon's (XSCREENSAVER_WINDOW) or else the root window.
qv::Expected<std::optional<std::uint64_t>> window_to_draw_on(const qv::Options& options) {
    if (options.window_id) return options.window_id;
    if (!options.root) return std::nullopt;
    const char* const daemon_window = std::getenv("XSCREENSAVER_WINDOW");
    if (daemon_window == nullptr) return qv::kRootWindow;
    if (const auto id = qv::parse_window_id(daemon_window)) return id;
    return qv::Failure{
        "XSCREENSAVER_WINDOW must be a window's number, decimal or 0x "
        "hexadecimal, not '" +
        qv::shown(daemon_window) + "'"};
}

qv::SessionConfig session_config(const qv::Options& options, std::optional<std::uint64_t> draw_on,
                                 qv::RunOutputs& outputs) {
    qv::SessionConfig config;
    config.script = qv::start_script(options);
    config.speed = options.speed;
    // From 100 to 3,600,000 ms, to the nearest.
    if (options.autoplay) {
        config.autoplay_hold_ms = std::uint64_t(*options.autoplay * 1000 + 0.5);
    }
    config.trace = outputs.trace_stream();
    config.on_trace_error = [&outputs](int error) { outputs.trace_failed(error); };
    config.recording = outputs.recording();
    // A picture never takes a name that one of the run's outputs will write.
    std::vector<std::filesystem::path> outputs_named{options.screenshot, options.record};
    if (options.trace != "-") outputs_named.emplace_back(options.trace);
    config.save_picture = [outputs_named](const qv::Framebuffer& screen,
                                          std::string_view figure) -> std::optional<std::string> {
        const auto saved = qv::save_picture(screen, figure, ".", stderr, outputs_named);
        if (!saved) return std::nullopt;
        return saved->filename().string();
    };
    config.on_end = [&outputs](int code, const qv::Framebuffer* screen) {
        return outputs.finish(code, screen);
    };
    if (options.headless) {
        config.open_backend = [] { return qv::make_headless_backend(); };
    } else {
        config.open_backend = [scale = options.scale, draw_on] {
            // A broken display connection ends the run from inside the call that found
            // out, as closing the window would, with exit code 3.
            return qv::open_display({.scale = scale,
                                     .display_lost = [] { qv::Session::current().end(3); },
                                     .draw_on = draw_on});
        };
    }
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = qv::parse_options(args);
    if (const auto* failure = std::get_if<qv::Failure>(&parsed)) {
        qv::say_message(failure->message);
        return 2;
    }
    const auto& options = std::get<qv::Options>(parsed);
    if (options.help) {
        const std::string usage = qv::usage_text();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%.*s\n", int(kVersion.size()), kVersion.data());
        return 0;
    }

    const auto draw_on = window_to_draw_on(options);
    if (const auto* failure = std::get_if<qv::Failure>(&draw_on)) {
        qv::say_message(failure->message);
        return 2;
    }

    auto opened = qv::RunOutputs::open(
        {.screenshot = options.screenshot, .trace = options.trace, .record = options.record});
    if (const auto* failure = std::get_if<qv::Failure>(&opened)) {
        qv::say_message(failure->message);
        return 2;
    }
    auto& outputs = *std::get<std::unique_ptr<qv::RunOutputs>>(opened);

    qv::install_interrupt_handler();
    qv::Session session(
        session_config(options, std::get<std::optional<std::uint64_t>>(draw_on), outputs));
    session.end(qv::RunProgram());
}
