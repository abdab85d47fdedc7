#!/usr/bin/env bash
# Runs the built-in monkey on a few seeds with a build's velvetora (the sanitizer build in CI).
#   scripts/monkey.sh [PRESET [EVENTS [SEED ...]]]     default: asan, 3000 events, seeds 1 2 3 4
# VELVETORA_MONKEY_ARGS: more options for every run, e.g. "--set parental_gate=sum" (its folder is
# then build/PRESET/monkey-set). Each seed plays on a fresh data folder; the first problem ends the
# run with exit code 1, and the monkey's message names the seed, the event and the script that replays it. The monkey draws twice
# a second of game time: two seeds in three with the software renderer, the third with auto (GLES2
# where Mesa's EGL is there, else software again).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
events="${2:-3000}"
[ $# -gt 2 ] && shift 2 || set --
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3 4)
exe="build/$preset/apps/velvetora"
[ -x "$exe" ] || { echo "monkey: build the $preset preset first ($exe is missing)" >&2; exit 2; }
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
read -r -a extra <<<"${VELVETORA_MONKEY_ARGS:-}"
keep="build/$preset/monkey${VELVETORA_MONKEY_ARGS:+-set}"
rm -rf "$keep"
mkdir -p "$keep"
renderers=(software software auto)
n=0
for seed in "${seeds[@]}"; do
  data="$keep/seed-$seed"
  renderer="${renderers[$(( n++ % 3 ))]}"
  if ! "$exe" --headless --monkey "$seed" --events "$events" --renderer "$renderer" --data-dir "$data" ${extra[@]+"${extra[@]}"} >"$data.out" 2>"$data.err"; then
    grep -v '^velvetora: link \|^desktop host: share' "$data.err" | tail -n 40 >&2
    echo "monkey: seed $seed ($renderer renderer) failed; its events are in $data/monkey-$seed.script" >&2
    exit 1
  fi
  head -n 1 "$data.out" >&2
  grep '^  parental gates' "$data.out" >&2 || true
done
