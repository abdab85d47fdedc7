#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test (clang and its runtime for the
# fuzz targets' libFuzzer; Mesa's EGL and GLES2 for the GPU renderer headless: SDL's offscreen
# driver on llvmpipe) and generate its assets.
# Idempotent: quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libfreetype-dev
  libopenal-dev libopenal1 libmpg123-dev
  libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri
  libgles-dev libegl-dev
  libpugixml-dev zlib1g-dev libpng-dev libtiff-dev
  clang libclang-rt-14-dev libc++-dev libc++abi-dev
  sox libsox-fmt-mp3 espeak-ng lame fonts-liberation2
  libcairo2-dev imagemagick
  xvfb xauth
  openjdk-17-jdk-headless
  crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user
)
# The ARM cross builds' libraries, from Debian's multiarch packages (scripts/test.sh cross).
for arch in arm64 armhf; do
  for p in libpng-dev libtiff-dev zlib1g-dev libpugixml-dev libopenal-dev libmpg123-dev \
           libfreetype-dev libsdl2-dev libsdl2-image-dev; do
    PACKAGES+=("$p:$arch")
  done
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
for arch in arm64 armhf; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || $SUDO dpkg --add-architecture "$arch"
done
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
