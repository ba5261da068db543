#include "platform/io/run_outputs.h"

#include <optional>
#include <stdexcept>

#include "platform/graph/palette.h"
#include "platform/io/atomic_file.h"
#include "platform/io/png_writer.h"

namespace qv {
namespace {

class FileOutputs final : public RunOutputs {
  public:
    explicit FileOutputs(const Paths& paths) {
        if (!paths.trace.empty() && paths.trace != "-") trace_file_.emplace(paths.trace);
        if (!paths.screenshot.empty()) screenshot_.emplace(paths.screenshot);
        trace_stream_ = trace_file_ ? trace_file_->stream() : paths.trace == "-" ? stdout : nullptr;
    }

    std::FILE* trace_stream() override { return trace_stream_; }

    int finish(int code, const Framebuffer* screen) override {
        try {
            if (trace_file_) trace_file_->commit();
            if (screenshot_ && screen != nullptr) {
                write_indexed_png(screenshot_->stream(), *screen);
                screenshot_->commit();
            }
        } catch (const std::exception& error) {
            std::fflush(stdout);
            std::fprintf(stderr, "quovendral: %s\n", error.what());
            code = 2;
        }
        // Whatever was not completed is removed now: the process ends without unwinding.
        trace_file_.reset();
        screenshot_.reset();
        return code;
    }

  private:
    std::optional<AtomicFile> trace_file_;
    std::optional<AtomicFile> screenshot_;
    std::FILE* trace_stream_ = nullptr;
};

}  // namespace

std::variant<std::unique_ptr<RunOutputs>, std::string> RunOutputs::open(const Paths& paths) {
    try {
        return std::make_unique<FileOutputs>(paths);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

}  // namespace qv
