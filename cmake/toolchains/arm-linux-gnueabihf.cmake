# Cross build for arm-linux-gnueabihf with Debian's cross compilers (crossbuild-essential-armhf) and
# the multiarch development packages (libpng-dev:ARCH and so on, scripts/install-deps.sh), whose
# libraries live in /usr/lib/arm-linux-gnueabihf of this machine's own root. The test binaries run under
# qemu-user; its loader and libraries are found there too, so the root needs no -L.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
# pkg-config sees the target's modules only, never the build machine's.
set(PKG_CONFIG_EXECUTABLE arm-linux-gnueabihf-pkg-config CACHE FILEPATH "pkg-config for arm-linux-gnueabihf")
# Programs (sox, lame, javac) are the build machine's; libraries and headers the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
