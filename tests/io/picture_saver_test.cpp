// Numbered pictures: the next free number, never an existing file overwritten, not even
// by two savers at once.
#include "platform/io/picture_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fault_injection.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Where the messages go, read back as text.
class Messages {
  public:
    Messages() : file_(std::tmpfile()) {}
    ~Messages() { std::fclose(file_); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    std::FILE* get() const { return file_; }
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += char(c);
        return text;
    }

  private:
    std::FILE* file_;
};

Framebuffer picture() {
    Framebuffer fb;
    fb.plot(100, 200, 42);
    fb.plot(1023, 767, 255);
    return fb;
}

TEST(PictureSaver, TakesTheNextFreeNumberAndSaysSo) {
    const test::TempDir dir;
    std::ofstream(dir.path() / "quovendral-001.png") << "kept";
    std::ofstream(dir.path() / "quovendral-003.png") << "kept too";
    const Messages messages;
    const auto saved = save_numbered_picture(picture(), dir.path(), messages.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, dir.path() / "quovendral-002.png");
    EXPECT_EQ(messages.text(), "quovendral: saved " + saved->string() + "\n");
    const auto next = save_numbered_picture(picture(), dir.path(), messages.get());
    EXPECT_EQ(next, dir.path() / "quovendral-004.png");
    EXPECT_EQ(test::read_text(dir.path() / "quovendral-001.png"), "kept");
    EXPECT_EQ(test::read_text(dir.path() / "quovendral-003.png"), "kept too");

    const test::IndexedImage image = test::read_indexed_png(*saved);
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.at(100, 200), 42);
    EXPECT_EQ(image.at(1023, 767), 255);
    EXPECT_EQ(image.at(0, 0), 0);
}

TEST(PictureSaver, TwoSaversAtOnceNeverShareANumber) {
    const test::TempDir dir;
    const Framebuffer fb = picture();
    constexpr int kEach = 10;
    const auto save_some = [&] {
        const Messages messages;
        for (int i = 0; i < kEach; ++i)
            save_numbered_picture(fb, dir.path(), messages.get());
    };
    std::thread other(save_some);
    save_some();
    other.join();
    std::vector<std::string> expected;
    for (int n = 1; n <= 2 * kEach; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "quovendral-%03d.png", n);
        expected.push_back(name);
    }
    EXPECT_EQ(dir.entries(), expected);
}

// The names the run's own outputs will write are passed over, however they are spelt;
// existing files are passed over too.
struct TakenCase {
    const char* what;
    std::vector<std::string> existing;
    std::vector<std::string> reserved;  // "@" stands for the directory
    std::string saved;
};

// clang-format off
const TakenCase kTakenCases[] = {
    {"free",                {},                     {},                                  "quovendral-001.png"},
    {"existing",            {"quovendral-001.png"}, {},                                  "quovendral-002.png"},
    {"an output's name",    {},                     {"@/quovendral-001.png"},            "quovendral-002.png"},
    {"spelt with dots",     {},                     {"@/sub/../quovendral-001.png"},     "quovendral-002.png"},
    {"through a link",      {},                     {"@/link.png"},                      "quovendral-002.png"},
    {"two outputs",         {"quovendral-002.png"}, {"@/quovendral-001.png", "@/quovendral-003.png"}, "quovendral-004.png"},
    {"another name",        {},                     {"@/shot.png", ""},                  "quovendral-001.png"},
};
// clang-format on

TEST(PictureSaver, PassesOverExistingFilesAndTheRunsOutputs) {
    for (const auto& c : kTakenCases) {
        const test::TempDir dir;
        fs::create_directory(dir.path() / "sub");
        fs::create_symlink("quovendral-001.png", dir.path() / "link.png");
        for (const auto& name : c.existing)
            std::ofstream(dir.path() / name) << "kept";
        std::vector<fs::path> reserved;
        for (const auto& name : c.reserved)
            reserved.push_back(name.starts_with("@") ? dir.path().string() + name.substr(1) : name);
        const Messages messages;
        EXPECT_EQ(save_numbered_picture(picture(), dir.path(), messages.get(), reserved),
                  dir.path() / c.saved)
            << c.what;
        for (const auto& name : c.existing)
            EXPECT_EQ(test::read_text(dir.path() / name), "kept") << c.what;
    }
}

std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Killed at the `when`th write of the picture: nothing is left under any name.
class KilledWhileSaving : public testing::TestWithParam<int> {};

TEST_P(KilledWhileSaving, LeavesNoPicture) {
    const test::TempDir dir;
    if (const auto reason = test::fault_injection_unavailable(dir)) GTEST_SKIP() << *reason;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const std::string injection = "write:signal=SIGKILL:when=" + std::to_string(GetParam());
    const test::ProcessResult result = test::run_process(
        test::with_injection(injection, {QUOVENDRAL_SAVE_PICTURE_PROBE, pictures.string()}),
        std::chrono::seconds(60), dir.path());
    EXPECT_EQ(result.exit_code, 128 + SIGKILL) << result.err;
    EXPECT_EQ(names_in(pictures), std::vector<std::string>{});
}

// The picture goes out in three writes: killed at the first, the second and the last.
INSTANTIATE_TEST_SUITE_P(Writes, KilledWhileSaving, testing::Values(1, 2, 3));

TEST(PictureSaver, SavedByItselfIsComplete) {
    const test::TempDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    test::ProcessOptions options;
    options.argv = {QUOVENDRAL_SAVE_PICTURE_PROBE, pictures.string()};
    const test::ProcessResult result =
        test::run_process(options, std::chrono::seconds(60), dir.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(names_in(pictures), std::vector<std::string>{"quovendral-001.png"});
    EXPECT_EQ(test::read_indexed_png(pictures / "quovendral-001.png").width, 1024);
}

TEST(PictureSaver, AFailureIsOneLineAndNoFile) {
    // A control character in the directory's name is shown escaped, as on the command line.
    const struct {
        std::string_view name;
        std::string_view shown;
    } cases[] = {{"missing", "missing"}, {"two\nlines", "two\\nlines"}};
    for (const auto& c : cases) {
        const test::TempDir dir;
        const Messages messages;
        const fs::path missing = dir.path() / c.name;
        EXPECT_FALSE(save_numbered_picture(picture(), missing, messages.get()));
        EXPECT_EQ(messages.text(), "quovendral: cannot save " +
                                       (dir.path() / c.shown / "quovendral-001.png").string() +
                                       ": No such file or directory\n");
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
}  // namespace qv
