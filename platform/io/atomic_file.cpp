// AtomicFile on Linux. The temporary file lives in the directory of the file it replaces
// (rename and link work only within one file system) and is created with mode 0666, so
// that in the end the file has the permissions the user's umask gives new files.
//
// Preferred: O_TMPFILE, a file with no name that vanishes with the process however it
// ends, linked into place at commit. A link cannot replace an existing name, so an
// existing file is replaced by linking under a short temporary name and renaming that
// over it. Where O_TMPFILE is not supported, the file is written under a temporary name
// from the start and renamed over the target at commit. Either way the temporary name
// is short, so any name the file system accepts works.
#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/message.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// As many links in a row as the kernel itself follows.
constexpr int kMaxLinks = 40;

std::runtime_error write_error(const fs::path& target, int error) {
    return std::runtime_error(cannot_write(target.string(), std::strerror(error)));
}

fs::path directory_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The errors that mean "this file system (or kernel) has no O_TMPFILE".
bool unnamed_unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

constexpr int kAttempts = 100;

// The stream's writes go straight to the descriptor and keep the error number of the
// first one that fails: by the time the stream reports an error, errno has long changed.
ssize_t write_to_descriptor(void* cookie, const char* data, std::size_t size) {
    auto& descriptor = *static_cast<AtomicFile::Descriptor*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor.fd, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (descriptor.error == 0) descriptor.error = written < 0 ? errno : EIO;
            return 0;  // the stream marks itself as failed
        }
        done += std::size_t(written);
    }
    return ssize_t(done);
}

int close_descriptor(void* cookie) {
    auto& descriptor = *static_cast<AtomicFile::Descriptor*>(cookie);
    const int closed = ::close(descriptor.fd);
    descriptor.fd = -1;
    return closed;
}

}  // namespace

fs::path temporary_name(const fs::path& directory) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> digit(0, sizeof kDigits - 2);
    std::string name = ".qv-";
    for (int i = 0; i < 8; ++i)
        name += kDigits[digit(random)];
    return directory / name;
}

int link_unnamed_file(int fd, const fs::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc, AT_EMPTY_PATH does the same (it needs privileges).
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

fs::path follow_links(const fs::path& target) {
    fs::path path = target;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) throw write_error(target, error.value());
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    throw write_error(target, ELOOP);
}

AtomicFile::AtomicFile(fs::path target, Temporary temporary) : target_(std::move(target)) {
    // The kernel follows the links itself here, the special ones in /proc included
    // (/dev/stdout names a pipe that no path leads to).
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        // Replacing a directory would fail only at commit(); say so now.
        if (S_ISDIR(info.st_mode)) throw write_error(target_, EISDIR);
        if (!S_ISREG(info.st_mode)) {
            open_direct();
            return;
        }
    } else if (errno != ENOENT) {
        throw write_error(target_, errno);
    }
    destination_ = follow_links(target_);
    open_temporary(temporary);
}

AtomicFile::~AtomicFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::open_direct() {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw write_error(target_, errno);
    direct_ = true;
    adopt(fd);
}

void AtomicFile::adopt(int fd) {
    descriptor_.fd = fd;
    const cookie_io_functions_t functions{
        .read = nullptr, .write = write_to_descriptor, .seek = nullptr, .close = close_descriptor};
    stream_ = ::fopencookie(&descriptor_, "wb", functions);
    if (stream_ != nullptr) return;
    const int error = errno;
    ::close(fd);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    throw write_error(target_, error);
}

void AtomicFile::open_temporary(Temporary temporary) {
    const fs::path directory = directory_of(destination_);
    int fd = -1;
    if (temporary == Temporary::Unnamed) {
        fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && !unnamed_unsupported(errno)) throw write_error(target_, errno);
        unnamed_ = fd >= 0;
    }
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary_ = temporary_name(directory);
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == kAttempts)) {
            temporary_.clear();
            throw write_error(target_, errno);
        }
    }
    adopt(fd);
}

void AtomicFile::commit() {
    if (stream_ == nullptr) throw std::logic_error("AtomicFile::commit called twice");
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        fail(descriptor_.error != 0 ? descriptor_.error : EIO);
    }
    // A device or FIFO has nothing to make durable (and fsync refuses some of them).
    if (!direct_ && ::fsync(descriptor_.fd) != 0) fail(errno);
    // The unnamed file exists only through its descriptor: link it before closing.
    if (unnamed_) link_into_place();
    const int closed = std::fclose(stream_);
    stream_ = nullptr;  // closed even when fclose reports an error
    if (closed != 0) fail(errno);
    if (!temporary_.empty()) {
        if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) fail(errno);
        temporary_.clear();  // it is the destination now
    }
}

void AtomicFile::link_into_place() {
    const auto link_as = [&](const fs::path& name) {
        return link_unnamed_file(descriptor_.fd, name);
    };
    int error = link_as(destination_);
    if (error == 0) return;
    if (error != EEXIST) fail(error);
    // An existing file is replaced in one step: a link under a temporary name, then a
    // rename over the old file (in commit()).
    for (int attempt = 0; attempt <= kAttempts; ++attempt) {
        temporary_ = temporary_name(directory_of(destination_));
        error = link_as(temporary_);
        if (error == 0) return;
        temporary_.clear();
        if (error != EEXIST) break;
    }
    fail(error);
}

void AtomicFile::fail(int error) {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    throw write_error(target_, error);
}

}  // namespace qv
