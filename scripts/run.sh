#!/usr/bin/env bash
# Builds the game and runs it: a window where there is a display, headless otherwise.
# Extra arguments go to the velvetora executable (see `scripts/run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)" --target velvetora >&2
exe=build/dev/apps/velvetora
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "$(uname)" = Darwin ]; then
  exec "$exe" "$@"
fi
echo "No display found: running headless." >&2
exec "$exe" --headless "$@"
