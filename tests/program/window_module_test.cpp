// The program and its window module: the program itself needs no X library, so a headless
// run works where none is installed, and asking for a window without a whole module of
// its own build gives the graphics error with a line naming what could not be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

ProcessResult run(const std::filesystem::path& program, std::vector<std::string> args,
                  const TempDir& dir) {
    ProcessOptions options;
    options.argv = {program.string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    // The test's own X server is not needed: the window fails before any display is asked.
    options.environment = {{"LSAN_OPTIONS", "detect_leaks=0"}};
    return run_process(options, 60s, dir.path());
}

TEST(WindowModule, ProgramNeedsNoXlib) {
    const TempDir dir;
    const ProcessResult ldd = run("ldd", {QUOVENDRAL_BINARY}, dir);
    ASSERT_EQ(ldd.exit_code, 0) << ldd.err;
    EXPECT_EQ(ldd.out.find("libSDL2"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("libX11"), std::string::npos) << ldd.out;
}

// The program alone in a bin/ folder, with no lib/quovendral/ beside it: as on a machine
// where the module, or the X libraries that it needs, are not installed.
class WithoutModule : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "bin");
        std::filesystem::copy_file(QUOVENDRAL_BINARY, program_);
    }

    const TempDir dir_;
    const std::filesystem::path program_ = dir_.path() / "bin" / "quovendral";
};

TEST_F(WithoutModule, HeadlessRunDrawsTheMenu) {
    const auto alone = dir_.path() / "alone.png";
    const auto built = dir_.path() / "built.png";
    const ProcessResult result =
        run(program_, {"--headless", "--screenshot", alone.string()}, dir_);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const ProcessResult reference =
        run(QUOVENDRAL_BINARY, {"--headless", "--screenshot", built.string()}, dir_);
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    EXPECT_EQ(read_indexed_png(alone).indices, read_indexed_png(built).indices);
}

TEST_F(WithoutModule, WindowGivesTheGraphicsErrorNamingTheLibrary) {
    const ProcessResult result = run(program_, {"--keys", "Esc"}, dir_);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_TRUE(result.err.starts_with("quovendral: cannot load the window: ")) << result.err;
    EXPECT_NE(result.err.find("libquovendral-window.so"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// A module beside the program that cannot be used: cut short, empty, or of another build.
struct BadModule {
    std::string name;
    std::function<void(const std::filesystem::path& module)> make;
};

// The build's module, cut to its first `length` bytes.
std::function<void(const std::filesystem::path&)> truncated(std::uintmax_t length) {
    return [length](const std::filesystem::path& module) {
        std::filesystem::copy_file(QUOVENDRAL_WINDOW_MODULE, module);
        std::filesystem::resize_file(module, length);
    };
}

class BadModuleTest : public WithoutModule, public testing::WithParamInterface<BadModule> {};

TEST_P(BadModuleTest, WindowGivesTheGraphicsErrorAndOne) {
    const auto folder = dir_.path() / "lib" / "quovendral";
    std::filesystem::create_directories(folder);
    GetParam().make(folder / "libquovendral-window.so");
    const ProcessResult result = run(program_, {"--keys", "Esc"}, dir_);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(result.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_TRUE(result.err.starts_with("quovendral: cannot load the window: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, BadModuleTest,
    testing::Values(BadModule{"Empty", truncated(0)}, BadModule{"Cut64", truncated(64)},
                    BadModule{"Cut1000", truncated(1000)}, BadModule{"Cut4096", truncated(4096)},
                    BadModule{"Cut10000", truncated(10000)},
                    BadModule{"Cut20000", truncated(20000)},
                    BadModule{"Cut30000", truncated(30000)},
                    BadModule{"CutBeforeTheSectionHeaders",
                              [](const std::filesystem::path& module) {
                                  const auto size =
                                      std::filesystem::file_size(QUOVENDRAL_WINDOW_MODULE);
                                  truncated(size - 100)(module);
                              }},
                    BadModule{"OfAnotherBuild",
                              [](const std::filesystem::path& module) {
                                  std::filesystem::copy_file(QUOVENDRAL_WRONG_VERSION_MODULE,
                                                             module);
                              }}),
    [](const testing::TestParamInfo<BadModule>& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
