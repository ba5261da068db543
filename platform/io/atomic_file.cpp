// AtomicFile on POSIX: the temporary file is opened exclusively with a fresh name in the
// target's directory (rename is atomic only within one file system) and with mode 0666,
// so that after the rename the file has the permissions the user's umask gives new files.
#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace qv {

namespace {

std::runtime_error write_error(const std::filesystem::path& target, int error) {
    return std::runtime_error("cannot write " + target.string() + ": " + std::strerror(error));
}

// A name nobody else is likely to pick: the target's name, the process and a random part.
std::filesystem::path temporary_name(const std::filesystem::path& target, std::mt19937& random) {
    std::string name = ".";
    for (const std::string& part :
         {target.filename().string(), std::to_string(::getpid()), std::to_string(random())}) {
        name += part;
        name += '.';
    }
    name += "tmp";
    return target.parent_path() / name;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    // Renaming over a directory would fail only at commit(); say so now.
    std::error_code ignored;
    if (std::filesystem::is_directory(target_, ignored)) throw write_error(target_, EISDIR);
    std::mt19937 random{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        temporary_ = temporary_name(target_, random);
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            stream_ = ::fdopen(fd, "wb");
            if (stream_ != nullptr) return;
            const int error = errno;
            ::close(fd);
            ::unlink(temporary_.c_str());
            throw write_error(target_, error);
        }
        const int error = errno;
        if (error != EEXIST || attempt == 100) {
            temporary_.clear();
            throw write_error(target_, error);
        }
    }
}

AtomicFile::~AtomicFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::commit() {
    if (stream_ == nullptr) throw std::logic_error("AtomicFile::commit called twice");
    if (std::fflush(stream_) != 0) fail(errno);
    if (std::ferror(stream_)) fail(EIO);
    if (::fsync(::fileno(stream_)) != 0) fail(errno);
    const int closed = std::fclose(stream_);
    stream_ = nullptr;  // closed even when fclose reports an error
    if (closed != 0) fail(errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    temporary_.clear();  // it is the target now
}

void AtomicFile::fail(int error) {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    throw write_error(target_, error);
}

}  // namespace qv
