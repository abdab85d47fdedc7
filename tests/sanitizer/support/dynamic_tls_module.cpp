// A loadable module with a small thread-local block of its own: loaded with dlopen, each thread
// that touches it gets the block from malloc (glibc's dynamic TLS), as a GL driver's blocks are.
#include <cstdint>

namespace {
thread_local char block[24];
}

extern "C" __attribute__((visibility("default"))) std::uintptr_t velvetoraTouchThreadBlock() {
    block[0] = 1;
    return reinterpret_cast<std::uintptr_t>(&block[0]);
}
