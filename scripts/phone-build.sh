#!/usr/bin/env bash
# The phone's build tried on this machine: -DVELVETORA_DESKTOP=OFF (the engine, the game, the JNI
# host and libvelvetora.so) with SDL and GoogleTest hidden from CMake, as on a machine that has
# neither: pkg-config sees every module here but SDL's, and CMake finds no SDL or GoogleTest
# package. Then libvelvetora.so must need no SDL library and export what the desktop build's
# library exports (JNI_OnLoad, JNI_OnUnload and the Java_ entry points), when that one is built.
# With a target triple (aarch64-linux-gnu, arm-linux-gnueabihf) the same is cross-built with the
# project's toolchain file for it, against that target's multiarch packages.
#   scripts/phone-build.sh [BUILD-DIR [TRIPLE]]      default: build/phone, this machine
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/phone}"
triple="${2:-}"
jobs=$(nproc 2>/dev/null || echo 2)

pcdir=$(mktemp -d)
trap 'rm -rf "$pcdir"' EXIT
cross=()
if [ -n "$triple" ]; then
  cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$triple.cmake")
  pcpath=("/usr/lib/$triple/pkgconfig" /usr/share/pkgconfig)
else
  IFS=: read -r -a pcpath <<<"$(pkg-config --variable pc_path pkg-config)"
fi
for dir in "${pcpath[@]}"; do
  [ -d "$dir" ] || continue
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] || continue
    case "$(basename "$pc")" in sdl2*.pc | SDL2*.pc) continue ;; esac
    [ -e "$pcdir/$(basename "$pc")" ] || ln -s "$pc" "$pcdir/$(basename "$pc")"
  done
done
if PKG_CONFIG_LIBDIR="$pcdir" PKG_CONFIG_PATH="" "${triple:+$triple-}pkg-config" --exists sdl2; then
  echo "phone-build: SDL is still visible to pkg-config" >&2
  exit 1
fi

PKG_CONFIG_LIBDIR="$pcdir" PKG_CONFIG_PATH="" cmake -S . -B "$out" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELVETORA_DESKTOP=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "${cross[@]}" >/dev/null
PKG_CONFIG_LIBDIR="$pcdir" PKG_CONFIG_PATH="" cmake --build "$out" -j "$jobs"

lib="$out/apps/libvelvetora.so"
[ -f "$lib" ] || { echo "phone-build: no $lib" >&2; exit 1; }
if readelf -d "$lib" | grep -i 'NEEDED.*sdl'; then
  echo "phone-build: $lib needs SDL" >&2
  exit 1
fi
exports() { nm -D --defined-only "$1" | awk '$2 ~ /^[TtWw]$/ { print $3 }' | sort; }
if exports "$lib" | grep -v '^JNI_OnLoad$\|^JNI_OnUnload$\|^Java_'; then
  echo "phone-build: $lib exports more than its JNI entry points (above)" >&2
  exit 1
fi
if [ -f build/dev/apps/libvelvetora.so ] && ! diff <(exports build/dev/apps/libvelvetora.so) <(exports "$lib") >&2; then
  echo "phone-build: $lib exports differ from the desktop build's (above)" >&2
  exit 1
fi
echo "phone-build: $lib${triple:+ ($triple)}: $(exports "$lib" | wc -l) exports, needs $(readelf -d "$lib" | grep -c NEEDED) libraries, none of them SDL" >&2
