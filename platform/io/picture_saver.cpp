// The picture is written to a file without a name (O_TMPFILE) in the directory, made
// durable, and then linked to the first free name; a link never replaces an existing
// name, so a name taken meanwhile by another process only moves the picture on to the
// next. A killed process leaves nothing behind. Where the file system has no unnamed
// files, a hidden named one is linked the same way and then removed.
#include "platform/io/picture_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/io/atomic_file.h"
#include "platform/io/output_paths.h"
#include "platform/io/png_writer.h"
#include "platform/message.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Far more pictures than anyone saves; the search for a free name ends there.
constexpr int kMaxNumber = 99999;
constexpr int kAttempts = 100;

// The stem's first name, then its numbered ones: quovendral-rose.png, quovendral-rose-2.png.
fs::path numbered_name(const std::string& stem, int number) {
    if (number == 1) return stem + ".png";
    return stem + "-" + std::to_string(number) + ".png";
}

// The picture's contents before it has a name: an unnamed file, or a hidden named one
// that is removed when this goes away.
class PictureFile {
  public:
    explicit PictureFile(const fs::path& directory) {
        fd_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            throw std::runtime_error(std::strerror(errno));
        }
        for (int attempt = 0; fd_ < 0; ++attempt) {
            const fs::path name = temporary_name(directory);
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                named_ = name;
            } else if (errno != EEXIST || attempt == kAttempts) {
                throw std::runtime_error(std::strerror(errno));
            }
        }
    }
    ~PictureFile() {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!named_.empty()) ::unlink(named_.c_str());
    }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Writes the picture and makes it durable; throws std::runtime_error with the reason.
    void write(const Framebuffer& screen) {
        stream_ = ::fdopen(fd_, "wb");
        if (stream_ == nullptr) throw std::runtime_error(std::strerror(errno));
        write_indexed_png(stream_, screen);
        if (std::fflush(stream_) != 0 || ::fsync(fd_) != 0) {
            throw std::runtime_error(std::strerror(errno));
        }
    }

    // Gives the picture the name `path` unless it exists; returns 0 or the system's error
    // number (EEXIST when the name is taken).
    int link_as(const fs::path& path) const {
        if (named_.empty()) return link_unnamed_file(fd_, path);
        return ::link(named_.c_str(), path.c_str()) == 0 ? 0 : errno;
    }

  private:
    int fd_ = -1;
    std::FILE* stream_ = nullptr;  // owns fd_ once made
    fs::path named_;               // empty for an unnamed file
};

bool is_reserved(const fs::path& path, const std::vector<fs::path>& reserved) {
    return std::ranges::any_of(reserved, [&](const fs::path& output) {
        return !output.empty() && same_file(path, output);
    });
}

// The first name that no file has and no output names: where the picture goes unless
// another process takes it first.
fs::path first_free(const std::string& stem, const fs::path& directory,
                    const std::vector<fs::path>& reserved) {
    std::error_code error;
    for (int number = 1; number < kMaxNumber; ++number) {
        const fs::path path = directory / numbered_name(stem, number);
        if (!fs::exists(fs::symlink_status(path, error)) && !is_reserved(path, reserved)) {
            return path;
        }
    }
    return directory / numbered_name(stem, kMaxNumber);
}

// Links the complete picture to the first free name that no output names; returns the
// name, or why none could be given.
Expected<fs::path> name_picture(const PictureFile& picture, const std::string& stem,
                                const fs::path& directory, const std::vector<fs::path>& reserved) {
    for (int number = 1; number <= kMaxNumber; ++number) {
        const fs::path path = directory / numbered_name(stem, number);
        if (is_reserved(path, reserved)) continue;
        const int error = picture.link_as(path);
        if (error == 0) return path;
        if (error != EEXIST) {
            return Failure{"cannot save " + path.string() + ": " + std::strerror(error)};
        }
    }
    return Failure{"cannot save a picture in " + directory.string() + ": every name is taken"};
}

}  // namespace

std::string picture_stem(std::string_view figure) {
    if (figure.empty()) return "quovendral-menu";
    std::string stem = "quovendral-";
    for (const char c : figure) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            stem += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return stem;
}

std::optional<fs::path> save_picture(const Framebuffer& screen, std::string_view figure,
                                     const fs::path& directory, std::FILE* messages,
                                     const std::vector<fs::path>& reserved) {
    const std::string stem = picture_stem(figure);
    Expected<fs::path> named = Failure{};
    try {
        PictureFile picture(directory);
        picture.write(screen);
        named = name_picture(picture, stem, directory, reserved);
    } catch (const std::runtime_error& error) {
        named = Failure{"cannot save " + first_free(stem, directory, reserved).string() + ": " +
                        error.what()};
    }
    if (const auto* failure = std::get_if<Failure>(&named)) {
        say_message(failure->message, messages);
        return std::nullopt;
    }
    const fs::path& saved = std::get<fs::path>(named);
    say_message("saved " + (directory == "." ? saved.filename().string() : saved.string()),
                messages);
    return saved;
}

}  // namespace qv
