#include "engine/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

bool hasParentSegment(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Absolute, without trailing slashes (the root stays "/"); "" for an empty or unusable folder.
std::string normaliseFolder(const std::string& dir) {
    if (dir.empty() || dir.find('\0') != std::string::npos) return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir), ec);
    if (ec) return {};
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string currentFolderWithSlash() {
    std::error_code ec;
    std::string s = fs::current_path(ec).string();
    if (ec || s.empty()) return "./";
    if (s.back() != '/') s += '/';
    return s;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils f;
    return f;
}

FileUtils::FileUtils() { resetForTests(); }

void FileUtils::resetForTests() {
    searchPaths_.clear();
    writablePath_ = currentFolderWithSlash();
}

void FileUtils::addSearchPath(const std::string& dir) {
    std::string folder = normaliseFolder(dir);
    if (folder.empty()) return;
    if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) != searchPaths_.end()) return;
    searchPaths_.push_back(std::move(folder));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    searchPaths_.clear();
    for (const std::string& d : dirs) addSearchPath(d);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.find('\0') != std::string::npos || hasParentSegment(name)) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir.back() == '/' ? dir + name : dir + '/' + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

std::vector<std::uint8_t> FileUtils::readFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    return readPath(path);
}

std::vector<std::uint8_t> FileUtils::readPath(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> data;
    bool ok = f != nullptr;
    if (ok) {
        std::uint8_t buf[8192];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        ok = std::ferror(f) == 0;
        std::fclose(f);
    }
    if (!ok) {
        std::fprintf(stderr, "files: could not read %s\n", path.c_str());
        return {};
    }
    return data;
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty() || dir.find('\0') != std::string::npos) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "files: cannot use %s as the writable folder\n", dir.c_str());
        return false;
    }
    std::string s = normaliseFolder(dir);
    if (s.empty()) return false;
    if (s.back() != '/') s += '/';
    writablePath_ = std::move(s);
    return true;
}

}  // namespace eng
