#include "engine/files.h"
#include "engine/log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Walks the segments between slashes of either kind, so "a/..\b" is caught while "a..b" and "..."
// pass. The loop still runs when start equals the size, which only visits an empty last segment.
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

// No asset of the game comes near this; a bigger file is not one of ours.
constexpr std::uint64_t kLargestAsset = std::uint64_t{64} << 20;

// The error_code form makes a missing or unreachable path come back as false instead of throwing.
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
    // Resolves "." and ".." by text alone, without following links, so "/a/./b/" and "/a/b" are
    // equal once the trailing slash is gone; addSearchPath relies on this to spot repeats.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Which unreadable files were said: each once per run, whoever asks and from whichever thread
// (the picture preloader reads on a worker).
std::mutex saidMutex;
std::set<std::string> saidUnreadable;

void sayUnreadableOnce(const std::string& path, const std::string& why) {
    const std::lock_guard<std::mutex> lock(saidMutex);
    if (saidUnreadable.insert(path).second) logFormat(LogLevel::Warn, "files: could not read %s: %s", path.c_str(), why.c_str());
}

std::string currentFolderWithSlash() {
    std::error_code ec;
    std::string s = fs::current_path(ec).string();
    if (ec || s.empty()) return "./";
    if (s.back() != '/') s += '/';
    return s;
}

}  // namespace

// A new file service (a new engine, or one reset) is a new run: what was said is said again.
FileUtils::FileUtils() : folders_(std::make_shared<FolderAssetSource>()), writablePath_(currentFolderWithSlash()) {
    const std::lock_guard<std::mutex> lock(saidMutex);
    saidUnreadable.clear();
}

void FolderAssetSource::addFolder(const std::string& dir) {
    std::string folder = normaliseFolder(dir);
    if (folder.empty()) return;
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
    folders_.push_back(std::move(folder));
}

std::string FolderAssetSource::locate(const std::string& name) const {
    for (const std::string& dir : folders_) {
        std::string candidate = dir.back() == '/' ? dir + name : dir + '/' + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FolderAssetSource::read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const {
    std::string text;
    const FileRead r = readRegularFile(location, kLargestAsset, text);
    if (r.result != ReadResult::Ok) {
        why = r.why;
        out.clear();
        return false;
    }
    out.assign(text.begin(), text.end());
    return true;
}

void FileUtils::addSearchPath(const std::string& dir) { folders_->addFolder(dir); }

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    folders_->clear();
    for (const std::string& d : dirs) addSearchPath(d);
}

std::shared_ptr<const AssetSource> FileUtils::assetSource() const {
    if (host_) return host_;
    return folders_;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.find('\0') != std::string::npos || hasParentSegment(name)) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    return host_ ? host_->locate(name) : folders_->locate(name);
}

std::vector<std::uint8_t> FileUtils::readFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    return readLocation(path, host_.get());
}

std::vector<std::uint8_t> FileUtils::readLocation(const std::string& location, const AssetSource* source) {
    if (location.empty()) return {};
    if (location.front() == '/' || !source) return readPath(location);
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!source->read(location, bytes, why)) {
        sayUnreadableOnce(location, why.empty() ? "the host gives nothing" : why);
        return {};
    }
    return bytes;
}

std::vector<std::uint8_t> FileUtils::readPath(const std::string& path) {
    std::string text;
    const FileRead r = readRegularFile(path, kLargestAsset, text);
    if (r.result != ReadResult::Ok) {
        sayUnreadableOnce(path, r.why);
        return {};
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

FileRead readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out) {
    out.clear();
    const auto failed = [](ReadResult result, std::string why) { return FileRead{result, std::move(why)}; };
    // O_NONBLOCK keeps the open of a pipe without a writer from hanging; the pipe is then refused
    // by the type check below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        return failed(err == ENOENT ? ReadResult::Missing : ReadResult::Failed, std::strerror(err));
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the very file read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ReadResult::NotRegular, "not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return failed(ReadResult::TooLarge, tooLarge);
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close may overwrite errno.
            const int err = errno;
            ::close(fd);
            out.clear();
            return failed(ReadResult::Failed, std::strerror(err));
        }
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            out.clear();
            return failed(ReadResult::TooLarge, tooLarge);
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileRead{ReadResult::Ok, {}};
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty() || dir.find('\0') != std::string::npos) return false;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        logFormat(LogLevel::Warn, "files: cannot use %s as the writable folder", dir.c_str());
        return false;
    }
    std::string s = normaliseFolder(dir);
    if (s.empty()) return false;
    removeStaleTemporaryFiles(s);  // what a killed run was writing
    if (s.back() != '/') s += '/';
    writablePath_ = std::move(s);
    return true;
}

}  // namespace eng

namespace eng {

namespace {

// The writer's process id when `name` is one of our temporary files (".<file>.tmp-<pid>"), else 0.
long temporaryFileWriter(const std::string& name) {
    constexpr std::string_view mark = ".tmp-";
    const size_t at = name.rfind(mark);
    if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) return 0;
    const std::string digits = name.substr(at + mark.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stol(digits);
}

bool processIsAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Removes the stale temporary files in `folder`, all of them or only those of one file.
int removeStale(const std::string& folder, const std::string* onlyFor) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = temporaryFileWriter(name);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (onlyFor && name.compare(0, onlyFor->size() + 2, "." + *onlyFor + ".") != 0) continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        if (processIsAlive(pid)) continue;  // still being written (or the number was taken again)
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int removeStaleTemporaryFiles(const std::string& folder) { return removeStale(folder, nullptr); }

bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string* why) {
    const fs::path target(path);
    const std::string file = target.filename().string();
    removeStale(target.parent_path().string(), &file);
    const std::string tmp = (target.parent_path() / ("." + file + ".tmp-" + std::to_string(::getpid()))).string();
    return writeFileReplacing(path, bytes, Replacing{tmp, false}, why);
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, const Replacing& how, std::string* why) {
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("not a regular file");
    const std::string& tmp = how.tmpPath;
    // A temporary file left by a crash is stale: remove it, then create ours afresh (never through a link).
    ::unlink(tmp.c_str());
    // O_EXCL makes this fail if anything has taken the name since the unlink.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::string("cannot create a file beside it: ") + std::strerror(errno));
    const auto failAfterOpen = [&](const char* step, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(std::string(step) + ": " + std::strerror(err));
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no bytes would repeat forever, so it is reported as a full disk.
        if (n <= 0) return failAfterOpen("writing", n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    // Must come before the rename: otherwise a power cut could leave the final name on a file
    // whose bytes never reached the disk.
    if (::fsync(fd) != 0) return failAfterOpen("syncing", errno);
    // After a failed close the descriptor must not be closed again, so failAfterOpen, which would
    // do that, is not used here.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(std::string("closing: ") + std::strerror(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(std::string("renaming: ") + std::strerror(err));
    }
    if (!how.syncFolder) return true;
    const std::string folder = fs::path(path).parent_path().string();
    // A bare file name has an empty parent, which means the current folder. The rename is already
    // done, so a failure from here on leaves the new content in place.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail(std::string("opening the folder: ") + std::strerror(errno));
    const int synced = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    if (synced != 0 && err != EINVAL && err != EROFS) return fail(std::string("syncing the folder: ") + std::strerror(err));
    return true;
}

}  // namespace eng
