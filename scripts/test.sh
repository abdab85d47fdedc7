#!/usr/bin/env bash
# Builds and runs every test: an optimised build, the address + undefined + leak sanitizer build, a
# thread-sanitizer build of the tests that hand work between threads and a clang + libc++ build;
# then the monkey on a few seeds of the sanitizer build, the phone's build of the library (the
# desktop off, no SDL), the 64- and 32-bit ARM cross builds with their tests under qemu-user and
# each fuzz target briefly.
#   scripts/test.sh            all four builds, the monkey, the ARM builds and the fuzzers
#   scripts/test.sh dev        only the optimised build
#   scripts/test.sh asan       only the sanitizer build, and the monkey
#   scripts/test.sh tsan       only the thread-sanitizer build of the frame-thread hand-over tests
#                              and of libvelvetora.so under a Java virtual machine in a phone's order
#   scripts/test.sh libcxx     only the clang + libc++ build (the phone's compiler and standard library)
#   scripts/test.sh cross      only the ARM builds (64- and 32-bit, cross-built, tests under qemu-user)
# Extra arguments after the preset go to ctest (e.g. -R Store), and then only ctest runs.
# The fuzzers run VELVETORA_FUZZ_RUNS inputs each (default 30000) from a fixed seed, so every run of
# CI tries the same inputs; scripts/fuzz.sh SECONDS runs them longer from random seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(dev asan tsan libcxx)
if [ $# -gt 0 ] && { [ "$1" = dev ] || [ "$1" = asan ] || [ "$1" = tsan ] || [ "$1" = libcxx ]; }; then
  presets=("$1"); shift
fi
only_cross=""
if [ $# -gt 0 ] && [ "$1" = cross ]; then
  presets=() only_cross=1; shift
fi
jobs=$(nproc 2>/dev/null || echo 2)

# Each stage says when it starts; the previous one's time is said then, and the whole at the end.
stage_name="" stage_start=$SECONDS
stage() {
  [ -z "$stage_name" ] || echo "== $stage_name: $((SECONDS - stage_start)) s" >&2
  stage_name="$1" stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1" >&2
}
trap 'stage ""; echo "== all stages: $SECONDS s on $jobs cores" >&2' EXIT

stage "install packages"
bash scripts/install-deps.sh

# Tests never need a display or a sound card (OpenAL Soft mixes into its null device).
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# The drawing tests run a second time on GLES2 (the "gles2:" tests, SDL's offscreen driver with
# Mesa's EGL); here that renderer must be there, so that a missing one fails rather than skips.
export VELVETORA_TEST_REQUIRE_GPU="${VELVETORA_TEST_REQUIRE_GPU:-1}"
# The leak check stays on. intercept_tls_get_addr=0: this compiler's sanitizer runtime can take a
# dynamic TLS block of a loaded module (the GL driver has them) for an old glibc's header and hand
# its leak checker a range that is not there, which kills the checker at exit ("Tracer caught
# signal 11") on some memory layouts, so some runs and not others; our own code has no dynamic TLS.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The thread-sanitizer build of libvelvetora.so inside a Java virtual machine, called as a phone
# calls it (a UI thread and GL threads; tests/jvm/PhoneOrderTest.java.in): any report fails it.
# The build is the tsan preset's (the library links what its tests built already); one JVM run.
tsan_phone_order() {
  stage "tsan: the library in a Java virtual machine, called in a phone's order"
  ctest --test-dir build/tsan -R '^jvm[.]PhoneOrder$' --output-on-failure --no-tests=error
}

for preset in "${presets[@]}"; do
  stage "$preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  stage "$preset: tests"
  ctest --preset "$preset" -j "$jobs" "$@"
  if [ $# -eq 0 ] && { [ "$preset" = dev ] || [ "$preset" = asan ]; }; then
    # Each test binary once more as one process: no test may lean on what another left behind.
    stage "$preset: each test binary as a whole"
    for bin in "build/$preset"/tests/*_tests; do
      "$bin" --gtest_brief=1 >"build/$preset/$(basename "$bin").log" 2>&1 ||
        { tail -n 40 "build/$preset/$(basename "$bin").log" >&2; echo "FAILED as a whole: $bin" >&2; exit 1; }
    done
  fi
  if [ $# -eq 0 ] && [ "$preset" = tsan ]; then tsan_phone_order; fi
done

# The ARM builds, one after the other with every core: 64-bit (arm64-v8a's) and 32-bit
# (armeabi-v7a's) ARM cross-built with the toolchain files, the asset folder the native build made;
# the engine, game and shared-library tests under qemu-user, in parallel, no sanitizers; each
# libvelvetora.so needing no SDL and exporting what the native one does; then the phone's build
# (the desktop off) cross-built for 64-bit ARM as an NDK would configure it.
lib_exports() { nm -D --defined-only "$1" | awk '$2 ~ /^[TtWw]$/ { print $3 }' | sort; }
cross_stage() {
  local start=$SECONDS preset lib
  stage "cross: the native build's asset folder"
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$jobs" --target assets >/dev/null
  for preset in arm64 armhf; do
    stage "$preset: cross-build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    stage "$preset: tests under qemu-user"
    ctest --preset "$preset" -j "$jobs" "$@"
    lib="build/$preset/apps/libvelvetora.so"
    if readelf -d "$lib" | grep -i 'NEEDED.*sdl'; then
      echo "cross: $lib needs SDL" >&2; exit 1
    fi
    if [ -f build/dev/apps/libvelvetora.so ] &&
       ! diff <(lib_exports build/dev/apps/libvelvetora.so) <(lib_exports "$lib") >&2; then
      echo "cross: $lib exports differ from the native build's (above)" >&2; exit 1
    fi
    echo "cross: $lib ($(readelf -h "$lib" | sed -n 's/ *Machine: *//p')): $(lib_exports "$lib" | wc -l) exports" >&2
  done
  stage "arm64: the phone's build, the desktop off"
  bash scripts/phone-build.sh build/phone-arm64 aarch64-linux-gnu >build/phone-arm64.log 2>&1 ||
    { tail -n 40 build/phone-arm64.log >&2; exit 1; }
  tail -n 1 build/phone-arm64.log >&2
  stage ""
  echo "== cross, both ARM targets: $((SECONDS - start)) s" >&2
}
if [ -n "$only_cross" ]; then
  cross_stage "$@"
  exit 0
fi

[ $# -eq 0 ] || exit 0
if [[ " ${presets[*]} " == *" asan "* ]]; then
  stage "asan: the monkey"
  bash scripts/monkey.sh asan 4000 1 2 3 4 5 6
  VELVETORA_MONKEY_ARGS="--set parental_gate=sum" bash scripts/monkey.sh asan 4000 11  # the parental gate on
  stage "asan: the tour's first seconds in a window"
  bash scripts/windowed-asan.sh asan
fi
if [ ${#presets[@]} -gt 1 ]; then
  stage "phone: the library with the desktop off, no SDL or GoogleTest to be found"
  bash scripts/phone-build.sh build/phone >build/phone.log 2>&1 || { tail -n 40 build/phone.log >&2; exit 1; }
  tail -n 1 build/phone.log >&2
  cross_stage
  stage "fuzz: build, then ${VELVETORA_FUZZ_RUNS:-30000} inputs for each target"
  VELVETORA_FUZZ_RUNS="${VELVETORA_FUZZ_RUNS:-30000}" bash scripts/fuzz.sh
fi
