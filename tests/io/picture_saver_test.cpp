// Pictures named after what they show: the first free name, never an existing file
// overwritten, not even by two savers at once.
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
    // The temporary file has no place in the test directories, so the messages never show up in a
    // directory listing that a test compares.
    Messages() : file_(std::tmpfile()) {}
    ~Messages() { std::fclose(file_); }
    // A copy would hold the same stream and close it a second time.
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    std::FILE* get() const { return file_; }
    // Can be called between saves. The flush hands over what is still buffered before the rewind.
    // Reading on to the end of the file is what lets the next message be written straight after,
    // since a stream may turn from reading to writing only there or after a seek.
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        // An int holds EOF apart from every byte value; a char could take byte 255 for the end.
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += char(c);
        return text;
    }

  private:
    std::FILE* file_;
};

// Two pixels far apart, one of them in the last column with the highest index, so a picture cut
// short or shifted shows when it is read back.
Framebuffer picture() {
    Framebuffer fb;
    fb.plot(100, 200, 42);
    fb.plot(1023, 767, 255);
    return fb;
}

// The figure's name is put in lower case and its dot dropped, so "Line.1" gives line1 and the only
// dot in the file name is the one before the extension.
TEST(PictureSaver, NamesThePictureAfterTheFigure) {
    const struct {
        std::string_view figure;
        std::string stem;
    } cases[] = {{"", "quovendral-menu"},
                 {"Rose", "quovendral-rose"},
                 {"Line.1", "quovendral-line1"},
                 {"Dough.2", "quovendral-dough2"}};
    for (const auto& c : cases)
        EXPECT_EQ(picture_stem(c.figure), c.stem) << c.figure;
}

// With the plain name and -3 taken, the first save finds -2 free. The second passes the plain
// name, the -2 just written and the old -3, and takes -4. Line.1 has a stem of its own, so it
// starts again without a number.
TEST(PictureSaver, TakesTheFirstFreeNameAndSaysSo) {
    const test::TempDir dir;
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // saver looks.
    std::ofstream(dir.path() / "quovendral-rose.png") << "kept";
    std::ofstream(dir.path() / "quovendral-rose-3.png") << "kept too";
    const Messages messages;
    const auto saved = save_picture(picture(), "Rose", dir.path(), messages.get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, dir.path() / "quovendral-rose-2.png");
    // Read before the next save, while the log holds a single line.
    EXPECT_EQ(messages.text(), "quovendral: saved " + saved->string() + "\n");
    const auto next = save_picture(picture(), "Rose", dir.path(), messages.get());
    EXPECT_EQ(next, dir.path() / "quovendral-rose-4.png");
    EXPECT_EQ(save_picture(picture(), "Line.1", dir.path(), messages.get()),
              dir.path() / "quovendral-line1.png");
    EXPECT_EQ(test::read_text(dir.path() / "quovendral-rose.png"), "kept");
    EXPECT_EQ(test::read_text(dir.path() / "quovendral-rose-3.png"), "kept too");

    const test::IndexedImage image = test::read_indexed_png(*saved);
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.at(100, 200), 42);
    EXPECT_EQ(image.at(1023, 767), 255);
    EXPECT_EQ(image.at(0, 0), 0);
}

TEST(PictureSaver, TwoSaversAtOnceNeverShareAName) {
    const test::TempDir dir;
    const Framebuffer fb = picture();
    constexpr int kEach = 10;
    // Each thread logs to its own Messages and only reads the shared screen, so the directory is
    // all the two compete for. The results are not looked at here: the listing at the end decides.
    const auto save_some = [&] {
        const Messages messages;
        for (int i = 0; i < kEach; ++i)
            save_picture(fb, "", dir.path(), messages.get());
    };
    std::thread other(save_some);
    save_some();
    other.join();
    std::vector<std::string> expected;
    expected.push_back("quovendral-menu.png");
    // Twenty saves must give the plain name and -2 to -20. A name used twice would leave fewer
    // files, and a number skipped would leave a gap.
    for (int n = 2; n <= 2 * kEach; ++n)
        expected.push_back("quovendral-menu-" + std::to_string(n) + ".png");
    // The vectors are compared in order, and text order is not number order: -10 comes before -2,
    // and the plain name comes last because '-' sorts before '.'.
    std::ranges::sort(expected);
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
    {"free",                {},                     {},                                  "quovendral-menu.png"},
    {"existing",            {"quovendral-menu.png"}, {},                                  "quovendral-menu-2.png"},
    {"an output's name",    {},                     {"@/quovendral-menu.png"},            "quovendral-menu-2.png"},
    {"spelt with dots",     {},                     {"@/sub/../quovendral-menu.png"},     "quovendral-menu-2.png"},
    {"through a link",      {},                     {"@/link.png"},                      "quovendral-menu-2.png"},
    {"two outputs",         {"quovendral-menu-2.png"}, {"@/quovendral-menu.png", "@/quovendral-menu-3.png"}, "quovendral-menu-4.png"},
    {"another name",        {},                     {"@/shot.png", ""},                  "quovendral-menu.png"},
};
// clang-format on

TEST(PictureSaver, PassesOverExistingFilesAndTheRunsOutputs) {
    for (const auto& c : kTakenCases) {
        const test::TempDir dir;
        fs::create_directory(dir.path() / "sub");
        // The target is relative to the link's own directory, so link.png leads to the plain menu
        // name there. Unless the case creates that file the link dangles, and the reserved name
        // has to be followed all the same.
        fs::create_symlink("quovendral-menu.png", dir.path() / "link.png");
        for (const auto& name : c.existing)
            std::ofstream(dir.path() / name) << "kept";
        std::vector<fs::path> reserved;
        // Joined as text: "/link.png" is an absolute path, and joining it with the path operator
        // would throw the directory away. Text also keeps the "sub/.." spelling as the case gives
        // it.
        for (const auto& name : c.reserved)
            reserved.push_back(name.starts_with("@") ? dir.path().string() + name.substr(1) : name);
        const Messages messages;
        // In "two outputs" the plain name is reserved, -2 exists and -3 is reserved, so both kinds
        // are passed over in one count and -4 is saved.
        EXPECT_EQ(save_picture(picture(), "", dir.path(), messages.get(), reserved),
                  dir.path() / c.saved)
            << c.what;
        for (const auto& name : c.existing)
            EXPECT_EQ(test::read_text(dir.path() / name), "kept") << c.what;
    }
}

// Lists hidden files too, so a leftover temporary file would be seen. The iterator's order is
// unspecified, hence the sort.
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
    // A directory apart from dir, which the injection check and the run are given as well, so that
    // only the saver's files are counted.
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    const std::string injection = "write:signal=SIGKILL:when=" + std::to_string(GetParam());
    const test::ProcessResult result = test::run_process(
        test::with_injection(injection, {QUOVENDRAL_SAVE_PICTURE_PROBE, pictures.string()}),
        std::chrono::seconds(60), dir.path());
    // 128 plus the signal number, 137 on Linux, reports death by that signal. Without this check a
    // probe that failed before saving would also leave an empty directory and pass.
    EXPECT_EQ(result.exit_code, 128 + SIGKILL) << result.err;
    EXPECT_EQ(names_in(pictures), std::vector<std::string>{});
}

// The picture goes out in three writes: killed at the first, the second and the last.
INSTANTIATE_TEST_SUITE_P(Writes, KilledWhileSaving, testing::Values(1, 2, 3));

// The same probe without the injection. It shows that the probe does save a picture, without which
// the empty directories after a kill would prove nothing.
TEST(PictureSaver, SavedByItselfIsComplete) {
    const test::TempDir dir;
    const fs::path pictures = dir.path() / "pictures";
    fs::create_directory(pictures);
    test::ProcessOptions options;
    options.argv = {QUOVENDRAL_SAVE_PICTURE_PROBE, pictures.string()};
    const test::ProcessResult result =
        test::run_process(options, std::chrono::seconds(60), dir.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(names_in(pictures), std::vector<std::string>{"quovendral-menu.png"});
    EXPECT_EQ(test::read_indexed_png(pictures / "quovendral-menu.png").width, 1024);
}

TEST(PictureSaver, AFailureIsOneLineAndNoFile) {
    // A control character in the directory's name is shown escaped, as on the command line.
    const struct {
        std::string_view name;
        std::string_view shown;
    } cases[] = {{"missing", "missing"}, {"two\nlines", "two\\nlines"}};
    // The second name holds a real line break, while the expected text holds a backslash and an n,
    // so the message stays on one line.
    for (const auto& c : cases) {
        const test::TempDir dir;
        const Messages messages;
        const fs::path missing = dir.path() / c.name;
        EXPECT_FALSE(save_picture(picture(), "", missing, messages.get()));
        EXPECT_EQ(messages.text(), "quovendral: cannot save " +
                                       (dir.path() / c.shown / "quovendral-menu.png").string() +
                                       ": No such file or directory\n");
        // The saver must not create the missing directory either.
        EXPECT_TRUE(dir.entries().empty());
    }
}

}  // namespace
}  // namespace qv
