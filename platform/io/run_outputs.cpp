#include "platform/io/run_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "platform/io/atomic_file.h"
#include "platform/io/gif_recorder.h"
#include "platform/io/output_paths.h"
#include "platform/io/png_writer.h"
#include "platform/io/standard_streams.h"
#include "platform/message.h"

namespace qv {
namespace {

constexpr std::string_view kStandardOutputTrace = "the trace to standard output";

// After what standard output holds: a message about the trace follows the trace.
void report(std::string_view message) {
    std::fflush(stdout);
    say_message(message);
}

class FileOutputs final : public RunOutputs {
  public:
    explicit FileOutputs(const Paths& paths) : to_stdout_(paths.trace == "-") {
        if (!paths.trace.empty() && !to_stdout_) trace_file_.emplace(paths.trace);
        if (!paths.record.empty()) recorder_.emplace(paths.record);
        if (!paths.screenshot.empty()) screenshot_.emplace(paths.screenshot);
        trace_stream_ = trace_file_ ? trace_file_->stream() : to_stdout_ ? stdout : nullptr;
    }

    std::FILE* trace_stream() override { return trace_stream_; }
    Recording* recording() override { return recorder_ ? &*recorder_ : nullptr; }
    void trace_failed(int error) override {
        if (trace_error_ == 0) trace_error_ = error;
    }

    int finish(int code, const Framebuffer* screen) override {
        // Each on its own: a trace that failed does not cost the screenshot. Each is
        // closed as soon as it is done, and one that was not completed is removed then
        // (the process ends without unwinding), so the space it took on a shared disk is
        // free for the next.
        bool complete = finish_trace();
        trace_file_.reset();
        if (screen != nullptr) {
            complete = finish_recording(*screen) && complete;
            recorder_.reset();
            complete = finish_screenshot(*screen) && complete;
        }
        recorder_.reset();
        screenshot_.reset();
        return complete ? code : 2;
    }

  private:
    bool finish_trace() {
        if (to_stdout_ && trace_error_ == 0 && std::fflush(stdout) != 0) trace_error_ = errno;
        if (trace_error_ != 0) {
            report(cannot_write(
                to_stdout_ ? std::string(kStandardOutputTrace) : trace_file_->target().string(),
                std::strerror(trace_error_)));
            return false;
        }
        return attempt([&] {
            if (trace_file_) trace_file_->commit();
        });
    }

    bool finish_recording(const Framebuffer& screen) {
        if (!recorder_) return true;
        // A run that showed no frame still shows its last screen.
        if (recorder_->empty()) recorder_->frame(screen, 0);
        return attempt([&] { recorder_->finish(); });
    }

    bool finish_screenshot(const Framebuffer& screen) {
        if (!screenshot_) return true;
        try {
            write_indexed_png(screenshot_->stream(), screen);
        } catch (const std::runtime_error& error) {
            report(cannot_write(screenshot_->target().string(), error.what()));
            return false;
        }
        return attempt([&] { screenshot_->commit(); });
    }

    // Runs `step`; reports its error and returns false when it throws.
    template <typename Step>
    static bool attempt(Step step) {
        try {
            step();
            return true;
        } catch (const std::runtime_error& error) {
            report(error.what());
            return false;
        }
    }

    bool to_stdout_;
    std::optional<AtomicFile> trace_file_;
    std::optional<GifRecorder> recorder_;
    std::optional<AtomicFile> screenshot_;
    std::FILE* trace_stream_ = nullptr;
    int trace_error_ = 0;
};

}  // namespace

Expected<std::unique_ptr<RunOutputs>> RunOutputs::open(const Paths& paths) {
    if (auto checked = check_output_paths(paths); auto* failure = std::get_if<Failure>(&checked)) {
        return std::move(*failure);
    }
    if (paths.trace == "-" && !descriptor_open(STDOUT_FILENO)) {
        return Failure{cannot_write(kStandardOutputTrace, std::strerror(EBADF))};
    }
    // No output may take the number of a closed standard stream.
    fill_closed_standard_descriptors();
    try {
        return std::make_unique<FileOutputs>(paths);
    } catch (const std::exception& error) {
        return Failure{error.what()};
    }
}

}  // namespace qv
