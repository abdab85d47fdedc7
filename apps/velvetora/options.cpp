#include "apps/velvetora/options.h"

#include <algorithm>
#include <cstdlib>

#include "game/app/app_config_file.h"
#include "apps/velvetora/script.h"
#include "host/desktop/desktop_host.h"

namespace app {

std::string settingFlags(const Options& o) {
    std::string flags;
    for (const std::string& s : o.configSettings) flags += " --set " + s;
    return flags;
}

std::string usage() {
    return "usage: velvetora [options]\n"
           "\n"
           "  --headless            no window: off-screen drawing and a virtual clock (default: a window)\n"
           "  --frame-size WxH      the device's frame in pixels (default: 768x1024 headless, in a window\n"
           "                        the largest 3:4 size that fits the screen)\n"
           "  --data-dir DIR        writable folder for the store and the photo\n"
           "                        (default: $XDG_DATA_HOME/velvetora or ~/.local/share/velvetora)\n"
           "  --assets DIR          the asset folder (default: assets/ or ../share/velvetora/assets/ next\n"
           "                        to the executable, else the build tree's)\n"
           "  --seed N              seed of both random sources (default: 1)\n"
           "  --clock MS            wall clock at launch, ms since the epoch, below 2^31 s (default: now)\n"
           "  --host auto|manual    simulated ad providers act by themselves, or only scripts deliver\n"
           "                        callbacks (default: auto in a window, manual headless)\n"
           "  --offline             the host reports no internet connection (nothing loads)\n"
           "  --no-fill             the ad providers have no ad to show\n"
           "  --omit-method NAME    that host method is missing (repeatable)\n"
           "  --open-links          open links in the desktop's browser (default: only recorded)\n"
           "  --config FILE         app configuration (default: velvetora.conf next to the executable,\n"
           "                        else the repository's config/velvetora.conf)\n"
           "  --set KEY=VALUE       one value of the app configuration over the file's (repeatable),\n"
           "                        e.g. --set parental_gate=hold\n"
           "  --script FILE         play a script of input and host callbacks\n"
           "  --trace FILE          write what happens as JSON Lines\n"
           "  --record FILE         in a window: write the player's input as a script that replays it;\n"
           "                        with --monkey: where its events go (default DATA-DIR/monkey-SEED.script)\n"
           "  --monkey SEED         headless: play random input, host callbacks and clock jumps from SEED,\n"
           "                        checking the game as it goes; exit 1 at the first problem\n"
           "  --events N            how many events the monkey plays (default 2000)\n"
           "  --ignore-quit         the game goes on when it asks the host to quit (always so for the\n"
           "                        monkey; replays of its runs need it too)\n"
           "  --renderer NAME       what draws: gles2 or gl (the GPU; headless through SDL's offscreen\n"
           "                        driver and EGL), software, or auto: GLES2, else GL, else software\n"
           "                        (default: auto; the trace's first line names the one that runs)\n"
           "  --draw-every-frame    headless: draw every frame off screen as a window would (only where it\n"
           "                        changed); says how many frames were drawn, and how much of them\n"
           "  --check-damage        the same, each frame also drawn whole and the two compared; exit 1\n"
           "                        when a frame differs\n"
           "  --help                this text\n"
           "\n"
           "Headless without a script the tour plays (apps/tours/*.script, in name order) and its\n"
           "screenshots go into DATA-DIR/tour, which it names.\n"
           "Exit codes: 0 success; 2 bad arguments, a bad script, a --config or --script that is no\n"
           "file or too large, an output that is the store file, a clock move to 2^31 s or beyond;\n"
           "1 any other failure (a screenshot that could not be written, a problem the monkey found).\n";
}

// An XDG_DATA_HOME that is not an absolute path is ignored, as the XDG base directory rules ask:
// with XDG_DATA_HOME=data and HOME=/home/u the result is /home/u/.local/share/velvetora. With
// neither variable usable, the folder is relative to the working directory. Nothing is created
// here.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velvetora";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/velvetora";
    return "velvetora-data";
}

bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
    Options o;
    bool eventsGiven = false;
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        auto value = [&](std::string* v) {
            if (inlineValue) {
                *v = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        auto flag = [&]() {
            if (inlineValue) return fail(name + " takes no value");
            return true;
        };
        std::string v;
        if (name == "--headless") {
            if (!flag()) return false;
            o.headless = true;
        } else if (name == "--offline") {
            if (!flag()) return false;
            o.offline = true;
        } else if (name == "--no-fill") {
            if (!flag()) return false;
            o.noFill = true;
        } else if (name == "--ignore-quit") {
            if (!flag()) return false;
            o.ignoreQuit = true;
        } else if (name == "--open-links") {
            if (!flag()) return false;
            o.openLinks = true;
        } else if (name == "--check-damage") {
            if (!flag()) return false;
            o.checkDamage = true;
            o.drawEveryFrame = true;
        } else if (name == "--draw-every-frame") {
            if (!flag()) return false;
            o.drawEveryFrame = true;
        } else if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "--frame-size" || name == "--data-dir" || name == "--assets" || name == "--seed" || name == "--clock" ||
                   name == "--host" || name == "--omit-method" || name == "--config" || name == "--set" || name == "--script" ||
                   name == "--trace" || name == "--record" || name == "--monkey" || name == "--events" ||
                   name == "--renderer") {
            if (!value(&v) || v.empty()) return fail(name + " needs a value");
            if (name == "--frame-size") {
                const size_t x = v.find('x');
                const auto w = x == std::string::npos ? std::nullopt : parseInteger(v.substr(0, x), 1, 16384);
                const auto h = x == std::string::npos ? std::nullopt : parseInteger(v.substr(x + 1), 1, 16384);
                if (!w || !h || v[0] == '+' || v[x + 1] == '+')
                    return fail("--frame-size takes WxH with whole numbers from 1 to 16384, got '" + v + "'");
                o.frameSize = eng::Size(static_cast<float>(*w), static_cast<float>(*h));
            } else if (name == "--data-dir") {
                o.dataDir = v;
            } else if (name == "--assets") {
                o.assetsDir = v;
            } else if (name == "--seed") {
                const auto n = parseInteger(v, 0, 0xFFFFFFFFll);
                if (!n) return fail("--seed takes a whole number from 0 to 4294967295, got '" + v + "'");
                o.seed = static_cast<uint32_t>(*n);
            } else if (name == "--clock") {
                const auto n = parseInteger(v, 0, kClockLimitMs - 1);
                if (!n) return fail("--clock takes milliseconds since the epoch, from 0 to below 2^31 s, got '" + v + "'");
                o.clockMs = *n;
            } else if (name == "--host") {
                if (v == "auto") o.hostMode = HostMode::Auto;
                else if (v == "manual") o.hostMode = HostMode::Manual;
                else return fail("--host takes auto or manual, got '" + v + "'");
            } else if (name == "--omit-method") {
                if (!host::DesktopHost::isMethodName(v)) return fail("--omit-method: no host method is called '" + v + "'");
                o.omittedMethods.insert(v);
            } else if (name == "--config") {
                o.configFile = v;
            } else if (name == "--set") {
                const size_t eq = v.find('=');
                const std::vector<std::string>& keys = configKeys();
                if (eq == std::string::npos || std::find(keys.begin(), keys.end(), v.substr(0, eq)) == keys.end())
                    return fail("--set takes KEY=VALUE with a key of the configuration file, got '" + v + "'");
                o.configSettings.push_back(v);
            } else if (name == "--script") {
                o.scriptFile = v;
            } else if (name == "--trace") {
                o.traceFile = v;
            } else if (name == "--record") {
                o.recordFile = v;
            } else if (name == "--renderer") {
                if (v != "auto" && v != "gles2" && v != "gl" && v != "software")
                    return fail("--renderer takes auto, gles2, gl or software, got '" + v + "'");
                o.renderer = v;
            } else if (name == "--monkey") {
                const auto n = parseInteger(v, 0, 0xFFFFFFFFll);
                if (!n) return fail("--monkey takes a seed from 0 to 4294967295, got '" + v + "'");
                o.monkeySeed = static_cast<uint32_t>(*n);
            } else if (name == "--events") {
                const auto n = parseInteger(v, 1, int64_t{1} << 40);
                if (!n) return fail("--events takes a whole number from 1, got '" + v + "'");
                o.monkeyEvents = *n;
                eventsGiven = true;
            }
        } else {
            return fail("unknown argument '" + args[i] + "' (see --help)");
        }
    }
    if (o.drawEveryFrame && !o.headless)
        return fail(std::string(o.checkDamage ? "--check-damage" : "--draw-every-frame") + " draws off screen; add --headless");
    if (o.monkeySeed) {
        o.ignoreQuit = true;
        if (!o.headless) return fail("--monkey plays headless; add --headless");
        if (!o.scriptFile.empty()) return fail("--monkey plays instead of a script; not with --script");
    } else {
        if (eventsGiven) return fail("--events counts the monkey's events; it needs --monkey");
        if (!o.recordFile.empty() && o.headless) return fail("--record records a player in a window; not with --headless");
    }
    if (out) *out = std::move(o);
    return true;
}

}  // namespace app
