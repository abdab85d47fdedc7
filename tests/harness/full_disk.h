// A full disk for the length of a scope: a file size limit (inherited by child processes) makes
// writes past it fail with EFBIG, as they fail with ENOSPC on a full disk, and SIGXFSZ is ignored
// so that the failing write returns instead of ending the process.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace harness {

class FullDisk {
public:
    explicit FullDisk(std::uint64_t bytesThatFit) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &before_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before_;
        small.rlim_cur = bytesThatFit;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // False when the limit could not be set (the test cannot show anything then).
    bool ok() const { return ok_; }

private:
    rlimit before_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace harness
