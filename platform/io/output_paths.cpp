#include "platform/io/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/console/ascii_case.h"
#include "platform/io/atomic_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           same_ignoring_case(text.substr(text.size() - ending.size()), ending);
}

// The file written through a path: a link's target, as the outputs follow links.
fs::path written_file(const fs::path& path) {
    try {
        return follow_links(path);
    } catch (const std::runtime_error&) {
        return path;  // a loop of links: opening it will say so
    }
}

// The file standard output writes to, when the trace goes there ("-"): the file opened
// for it by the shell (`> same.gif`) is one file with the path that names it.
bool is_standard_output(const fs::path& path) {
    struct stat output {};
    struct stat file {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || ::stat(path.c_str(), &file) != 0) return false;
    return output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

struct Output {
    std::string_view option;
    std::string_view path;  // empty: none
    bool standard_output = false;
};

bool same_output(const Output& a, const Output& b) {
    if (a.standard_output) return is_standard_output(b.path);
    return same_file(a.path, b.path);
}

}  // namespace

bool same_file(const fs::path& given_a, const fs::path& given_b) {
    const fs::path a = written_file(given_a);
    const fs::path b = written_file(given_b);
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        const bool same = fs::equivalent(a, b, error);
        if (!error) return same;
    }
    // Made absolute first: a relative path with no existing part stays as it is.
    const fs::path resolved_a = fs::weakly_canonical(fs::absolute(a, error), error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    const fs::path resolved_b = fs::weakly_canonical(fs::absolute(b, error), error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return resolved_a == resolved_b;
}

Expected<RunOutputs::Paths> check_output_paths(const RunOutputs::Paths& paths) {
    if (!paths.screenshot.empty() && !ends_with_ignoring_case(paths.screenshot, ".png")) {
        return Failure{"--screenshot writes PNG; the file name must end in .png, not '" +
                       paths.screenshot + "'"};
    }
    if (!paths.record.empty() && !ends_with_ignoring_case(paths.record, ".gif")) {
        return Failure{"--record writes GIF; the file name must end in .gif, not '" + paths.record +
                       "'"};
    }
    const std::array<Output, 3> outputs{{{"--trace", paths.trace, paths.trace == "-"},
                                         {"--record", paths.record},
                                         {"--screenshot", paths.screenshot}}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[i].path.empty() || outputs[j].path.empty()) continue;
            if (!same_output(outputs[i], outputs[j])) continue;
            return Failure{std::string(outputs[i].option) + " and " +
                           std::string(outputs[j].option) +
                           " name the same file: " + std::string(outputs[j].path)};
        }
    }
    return paths;
}

}  // namespace qv
