// The PNG writer, on libpng. libpng reports errors by longjmp-ing back to a setjmp point;
// a C++ exception must not be thrown through its C frames, and a longjmp must not skip a
// C++ destructor. So all C++ objects live in write_indexed_png, the libpng calls run in
// write_image, which holds nothing that needs destroying, and the error text travels back
// in a plain buffer to be thrown once libpng's frames are gone.
#include "platform/io/png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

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

// Runs the libpng calls; returns false after a libpng error. No C++ object with a
// destructor is alive in this frame, so the longjmp back to setjmp is safe.
bool write_image(png_structp png, png_infop info, std::FILE* out, const Framebuffer& fb,
                 const png_color* plte) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, write_data, flush_data);
    // Indexed colour, 8 bits per pixel: one byte per pixel is exactly the framebuffer's
    // palette index, with no conversion and room for all 256 colours.
    png_set_IHDR(png, info, png_uint_32(fb.width()), png_uint_32(fb.height()), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Always the full 256-entry palette, even when fewer indices are used, so that every
    // screenshot carries the same palette.
    png_set_PLTE(png, info, plte, PNG_MAX_PALETTE_LENGTH);
    // No row filters: the PNG standard recommends none for palette images, whose
    // byte differences mean nothing.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < fb.height(); ++y) {
        // libpng takes a non-const row but only reads it when no transforms are set.
        png_write_row(png, const_cast<png_bytep>(fb.row(y).data()));
    }
    png_write_end(png, info);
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

}  // namespace

void write_indexed_png(std::FILE* out, const Framebuffer& fb, const Palette& palette) {
    std::array<png_color, PNG_MAX_PALETTE_LENGTH> plte{};
    for (std::size_t i = 0; i < plte.size(); ++i) {
        plte[i] = {palette[i].r, palette[i].g, palette[i].b};
    }
    ErrorText error;
    const PngWriteStruct png(error);
    if (!write_image(png.png, png.info, out, fb, plte.data())) {
        if (error.system_error != 0) throw std::runtime_error(std::strerror(error.system_error));
        throw std::runtime_error(std::string("PNG error: ") + error.message);
    }
}

}  // namespace qv
