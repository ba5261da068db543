#!/usr/bin/env bash
# The screensaver with Debian's X screensaver daemon: the program installed by cmake
# --install, named alone in the daemon's configuration, is started with --root when the
# daemon blanks the screen and shows the menu on the daemon's window, and is gone within a
# second of the daemon unblanking, leaving no file and no shared memory behind. The daemon
# starts no programs as root, so as root the test runs it as nobody.
# Usage: screensaver_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
source "$source_dir/tests/install/common.sh"
need Xvfb xscreensaver xscreensaver-command xwd setpriv
/usr/bin/python3 -c "import PIL" 2>/dev/null || skip "python3-pil is not installed"

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
    local tenths="$1"
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Everyone may read the installed program; the daemon's user owns its home.
chmod 755 "$scratch"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
home="$scratch/home"
mkdir "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    id nobody >/dev/null 2>&1 || skip "there is no user 'nobody' to run the daemon as"
    chown nobody: "$home"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    "${as_user[@]}" true 2>/dev/null || skip "cannot switch to the user 'nobody'"
    "${as_user[@]}" test -x "$prefix/bin/quovendral" ||
        skip "nobody cannot run the program under $scratch"
fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
within 100 test -s "$scratch/display" || skip "Xvfb did not start"
display=":$(head -n 1 "$scratch/display")"

# The daemon and what it starts: the user's own environment, nothing of the test's.
run() {
    exec "${as_user[@]}" env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin \
        LSAN_OPTIONS=detect_leaks=0 "$@"
}
as_daemon_user() { (run "$@"); }
cat >"$home/.xscreensaver" <<CONFIG
mode: one
selected: 0
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Quovendral" $prefix/libexec/xscreensaver/quovendral --root --autoplay 60 \\n
CONFIG
[ -z "${as_user[*]}" ] || chown nobody: "$home/.xscreensaver"
(cd "$home" && run xscreensaver -nosplash -verbose >"$scratch/daemon.log" 2>&1) &
pids+=($!)
within 100 as_daemon_user xscreensaver-command -version >/dev/null 2>&1 ||
    fail "the daemon did not start: $(cat "$scratch/daemon.log")"

"$prefix/bin/quovendral" --headless --screenshot "$scratch/menu.png" ||
    fail "the installed program did not draw the menu headless"
files_before="$(file_list "$home"; file_list "$prefix")"

# The program, once the daemon has started it: its process number.
program=""
find_program() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [ "$(readlink "$exe" 2>/dev/null)" = "$prefix/bin/quovendral" ]; then
            program="$(basename "$(dirname "$exe")")"
            return 0
        fi
    done
    return 1
}
as_daemon_user xscreensaver-command -activate >/dev/null
within 150 find_program || fail "the daemon did not start the program: $(cat "$scratch/daemon.log")"
arguments="$(tr '\0' ' ' <"/proc/$program/cmdline")"
[[ " $arguments " == *" --root "* ]] || fail "the program was started as: $arguments"
window="$(tr '\0' '\n' <"/proc/$program/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')"
[ -n "$window" ] || fail "the daemon gave the program no XSCREENSAVER_WINDOW"

# The daemon's window shows the menu as the headless run draws it (the screen is its size).
shows_menu() {
    DISPLAY="$display" xwd -silent -id "$window" >"$scratch/window.xwd" 2>/dev/null &&
        /usr/bin/python3 - "$scratch/window.xwd" "$scratch/menu.png" <<'COMPARE'
import struct, sys
from PIL import Image
dump = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", dump[:100])
size, width, height, byte_order = header[0], header[4], header[5], header[7]
bits, line, colours = header[11], header[12], header[19]
menu = Image.open(sys.argv[2]).convert("RGB")
if bits != 32 or (width, height) != menu.size:
    sys.exit(1)
pixels = dump[size + colours * 12:]
order = "<" if byte_order == 0 else ">"
expected = [r << 16 | g << 8 | b for r, g, b in menu.getdata()]
for y in range(height):
    row = struct.unpack_from(order + "%dI" % width, pixels, y * line)
    if [value & 0xFFFFFF for value in row] != expected[y * width:(y + 1) * width]:
        sys.exit(1)
COMPARE
}
within 150 shows_menu || fail "the daemon's window $window does not show the menu"

# Unblanking ends it: gone (or only a zombie left for its parent to reap) within a second.
ended() { [ ! -e "/proc/$program" ] || grep -q '^State:[[:space:]]*Z' "/proc/$program/status"; }
as_daemon_user xscreensaver-command -deactivate >/dev/null
within 10 ended || fail "the program is still running a second after the daemon unblanked"
# The server lets go of the picture's shared memory once the program's connection is gone.
no_segments() { ! awk -v pid="$program" 'NR > 1 && $5 == pid' /proc/sysvipc/shm | grep -q .; }
within 10 no_segments || fail "shared memory of the program is left: $(cat /proc/sysvipc/shm)"
files_after="$(file_list "$home"; file_list "$prefix")"
[ "$files_before" = "$files_after" ] ||
    fail "files changed: $(diff <(echo "$files_before") <(echo "$files_after"))"
echo "screensaver: started with --root on the daemon's window $window, gone when it unblanked"
