// A private X server for tests that need a real window: Xvfb on a display number it picks
// itself, stopped when the object goes away.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace qv::test {

class XvfbServer {
  public:
    // Starts Xvfb with one screen of the given size (24-bit colour), and `more` options
    // (such as -extension MIT-SHM, to leave one out). Returns null, with the reason in
    // `why_not`, when it is not installed or does not come up.
    static std::unique_ptr<XvfbServer> start(int width, int height, std::string& why_not,
                                             const std::vector<std::string>& more = {});

    XvfbServer(std::unique_ptr<ChildProcess> process, std::string display)
        : process_(std::move(process)), display_(std::move(display)) {}

    // The value for DISPLAY, e.g. ":3".
    const std::string& display() const { return display_; }

    // Ends the server at once, as a crash would: its clients lose their connection.
    void kill() { process_->kill(); }

  private:
    std::unique_ptr<ChildProcess> process_;
    std::string display_;
};

}  // namespace qv::test
