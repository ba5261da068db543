// AtomicFile: an unwritable path fails before anything is written, and the target only
// ever holds a complete file.
#include "platform/io/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message a failed construction gives, or "" when the construction succeeds.
std::string construction_error(const fs::path& target) {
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
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"folder"});
}

TEST(AtomicFile, ReadOnlyDirectoryFailsAtConstruction) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only directories";
    const test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path target = dir.path() / "menu.png";
    EXPECT_EQ(construction_error(target),
              "cannot write " + target.string() + ": Permission denied");
}

TEST(AtomicFile, LeavesNothingBehindWithoutCommit) {
    const test::TempDir dir;
    {
        AtomicFile file(dir.path() / "menu.png");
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
    AtomicFile file(target);
    std::fputs("contents", file.stream());
    // A directory that appears in the target's place cannot be renamed over.
    fs::create_directories(target / "inside");
    EXPECT_THROW(file.commit(), std::runtime_error);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"menu.png"});
    EXPECT_TRUE(fs::is_directory(target));
}

}  // namespace
}  // namespace qv
