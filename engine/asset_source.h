// Where the engine reads its assets: every picture, sound, particle file and the font comes
// through one reader. Two kinds exist: a list of folders (the desktop, and the default: the search
// paths of eng::files()) and one the host provides (a phone's assets live inside its app package;
// the shared library asks the host's Java side for each file).
//
// An asset is first located on the frame thread (locate: "" when it is not there), then read from
// wherever the engine likes, worker threads included (read: the picture worker decodes ahead of
// need). A location is what FileUtils::fullPathForFilename answers: a folder's is the file's
// absolute path, a host's is the asset's own name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AssetSource {
public:
    virtual ~AssetSource() = default;

    // Where the asset of this name (relative to the asset root, already checked for "..", NUL and
    // emptiness) is; "" when it is not there. Frame thread.
    virtual std::string locate(const std::string& name) const = 0;
    // The whole asset at a location locate() gave; false, with the reason in `why`, when it cannot be
    // read. Any thread.
    virtual bool read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const = 0;

    bool exists(const std::string& name) const { return !locate(name).empty(); }
};

// Folders, looked through in order: the first that holds a regular file of the name wins. Each is
// kept absolute and without a trailing slash.
class FolderAssetSource final : public AssetSource {
public:
    // Appends a folder (an empty, unusable or already listed one is ignored).
    void addFolder(const std::string& dir);
    void clear() { folders_.clear(); }
    const std::vector<std::string>& folders() const { return folders_; }

    std::string locate(const std::string& name) const override;
    bool read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const override;

private:
    std::vector<std::string> folders_;
};

}  // namespace eng
