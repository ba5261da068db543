// The floor that the window's start-up and pacing are measured against: a bare Xlib client
// that does only what the window must. Started with no arguments, it opens a 1024 x 768
// window centred on the screen, puts one MIT-SHM image into it (all of it the menu panel's
// colour, which the start-up probe looks for) and waits to be killed. With a number of
// frames and an interval, it then puts the whole image that many times, one per interval,
// and ends: what presenting those frames costs at the least.
//
//   bare_client [FRAMES INTERVAL_MS]     (DISPLAY: an X server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void sleep_ms(long ms) {
    const timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bare_client: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int x = (DisplayWidth(display, screen) - kWidth) / 2;
    const int y = (DisplayHeight(display, screen) - kHeight) / 2;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, kWidth, kHeight, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "bare client");
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }

    XShmSegmentInfo segment{};
    XImage* const image = XShmCreateImage(display, DefaultVisual(display, screen),
                                          unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                          &segment, kWidth, kHeight);
    segment.shmid =
        shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    auto* const pixels = reinterpret_cast<std::uint32_t*>(image->data);
    for (std::size_t i = 0; i < std::size_t(image->bytes_per_line / 4) * kHeight; ++i) {
        pixels[i] = 0x0000aa;
    }
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
    XSync(display, False);

    if (argc < 3) {
        for (;;)
            pause();
    }
    const long frames = std::atol(argv[1]);
    const long interval = std::atol(argv[2]);
    for (long frame = 0; frame < frames; ++frame) {
        sleep_ms(interval);
        pixels[frame % kWidth] ^= 1;  // a changed frame, as the program's are
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
        XSync(display, False);
    }
    return 0;
}
