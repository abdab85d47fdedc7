#!/usr/bin/env bash
# Builds and runs every test: an optimised build, the address + undefined + leak sanitizer build and
# a thread-sanitizer build of the tests that hand work between threads; then the monkey on a few
# seeds of the sanitizer build and each fuzz target briefly (when clang is there).
#   scripts/test.sh            all three builds, the monkey and the fuzzers
#   scripts/test.sh dev        only the optimised build
#   scripts/test.sh asan       only the sanitizer build, and the monkey
#   scripts/test.sh tsan       only the thread-sanitizer build of the frame-thread hand-over tests
# Extra arguments after the preset go to ctest (e.g. -R Store), and then only ctest runs.
# The fuzzers run VELVETORA_FUZZ_RUNS inputs each (default 30000) from a fixed seed, so every run of
# CI tries the same inputs; scripts/fuzz.sh SECONDS runs them longer from random seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

presets=(dev asan tsan)
if [ $# -gt 0 ] && { [ "$1" = dev ] || [ "$1" = asan ] || [ "$1" = tsan ]; }; then
  presets=("$1"); shift
fi
jobs=$(nproc 2>/dev/null || echo 2)

# Tests never need a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The drawing tests run a second time on GLES2 (the "gles2:" tests, SDL's offscreen driver with
# Mesa's EGL); here that renderer must be there, so that a missing one fails rather than skips.
export VELVETORA_TEST_REQUIRE_GPU="${VELVETORA_TEST_REQUIRE_GPU:-1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

for preset in "${presets[@]}"; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests" >&2
  ctest --preset "$preset" -j "$jobs" "$@"
  if [ $# -eq 0 ] && [ "$preset" != tsan ]; then
    # Each test binary once more as one process: no test may lean on what another left behind.
    echo "== $preset: each test binary as a whole" >&2
    for bin in "build/$preset"/tests/*_tests; do
      "$bin" --gtest_brief=1 >"build/$preset/$(basename "$bin").log" 2>&1 ||
        { tail -n 40 "build/$preset/$(basename "$bin").log" >&2; echo "FAILED as a whole: $bin" >&2; exit 1; }
    done
  fi
done

[ $# -eq 0 ] || exit 0
if [[ " ${presets[*]} " == *" asan "* ]]; then
  echo "== asan: the monkey" >&2
  bash scripts/monkey.sh asan 4000 1 2 3 4 5 6
  bash scripts/windowed-asan.sh asan
fi
if [ ${#presets[@]} -gt 1 ]; then
  echo "== fuzz: ${VELVETORA_FUZZ_RUNS:-30000} inputs for each target" >&2
  VELVETORA_FUZZ_RUNS="${VELVETORA_FUZZ_RUNS:-30000}" bash scripts/fuzz.sh
fi
