// AtomicFile: an unwritable path fails before anything is written, and the target only
// ever holds a complete file.
#include "platform/io/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Reads in binary until end of file. A path that cannot be opened also gives "", so tests that
// must tell a missing file from an empty one look at the directory as well. On a FIFO the open
// waits for a writer and the read lasts until the writing end is closed.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message a failed construction gives, or "" when the construction succeeds.
std::string construction_error(const fs::path& target) {
    // A successful construction is destroyed at once without a commit, so probing a path does not
    // write to it. Exceptions of other types pass through and fail the calling test.
    try {
        AtomicFile file(target);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(AtomicFile, UnwritablePlacesFailAtConstructionNamingThePath) {
    const test::TempDir dir;
    fs::create_directory(dir.path() / "folder");
    const fs::path missing = dir.path() / "missing" / "menu.png";
    EXPECT_EQ(construction_error(missing),
              "cannot write " + missing.string() + ": No such file or directory");
    const fs::path folder = dir.path() / "folder";
    EXPECT_EQ(construction_error(folder), "cannot write " + folder.string() + ": Is a directory");
    // The failed constructions left no temporary file beside the folder.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder"});
}

TEST(AtomicFile, ReadOnlyDirectoryFailsAtConstruction) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only directories";
    const test::TempDir dir;
    // Without the write bit the directory can still be listed and searched, but no file can be
    // created in it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path target = dir.path() / "menu.png";
    EXPECT_EQ(construction_error(target),
              "cannot write " + target.string() + ": Permission denied");
}

TEST(AtomicFile, LeavesNothingBehindWithoutCommit) {
    const test::TempDir dir;
    {
        // Named is needed here: an unnamed temporary file would not show up in the entry count
        // below. The inner block ends the object's life before the last check.
        AtomicFile file(dir.path() / "menu.png", AtomicFile::Temporary::Named);
        std::fputs("half a screenshot", file.stream());
        std::fflush(file.stream());
        EXPECT_EQ(dir.entries().size(), 1u);  // the temporary file, under another name
        EXPECT_FALSE(fs::exists(dir.path() / "menu.png"));
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicFile, CommitReplacesAnExistingFile) {
    const test::TempDir dir;
    const fs::path target = dir.path() / "trace.txt";
    // The unnamed stream is closed at the end of this statement, so the old text is in the file
    // before AtomicFile starts.
    std::ofstream(target) << "old contents";

    AtomicFile file(target);
    std::fputs("new contents", file.stream());
    EXPECT_EQ(contents(target), "old contents");  // untouched until the commit
    file.commit();
    EXPECT_EQ(contents(target), "new contents");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"trace.txt"});
}

TEST(AtomicFile, FailedCommitRemovesTheTemporaryFile) {
    const test::TempDir dir;
    const fs::path target = dir.path() / "menu.png";
    // The construction has to come before the directory is made, since a target that is already a
    // directory is refused by the constructor and commit would never be reached.
    AtomicFile file(target);
    std::fputs("contents", file.stream());
    // A directory that appears in the target's place cannot be renamed over.
    fs::create_directories(target / "inside");
    EXPECT_THROW(file.commit(), std::runtime_error);
    // The object is still alive here, so it is the failing commit that removes the temporary file,
    // not the destructor.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"menu.png"});
    EXPECT_TRUE(fs::is_directory(target));
}

using Temporary = AtomicFile::Temporary;

// Errors from the constructor and from commit reach the caller as exceptions. The text goes
// through fputs and so ends at its first null character.
void write_and_commit(const fs::path& target, const std::string& text,
                      Temporary temporary = Temporary::Unnamed) {
    AtomicFile file(target, temporary);
    std::fputs(text.c_str(), file.stream());
    file.commit();
}

TEST(AtomicFile, AnUnnamedTemporaryFileIsInvisibleUntilCommit) {
    const test::TempDir dir;
    AtomicFile file(dir.path() / "trace.txt");
    std::fputs("contents", file.stream());
    std::fflush(file.stream());
    EXPECT_TRUE(dir.entries().empty()) << "a killed process would leave nothing";
    file.commit();
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"trace.txt"});
}

// Both ways of making the temporary file give the same results.
class BothTemporaries : public testing::TestWithParam<Temporary> {};

TEST_P(BothTemporaries, ReplaceAnExistingFileAndLeaveNothingElse) {
    const test::TempDir dir;
    const fs::path target = dir.path() / "trace.txt";
    std::ofstream(target) << "old contents";
    write_and_commit(target, "new contents", GetParam());
    EXPECT_EQ(contents(target), "new contents");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"trace.txt"});
}

TEST_P(BothTemporaries, AcceptAnyNameTheFileSystemAccepts) {
    const test::TempDir dir;
    // The name is 236 + 4 = 240 bytes long, within the usual limit of 255. A temporary name built
    // by adding 16 or more bytes to it would be too long.
    const std::string name = std::string(236, 'n') + ".png";
    write_and_commit(dir.path() / name, "picture", GetParam());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
    write_and_commit(dir.path() / name, "again", GetParam());  // over an existing one too
    EXPECT_EQ(contents(dir.path() / name), "again");
}

TEST_P(BothTemporaries, FollowASymbolicLinkAndReplaceItsTarget) {
    const test::TempDir dir;
    fs::create_directory(dir.path() / "real");
    const fs::path real = dir.path() / "real" / "shot.png";
    std::ofstream(real) << "old";
    // The link's text is relative, so it counts from the directory holding the link, not from the
    // working directory of the test.
    fs::create_symlink("real/shot.png", dir.path() / "link.png");
    write_and_commit(dir.path() / "link.png", "new", GetParam());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.png"));
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.png", "real"}));
    EXPECT_EQ(fs::directory_iterator(dir.path() / "real")->path(), real) << "nothing else there";

    // A link to a file not there yet creates that file.
    fs::create_symlink("real/later.png", dir.path() / "dangling.png");
    write_and_commit(dir.path() / "dangling.png", "later", GetParam());
    // is_symlink looks at the link itself, so it shows that the commit did not put a regular file
    // in the link's place.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.png"));
    EXPECT_EQ(contents(dir.path() / "real" / "later.png"), "later");
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, BothTemporaries,
                         testing::Values(Temporary::Unnamed, Temporary::Named));

TEST(AtomicFile, AFifoIsWrittenThroughAndStaysAFifo) {
    const test::TempDir dir;
    const fs::path fifo = dir.path() / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::string received;
    // Opening a FIFO for writing waits for a reader, so the reader needs its own thread, started
    // before the write. The string may be read only after the join, which returns once the writing
    // end is closed.
    std::thread reader([&] { received = contents(fifo); });
    write_and_commit(fifo, "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"trace.fifo"});
}

// A character device made in the test's own directory, never the system's /dev.
struct DeviceCase {
    const char* name;
    unsigned major, minor;
    const char* error;  // what commit() says; "" when it succeeds
};

class DeviceTargets : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTargets, AreWrittenThroughAndNeverReplaced) {
    const DeviceCase& device = GetParam();
    const test::TempDir dir;
    const fs::path node = dir.path() / device.name;
    // Making a device node usually needs privileges, so an ordinary user sees this test skipped.
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(device.major, device.minor)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    std::string error;
    try {
        AtomicFile file(node);
        EXPECT_TRUE(file.direct());
        // This is far more than a usual stdio buffer holds, so on the "full" device writing
        // already fails inside fputs, whose result is ignored. The error must still be known when
        // commit is called.
        std::fputs(std::string(100000, 'x').c_str(), file.stream());
        file.commit();
    } catch (const std::runtime_error& failure) {
        error = failure.what();
    }
    // An empty error text starts with the null character, which selects "" and so expects no
    // exception at all.
    EXPECT_EQ(error, *device.error ? "cannot write " + node.string() + ": " + device.error : "");
    EXPECT_TRUE(fs::is_character_file(node));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{device.name});
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, DeviceTargets,
                         testing::Values(DeviceCase{"null", 1, 3, ""},
                                         DeviceCase{"full", 1, 7, "No space left on device"}));

}  // namespace
}  // namespace qv
