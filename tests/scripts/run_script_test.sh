#!/usr/bin/env bash
# ./run builds in the checkout but runs where it was started: the program's relative
# paths are the caller's, and ./run --web serves the built page from anywhere.
# Usage: run_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work"
"$source_dir/run" --headless --keys Esc --screenshot menu.png
[ -s "$work/menu.png" ] || fail "./run did not write menu.png in the caller's directory"
[ ! -e "$source_dir/menu.png" ] || fail "./run wrote menu.png into the checkout"

"$source_dir/run" --web >"$work/server.log" 2>&1 &
server=$!
address=""
for _ in $(seq 1 600); do
    address="$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/server.log" || true)"
    [ -n "$address" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; fail "./run --web ended"; }
    sleep 0.5
done
[ -n "$address" ] || fail "./run --web printed no address"
python3 - "$address" <<'CHECK' || fail "./run --web does not serve the page from $work"
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1] + "quovendral.wasm") as reply:
    assert reply.read(4) == b"\0asm"
CHECK
echo "run script: builds in the checkout, runs in the caller's directory"
