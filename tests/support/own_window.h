// A window that the test itself makes on an X display, as a screensaver daemon makes one
// for the program it starts: mapped, of a plain colour, resized and destroyed at will.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv::test {

class OwnWindow {
  public:
    // Throws std::runtime_error when the display cannot be opened.
    OwnWindow(const std::string& display, int width, int height, std::uint32_t background);
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    unsigned long id() const { return window_; }
    // The root window of its screen.
    unsigned long root() const;

    void resize(int width, int height);
    // Unmaps the window and maps it again: Xvfb keeps no backing store, so what it showed
    // is lost until whoever draws there draws it again.
    void remap();
    void destroy();

    // How many windows the root has: this one, and any other client's.
    int windows_on_root();

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    unsigned long window_ = 0;
};

}  // namespace qv::test
