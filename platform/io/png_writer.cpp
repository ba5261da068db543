// The PNG writer, on libpng for the file's chunks and libdeflate for the picture's data.
// libpng reports errors by longjmp-ing back to a setjmp point; a C++ exception must not
// be thrown through its C frames, and a longjmp must not skip a C++ destructor. So all
// C++ objects live in write_indexed_png, the libpng calls run in write_image, which holds
// nothing that needs destroying, and the error text travels back in a plain buffer to be
// thrown once libpng's frames are gone.
//
// The rows go unfiltered, as the PNG standard recommends for palette images, whose byte
// differences mean nothing: on the program's screens no filter is also what the most
// thorough search of filters and zlib settings picks. libdeflate's near-optimal parser
// makes them smaller than zlib's best level does, but takes about 60-110 ms for a whole
// screen; so a screen's rows go in eight pieces, compressed on threads of their own at
// once and joined into one zlib stream (parallel_zlib.cpp), which costs 1-3 % of the
// size at the seams. The stream goes in one IDAT chunk; the palette ends at the highest
// index in use.
#include "platform/io/png_writer.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/parallel_zlib.h"

namespace qv {

namespace {

// The least libdeflate level that parses near-optimally; the higher ones take two to
// three times as long for another 1-2 %.
constexpr int kDeflateLevel = 10;

// A screen's rows go in eight pieces, compressed at the same time; a smaller picture in
// fewer, none under 64 KiB, where starting a thread would cost more than it saves.
constexpr int kMostPieces = 8;
constexpr std::size_t kLeastPiece = std::size_t(64) << 10;

int pieces_for(std::size_t bytes) {
    return int(std::clamp<std::size_t>(bytes / kLeastPiece, 1, kMostPieces));
}

struct ErrorText {
    char message[256] = "";
    int system_error = 0;  // errno of the write that failed, 0 for libpng's own errors
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

// Writes through stdio, keeping the system's reason when a write fails: libpng's own
// writer would say only "Write Error".
void write_data(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, size, out) == size) return;
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    error->system_error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
}

void flush_data(png_structp png) {
    auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fflush(out) == 0) return;
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    error->system_error = errno != 0 ? errno : EIO;
    png_error(png, "flush failed");
}

// Warnings (none are expected when writing) would go to stderr; a screenshot stays quiet.
void on_png_warning(png_structp, png_const_charp) {}

struct Picture {
    int width;
    int height;
    const png_color* plte;
    int colours;
    const std::uint8_t* data;  // the zlib stream of the rows
    std::size_t size;
};

// Runs the libpng calls; returns false after a libpng error. No C++ object with a
// destructor is alive in this frame, so the longjmp back to setjmp is safe.
bool write_image(png_structp png, png_infop info, std::FILE* out, const Picture& picture) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, write_data, flush_data);
    // Indexed colour, 8 bits per pixel: one byte per pixel is exactly the framebuffer's
    // palette index, with no conversion and room for all 256 colours.
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, picture.plte, picture.colours);
    png_write_info(png, info);
    // The data compressed already, then the end: as libpng would write them, by chunk.
    static constexpr png_byte kIdat[] = "IDAT";
    static constexpr png_byte kIend[] = "IEND";
    png_write_chunk(png, kIdat, picture.data, picture.size);
    png_write_chunk(png, kIend, nullptr, 0);
    png_write_flush(png);
    return true;
}

// libpng's write and info structures, freed together.
struct PngWriteStruct {
    explicit PngWriteStruct(ErrorText& error)
        : png(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning)),
          info(png != nullptr ? png_create_info_struct(png) : nullptr) {
        if (info == nullptr) {
            png_destroy_write_struct(&png, nullptr);
            throw std::runtime_error("PNG error: out of memory");
        }
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png, &info); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp png;
    png_infop info;
};

// The rows, each after its filter byte (0: none), as one zlib stream.
std::vector<std::uint8_t> compress_rows(const Framebuffer& fb) {
    const std::size_t stride = std::size_t(fb.width()) + 1;
    std::vector<std::uint8_t> rows(stride * std::size_t(fb.height()), 0);
    for (int y = 0; y < fb.height(); ++y) {
        std::ranges::copy(fb.row(y), rows.begin() + std::ptrdiff_t(stride * std::size_t(y) + 1));
    }
    return zlib_compress_parallel(rows, pieces_for(rows.size()), kDeflateLevel);
}

}  // namespace

void write_indexed_png(std::FILE* out, const Framebuffer& fb, const Palette& palette) {
    std::array<png_color, PNG_MAX_PALETTE_LENGTH> plte{};
    for (std::size_t i = 0; i < plte.size(); ++i) {
        plte[i] = {palette[i].r, palette[i].g, palette[i].b};
    }
    const auto pixels = fb.pixels();
    const int highest = pixels.empty() ? 0 : *std::ranges::max_element(pixels);
    const std::vector<std::uint8_t> data = compress_rows(fb);
    const Picture picture{fb.width(),  fb.height(), plte.data(),
                          highest + 1, data.data(), data.size()};
    ErrorText error;
    const PngWriteStruct png(error);
    if (!write_image(png.png, png.info, out, picture)) {
        if (error.system_error != 0) throw std::runtime_error(std::strerror(error.system_error));
        throw std::runtime_error(std::string("PNG error: ") + error.message);
    }
}

}  // namespace qv
