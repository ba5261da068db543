// A small window manager (openbox) on a test's X server, for the tests of what a window
// does under one: fullscreen, decorations. Stopped when the object goes away.
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

namespace qv::test {

class WindowManager {
  public:
    // Starts openbox on `display` and waits until it manages the screen. Returns null, with
    // the reason in `why_not`, when it is not installed or does not come up.
    static std::unique_ptr<WindowManager> start(const std::string& display, std::string& why_not);

  private:
    TempDir home_;  // openbox keeps its session files under $HOME
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace qv::test
