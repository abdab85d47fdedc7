// Where the executable finds what ships with it: the asset folder, the configuration and the tour.
//
// Looked up in this order, the first that exists winning:
//   1. for the assets, the folder given with --assets (nothing else is tried);
//   2. next to the executable: <exe folder>/NAME, then <exe folder>/../share/velvetora/NAME (the
//      layout `cmake --install` makes, so an installed tree runs from wherever it is copied to);
//   3. the build tree's own (the generated assets, the repository's config/ and apps/tours/).
#pragma once

#include <string>

namespace app {

// The folder of the running executable ("" when it cannot be told).
std::string executableDir();

// The first of <exeDir>/name, <exeDir>/../share/velvetora/name and built that exists (a folder
// when `folder`, else a regular file); "" when none does.
std::string findShipped(const std::string& exeDir, const std::string& name, const std::string& built, bool folder);

// The asset folder: `given` (from --assets) when not empty, else as findShipped finds "assets".
// "" with a message naming the places looked at when there is none.
std::string findAssetFolder(const std::string& given, std::string* error);

}  // namespace app
