// The picture header reader: any bytes give a size of 1 .. 2^31 - 1 on each side, or false with
// nothing written. It reads files, so the bytes go into an in-memory file first.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/image_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    int width = -7, height = -7;
    const bool ok = eng::readPngSize("/proc/self/fd/" + std::to_string(fd), &width, &height);
    ::close(fd);
    if (ok && (width < 1 || height < 1)) std::abort();
    if (!ok && (width != -7 || height != -7)) std::abort();
    return 0;
}
