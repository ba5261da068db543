// Opens the window by loading its module (and the X libraries with it) only now that a
// window is asked for: a headless run never needs them, and a machine without them can
// still run the program headless. A module that is truncated, damaged or of another build
// is refused with the same message as a missing one.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/backends/display.h"
#include "platform/backends/elf_extent.h"
#include "platform/backends/window_module.h"
#include "platform/console/interrupt.h"
#include "platform/message.h"

namespace qv {

namespace {

// The module beside the installed program (bin/ and the library folder's quovendral/ under
// one prefix), and so beside the built one too. The program's own path comes from the kernel, never
// from the environment.
std::filesystem::path module_path() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder =
        error ? std::filesystem::path(QUOVENDRAL_INSTALL_BINDIR) : program.parent_path();
    return (folder / QUOVENDRAL_WINDOW_MODULE_DIR / kWindowModuleName).lexically_normal();
}

// A loaded library, closed when it goes away.
class Library {
  public:
    explicit Library(const std::filesystem::path& path)
        // Never unloaded: the window it makes outlives this handle, and Xlib keeps
        // handlers in it for the rest of the process.
        : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void* handle() const { return handle_; }

  private:
    void* handle_;
};

void say_cannot_load(const char* why) {
    say_message(std::string("cannot load the window: ") + (why != nullptr ? why : "unknown error"));
}

}  // namespace

std::unique_ptr<Backend> open_display(const DisplayOptions& options) {
    const std::filesystem::path path = module_path();
    if (const auto problem = elf_extent_problem(path)) {
        say_cannot_load(problem->c_str());
        return nullptr;
    }
    const Library module(path);
    if (module.handle() == nullptr) {
        // The loader's message names the library that is missing: the module or one of
        // the libraries it needs, libX11's for instance.
        say_cannot_load(dlerror());
        return nullptr;
    }
    const auto* const version =
        static_cast<const char*>(dlsym(module.handle(), kWindowVersionSymbol));
    if (version == nullptr || std::string_view(version) != kWindowVersion) {
        const std::string why = path.string() + " belongs to another build (" +
                                (version != nullptr ? version : "no version") + "; this is " +
                                std::string(kWindowVersion) + ")";
        say_cannot_load(why.c_str());
        return nullptr;
    }
    const auto open =
        reinterpret_cast<OpenWindowFunction>(dlsym(module.handle(), kOpenWindowSymbol));
    if (open == nullptr) {
        say_cannot_load(dlerror());
        return nullptr;
    }
    DisplayOptions with_wakeup = options;
    with_wakeup.wake_fd = interrupt_wakeup_fd();
    std::unique_ptr<Backend> display;
    open(with_wakeup, display);
    return display;
}

}  // namespace qv
