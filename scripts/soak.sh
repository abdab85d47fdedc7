#!/usr/bin/env bash
# A long monkey run: seed after seed on the sanitizer build for HOURS (fractions allowed), then the
# totals. Every failing seed keeps its data folder (with the script that replays it) under
# build/asan/soak/; the others are removed as they pass.
#   scripts/soak.sh 8             eight hours
#   scripts/soak.sh 0.1 dev 5000  six minutes on the optimised build, 5000 events a seed
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:?usage: scripts/soak.sh HOURS [PRESET [EVENTS]]}"
preset="${2:-asan}"
events="${3:-20000}"
exe="build/$preset/apps/velvetora"
if [ ! -x "$exe" ]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" --target velvetora >/dev/null
fi
export SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
out="build/$preset/soak"
mkdir -p "$out"
end=$(( $(date +%s) + $(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }') ))
start=$(date +%s)
seed=$(( $(date +%s) % 1000000 * 1000 ))
runs=0 failures=0 frames=0 gameSeconds=0
while [ "$(date +%s)" -lt "$end" ]; do
  data="$out/seed-$seed"
  # Drawn as the CI monkey draws: two seeds in three with software, the third with auto (GLES2).
  renderer=software; [ $(( seed % 3 )) -eq 2 ] && renderer=auto
  if "$exe" --headless --monkey "$seed" --events "$events" --renderer "$renderer" --data-dir "$data" >"$data.out" 2>"$data.err"; then
    line=$(head -n 1 "$data.out")
    frames=$(( frames + $(sed -n 's/.* events, \([0-9]*\) frames.*/\1/p' <<<"$line") ))
    gameSeconds=$(( gameSeconds + $(sed -n 's/.*frames (\([0-9]*\) s of game time.*/\1/p' <<<"$line") ))
    rm -rf "$data" "$data.out" "$data.err"
  else
    failures=$(( failures + 1 ))
    echo "soak: seed $seed failed (kept in $data):" >&2
    grep -v '^velvetora: link \|^desktop host: share' "$data.err" | tail -n 5 >&2
  fi
  runs=$(( runs + 1 ))
  seed=$(( seed + 1 ))
done
echo "soak: $runs seeds of $events events in $(( ($(date +%s) - start) / 60 )) min on $preset:" \
     "$(( runs * events )) events, $frames frames, $(( gameSeconds / 3600 )) game hours, $failures failing seed(s)"
[ "$failures" -eq 0 ]
