// The session's set-up and tear-down, its outputs, and the command line's entry.
#include "apps/velvetora/app.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/app/app_config_file.h"
#include "apps/velvetora/dump.h"
#include "apps/velvetora/monkey.h"
#include "apps/velvetora/session.h"
#include "apps/velvetora/shipped_files.h"
#include "engine/audio.h"
#include "engine/backends/openal_audio.h"
#if VELVETORA_HAVE_SDL
#include "engine/backends/sdl_window.h"
#endif
#include "engine/director.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "game/app/config.h"
#include "game/app/log.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the browser
// inherits the session's environment, such as its display settings.
extern char** environ;

namespace app {

namespace {

#ifdef VELVETORA_TOUR_DIR
constexpr const char* kTourDir = VELVETORA_TOUR_DIR;
#else
constexpr const char* kTourDir = "";
#endif

// The tour folder shipped with the executable, else the repository's.
std::string tourDir() { return findShipped(executableDir(), "tours", kTourDir, true); }

// The tour's scripts, in order; empty when there is no tour folder.
std::vector<std::string> tourScripts() {
    std::vector<std::string> files;
    // With the error code, a missing folder gives an empty iteration instead of an exception, so
    // the list simply stays empty.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(tourDir(), ec))
        if (e.is_regular_file() && e.path().extension() == ".script") files.push_back(e.path().string());
    // Directory order is unspecified. The sort compares characters, so "10.script" comes before
    // "2.script"; numbered names need leading zeros to play in sequence.
    std::sort(files.begin(), files.end());
    return files;
}

void say(const std::string& message) { std::fprintf(stderr, "velvetora: %s\n", message.c_str()); }
// Messages that already start with their place ("FILE:LINE: ..."), as editors and tools read them.
void sayAt(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

std::string defaultConfigPath() {
#ifdef VELVETORA_DEFAULT_CONFIG
    const std::string built = VELVETORA_DEFAULT_CONFIG;
#else
    const std::string built;
#endif
    // A file that is found wins. Otherwise a path is still returned, so the reader has a name to
    // work with even when nothing exists there.
    const std::string found = findShipped(executableDir(), "velvetora.conf", built, false);
    if (!found.empty()) return found;
    return built.empty() ? executableDir() + "/velvetora.conf" : built;
}

// Whether two paths name the same file: by device and inode when both exist (hard and symbolic
// links included), by their resolved names when neither exists yet.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    const bool hasA = ::stat(a.c_str(), &sa) == 0;
    const bool hasB = ::stat(b.c_str(), &sb) == 0;
    // Inode numbers are unique only within one device, so both values must match.
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If just one of the paths exists, they cannot name the same file.
    if (hasA != hasB) return false;
    std::error_code ea, eb;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so
    // "data/x/../out" and "data/out" compare equal even before the file is made. An error on
    // either side counts as different.
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace

// ---- the browser --------------------------------------------------------------------------------

bool BrowserOpener::open(const std::string& url) {
    if (!isWebLink(url)) {
        say("not opening '" + url + "': not an http or https link");
        return false;
    }
    // argv needs writable character arrays, hence the local copies. No shell is involved, so an
    // '&' or '?' in the link reaches the program unchanged.
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, which is why rc goes to
    // strerror.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        say(std::string("cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Kept for reap(), since an ended child stays in the process table until it is waited for.
    // True means that the program started, not that a page was shown.
    children_.push_back(pid);
    return true;
}

void BrowserOpener::reap() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        // With WNOHANG, 0 means still running. The child's pid (it has ended) and -1 (there is
        // nothing to wait for) both drop the entry, and erase() supplies the next iterator.
        if (waitpid(*it, &status, WNOHANG) != 0) it = children_.erase(it);
        else ++it;
    }
}

// ---- set-up and tear-down -----------------------------------------------------------------------

Session::Session(const Options& o) : engine_(std::make_unique<eng::Engine>()), opts_(o) {}
Session::~Session() { tearDown(); }

int Session::run() {
    // The monkey watches the trace from the launch on.
    std::unique_ptr<Monkey> monkey;
    if (opts_.monkeySeed) monkey = std::make_unique<Monkey>(*this, *opts_.monkeySeed, opts_.monkeyEvents);
    if (!setUp()) return exitCode_;
    const bool ok = monkey ? monkey->run() : opts_.headless ? runHeadless() : runWindow();
    if (player_.exitCode() > exitCode_) exitCode_ = player_.exitCode();
    if (!ok && exitCode_ == kExitOk) exitCode_ = kExitFailure;
    if (opts_.drawEveryFrame && !reportDamageCheck()) exitCode_ = std::max(exitCode_, kExitFailure);
    if (!eng::store().flush()) {
        say("the store could not be saved");
        exitCode_ = kExitFailure;
    }
    return exitCode_;
}

// Returns false so that a set-up step can report, record its exit code and leave in one statement.
bool Session::fail(int code, const std::string& message) {
    say(message);
    exitCode_ = code;
    return false;
}

// The whole script is read before anything runs; headless without one, the tour.
bool Session::loadScripts() {
    // Collects the files that the scripts will write, for checkOutputs() to compare with the store
    // before the run. It has to see the commands before they are moved into the player.
    auto noteOutputs = [this](const Script& s) {
        for (const ScriptCommand& c : s.commands)
            if (c.kind == ScriptCommand::Kind::Screenshot || c.kind == ScriptCommand::Kind::Dump)
                scriptOutputs_.push_back(c.text);
    };
    // A named script wins. Without one, the tour is looked for only when headless and without a
    // monkey; if it has no scripts, the session goes on with none active.
    if (!opts_.scriptFile.empty()) {
        Script script;
        std::string error;
        if (!loadScript(opts_.scriptFile, &script, &error)) {
            // The message already carries its place, so it is printed bare and the exit code set
            // by hand; fail() would put the program's name in front.
            sayAt(error);
            exitCode_ = kExitUsage;
            return false;
        }
        noteOutputs(script);
        player_.append(script.file, std::move(script.commands));
        scriptActive_ = true;
    } else if (const auto tour = opts_.headless && !opts_.monkeySeed ? tourScripts() : std::vector<std::string>{};
               !tour.empty()) {
        for (const std::string& file : tour) {
            Script part;
            std::string error;
            // The user did not name these files, so a bad one counts as a failure and not as a
            // usage error.
            if (!loadScript(file, &part, &error)) return fail(kExitFailure, "the tour: " + error);
            noteOutputs(part);
            player_.append(part.file, std::move(part.commands));
        }
        scriptActive_ = true;
        touring_ = true;
    }
    return true;
}

// A trace, recording, screenshot or dump written over the store file would destroy the settings
// before they are read: such a run is refused before anything is opened.
bool Session::checkOutputs(const std::string& storePath) {
    std::vector<std::pair<std::string, std::string>> outputs;
    if (!opts_.traceFile.empty()) outputs.emplace_back("--trace", opts_.traceFile);
    if (!opts_.recordFile.empty()) outputs.emplace_back("--record", opts_.recordFile);
    // Script paths are compared as they will be written, so outputDir_ must be settled before this
    // call.
    for (const std::string& f : scriptOutputs_) outputs.emplace_back("the script's output", outputPath(f));
    for (const auto& [what, path] : outputs)
        if (sameFile(path, storePath))
            return fail(kExitUsage, what + " " + path + " is the store file " + storePath + "; it would be overwritten");
    return true;
}

std::string Session::outputPath(const std::string& path) const {
    // For the tour, "a.png" becomes "tour/a.png" under the data folder, while an absolute path is
    // kept as it stands.
    if (outputDir_.empty() || std::filesystem::path(path).is_absolute()) return path;
    return outputDir_ + "/" + path;
}

bool Session::setUp() {
    // The configuration: the defaults, then what the file says.
    appConfig() = AppConfig();
    const std::string configPath = opts_.configFile.empty() ? defaultConfigPath() : opts_.configFile;
    bool refused = false;
    for (const std::string& m : readConfigFile(configPath, &appConfig(), &refused)) sayAt(m);
    if (refused) {
        exitCode_ = kExitUsage;
        return false;
    }
    for (const std::string& setting : opts_.configSettings) {
        const size_t eq = setting.find('=');
        const std::vector<std::string> problems =
            parseConfig("--set", setting.substr(0, eq) + " = " + setting.substr(eq + 1), &appConfig());
        if (!problems.empty()) return fail(kExitUsage, problems.front());
    }
    if (!loadScripts()) return false;

    // Files: the writable folder and the assets.
    const std::string dataDir = opts_.dataDir.empty() ? defaultDataDir() : opts_.dataDir;
    if (!eng::files().setWritablePath(dataDir)) return fail(kExitFailure, "cannot use the data folder " + dataDir);
    if (touring_) outputDir_ = eng::files().writablePath() + "tour";
    if (opts_.monkeySeed && opts_.recordFile.empty())
        opts_.recordFile = eng::files().writablePath() + "monkey-" + std::to_string(*opts_.monkeySeed) + ".script";
    const std::string storePath = eng::files().writablePath() + eng::kStoreFileName;
    if (!checkOutputs(storePath)) return false;

    if (!opts_.traceFile.empty()) {
        std::string error;
        if (!trace_.open(opts_.traceFile, &error))
            return fail(kExitFailure, "cannot write the trace " + opts_.traceFile + ": " + error);
    }
    if (touring_) {
        std::error_code dirError;
        std::filesystem::create_directories(outputDir_, dirError);
        if (dirError) return fail(kExitFailure, "cannot make the tour folder " + outputDir_ + ": " + dirError.message());
    }
    std::string assetError;
    const std::string assets = findAssetFolder(opts_.assetsDir, &assetError);
    if (assets.empty()) return fail(kExitFailure, assetError);
    eng::files().addSearchPath(assets);

    eng::seedAllRandom(opts_.seed);
    clockStartMs_ = opts_.clockMs ? *opts_.clockMs
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    eng::Director& d = eng::Director::instance();
    d.setWallClock([this] { return wallClockMs(); });
    trace_.setClock([this] { return gameSeconds(); }, [] { return eng::Director::instance().framesRun(); });

    // Manual host headless (only scripts deliver callbacks), auto in a window and for the monkey.
    if (!opts_.hostMode) opts_.hostMode = opts_.headless && !opts_.monkeySeed ? HostMode::Manual : HostMode::Auto;
    if (!opts_.recordFile.empty()) {
        std::string error;
        const std::string header = "# velvetora " + std::string(opts_.monkeySeed ? "monkey run" : "recording") +
                                   "; replay with --headless --script FILE --clock " + std::to_string(clockStartMs_) +
                                   " --seed " + std::to_string(opts_.seed) + " --host " +
                                   (opts_.hostMode == HostMode::Auto ? "auto" : "manual") +
                                   (opts_.ignoreQuit ? " --ignore-quit" : "") + settingFlags(opts_) +
                                   " and the same frame size\n";
        if (!recorder_.open(opts_.recordFile, header, &error))
            return fail(kExitFailure, "cannot write the recording " + opts_.recordFile + ": " + error);
    }

    delegate_ = std::make_unique<AppDelegate>();
    if (!openView()) return false;
    installSound();

    // The store, before the launch hook.
    eng::openStore(storePath);
    eng::store().setWriteObserver([this](const std::string& k, const eng::StoreValue& v) { trace_.store(k, v); });

    installHost();

    // Links, the library's log and scene swaps.
    eng::setLinkObserver([this](const std::string& url) {
        trace_.link(url);
        say("link " + url + (opts_.openLinks ? " (opening it in the browser)" : " (recorded, not opened)"));
    });
    if (opts_.openLinks) eng::setLinkOpener([this](const std::string& url) { return browser_.open(url); });
    if (trace_.isActive()) setGameLogSink([this](const std::string& line) { trace_.log(line); });
    setParentalGateObserver([this](const ParentalGateEvent& e) { trace_.gate(e); });
    d.setSceneSwapObserver([this](eng::Scene* s) { trace_.scene(sceneClass(s)); });

    delegate_->applicationDidFinishLaunching();
    return true;
}

// The view, and what draws it.
bool Session::openView() {
    eng::Director& d = eng::Director::instance();
    eng::Size frame = opts_.frameSize.value_or(AppDelegate::kDefaultFrameSize);
#if VELVETORA_HAVE_SDL
    if (!opts_.headless) {
        if (!opts_.frameSize) {
            const eng::Size fit = eng::backends::SdlWindow::largestFit(3.f, 4.f);
            if (fit.width > 0.f && fit.height > 0.f) frame = fit;
        }
        soundOpening_ = std::async(std::launch::async, [] { return eng::backends::makeOpenAlAudioBackend(); });
        window_ = std::make_unique<eng::backends::SdlWindow>();
        if (!window_->open(AppDelegate::kViewName, frame, true, rendererChoice()))
            return fail(kExitFailure, "cannot open a window (" + window_->lastError() + "); try --headless");
        sayRenderer(window_->rendererName(), window_->fallbackReason());
        frame = window_->frameSize();
        // What the window reports about its own creation (shown, and with some drivers hidden and
        // shown again while its renderer is made) is not the player's doing: let it pass unheard.
        eng::backends::WindowEvents none;
        window_->pumpEvents(none);
    } else {
        canvas_ = std::make_unique<eng::backends::HeadlessCanvas>(frame, rendererChoice());
        if (!canvas_->ok() && opts_.renderer != "auto")
            return fail(kExitFailure, "cannot draw with " + opts_.renderer + ": " + canvas_->fallbackReason());
        if (!canvas_->ok()) say("no off-screen canvas could be made; screenshots will fail");
        sayRenderer(canvas_->ok() ? canvas_->rendererName() : "none", canvas_->fallbackReason());
    }
    d.createView(AppDelegate::kViewName, frame, delegate_->surfaceAttributes());
    if (window_) d.setFrameDrawer(window_->drawer());
    if (opts_.drawEveryFrame) checkDamageEveryFrame();
#else
    if (!opts_.headless) return fail(kExitFailure, "this build has no window backend; try --headless");
    if (opts_.renderer != "auto") return fail(kExitFailure, "this build has no renderer; --renderer needs one");
    trace_.renderer("none", "");
    d.createView(AppDelegate::kViewName, frame, delegate_->surfaceAttributes());
#endif
    return true;
}

#if VELVETORA_HAVE_SDL
eng::backends::RendererChoice Session::rendererChoice() const {
    eng::backends::RendererChoice c = eng::backends::RendererChoice::Auto;
    eng::backends::parseRendererChoice(opts_.renderer, &c);
    return c;
}

// The trace's first line names what draws; auto settling for less says so once.
void Session::sayRenderer(const std::string& name, const std::string& fallback) {
    trace_.renderer(name, fallback);
    if (fallback.empty() || opts_.renderer != "auto") return;
    const std::string cpu = " rasterises on the CPU";
    if (fallback.size() > cpu.size() && fallback.compare(fallback.size() - cpu.size(), cpu.size(), cpu) == 0)
        say("GLES2 would run on " + fallback.substr(0, fallback.size() - cpu.size()) +
            ", a CPU rasteriser; drawing with the " + name + " renderer, the faster there");
    else
        say("no GLES2 renderer (" + fallback + "); drawing with the " + name + " renderer");
}
#endif

void Session::installSound() {
    std::unique_ptr<eng::AudioBackend> sound;
#if VELVETORA_HAVE_SDL
    if (soundOpening_.valid()) sound = soundOpening_.get();
    if (!window_) sound.reset();
#endif
    if (!sound) {
        auto recording = std::make_unique<eng::RecordingAudioBackend>();
        recording->setClock([this] { return gameSeconds(); });
        sound = std::move(recording);
    }
    eng::audio().setBackend(std::move(sound));
    eng::audio().setObserver([this](const eng::AudioEvent& e) { trace_.audio(e); });
}

void Session::installHost() {
    host::DesktopHostOptions ho;
    ho.mode = opts_.hostMode == HostMode::Auto ? host::DesktopHostOptions::Mode::Auto : host::DesktopHostOptions::Mode::Manual;
    ho.offline = opts_.offline;
    ho.noFill = opts_.noFill;
    ho.omitted = opts_.omittedMethods;
    host_ = std::make_unique<host::DesktopHost>(ho);
    host_->setLifecycleHooks([this] { setAway(Away::Host, true); }, [this] { setAway(Away::Host, false); });
    // The monkey's player never leaves: its quits go unheeded and play goes on.
    host_->setQuitHandler([this](int32_t) { stop_ = stop_ || !opts_.ignoreQuit; });
    sink_.setObserver([this](const std::string& name, const std::vector<host::Value>& args, const host::Value& result) {
        trace_.callback(name, args, result);
    });
    host_->setCallbackSink(&sink_);
    // The bridge gets a plain pointer while host_ keeps ownership, so tearDown() unsets it before
    // destroying the host.
    host::setActivity(host_.get());
    host::setCallObserver([this](const std::string& name, const std::string& sig, const std::vector<host::Value>& args,
                                 const host::CallResult& r) { trace_.hostCall(name, sig, args, r); });
}

void Session::tearDown() {
    eng::audio().setObserver(nullptr);
    eng::store().setWriteObserver(nullptr);
    eng::setLinkObserver(nullptr);
    eng::setLinkOpener(nullptr);
    setGameLogSink({});
    setParentalGateObserver(nullptr);
    host::setCallObserver(nullptr);
    host::setActivity(nullptr);
    sink_.setObserver(nullptr);
    host_.reset();
    eng::Director& d = eng::Director::instance();
    d.setSceneSwapObserver(nullptr);
    d.setFrameDrawer(nullptr);
    d.setWallClock(nullptr);
    delegate_.reset();
    engine_.reset();  // scenes, nodes, sound and the picture worker end here
#if VELVETORA_HAVE_SDL
    checkCanvas_.reset();
    canvas_.reset();
    window_.reset();
#endif
    recorder_.close();
    trace_.close();
}

// ---- outputs --------------------------------------------------------------------------------------

bool Session::screenshot(const std::string& file, std::string* error) {
    const std::string path = outputPath(file);
#if !VELVETORA_HAVE_SDL
    (void)path;
    *error = "this build has no drawing backend";
    return false;
#else
    eng::Director& d = eng::Director::instance();
    const eng::Size frame = d.getFrameSize();
    if (!canvas_ || !(canvas_->frameSize() == frame)) {
        canvas_ = std::make_unique<eng::backends::HeadlessCanvas>(frame, rendererChoice());
        if (opts_.drawEveryFrame) checkDamageEveryFrame();
    }
    if (!canvas_->ok()) {
        *error = "no off-screen canvas of " + std::to_string(static_cast<int>(frame.width)) + "x" +
                 std::to_string(static_cast<int>(frame.height)) + " pixels could be made";
        return false;
    }
    if (!d.getRunningScene()) {
        *error = "no scene is running";
        return false;
    }
    d.drawFrame(*canvas_->drawer());
    if (!canvas_->screenshot(path)) {
        *error = "the PNG file could not be written (see the line above)";
        return false;
    }
    return true;
#endif
}

Session::DrawnFrame Session::drawForChecks(bool withOverlay) {
    DrawnFrame f;
#if VELVETORA_HAVE_SDL
    eng::Director& d = eng::Director::instance();
    if (!d.getRunningScene()) return f;
    // A small canvas of its own, made with the same renderer: every node is drawn as in a
    // screenshot, at a sixty-fourth of the pixels' cost.
    if (!checkCanvas_)
        checkCanvas_ = std::make_unique<eng::backends::HeadlessCanvas>(eng::Size{96.f, 128.f}, rendererChoice());
    eng::backends::HeadlessCanvas& canvas = *checkCanvas_;
    if (!canvas.ok()) return f;
    d.drawFrame(*canvas.drawer(), withOverlay);
    f.drawn = true;
    f.nonFiniteVertices = canvas.lastFrameNonFiniteVertices();
    if (withOverlay) return f;  // the colours are looked at in the scene alone (a GPU's are read back)
    const eng::Size size = canvas.frameSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    constexpr int kGrid = 32;
    f.colour = canvas.pixel(0, 0);
    f.oneColour = true;
    for (int gy = 0; gy < kGrid && f.oneColour; ++gy)
        for (int gx = 0; gx < kGrid && f.oneColour; ++gx) {
            const eng::Color4B c = canvas.pixel((2 * gx + 1) * w / (2 * kGrid), (2 * gy + 1) * h / (2 * kGrid));
            f.oneColour = c.r == f.colour.r && c.g == f.colour.g && c.b == f.colour.b && c.a == f.colour.a;
        }
#endif
    return f;
}

bool Session::dump(const std::string& file, std::string* error) {
    std::string why;
    // The caller's error text is assigned only on failure.
    if (!eng::writeFileReplacing(outputPath(file), dumpState(), &why)) {
        *error = why;
        return false;
    }
    return true;
}

// ---- the command line -----------------------------------------------------------------------------

int run(const Options& options) {
    // The session is a local, so its tear-down runs after the exit code has been worked out and
    // before the caller gets it.
    Session session(options);
    return session.run();
}

int runMain(const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!parseOptions(args, &options, &error)) {
        say(error);
        // Usage goes to the error stream after a mistake, but to standard output when help was
        // requested, so it can be piped.
        std::fputs(usage().c_str(), stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
#if VELVETORA_HAVE_SDL
        // Makes a small real canvas, because only trying shows which renderer "auto" settles for
        // on this machine.
        const eng::backends::HeadlessCanvas probe({8.f, 8.f}, eng::backends::RendererChoice::Auto);
        std::printf("\nOn this machine --renderer auto draws with %s%s.\n",
                    probe.ok() ? probe.rendererName().c_str() : "nothing",
                    probe.fallbackReason().empty() ? "" : (" (no GPU renderer: " + probe.fallbackReason() + ")").c_str());
#else
        std::printf("\nThis build draws nothing (no renderer).\n");
#endif
        return kExitOk;
    }
    return run(options);
}

}  // namespace app

// ---- every frame drawn, and the damage check ---------------------------------------------------------
// Every frame is drawn on the headless canvas, redrawn where it changed (and with the check,
// compared with the same frame drawn whole).

namespace app {

void Session::checkDamageEveryFrame() {
#if VELVETORA_HAVE_SDL
    eng::Director& d = eng::Director::instance();
    if (!canvas_ || !canvas_->ok()) {
        d.setFrameDrawer(nullptr);
        return;
    }
    canvas_->setDamageCheck(opts_.checkDamage);
    d.setFrameDrawer(canvas_->drawer());
#endif
}

bool Session::reportDamageCheck() {
#if VELVETORA_HAVE_SDL
    if (!canvas_ || !canvas_->ok()) {
        say("damage check: nothing was drawn");
        return false;
    }
    const eng::backends::HeadlessCanvas::FrameStats s = canvas_->frameStats();
    auto percent = [](double share) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
        return std::string(text);
    };
    say("frames drawn: " + std::to_string(s.frames) + " frames, " + std::to_string(s.unchanged) + " unchanged, " +
        std::to_string(s.partial) + " redrawn in part; tiles damaged per frame drawn: median " +
        percent(s.medianShare) + ", p90 " + percent(s.p90Share));
    if (!opts_.checkDamage) return true;
    std::string line = "damage check: " + std::to_string(s.frames) + " frames, " + std::to_string(s.unchanged) +
                       " unchanged, " + std::to_string(s.partial) + " redrawn in part, " +
                       std::to_string(s.differing) + " of " + std::to_string(s.checked) + " differ from a whole redraw";
    if (s.differing > 0)
        line += " (the first: frame " + std::to_string(s.firstDiffering) + ", the largest difference " +
                std::to_string(s.largestDifference) + ")";
    say(line);
    return s.differing == 0 && s.checked > 0;
#else
    say("damage check: this build has no drawing backend");
    return false;
#endif
}

}  // namespace app
