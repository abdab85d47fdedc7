#!/usr/bin/env bash
# Builds and runs every test: an optimised build, then the sanitizer build; then the monkey on a
# few seeds of the sanitizer build and each fuzz target briefly (when clang is there).
#   scripts/test.sh            both builds, the monkey and the fuzzers
#   scripts/test.sh dev        only the optimised build
#   scripts/test.sh asan       only the sanitizer build, and the monkey
# Extra arguments after the preset go to ctest (e.g. -R Store), and then only ctest runs.
# The fuzzers run VELVETORA_FUZZ_RUNS inputs each (default 30000) from a fixed seed, so every run of
# CI tries the same inputs; scripts/fuzz.sh SECONDS runs them longer from random seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

presets=(dev asan)
if [ $# -gt 0 ] && { [ "$1" = dev ] || [ "$1" = asan ]; }; then
  presets=("$1"); shift
fi
jobs=$(nproc 2>/dev/null || echo 2)

# Tests never need a display or a sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

for preset in "${presets[@]}"; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests" >&2
  ctest --preset "$preset" -j "$jobs" "$@"
done

[ $# -eq 0 ] || exit 0
if [[ " ${presets[*]} " == *" asan "* ]]; then
  echo "== asan: the monkey" >&2
  bash scripts/monkey.sh asan 4000 1 2 3 4 5 6
fi
if [ ${#presets[@]} -gt 1 ]; then
  echo "== fuzz: ${VELVETORA_FUZZ_RUNS:-30000} inputs for each target" >&2
  VELVETORA_FUZZ_RUNS="${VELVETORA_FUZZ_RUNS:-30000}" bash scripts/fuzz.sh
fi
