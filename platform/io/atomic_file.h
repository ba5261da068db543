// A file that appears under its name only when it is complete. Writing goes to a
// temporary file beside the target, which commit() renames over it in one step, so an
// unwritable path is reported before any work is done and no half-written file is ever
// left behind.
#pragma once

#include <cstdio>
#include <filesystem>

namespace qv {

class AtomicFile {
  public:
    // Creates the temporary file in the target's directory. Throws std::runtime_error
    // ("cannot write <path>: <reason>") when it cannot.
    explicit AtomicFile(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Where to write the contents; valid until commit(). commit() may be called once.
    std::FILE* stream() const { return stream_; }
    const std::filesystem::path& target() const { return target_; }

    // Flushes the contents to disk and renames the temporary file over the target.
    // Throws std::runtime_error (and removes the temporary file) when that fails.
    void commit();

  private:
    [[noreturn]] void fail(int error);

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty once it is renamed or removed
    std::FILE* stream_ = nullptr;      // null once closed
};

}  // namespace qv
