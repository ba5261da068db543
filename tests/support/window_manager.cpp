/*
 * Launches openbox as a child process and polls the display until a window manager has announced
 * itself on the root window. The WindowManager object is made first, because the child's HOME and
 * its error log lie in that object's temporary directory. Each failure sets why_not and returns
 * null, which also drops the partly built object.
 */
#include "tests/support/window_manager.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace qv::test {

namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window manager that follows the desktop conventions names its check window on the root
// window once it has taken over the screen.
bool managed(const std::string& name) {
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name.c_str()));
    if (!display) return false;
    // True means the atom is looked up but not created. None therefore shows that no client has
    // used the name yet, so no such manager can be running.
    const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Reading a missing property also succeeds, but with a count of 0, so the count has to be
    // checked too.
    const bool found =
        XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
        count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

}  // namespace

std::unique_ptr<WindowManager> WindowManager::start(const std::string& display,
                                                    std::string& why_not) {
    // Its process_ member is declared after home_ and so is destroyed before it: the directory
    // outlasts the ChildProcess that uses it.
    auto manager = std::make_unique<WindowManager>();
    ProcessOptions options;
    options.argv = {"openbox", "--sm-disable"};
    options.environment = {{"DISPLAY", display}, {"HOME", manager->home_.path().string()}};
    const auto said = manager->home_.path() / "openbox.err";
    options.stderr_path = said;
    try {
        manager->process_ = std::make_unique<ChildProcess>(options);
    } catch (const std::exception& error) {
        why_not = error.what();
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!managed(display)) {
        // Checked before the deadline, so that an early exit is reported with its status and log
        // instead of as a timeout.
        if (!manager->process_->running()) {
            const auto code = manager->process_->wait_for_exit(std::chrono::milliseconds(0));
            why_not = "openbox exited at once (status " +
                      (code ? std::to_string(*code) : std::string("unknown")) +
                      "): " + read_text(said);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            why_not = "openbox did not take over the screen in time";
            return nullptr;
        }
        std::this_thread::sleep_for(20ms);
    }
    return manager;
}

}  // namespace qv::test
