#include "platform/io/picture_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/io/png_writer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Far more pictures than anyone saves; the search for a free number ends there.
constexpr int kMaxNumber = 99999;

fs::path numbered_name(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "quovendral-%03d.png", number);
    return name;
}

struct Created {
    fs::path path;
    int fd = -1;
};

// Creates the first free numbered file; O_EXCL makes taking the name one step that no
// other process can share.
Created create_numbered(const fs::path& directory) {
    for (int number = 1; number <= kMaxNumber; ++number) {
        const fs::path path = directory / numbered_name(number);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return {path, fd};
        if (errno != EEXIST) {
            throw std::runtime_error("cannot save " + path.string() + ": " + std::strerror(errno));
        }
    }
    throw std::runtime_error("cannot save a picture in " + directory.string() +
                             ": every number is taken");
}

void write_png(const Created& created, const Framebuffer& screen) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(::fdopen(created.fd, "wb"),
                                                              &std::fclose);
    if (!out) {
        const int error = errno;
        ::close(created.fd);
        throw std::runtime_error(std::strerror(error));
    }
    write_indexed_png(out.get(), screen);
    if (std::fflush(out.get()) != 0 || ::fsync(created.fd) != 0) {
        throw std::runtime_error(std::strerror(errno));
    }
}

}  // namespace

std::optional<fs::path> save_numbered_picture(const Framebuffer& screen, const fs::path& directory,
                                              std::FILE* messages) {
    Created created;
    try {
        created = create_numbered(directory);
        write_png(created, screen);
    } catch (const std::runtime_error& error) {
        // A half-written picture is removed; the run goes on.
        if (!created.path.empty()) ::unlink(created.path.c_str());
        const std::string what = created.path.empty()
                                     ? std::string(error.what())
                                     : "cannot save " + created.path.string() + ": " + error.what();
        std::fprintf(messages, "quovendral: %s\n", what.c_str());
        return std::nullopt;
    }
    const std::string shown =
        directory == "." ? created.path.filename().string() : created.path.string();
    std::fprintf(messages, "quovendral: saved %s\n", shown.c_str());
    return created.path;
}

}  // namespace qv
