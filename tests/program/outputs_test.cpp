// The files a run writes, as the built program handles them: names checked before the
// run, targets that are not regular files, standard output that cannot be written, a
// full file system, and each output succeeding or failing on its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/gif_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_quovendral.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1 and an
// empty text 0. Expecting exactly 1 therefore also demands that the message is terminated.
std::size_t lines(const std::string& text) {
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

// Turns the reader's std::runtime_error into false, so that a case can expect either result
// without ending the test. The size check refuses an image that decodes but is not the full 1024
// by 768 screen.
bool is_complete_png(const fs::path& path) {
    try {
        const IndexedImage image = read_indexed_png(path);
        return image.width == 1024 && image.height == 768;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The trace of the short run most cases use, as standard output shows it.
std::string reference_trace() {
    // A directory of its own: a run puts its standard output in a file in the directory it is
    // given, and the caller may still need what its own run left there.
    const TempDir dir;
    return run_quovendral({"--headless", "--keys", "Enter", "--trace", "-"}, dir).out;
}

struct BadPaths {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* what;
    std::vector<std::string> args;  // "@" at the start of an argument stands for the directory
    // Searched for inside the message, not compared with all of it, so a case may give only the
    // part that matters.
    std::string says;
};

class BadOutputPaths : public testing::TestWithParam<BadPaths> {};

// Each case must fail on its arguments alone: exit code 2, one line of explanation, nothing on
// standard output, and neither an old file changed nor a new one made.
TEST_P(BadOutputPaths, AreRefusedBeforeTheRun) {
    const TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out / "sub");
    // The content is a witness: a run that opened this file for writing before comparing the names
    // would have emptied it.
    std::ofstream(out / "old.png") << "earlier";
    // Two names for one existing file. No resolving of paths shows that they are the same; only
    // the identity of the file itself does.
    fs::create_hard_link(out / "old.png", out / "hard.png");
    // The target does not exist yet, so here there is no file whose identity could be compared.
    // The clash with a.png shows only when the link is followed by name.
    fs::create_symlink("a.png", out / "link.png");
    // Standard output goes to dir/stdout.txt; this names it too once the run has started.
    fs::create_symlink("../stdout.txt", out / "stdout.gif");
    std::vector<std::string> args{"--headless", "--keys", "Enter"};
    // Plain string joining, which leaves the path as written: "@/sub/../a.png" keeps its ".." and
    // reaches the program unnormalised. Arguments such as "-" pass through unchanged.
    for (std::string arg : GetParam().args)
        args.push_back(arg.starts_with("@") ? out.string() + arg.substr(1) : arg);

    const auto result = run_quovendral(args, dir);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    EXPECT_EQ(lines(result.err), 1u) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_text(out / "old.png"), "earlier");
    // The check follows links, and link.png points at this name, so it also shows that nothing was
    // written through the link.
    EXPECT_FALSE(fs::exists(out / "a.png"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, BadOutputPaths, testing::Values(
    BadPaths{"jpg", {"--screenshot", "@/x.jpg"}, "--screenshot writes PNG; the file name must end in .png"},
    BadPaths{"bare", {"--screenshot", "@/png"}, "must end in .png"},
    BadPaths{"record", {"--record", "@/run.png"}, "--record writes GIF; the file name must end in .gif"},
    BadPaths{"same", {"--screenshot", "@/a.png", "--trace", "@/a.png"}, "--trace and --screenshot name the same file"},
    BadPaths{"dots", {"--screenshot", "@/a.png", "--trace", "@/sub/../a.png"}, "name the same file"},
    BadPaths{"link", {"--screenshot", "@/link.png", "--trace", "@/a.png"}, "name the same file"},
    BadPaths{"hard", {"--screenshot", "@/hard.png", "--trace", "@/old.png"}, "name the same file"},
    BadPaths{"gif", {"--record", "@/a.gif", "--trace", "@/a.gif"}, "--trace and --record name the same file"},
    BadPaths{"stdout", {"--trace", "-", "--record", "@/stdout.gif"}, "--trace and --record name the same file: "}),
    [](const auto& info) { return info.param.what; });
// clang-format on

TEST(Outputs, NamesMayEndInUpperCaseAndBeAsLongAsTheFileSystemAllows) {
    const TempDir dir;
    // 236 + 4 = 240 bytes, close to the 255 that Linux file systems commonly allow for one name.
    // Anything that lengthens the name on the way, such as a temporary suffix, has only 15 bytes
    // to spare.
    const std::string long_name = std::string(236, 'm') + ".PNG";
    const auto result = run_quovendral(
        {"--headless", "--keys", "Enter", "--screenshot", (dir.path() / long_name).string()}, dir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(is_complete_png(dir.path() / long_name));
}

TEST(Outputs, AFifoTraceIsWrittenThroughAndStaysAFifo) {
    const TempDir dir;
    const fs::path fifo = dir.path() / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::string received;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs a thread of its
    // own while this one waits for the run.
    std::thread reader([&] { received = read_text(fifo); });
    const auto result =
        run_quovendral({"--headless", "--keys", "Enter", "--trace", fifo.string()}, dir);
    // The reader finishes at end of file, once the writing end is closed. Only after the join may
    // received be read from this thread.
    reader.join();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(received, reference_trace());
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(Outputs, TheTraceGoesThroughDevStdoutToAPipe) {
    const TempDir dir;
    int pipe_ends[2] = {-1, -1};
    // Close-on-exec keeps these two descriptors from leaking into the child. A stray copy of the
    // writing end would hold back the end of file that the reader waits for.
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    std::string received;
    // Reads while the child runs, because a pipe holds a limited amount and a child writing more
    // than that would block until someone drained it. The loop ends at end of file (0) or on an
    // error (-1).
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, std::size_t(n));
    });
    ProcessOptions options;
    options.argv = {QUOVENDRAL_BINARY, "--headless", "--keys", "Enter", "--trace", "/dev/stdout"};
    options.stdout_descriptor = pipe_ends[1];
    options.stderr_path = dir.path() / "stderr.txt";
    std::optional<int> exit_code;
    {
        // Started before the parent closes its writing end, since the child takes its standard
        // output from that descriptor.
        ChildProcess child(options);
        ::close(pipe_ends[1]);  // the child holds the only writing end now
        exit_code = child.wait_for_exit(60s);
    }
    reader.join();
    ::close(pipe_ends[0]);
    // An empty optional is unequal to 0, so a child that gave no exit code fails here too.
    EXPECT_EQ(exit_code, 0) << read_text(dir.path() / "stderr.txt");
    EXPECT_EQ(received, reference_trace());
}

// Device nodes made in the test's directory: the system's /dev is never written.
struct DeviceCase {
    // Serves both as the node's file name and as the end of the test's name.
    const char* name;
    unsigned minor;  // of the memory devices, major 1
    int exit_code;
    const char* says;  // "" for nothing
};

class DeviceOutputs : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceOutputs, AreWrittenThroughAndTheScreenshotStillWritten) {
    const DeviceCase& device = GetParam();
    const TempDir dir;
    const fs::path node = dir.path() / device.name;
    // Making a device node needs privileges that an ordinary user or a container often lacks, so a
    // refusal skips the case and does not fail it.
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, device.minor)) != 0) {
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    const fs::path shot = dir.path() / "shot.png";
    const auto result = run_quovendral(
        {"--headless", "--keys", "Enter", "--trace", node.string(), "--screenshot", shot.string()},
        dir);
    EXPECT_EQ(result.exit_code, device.exit_code);
    // An empty says has the terminating zero as its first character, which selects the empty
    // message: "null" must be silent. For "full" the whole text is compared, from the program's
    // name to the newline.
    EXPECT_EQ(result.err,
              *device.says ? "quovendral: cannot write " + node.string() + ": " + device.says + "\n"
                           : "");
    // Writing to a temporary file and renaming it over the target would pass the other checks for
    // "null" but leave a regular file here.
    EXPECT_TRUE(fs::is_character_file(node)) << "never replaced by a regular file";
    // Holds for "full" as well: the trace's failure sets the exit code but does not cost the
    // screenshot.
    EXPECT_TRUE(is_complete_png(shot));
}

INSTANTIATE_TEST_SUITE_P(Outputs, DeviceOutputs,
                         testing::Values(DeviceCase{"null", 3, 0, ""},
                                         DeviceCase{"full", 7, 2, "No space left on device"}),
                         [](const auto& info) { return info.param.name; });

// Standard output that cannot be written: the run ends at the trace's next write, with
// one line naming the trace and the system's reason, and the screenshot is still written.
struct BrokenStdout {
    // Chooses the set-up in the test body as well as naming the case. "closed" matches neither
    // branch there and keeps the initial descriptor value.
    const char* what;
    const char* says;
    bool screenshot;  // false when the run is refused before it starts
};

class BrokenStandardOutput : public testing::TestWithParam<BrokenStdout> {};

// The message is compared in full, so a second line, for instance one about the screenshot, would
// fail the test.
TEST_P(BrokenStandardOutput, EndsWithTwoAndOneLine) {
    const TempDir dir;
    const std::string what = GetParam().what;
    int fd = ProcessOptions::kClosed;
    int pipe_ends[2] = {-1, -1};
    if (what == "pipe") {
        // A reader that has gone away: the first write fails with EPIPE.
        ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
        ::close(pipe_ends[0]);
        // The parent keeps this end open until the child is done. With the reading end closed
        // above, nobody can read from the pipe, whatever the child does.
        fd = pipe_ends[1];
    } else if (what == "full") {
        // Opening this device succeeds and only writing to it fails, so the run gets under way
        // before the error appears, unlike with a closed descriptor.
        fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0) GTEST_SKIP() << "no /dev/full";
    }
    ProcessOptions options;
    options.stdout_descriptor = fd;
    options.stderr_path = dir.path() / "stderr.txt";
    options.argv = {
        QUOVENDRAL_BINARY, "--headless", "--keys",       "Enter",
        "--trace",         "-",          "--screenshot", (dir.path() / "p.png").string()};
    std::optional<int> exit_code;
    {
        ChildProcess child(options);
        exit_code = child.wait_for_exit(60s);
    }
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(exit_code, 2);
    EXPECT_EQ(read_text(dir.path() / "stderr.txt"),
              std::string("quovendral: cannot write the trace to standard output: ") +
                  GetParam().says + "\n");
    // Compares both ways: where screenshot is false, a complete picture would be a failure,
    // because the run should never have started.
    EXPECT_EQ(is_complete_png(dir.path() / "p.png"), GetParam().screenshot);
}

INSTANTIATE_TEST_SUITE_P(Outputs, BrokenStandardOutput,
                         testing::Values(BrokenStdout{"pipe", "Broken pipe", true},
                                         BrokenStdout{"full", "No space left on device", true},
                                         BrokenStdout{"closed", "Bad file descriptor", false}),
                         [](const auto& info) { return info.param.what; });

// A small file system of its own, full after `size` (16 KB unless told). Mounting needs
// privileges; without them the tests that use it are skipped.
class SmallFileSystem {
  public:
    // A failed mount does not throw; it leaves mounted() false and the reason in error(). Callers
    // must check before use, or they would write to a plain directory with no such limit.
    explicit SmallFileSystem(const fs::path& where, const std::string& size = "16k")
        : where_(where) {
        fs::create_directory(where_);
        const std::string options = "size=" + size;
        if (::mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            // Taken at once, before another library call can change errno.
            error_ = std::strerror(errno);
        }
    }
    // The lazy unmount succeeds even if something still has a file open there. Nothing is
    // unmounted when the mount had failed.
    ~SmallFileSystem() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time when destroyed.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

  private:
    fs::path where_;
    bool mounted_ = false;
    std::string error_;
};

// The outputs of Mirror, some on the small file system ("small/..."): the one that does
// not fit fails with the system's reason, and is gone before the next one is written, so
// that one that fits alone is still complete.
struct FullDiskCase {
    const char* what;
    // Handed to tmpfs as its size option, so it takes that option's suffixes, as in "80k".
    const char* size;
    // Passed on the command line in this order, with each file name relative to the test's
    // directory.
    std::vector<std::pair<std::string, std::string>> outputs;  // option, file
    // Must be spelt exactly as in outputs, since the test finds the failing entry by comparing the
    // strings.
    std::string failed;                                        // the file that does not fit
};

class FullFileSystem : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullFileSystem, FailsOnlyTheOutputThatDoesNotFitWithTheSystemsReason) {
    const TempDir dir;
    // Declared after dir, so it is destroyed first and the mount is gone before the directory that
    // contains it.
    const SmallFileSystem small(dir.path() / "small", GetParam().size);
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << small.error();
    std::vector<std::string> args{"--headless", "--keys", "Left Left Enter"};
    for (const auto& [option, file] : GetParam().outputs) {
        args.push_back(option);
        args.push_back((dir.path() / file).string());
    }
    const auto result = run_quovendral(args, dir);
    // One failed output is enough for exit code 2, although the others are complete.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "quovendral: cannot write " + (dir.path() / GetParam().failed).string() +
                              ": No space left on device\n");
    std::vector<std::string> on_small;
    for (const auto& [option, file] : GetParam().outputs) {
        const fs::path path = dir.path() / file;
        // The failed file must be gone altogether, not merely cut short, and it is left out of the
        // names expected on the small file system.
        if (file == GetParam().failed) {
            EXPECT_FALSE(fs::exists(path)) << file;
            continue;
        }
        // Collects what should remain there. In "trace_then_screenshot" that is m.png alone; in
        // "trace" it is nothing, as shot.png lies outside.
        if (file.starts_with("small/")) on_small.push_back(path.filename().string());
        if (option == "--screenshot") {
            EXPECT_TRUE(is_complete_png(path)) << file;
        } else if (option == "--trace") {
            // A complete trace ends with the key read that finds the script used up, which has no
            // "->" and key code after it. A trace cut off earlier would lack it.
            EXPECT_TRUE(read_text(path).ends_with("ReadKey\n")) << file;
        } else {
            EXPECT_FALSE(read_gif(path).frames.empty()) << file;
        }
    }
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared.
    std::ranges::sort(on_small);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path() / "small"))
        left.push_back(entry.path().filename().string());
    std::ranges::sort(left);
    EXPECT_EQ(left, on_small) << "nothing half-written is left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, FullFileSystem, testing::Values(
    FullDiskCase{"trace", "16k", {{"--trace", "small/trace.txt"}, {"--screenshot", "shot.png"}}, "small/trace.txt"},
    FullDiskCase{"screenshot", "16k", {{"--trace", "trace.txt"}, {"--screenshot", "small/shot.png"}}, "small/shot.png"},
    FullDiskCase{"recording", "80k", {{"--record", "small/m.gif"}, {"--screenshot", "small/m.png"}}, "small/m.gif"},
    FullDiskCase{"trace_then_screenshot", "100k", {{"--trace", "small/t.txt"}, {"--screenshot", "small/m.png"}}, "small/t.txt"}),
    [](const auto& info) { return info.param.what; });
// clang-format on

TEST(Outputs, TheRecordingEndsOnTheScreenshotAndIsTheSameEveryRun) {
    const TempDir dir;
    // Both runs share the directory but not the file names, so the second cannot overwrite what
    // the first is compared with.
    const auto run = [&](const std::string& name) {
        return run_quovendral({"--headless", "--keys", "Right Enter", "--record",
                               (dir.path() / (name + ".gif")).string(), "--screenshot",
                               (dir.path() / (name + ".png")).string()},
                              dir);
    };
    ASSERT_EQ(run("one").exit_code, 0);
    ASSERT_EQ(run("two").exit_code, 0);
    const GifAnimation gif = read_gif(dir.path() / "one.gif");
    ASSERT_FALSE(gif.frames.empty());
    // composed(n) is the screen after the first n frames, so passing the number of frames gives
    // the last screen shown. Colours are compared, since the two files may number them
    // differently.
    EXPECT_EQ(gif.composed(gif.frames.size()), read_indexed_png(dir.path() / "one.png").colours());
    // Byte for byte, so the file may hold nothing that varies between runs, such as a time of
    // writing.
    EXPECT_EQ(read_text(dir.path() / "one.gif"), read_text(dir.path() / "two.gif"));
}

TEST(Outputs, ARecordingOfLineOneAtSpeedOneShowsItGrowing) {
    const TempDir dir;
    const auto gif_path = dir.path() / "line1.gif";
    const auto shot = dir.path() / "line1.png";
    ASSERT_EQ(run_quovendral({"--headless", "--keys", "Enter", "--speed", "1", "--record",
                              gif_path.string(), "--screenshot", shot.string()},
                             dir)
                  .exit_code,
              0);
    const GifAnimation gif = read_gif(gif_path);
    // 25 frames a second while the figure draws: each shown for 4 centiseconds, and each
    // a new state of the screen.
    std::size_t growing = 0;
    // Starts at 1 because each frame is compared with the screen before it: composed(i) ends with
    // frame i - 1, and composed(i + 1) adds frame i.
    for (std::size_t i = 1; i < gif.frames.size(); ++i) {
        if (gif.frames[i].delay_cs == 4 && gif.composed(i + 1) != gif.composed(i)) ++growing;
    }
    // 20 frames of 4 centiseconds are 0.8 seconds of visible growth. A recording that jumped
    // straight to the finished line would not reach this.
    EXPECT_GE(growing, 20u);
    EXPECT_EQ(gif.composed(gif.frames.size()), read_indexed_png(shot).colours());
}

}  // namespace
}  // namespace qv::test
