// Where the engine finds its assets and where it may write.
//
// Assets are named relative to the asset root ("fonts/arial.ttf", "bubble pop.mp3") and looked up
// in each search path in turn: the first folder that holds a regular file of that name wins. Search
// paths are kept absolute (a relative one is taken from the current folder when it is added) and
// without a trailing slash, so every full path returned is absolute too. An absolute name is used as
// it is. A name with a ".." segment (split at '/' or '\'), an empty name or a name with a NUL byte
// is refused: it resolves to nothing. Nothing is cached: a file added or removed on disk is seen at
// the next look-up.
//
// A host may replace the folders with its own asset source (engine/asset_source.h): names are then
// located and read through it, and only absolute names still go to the disk.
//
// The writable folder (the store file, photos) is absolute and always ends with a slash, so callers may write
// writablePath() + "name". It starts as the current folder; the app sets its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset_source.h"

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Appends a folder to the search paths (an empty or already listed folder is ignored).
    void addSearchPath(const std::string& dir);
    // Replaces the search paths, keeping their order (empty and repeated entries are dropped).
    void setSearchPaths(const std::vector<std::string>& dirs);
    const std::vector<std::string>& searchPaths() const { return folders_->folders(); }

    // The host's assets instead of the search paths; null goes back to the search paths.
    void setAssetSource(std::shared_ptr<const AssetSource> source) { host_ = std::move(source); }
    // What names are located and read through now: the host's source, else the search paths.
    std::shared_ptr<const AssetSource> assetSource() const;

    // The full path of the first match of an asset name, or "" (see the top of this file); with a
    // host's source, the name itself when the host has it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // The whole file named by an asset name; empty when it is not found or cannot be read. A file
    // that cannot be read is said once per run ("files: could not read <path>: <why>"), however
    // often and by whomever it is asked for.
    std::vector<std::uint8_t> readFile(const std::string& name) const;
    // The whole file at a full path (any thread: touches no search path); empty when unreadable.
    static std::vector<std::uint8_t> readPath(const std::string& path);
    // The whole asset at a location fullPathForFilename gave, from the source that was current then
    // (any thread): an absolute one from the disk, any other through the source. Empty when it
    // cannot be read, said once per run like readFile.
    static std::vector<std::uint8_t> readLocation(const std::string& location, const AssetSource* source);

    // Absolute and always ending with '/'.
    const std::string& writablePath() const { return writablePath_; }
    // Makes dir (and its parents) if missing and uses it as the writable folder, removing the
    // temporary files that killed runs left in it (removeStaleTemporaryFiles). Returns false and
    // keeps the previous folder if dir is empty or cannot be made.
    bool setWritablePath(const std::string& dir);

private:
    friend class Engine;
    // No search path (the app names its asset folder), the current folder as the writable folder.
    FileUtils();

    std::shared_ptr<FolderAssetSource> folders_;
    std::shared_ptr<const AssetSource> host_;
    std::string writablePath_;
};

inline FileUtils& files() { return FileUtils::instance(); }

// Reading a whole file of bounded size: the path must name a regular file (not a folder, a device
// such as /dev/zero, or a pipe; a symbolic link counts as what it points to) of at most maxBytes
// bytes, checked before and while reading, so an endless or huge file never grows memory.
enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };
struct FileRead {
    ReadResult result = ReadResult::Failed;
    std::string why;  // empty when Ok: "not a regular file", "larger than 1048576 bytes", errno text
};
FileRead readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out);

// Writes a whole file so that it is either complete or not there: the bytes go to a new temporary
// file beside it, every write checked (a full disk fails here, not later), synced and closed, then
// renamed over the path. A path that exists as anything but a regular file (a folder, a device such
// as /dev/full) is refused. On failure the temporary file is removed, the old file is left as it
// was, and false comes back with the reason in *why. The temporary file is ".<name>.tmp-<pid>";
// before writing, the ones of the same name that no live process writes any more (a run killed
// mid-write) are removed.
bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string* why);

// Removes from `folder` every temporary file of writeFileReplacing (".<name>.tmp-<pid>", a regular
// file) whose writer is no longer running; files of live processes stay. Returns how many went.
int removeStaleTemporaryFiles(const std::string& folder);

// The same, for a file that must outlive a power cut the moment the call returns (the store): the
// temporary file is tmpPath (in the same folder), and with syncFolder the folder is synced after
// the rename so that the rename lasts too (a file system that cannot sync a folder counts as done).
struct Replacing {
    std::string tmpPath;
    bool syncFolder = false;
};
bool writeFileReplacing(const std::string& path, std::string_view bytes, const Replacing& how, std::string* why);

}  // namespace eng
