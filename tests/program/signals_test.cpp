// Signals from outside during a long headless run: SIGTERM and SIGHUP end it as closing
// the window does, with both outputs complete, even in the middle of a figure; SIGKILL
// leaves no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fault_injection.h"
#include "tests/support/png_reader.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Mirror, then Mirror again and again: far longer than the test waits.
std::string long_script() {
    std::string keys = "Left Left";
    for (int i = 0; i < 5000; ++i)
        keys += " Enter";
    return keys;
}

// Starts the long run writing into `out`, and signals it once it has drawn for a while.
std::optional<int> signalled_run(const TempDir& dir, const fs::path& out, int signal) {
    ProcessOptions options;
    options.argv = {QUOVENDRAL_BINARY, "--headless",
                    "--keys",          long_script(),
                    "--trace",         (out / "trace.txt").string(),
                    "--screenshot",    (out / "shot.png").string()};
    options.stderr_path = dir.path() / "stderr.txt";
    ChildProcess child(options);
    std::this_thread::sleep_for(300ms);
    if (!child.running()) {
        ADD_FAILURE() << "the run ended before the signal: " << read_text(options.stderr_path);
        return std::nullopt;
    }
    ::kill(child.pid(), signal);
    return child.wait_for_exit(60s);
}

std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct EndingSignal {
    const char* name;
    int signal;
};

class EndingSignals : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignals, EndTheRunWithBothOutputsComplete) {
    const TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const auto exit_code = signalled_run(dir, out, GetParam().signal);
    EXPECT_EQ(exit_code, 128 + GetParam().signal);
    EXPECT_EQ(read_text(dir.path() / "stderr.txt"), "");
    ASSERT_EQ(names_in(out), (std::vector<std::string>{"shot.png", "trace.txt"}));
    const std::string trace = read_text(out / "trace.txt");
    EXPECT_TRUE(trace.starts_with("InstallUserDriver \"SVGA256\" callback -> 11\n"));
    EXPECT_TRUE(trace.ends_with("\n"));
    const IndexedImage shot = read_indexed_png(out / "shot.png");
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         testing::Values(EndingSignal{"TERM", SIGTERM},
                                         EndingSignal{"HUP", SIGHUP}),
                         [](const auto& info) { return info.param.name; });

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The signal comes while Mirror draws (at the trace's 20th write, a third of the way
// in), long before the next key read: the run ends there, within a few drawing calls.
TEST_P(EndingSignals, EndTheRunInTheMiddleOfAFigure) {
    const TempDir dir;
    if (const auto reason = fault_injection_unavailable(dir)) GTEST_SKIP() << *reason;
    const std::vector<std::string> args{QUOVENDRAL_BINARY, "--headless", "--keys",
                                        "Left Left Enter", "--trace"};
    ProcessOptions whole;
    whole.argv = args;
    whole.argv.push_back((dir.path() / "whole.txt").string());
    ASSERT_EQ(run_process(whole, 60s, dir.path()).exit_code, 0);

    const std::string signal = std::string("SIG") + GetParam().name;
    std::vector<std::string> signalled_args = args;
    signalled_args.push_back((dir.path() / "signalled.txt").string());
    ProcessOptions signalled =
        with_injection("write:signal=" + signal + ":when=20", signalled_args);
    const ProcessResult result = run_process(signalled, 60s, dir.path());
    EXPECT_EQ(result.exit_code, 128 + GetParam().signal) << result.err;

    const auto whole_trace = lines_of(read_text(dir.path() / "whole.txt"));
    const auto trace = lines_of(read_text(dir.path() / "signalled.txt"));
    ASSERT_FALSE(trace.empty());
    ASSERT_LT(trace.size(), whole_trace.size());
    EXPECT_TRUE(std::equal(trace.begin(), trace.end(), whole_trace.begin()));
    EXPECT_LT(trace.size() + 1, whole_trace.size())
        << "ended at the key read after the figure, not inside it";
}

TEST(Signals, KillLeavesNoTemporaryFiles) {
    const TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const auto exit_code = signalled_run(dir, out, SIGKILL);
    EXPECT_EQ(exit_code, 128 + SIGKILL);
    EXPECT_EQ(names_in(out), std::vector<std::string>{}) << "neither output was complete";
}

}  // namespace
}  // namespace qv::test
