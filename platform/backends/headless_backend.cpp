// The headless back end: the screen lives only in memory, nobody types, and the key
// script is the only input.
#include "platform/backends/backend.h"

namespace qv {
namespace {

class HeadlessBackend final : public Backend {
  public:
    bool interactive() const override { return false; }
    void present(const Framebuffer&) override {}
    void poll(std::vector<InputEvent>&) override {}
    void wait(std::vector<InputEvent>&) override {}
    std::uint64_t now_ms() const override { return 0; }
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace qv
