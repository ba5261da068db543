#!/usr/bin/env bash
# `cmake --install` as a user or packager runs it: every file where it belongs under the
# prefix (and DESTDIR), the desktop entry, AppStream data and manual page valid, and the
# installed program running from there.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
source "$source_dir/tests/install/common.sh"
need desktop-file-validate appstreamcli mandoc groff man xmllint

DESTDIR="$scratch/staged" cmake --install "$build" --prefix /opt/quovendral >/dev/null
cmake --install "$build" --prefix "$scratch/plain" >/dev/null
root="$scratch/staged/opt/quovendral"

expected="bin/quovendral
lib/quovendral/libquovendral-window.so
libexec/xscreensaver/quovendral
share/applications/quovendral.desktop
share/doc/quovendral/HERSHEY-FONTS.txt
share/doc/quovendral/LICENSE
share/doc/quovendral/README.md
share/icons/hicolor/128x128/apps/quovendral.png
share/icons/hicolor/256x256/apps/quovendral.png
share/icons/hicolor/48x48/apps/quovendral.png
share/man/man6/quovendral.6
share/metainfo/io.github.quovendral.quovendral.metainfo.xml
share/xscreensaver/config/quovendral.xml"
expect_files "$root" "$expected"
expect_files "$scratch/plain" "$expected"

# Icons: PNG files of the size their folder names.
for size in 48 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/quovendral.png"
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$width $height" = "$size $size" ] || fail "$icon is $width x $height, not $size x $size"
done

# The desktop entry and the AppStream data pass their validators without a remark.
remarks="$(desktop-file-validate "$root/share/applications/quovendral.desktop" 2>&1)" ||
    fail "desktop-file-validate: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
metainfo="$root/share/metainfo/io.github.quovendral.quovendral.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"

# Every screenshot it names is a picture of the gallery.
shots="$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")"
[ "$(echo "$shots" | wc -l)" -eq 11 ] || fail "expected 11 screenshots, found: $shots"
for shot in $shots; do
    [ -f "$source_dir/docs/gallery/$shot" ] || fail "screenshot $shot is not in docs/gallery"
done

# The manual page: clean for groff and mandoc, rendered by man, and naming every option
# that --help lists.
page="$root/share/man/man6/quovendral.6"
warnings="$(groff -ww -z -man "$page" 2>&1)"
[ -z "$warnings" ] || fail "groff: $warnings"
mandoc -T lint "$page" >"$scratch/mandoc.txt" 2>&1 || fail "mandoc: $(cat "$scratch/mandoc.txt")"
MANWIDTH=80 man -l "$page" >"$scratch/man.txt" 2>"$scratch/man-errors.txt" || fail "man -l failed"
[ ! -s "$scratch/man-errors.txt" ] || fail "man -l: $(cat "$scratch/man-errors.txt")"
for section in SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -q "^$section" "$scratch/man.txt" || fail "the manual page has no $section section"
done
"$root/bin/quovendral" --help >"$scratch/help.txt" || fail "--help ended with $?"
options="$(grep -o -- '--[a-z][a-z-]*' "$scratch/help.txt" | sort -u)"
[ -n "$options" ] || fail "--help names no options"
for option in $options; do
    grep -qE -- "^ +(-[a-z], )?$option\b" "$scratch/man.txt" ||
        fail "the manual page does not describe $option"
done

# The screensaver's description is well-formed, starts the program with --root and gives it
# only options that --help lists; the daemon's link to the program runs it, window and all.
config="$root/share/xscreensaver/config/quovendral.xml"
xmllint --noout "$config" 2>"$scratch/xmllint.txt" || fail "xmllint: $(cat "$scratch/xmllint.txt")"
grep -q '<command arg="--root"/>' "$config" || fail "$config does not start the program with --root"
given="$(grep -o 'arg[-a-z]*="[^"]*"' "$config" | grep -o -- '--[a-z-]\+' | sort -u)"
[ -n "$given" ] || fail "$config gives no options"
for option in $given; do
    grep -qxF -- "$option" <<<"$options" || fail "$config gives $option, which --help does not list"
done
# Each slider's ends and default, written as the settings write them (four decimals at
# most, trailing zeros dropped), are values the program takes.
sliders="$(tr '\n' ' ' <"$config" | grep -o '<number [^>]*>' |
    sed 's/.*arg="\([^ "]*\) %".*low="\([^"]*\)".*high="\([^"]*\)".*default="\([^"]*\)".*/\1 \2 \3 \4/')"
[ -n "$sliders" ] || fail "$config has no sliders"
while read -r arg low high default; do
    for value in "$low" "$high" "$default"; do
        case "$value" in
            *.*) written="$(printf '%.4f' "$value" | sed 's/0*$//; s/\.$//')" ;;
            *) written="$value" ;;
        esac
        "$root/bin/quovendral" "$arg" "$written" --version >/dev/null 2>"$scratch/slider.txt" ||
            fail "$config: $arg $written is refused: $(cat "$scratch/slider.txt")"
    done
done <<<"$sliders"
link="$root/libexec/xscreensaver/quovendral"
[ -L "$link" ] && [ "$(realpath "$link")" = "$(realpath "$root/bin/quovendral")" ] ||
    fail "$link is not a link to bin/quovendral"
[ "$(readlink "$link")" = ../../bin/quovendral ] || fail "$link is not a relative link"
[ "$("$link" --version)" = "$("$build/shell/quovendral" --version)" ] ||
    fail "the screensaver's link runs another program"
case "$(DISPLAY= "$link" --window-id 1 2>&1)" in
    *"cannot load the window"*) fail "the screensaver's link does not find the window module" ;;
esac

# The installed program runs from where it was put.
[ "$("$root/bin/quovendral" --version)" = "$("$build/shell/quovendral" --version)" ] ||
    fail "the installed program gives another version"
(cd "$scratch" && "$root/bin/quovendral" --headless --show Rose --screenshot rose.png) ||
    fail "the installed program could not draw Rose headless"
cmp -s "$scratch/rose.png" "$source_dir/docs/gallery/rose.png" ||
    fail "the installed program draws Rose differently from the gallery"
echo "install: all files in place and valid"
