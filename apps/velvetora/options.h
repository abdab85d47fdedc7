// The command line of `velvetora`.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace app {

enum class HostMode { Auto, Manual };

struct Options {
    bool headless = false;
    std::optional<eng::Size> frameSize;  // default: 768x1024 headless, the largest 3:4 fit in a window
    std::string dataDir;                 // default: defaultDataDir()
    std::string assetsDir;               // default: next to the executable, else the build tree's
    uint32_t seed = 1;
    std::optional<int64_t> clockMs;      // default: now
    std::optional<HostMode> hostMode;    // default: auto in a window, manual headless
    bool offline = false;
    bool noFill = false;
    std::set<std::string> omittedMethods;
    bool openLinks = false;
    std::string configFile;              // default: the repository's configuration
    std::vector<std::string> configSettings;  // --set KEY=VALUE, as given; applied after the file
    std::string scriptFile;
    std::string traceFile;
    std::string recordFile;
    std::string renderer = "auto";       // auto, gles2, gl or software
    std::optional<uint32_t> monkeySeed;  // --monkey: random play instead of a script
    int64_t monkeyEvents = 2000;
    bool ignoreQuit = false;             // the host's QuitGame is traced but the game goes on (the monkey's way)
    bool drawEveryFrame = false;         // headless: every frame drawn, as in a window
    bool checkDamage = false;            // headless: every frame drawn, partial redraws checked against whole ones
    bool help = false;
};

// Parses argv (without argv[0]). False with a message on a bad argument.
bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error);
std::string usage();
// The --set options as they would be written again (" --set KEY=VALUE" each), for replay lines.
std::string settingFlags(const Options& o);

// $XDG_DATA_HOME/velvetora, else $HOME/.local/share/velvetora, else ./velvetora-data.
std::string defaultDataDir();

// The wall clock at launch must be below 2^31 seconds (the store keeps seconds as 32-bit ints).
inline constexpr int64_t kClockLimitMs = int64_t{2147483648} * 1000;

}  // namespace app
