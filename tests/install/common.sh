# Shared by the install, package and gallery tests: how they fail, skip and check tools.
# A test that cannot run says why and exits 77, which ctest shows as skipped.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

# Skips the test when one of the programs it drives is not installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "'$tool' is not installed (tools/setup test installs it)"
    done
}

# A fresh directory, removed when the test ends however it ends.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/quovendral-test-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# The sorted list of files and links under a directory, relative to it.
file_list() {
    (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# Fails with the difference when a directory does not hold exactly the expected files.
expect_files() {
    local dir="$1" expected="$2"
    diff -u <(echo "$expected" | LC_ALL=C sort) <(file_list "$dir") ||
        fail "$dir does not hold the expected files (- expected, + found)"
}
