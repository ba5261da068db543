// Measures how quickly and how lightly the program starts, over several runs, and prints
// the medians. Headless: the whole run (the menu drawn into memory, then the end) and its
// peak memory. Window: the time until the X server shows the menu's panel where the
// centred window has it, the threads the program has then, and its peak memory until then.
//
//   startup_probe headless RUNS PROGRAM [ARGS...]
//   startup_probe window RUNS PROGRAM [ARGS...]     (DISPLAY: a server with no window manager)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    double peak_mib = 0;
    int threads = 0;
};

pid_t start(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    return pid;
}

double peak_mib(const rusage& usage) {
    return double(usage.ru_maxrss) / 1024.0;
}

int thread_count(pid_t pid) {
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    return int(std::distance(std::filesystem::directory_iterator(tasks, error),
                             std::filesystem::directory_iterator()));
}

Sample headless_run(char** argv) {
    const auto begin = Clock::now();
    const pid_t pid = start(argv);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double, std::milli> took = Clock::now() - begin;
    return {took.count(), peak_mib(usage), 1};
}

// The menu panel's colour (palette entry 1) at a point of the panel, in the window that
// SDL centres on a screen without a window manager.
bool panel_shown(Display* display) {
    const Screen* const screen = DefaultScreenOfDisplay(display);
    const int x = (WidthOfScreen(screen) - 1024) / 2 + 10;
    const int y = (HeightOfScreen(screen) - 768) / 2 + 700;
    XImage* const image =
        XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (pixel & 0xffffff) == 0x0000aa;
}

Sample window_run(Display* display, char** argv) {
    const auto begin = Clock::now();
    const pid_t pid = start(argv);
    Sample sample;
    while (!panel_shown(display)) {
        if (Clock::now() - begin > std::chrono::seconds(20)) {
            std::fprintf(stderr, "startup_probe: the menu never appeared\n");
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const std::chrono::duration<double, std::milli> took = Clock::now() - begin;
    sample.ms = took.count();
    sample.threads = thread_count(pid);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.peak_mib = peak_mib(usage);
    // Let the server forget the window before the next run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return sample;
}

template <typename Field>
double median(std::vector<Sample> samples, Field field) {
    std::sort(samples.begin(), samples.end(),
              [&](const Sample& a, const Sample& b) { return a.*field < b.*field; });
    return double(samples[samples.size() / 2].*field);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_probe headless|window RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    char** const program = argv + 3;
    Display* display = nullptr;
    if (mode == "window") {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "startup_probe: no X display\n");
            return 1;
        }
    }
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i)
        samples.push_back(display ? window_run(display, program) : headless_run(program));
    std::printf("%-8s %8.1f ms %8.1f MiB %4.0f threads  %s\n", mode.c_str(),
                median(samples, &Sample::ms), median(samples, &Sample::peak_mib),
                median(samples, &Sample::threads), program[0]);
    if (display) XCloseDisplay(display);
    return 0;
}
