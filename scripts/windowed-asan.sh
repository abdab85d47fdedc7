#!/usr/bin/env bash
# The sanitizer build in a window on SDL's offscreen video driver (no display needed): the tour's
# first seconds, up to its first screenshot, then quit; once with the software renderer and once
# with auto (GLES2 through Mesa's EGL where it is there). A sanitizer report (a leak of the video
# driver's too), a failed run or a missing screenshot fails it.
#   scripts/windowed-asan.sh [PRESET]      default: asan (build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
exe="$PWD/build/$preset/apps/velvetora"
[ -x "$exe" ] || { echo "windowed-asan: build the $preset preset first ($exe is missing)" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The front-end tour up to its first screenshot (3 s of the splash), then quit.
{ sed -n '1,/^screenshot/p' apps/tours/10-front-end.script; echo "wait 0.5"; echo "quit"; } >"$work/tour.script"
shot=$(sed -n 's/^screenshot \([^ ]*\).*/\1/p' "$work/tour.script" | head -n 1)
for renderer in software auto; do
  mkdir -p "$work/$renderer"
  start=$(date +%s)
  if ! (cd "$work/$renderer" && "$exe" --renderer "$renderer" --data-dir "$work/$renderer/data" \
          --script "$work/tour.script" >"$work/$renderer.out" 2>"$work/$renderer.err"); then
    tail -n 40 "$work/$renderer.err" >&2
    echo "windowed-asan: the $renderer renderer in a window failed (above)" >&2
    exit 1
  fi
  if [ ! -s "$work/$shot" ] && [ ! -s "$work/$renderer/$shot" ]; then
    echo "windowed-asan: the $renderer run wrote no $shot" >&2
    exit 1
  fi
  rm -f "$work/$shot"
  echo "windowed-asan: $renderer: the tour's first seconds in a window, clean, in $(( $(date +%s) - start )) s" >&2
done
