#!/usr/bin/env bash
# The gallery and the icons in the repository are what the program draws today: made
# again from scratch, they are the same files, byte for byte.
# Usage: gallery_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program="$(realpath "$1")"
source_dir="$2"
source "$source_dir/tests/install/common.sh"
/usr/bin/python3 -c "import PIL" 2>/dev/null || skip "python3-pil is not installed"

"$source_dir/tools/gallery" --binary "$program" --root "$scratch" >/dev/null

for dir in docs/gallery data/icons; do
    diff -u <(file_list "$source_dir/$dir") <(file_list "$scratch/$dir") ||
        fail "$dir: the repository holds other files than tools/gallery makes (+ made, - kept)"
    for file in $(file_list "$scratch/$dir"); do
        cmp -s "$scratch/$dir/$file" "$source_dir/$dir/$file" ||
            fail "$dir/$file differs from what the program draws now; run tools/gallery"
    done
done
echo "gallery: $(file_list "$scratch/docs/gallery" | wc -l) pictures and" \
    "$(file_list "$scratch/data/icons" | wc -l) icons as in the repository"
