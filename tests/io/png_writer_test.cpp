// Screenshots: every palette index and the palette survive a round trip through a PNG
// file that libpng reads back, and a failed write comes back as an exception.
#include "platform/io/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/io/atomic_file.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace qv {
namespace {

// 32 x 9 (not square, so a swapped width and height shows) holding every index 0..255.
Framebuffer every_index() {
    // The 288 pixels are more than the 256 indices, so the cast wraps: the last row, 256 to 287,
    // holds 0 to 31 again.
    Framebuffer fb(32, 9);
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x)
            fb.plot(x, y, std::uint8_t(x + 32 * y));
    }
    return fb;
}

test::IndexedImage round_trip(const Framebuffer& fb, const Palette& palette) {
    const test::TempDir dir;
    const auto path = dir.path() / "screen.png";
    // The file is committed before it is read back by its path, and the image is returned by
    // value, so it outlives the directory.
    AtomicFile file(path);
    write_indexed_png(file.stream(), fb, palette);
    file.commit();
    return test::read_indexed_png(path);
}

// The sizes are checked first so that no pixel outside the image is asked for. A failed ASSERT
// leaves only this function; the calling test goes on.
void expect_same_indices(const test::IndexedImage& image, const Framebuffer& fb) {
    ASSERT_EQ(image.width, fb.width());
    ASSERT_EQ(image.height, fb.height());
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            ASSERT_EQ(image.at(x, y), fb.at(x, y)) << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST(PngWriter, KeepsEveryIndexAndTheDisplayPalette) {
    const Framebuffer fb = every_index();
    const test::IndexedImage image = round_trip(fb, vga_palette_8bit());
    expect_same_indices(image, fb);
    ASSERT_EQ(image.palette.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(image.palette[i], vga_palette_8bit()[i]) << "entry " << i;
    }
}

TEST(PngWriter, WritesTheGivenPaletteChannelByChannel) {
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The three channels of an entry always differ, so swapping any two shows: entry 0 is 0,
        // 255, 90 and entry 1 is 1, 254, 91.
        palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i ^ 0x5a)};
    }
    const test::IndexedImage image = round_trip(every_index(), palette);
    ASSERT_EQ(image.palette.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(image.palette[i], palette[i]) << "entry " << i;
}

// The palette ends at the highest index in use, each entry the display's.
TEST(PngWriter, ThePaletteEndsAtTheHighestIndexInUse) {
    for (const int highest : {0, 1, 15, 103, 254}) {
        Framebuffer fb;
        for (int y = 0; y < fb.height(); y += 3)
            fb.plot((y * 13) % fb.width(), y, std::uint8_t(y % (highest + 1)));
        // The remainders above never exceed the highest index but need not reach it. With 254, y
        // and 255 are both multiples of 3, so every remainder is too, and 254 is not. Drawn last,
        // this pixel cannot be overwritten.
        fb.plot(5, 5, std::uint8_t(highest));
        const test::IndexedImage image = round_trip(fb, vga_palette_8bit());
        expect_same_indices(image, fb);
        ASSERT_EQ(image.palette.size(), std::size_t(highest) + 1);
        for (std::size_t i = 0; i < image.palette.size(); ++i)
            EXPECT_EQ(image.palette[i], vga_palette_8bit()[i]) << "entry " << i;
    }
}

TEST(PngWriter, ScreenSizedImage) {
    Framebuffer fb;
    // One pixel in each row, seven columns further each time and wrapping at the width; the index
    // wraps too, so row 256 is 0 again.
    for (int y = 0; y < fb.height(); ++y)
        fb.plot((y * 7) % fb.width(), y, std::uint8_t(y));
    expect_same_indices(round_trip(fb, vga_palette_8bit()), fb);
}

TEST(PngWriter, AFailedWriteThrows) {
    // Every write to this device fails for want of space. The pointer closes the stream however
    // the test ends.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "wb"),
                                                               &std::fclose);
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(full.get(), nullptr, _IONBF, 0);  // every write reaches the device
    try {
        write_indexed_png(full.get(), every_index());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The reason alone, with no file name: the writer is given a stream, not a path.
        EXPECT_STREQ(error.what(), "No space left on device") << "the system's reason";
    }
}

}  // namespace
}  // namespace qv
