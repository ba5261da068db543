// The outputs of a run in the WebAssembly build, which has no files: the trace goes to
// standard output only (the terminal under Node.js, the page's trace box in a browser),
// and screenshots and recordings are not made. In a page, the screen as the program
// ends stays on the canvas, where the session shows it last.
#include <cstdio>

#include "platform/io/run_outputs.h"

namespace qv {
namespace {

class StreamOutputs final : public RunOutputs {
  public:
    explicit StreamOutputs(bool trace) : trace_(trace ? stdout : nullptr) {}

    std::FILE* trace_stream() override { return trace_; }
    Recording* recording() override { return nullptr; }
    void trace_failed(int) override {}

    int finish(int code, const Framebuffer*) override {
        if (trace_ != nullptr) std::fflush(trace_);
        return code;
    }

  private:
    std::FILE* trace_;
};

}  // namespace

Expected<std::unique_ptr<RunOutputs>> RunOutputs::open(const Paths& paths) {
    if (!paths.screenshot.empty()) {
        return Failure{"--screenshot is not available in the WebAssembly build"};
    }
    if (!paths.record.empty()) {
        return Failure{"--record is not available in the WebAssembly build"};
    }
    if (!paths.trace.empty() && paths.trace != "-") {
        return Failure{
            "the WebAssembly build writes the trace only to standard output (--trace -)"};
    }
    return std::make_unique<StreamOutputs>(paths.trace == "-");
}

}  // namespace qv
