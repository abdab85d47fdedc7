#!/usr/bin/env bash
# Plays the headless tour and lays its screenshots out as one contact sheet, docs/pictures-tour.jpg,
# with each stop's name under it (ImageMagick's montage), so the whole game shows at a glance.
#   scripts/contact-sheet.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out="${1:-docs/pictures-tour.jpg}"
cmake --preset dev >/dev/null
cmake --build --preset dev -j 4 --target velvetora assets >&2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/dev/apps/velvetora --headless --data-dir "$work/data" >/dev/null
shots=("$work"/data/tour/*.png)
[ -e "${shots[0]}" ] || { echo "contact-sheet: the tour wrote no screenshots" >&2; exit 1; }
montage "${shots[@]}" -set label '%t' -font /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf -pointsize 11 -background '#f4eefa' \
  -geometry 144x192+6+6 -tile 10x -quality 82 "$out"
echo "contact-sheet: ${#shots[@]} screenshots in $out"
