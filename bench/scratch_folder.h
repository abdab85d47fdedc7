// A folder of a benchmark's own below a root, named after the process; removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchsupport {

struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::filesystem::path& root)
        : path(root / ("velvetora-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace benchsupport
