// Loads a module with dynamic thread-local storage, starts threads that touch it one after another
// until one of them is handed a block that starts 16 bytes into a memory page, keeps that thread
// alive and returns from main: the leak checker then stops the world with that block in a live
// thread. Exit 0 once placed (whatever the leak checker then does decides the status), 3 when no
// thread got such a block, 2 when the module does not load.
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using TouchFn = std::uintptr_t (*)();

std::mutex mu;
std::condition_variable cv;
bool checked = false;
bool placed = false;

void touchAndMaybeStay(TouchFn touch) {
    const bool atOffset16 = touch() % 4096 == 16;
    {
        const std::lock_guard<std::mutex> lock(mu);
        checked = true;
        placed = atOffset16;
    }
    cv.notify_all();
    // The placed thread stays until the process ends (waiting on nothing that exit tears down).
    while (atOffset16)
        pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    const auto touch = reinterpret_cast<TouchFn>(dlsym(module, "velvetoraTouchThreadBlock"));
    if (touch == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touch();
    for (int n = 1; n <= 4096; ++n) {
        std::thread t(touchAndMaybeStay, touch);
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [] { return checked; });
        checked = false;
        if (placed) {
            lock.unlock();
            t.detach();
            std::printf("thread %d holds a block 16 bytes into a page\n", n);
            std::fflush(stdout);
            return 0;
        }
        lock.unlock();
        t.join();
    }
    std::printf("no thread got a block 16 bytes into a page\n");
    return 3;
}
