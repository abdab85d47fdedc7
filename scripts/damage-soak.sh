#!/usr/bin/env bash
# The whole tour frame by frame with the damage check: every frame redrawn where it changed and
# also whole, the two compared pixel by pixel; then the frame counts and the tiles redrawn.
# About two minutes on two cores at the default 270 x 585 (a quarter of a phone's frame each way);
# at a phone's full 1080 x 2340 about twenty.
#   scripts/damage-soak.sh                 the optimised build, 270 x 585
#   scripts/damage-soak.sh 1080x2340 asan  the sanitizer build at a phone's size
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-270x585}"
preset="${2:-dev}"
exe="build/$preset/apps/velvetora"
if [ ! -x "$exe" ]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" --target velvetora >/dev/null
fi
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
start=$(date +%s)
status=0
"$exe" --headless --check-damage --renderer software --frame-size "$size" --data-dir "$data" \
  --clock 1700000000000 >"$data/out" 2>"$data/err" || status=$?
grep -E '^velvetora: (frames drawn|damage check):' "$data/err" || tail -20 "$data/err"
echo "damage-soak: the tour at $size in $(( $(date +%s) - start )) s, exit $status"
exit "$status"
