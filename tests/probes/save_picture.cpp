// Saves one picture of a noisy screen (a PNG of some hundred kilobytes, written
// in many pieces) in the directory given, as the picture key does: for the tests that stop
// the save part way.
#include <cstdint>

#include "platform/graph/framebuffer.h"
#include "platform/io/picture_saver.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qv::Framebuffer screen;
    std::uint32_t noise = 12345;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            noise = noise * 1103515245 + 12345;
            screen.plot(x, y, std::uint8_t(noise >> 24));
        }
    }
    return qv::save_picture(screen, "", argv[1]) ? 0 : 1;
}
