# Cross build for aarch64-linux-gnu with Debian's cross compilers (crossbuild-essential-arm64) and
# the multiarch development packages (libpng-dev:ARCH and so on, scripts/install-deps.sh), whose
# libraries live in /usr/lib/aarch64-linux-gnu of this machine's own root. The test binaries run under
# qemu-user; its loader and libraries are found there too, so the root needs no -L.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config sees the target's modules only, never the build machine's.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for aarch64-linux-gnu")
# Programs (sox, lame, javac) are the build machine's; libraries and headers the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
