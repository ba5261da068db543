// Numbered pictures: the next free number, never an existing file overwritten, not even
// by two savers at once.
#include "platform/io/picture_saver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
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

TEST(PictureSaver, AFailureIsOneLineAndNoFile) {
    const test::TempDir dir;
    const Messages messages;
    const fs::path missing = dir.path() / "missing";
    EXPECT_FALSE(save_numbered_picture(picture(), missing, messages.get()));
    EXPECT_EQ(messages.text(), "quovendral: cannot save " +
                                   (missing / "quovendral-001.png").string() +
                                   ": No such file or directory\n");
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace qv
