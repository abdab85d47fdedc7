#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers) and runs each for a
# while, starting from its seed corpus in fuzz/corpus/<target>/ (which is only read: what the run
# finds goes to a scratch folder).
#   scripts/fuzz.sh                 every target for 60 s
#   scripts/fuzz.sh 3600 store      one target for an hour
# A problem stops that target, shows its report and leaves the input that shows it in
# build/fuzz/findings/; the exit code is then 1. Without clang++ nothing runs (exit 0, one line).
# With VELVETORA_FUZZ_RUNS=N each target instead runs N inputs from the fixed seed
# VELVETORA_FUZZ_SEED (default 1): the same inputs on every machine, as CI wants them.
# Each target's line gives the coverage it reached (libFuzzer's edges, "cov", and features, "ft").
# The targets' temporary files go to a scratch folder (in /dev/shm where there is one) that is
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(script config store particles picture_header picture sound)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: no clang++ here; the fuzz targets are skipped" >&2
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

root="$PWD"
findings="$root/build/fuzz/findings"
mkdir -p "$findings"
work=$(mktemp -d)
# The targets' own temporary files (the store target's folder) go to memory where it can: the
# store syncs every write, which on a disk costs more than the rest of the run.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d -p "$work")
trap 'rm -rf "$work" "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  exe="$root/build/fuzz/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "fuzz: no target '$t'" >&2; exit 2; }
  mkdir -p "$work/$t"
  start=$(date +%s)
  if [ -n "${VELVETORA_FUZZ_RUNS:-}" ]; then
    budget=(-runs="$VELVETORA_FUZZ_RUNS" -seed="${VELVETORA_FUZZ_SEED:-1}")
  else
    budget=(-max_total_time="$seconds")
  fi
  # The store target's messages about corrupt files go to the log with libFuzzer's own.
  if (cd "$work" && TMPDIR="$scratch" "$exe" "${budget[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$t-" "$work/$t" "$root/fuzz/corpus/$t") >"$work/$t.log" 2>&1; then
    runs=$(grep -ao 'Done [0-9]* runs' "$work/$t.log" | tail -1 || true)
    cov=$(grep -ao 'cov: [0-9]* ft: [0-9]*' "$work/$t.log" | tail -1 || true)
    echo "fuzz: $t: ${runs:-done} in $(( $(date +%s) - start )) s, ${cov:-cov: ? ft: ?}, nothing found" >&2
    # A target cleans up after itself.
    if [ -n "$(ls -A "$scratch")" ]; then
      echo "fuzz: $t left files in the temporary folder: $(ls -A "$scratch" | head -n 3 | tr '\n' ' ')" >&2
      rm -rf "${scratch:?}"/*
      status=1
    fi
  else
    tail -n 60 "$work/$t.log" >&2
    echo "fuzz: $t found a problem; its input is in $findings/" >&2
    status=1
  fi
done
exit $status
