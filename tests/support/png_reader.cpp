// libpng reports errors by longjmp-ing back to a setjmp point, which must not skip a C++
// destructor: the libpng calls run in a frame without C++ objects, and the error is thrown
// after setjmp has returned.
#include "tests/support/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace qv::test {

namespace {

// A fixed array rather than a std::string, so that on_png_error can fill it without making an
// object whose destructor the longjmp would skip.
struct ErrorText {
    char message[256] = "";
};

// libpng requires that an error handler does not return. The jump lands in the setjmp of
// read_header or read_rows, whichever is running, and that function then returns false. Text
// beyond 255 characters is cut off.
void on_png_error(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof error->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

struct PngReadStruct {
    // png is declared before info, so it is already set when info's initialiser tests it. Failure
    // of either allocation leaves info null, and png has to be released here because a constructor
    // that throws gets no destructor call.
    explicit PngReadStruct(ErrorText& error)
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning)),
          info(png != nullptr ? png_create_info_struct(png) : nullptr) {
        if (info == nullptr) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            throw std::runtime_error("cannot read PNG: out of memory");
        }
    }
    ~PngReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp png;
    png_infop info;
};

// What read_header finds; plain data, so that it may be filled in across a longjmp.
struct Header {
    png_uint_32 width;
    png_uint_32 height;
    int bit_depth;
    int colour_type;
    // Points into memory that libpng owns, so it is valid only while the PngReadStruct lives.
    png_colorp palette;
    int palette_size;
};

bool read_header(png_structp png, png_infop info, std::FILE* in, Header* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, in);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth,
                 &header->colour_type, nullptr, nullptr, nullptr);
    // png_get_PLTE leaves its outputs alone when the file has no palette, so they need these
    // values first.
    header->palette = nullptr;
    header->palette_size = 0;
    png_get_PLTE(png, info, &header->palette, &header->palette_size);
    return true;
}

// rows holds a pointer to each row of the caller's pixel buffer.
bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    // The jump target set in read_header died when that function returned, so it must be set again
    // here.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

}  // namespace

IndexedImage read_indexed_png(const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    ErrorText error;
    const PngReadStruct png(error);
    const auto failed = [&] {
        return std::runtime_error("cannot read " + path.string() + ": " + error.message);
    };

    Header header{};
    if (!read_header(png.png, png.info, in.get(), &header)) throw failed();
    // From here on a pixel is exactly one byte, which the buffer size and the row pointers below
    // rely on.
    if (header.colour_type != PNG_COLOR_TYPE_PALETTE || header.bit_depth != 8) {
        throw std::runtime_error(path.string() + " is not an 8-bit indexed PNG");
    }

    IndexedImage image;
    image.width = int(header.width);
    image.height = int(header.height);
    for (int i = 0; i < header.palette_size; ++i) {
        image.palette.push_back(
            {header.palette[i].red, header.palette[i].green, header.palette[i].blue});
    }
    // Widened before multiplying, as the product of two 32-bit values would wrap: 65536 x 65536
    // would give 0.
    image.indices.resize(std::size_t(header.width) * header.height);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        // With a width of 4, row 2 starts at index 8. The pointers hold only as long as indices is
        // not resized again.
        rows[y] = image.indices.data() + std::size_t(y) * header.width;
    }
    if (!read_rows(png.png, png.info, rows.data())) throw failed();
    return image;
}

}  // namespace qv::test
