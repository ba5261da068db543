// A file that appears under its name only when it is complete. Writing goes to a
// temporary file in the target's directory, which commit() puts in the target's place in
// one step, so an unwritable path is reported before any work is done and no half-written
// file is ever left behind. Where the system allows, the temporary file has no name at
// all until commit(), so not even a killed process leaves one behind.
//
// A symbolic link is followed: the file it points to is the one replaced. A target that
// exists and is neither a regular file nor a directory (a device, a FIFO, a socket) is
// written straight through: it is opened as it is, never replaced, and the all-or-nothing
// guarantee does not apply to it.
#pragma once

#include <cstdio>
#include <filesystem>

namespace qv {

// The file that writing to `path` affects: `path` with every symbolic link on its last
// component followed (it need not exist). Throws std::runtime_error ("cannot write
// <path>: <reason>") for a loop of links.
std::filesystem::path follow_links(const std::filesystem::path& path);

// Gives the file without a name open on `fd` (opened with O_TMPFILE) the name `name`,
// which must not exist yet: nothing is ever replaced. Returns 0, or the system's error
// number (EEXIST when the name is taken).
int link_unnamed_file(int fd, const std::filesystem::path& name);

// A short hidden name in `directory` that nobody else is likely to pick, for a named
// temporary file.
std::filesystem::path temporary_name(const std::filesystem::path& directory);

class AtomicFile {
  public:
    // How the temporary file is made: without a name where the file system supports it
    // (falling back to a named one), or always named.
    enum class Temporary { Unnamed, Named };

    // Opens the temporary file (or the non-regular target). Throws std::runtime_error
    // ("cannot write <path>: <reason>") when it cannot.
    explicit AtomicFile(std::filesystem::path target, Temporary temporary = Temporary::Unnamed);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Where to write the contents; valid until commit(). commit() may be called once.
    std::FILE* stream() const { return stream_; }
    // The path as given, for messages.
    const std::filesystem::path& target() const { return target_; }
    // True when the target is written straight through (not a regular file).
    bool direct() const { return direct_; }

    // Flushes the contents to disk and puts the file in the target's place. Throws
    // std::runtime_error (and removes the temporary file) when that fails.
    void commit();

    // The descriptor under stream(), and the first error a write to it gave.
    struct Descriptor {
        int fd = -1;
        int error = 0;
    };

  private:
    void adopt(int fd);
    void open_direct();
    void open_temporary(Temporary temporary);
    void link_into_place();
    [[noreturn]] void fail(int error);

    std::filesystem::path target_;       // as given
    std::filesystem::path destination_;  // the file replaced: the target, links followed
    std::filesystem::path temporary_;    // a named temporary file; empty when there is none
    bool unnamed_ = false;               // the contents are in a file without a name
    bool direct_ = false;
    Descriptor descriptor_;
    std::FILE* stream_ = nullptr;  // null once closed
};

}  // namespace qv
