/*
 * Finds files and folders that come with the program by trying places in a fixed order: beside the
 * executable, in the share folder next to its directory, then a path set at build time. The first
 * that exists wins, and an empty string means none did. A folder named by the user is accepted or
 * refused on its own, without falling back to the others.
 */
#include "apps/velvetora/shipped_files.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace {

#ifdef VELVETORA_BUILD_ASSET_DIR
constexpr const char* kBuildAssetDir = VELVETORA_BUILD_ASSET_DIR;
#else
constexpr const char* kBuildAssetDir = "";
#endif

bool exists(const std::string& path, bool folder) {
    // The error code overloads make an unreadable path count as absent instead of throwing.
    std::error_code ec;
    if (path.empty()) return false;
    return folder ? std::filesystem::is_directory(path, ec) : std::filesystem::is_regular_file(path, ec);
}

// Works on the text alone: /opt/bin/../share/x becomes /opt/share/x without following links.
std::string clean(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

std::string executableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string findShipped(const std::string& exeDir, const std::string& name, const std::string& built, bool folder) {
    // With no known directory the first candidate would become /assets at the file system's root,
    // so both are skipped.
    if (!exeDir.empty())
        for (const std::string& p : {exeDir + "/" + name, exeDir + "/../share/velvetora/" + name})
            if (exists(p, folder)) return clean(p);
    return exists(built, folder) ? built : std::string();
}

std::string findAssetFolder(const std::string& given, std::string* error) {
    if (!given.empty()) {
        if (exists(given, true)) return given;
        if (error) *error = "--assets " + given + ": no such folder";
        return {};
    }
    const std::string exeDir = executableDir();
    const std::string found = findShipped(exeDir, "assets", kBuildAssetDir, true);
    if (found.empty() && error) {
        *error = "no asset folder: looked in " + exeDir + "/assets, " + exeDir + "/../share/velvetora/assets" +
                 (*kBuildAssetDir ? std::string(" and ") + kBuildAssetDir : std::string()) + "; name one with --assets DIR";
    }
    return found;
}

}  // namespace app
