#!/usr/bin/env bash
# tools/package: the Debian package holds the expected files, its program runs from the
# unpacked tree and draws what the tested build draws, and lintian finds no error.
# Usage: package_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program="$(realpath "$1")"
source_dir="$2"
source "$source_dir/tests/install/common.sh"
need cpack dpkg-deb dpkg-shlibdeps dpkg-buildflags fakeroot lintian

deb="$("$source_dir/tools/package" "$scratch/package" | tail -n 1)"
version="$("$program" --version | sed 's/^quovendral //')"
[ "$(basename "$deb")" = "quovendral_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "unexpected package name $deb"

dpkg-deb -x "$deb" "$scratch/unpacked"
expect_files "$scratch/unpacked" "usr/games/quovendral
usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quovendral/libquovendral-window.so
usr/libexec/xscreensaver/quovendral
usr/share/applications/quovendral.desktop
usr/share/doc/quovendral/HERSHEY-FONTS.txt
usr/share/doc/quovendral/LICENSE
usr/share/doc/quovendral/README.md
usr/share/doc/quovendral/changelog.gz
usr/share/doc/quovendral/copyright
usr/share/icons/hicolor/128x128/apps/quovendral.png
usr/share/icons/hicolor/256x256/apps/quovendral.png
usr/share/icons/hicolor/48x48/apps/quovendral.png
usr/share/man/man6/quovendral.6.gz
usr/share/metainfo/io.github.quovendral.quovendral.metainfo.xml
usr/share/xscreensaver/config/quovendral.xml"
[ "$(readlink "$scratch/unpacked/usr/libexec/xscreensaver/quovendral")" = ../../games/quovendral ] ||
    fail "the screensaver's program is not a link to usr/games/quovendral"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "section is '$(field Section)', not games"
for library in libc6 libx11-6 libxext6 zlib1g libdeflate0 libgif7; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done
field Suggests | grep -q xscreensaver || fail "Suggests lacks xscreensaver: $(field Suggests)"
! field Depends | grep -qi sdl || fail "Depends names SDL: $(field Depends)"

# The packaged program, run from the unpacked tree, draws exactly what the tested one does.
packaged="$scratch/unpacked/usr/games/quovendral"
[ "$("$packaged" --version)" = "quovendral $version" ] || fail "packaged --version"
keys="Right Right Right Enter Left Enter"
(cd "$scratch" &&
    "$packaged" --headless --keys "$keys" --screenshot packaged.png --trace packaged.txt &&
    "$program" --headless --keys "$keys" --screenshot tested.png --trace tested.txt) ||
    fail "a headless key script did not run to its end"
cmp -s "$scratch/packaged.png" "$scratch/tested.png" || fail "the packaged program draws otherwise"
cmp -s "$scratch/packaged.txt" "$scratch/tested.txt" || fail "the packaged program calls otherwise"

# Lintian: errors fail the test; anything else it says is shown.
if ! lintian --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1; then
    cat "$scratch/lintian.txt" >&2
    fail "lintian found errors"
fi
grep -v 'running with root privileges' "$scratch/lintian.txt" || true
echo "package: $(basename "$deb") holds its files, runs and passes lintian"
