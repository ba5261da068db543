// Measures how quickly and how lightly a program starts and runs, over several runs, and
// prints the medians. Headless (or any program that ends by itself): the whole run, its
// processor time and peak memory. Window: the time until the X server shows the menu's
// panel where the centred window has it, the threads the program has then, and its peak
// memory until then. Idle: after the panel shows, how often the program wakes up a second
// while it waits (its context switches over a few seconds).
//
//   startup_probe headless|run RUNS PROGRAM [ARGS...] [-- REFERENCE [ARGS...]]
//   startup_probe window|idle RUNS PROGRAM [ARGS...] [-- REFERENCE [ARGS...]]
//                                            (DISPLAY: a server with no window manager)
//
// With a reference, the two run in turn, and a last line gives the medians of the
// program's ratios to the reference run beside each of its runs.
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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    double peak_mib = 0;
    int threads = 0;
    double cpu_ms = 0;
    double wakeups_per_s = 0;
};

double cpu_ms(const rusage& usage) {
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The context switches of every thread of the process so far.
long context_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon);
        if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
            total += std::stol(line.substr(colon + 1));
        }
    }
    return total;
}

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
    return {took.count(), peak_mib(usage), 1, cpu_ms(usage)};
}

// The menu panel's colour (palette entry 1) at a point of the panel, in the window, which
// centres itself on a screen without a window manager.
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

Sample window_run(Display* display, char** argv, bool idle) {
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
    if (idle) {
        // Settled first: the start's own work is over.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        constexpr int kSeconds = 3;
        const long before = context_switches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        sample.wakeups_per_s = double(context_switches(pid) - before) / kSeconds;
    }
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

// One line of medians for the runs of `program`.
void print_medians(const std::string& mode, const std::vector<Sample>& samples,
                   const char* program) {
    if (mode == "idle") {
        std::printf("%-8s %8.1f wake-ups a second at rest  %s\n", mode.c_str(),
                    median(samples, &Sample::wakeups_per_s), program);
    } else if (mode == "run") {
        std::printf("%-8s %8.1f ms %8.1f ms processor (%.2f %% of a core) %8.1f MiB  %s\n",
                    mode.c_str(), median(samples, &Sample::ms), median(samples, &Sample::cpu_ms),
                    100 * median(samples, &Sample::cpu_ms) / median(samples, &Sample::ms),
                    median(samples, &Sample::peak_mib), program);
    } else {
        std::printf("%-8s %8.1f ms %8.1f MiB %4.0f threads  %s\n", mode.c_str(),
                    median(samples, &Sample::ms), median(samples, &Sample::peak_mib),
                    median(samples, &Sample::threads), program);
    }
}

// The median of the ratios of each run of the program to the reference run beside it.
template <typename Field>
double median_ratio(const std::vector<Sample>& program, const std::vector<Sample>& reference,
                    Field field) {
    std::vector<Sample> ratios(program.size());
    for (std::size_t i = 0; i < program.size(); ++i)
        ratios[i].*field = program[i].*field / reference[i].*field;
    return median(ratios, field);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: startup_probe headless|run|window|idle RUNS PROGRAM [ARGS...] "
                     "[-- REFERENCE [ARGS...]]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    char** const program = argv + 3;
    // A reference after "--" runs in turn with the program, so that both see the machine
    // alike however its speed drifts, and each of the program's runs is set against the
    // reference's run beside it.
    char** reference = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            argv[i] = nullptr;
            reference = argv + i + 1;
            break;
        }
    }
    Display* display = nullptr;
    const bool windowed = mode == "window" || mode == "idle";
    if (windowed) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "startup_probe: no X display\n");
            return 1;
        }
    }
    const auto sample = [&](char** argv_of) {
        return display ? window_run(display, argv_of, mode == "idle") : headless_run(argv_of);
    };
    std::vector<Sample> samples;
    std::vector<Sample> reference_samples;
    for (int i = 0; i < runs; ++i) {
        samples.push_back(sample(program));
        if (reference != nullptr) reference_samples.push_back(sample(reference));
    }
    print_medians(mode, samples, program[0]);
    if (reference != nullptr) {
        print_medians(mode, reference_samples, reference[0]);
        const bool timed_to_menu = mode == "window";
        std::printf("ratio    %8.2f %8.2f  (%s, peak memory: medians of %d runs in turn)\n",
                    timed_to_menu ? median_ratio(samples, reference_samples, &Sample::ms)
                                  : median_ratio(samples, reference_samples, &Sample::cpu_ms),
                    median_ratio(samples, reference_samples, &Sample::peak_mib),
                    timed_to_menu ? "time to the menu" : "processor time", runs);
    }
    if (display) XCloseDisplay(display);
    return 0;
}
