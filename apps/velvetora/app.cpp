#include "apps/velvetora/app.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "apps/velvetora/app_config_file.h"
#include "apps/velvetora/dump.h"
#include "apps/velvetora/script.h"
#include "apps/velvetora/shipped_files.h"
#include "apps/velvetora/trace.h"
#include "engine/audio.h"
#if VELVETORA_HAVE_SDL
#include "engine/backends/sdl_window.h"
#endif
#include "engine/director.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "game/app/AppDelegate.h"
#include "game/app/config.h"
#include "game/app/log.h"
#include "game/bridge/native_callbacks.h"
#include "host/desktop/desktop_host.h"

extern char** environ;

namespace app {

namespace {

constexpr double kStep = 1.0 / 60.0;
// Headless without a script: the tour of the game, the scripts of the tour folder played one
// after the other in the order of their names, its screenshots written into <data-dir>/tour;
// where there is no tour, this much of the game and a screenshot.
constexpr int64_t kTourFrames = 600;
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
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(tourDir(), ec))
        if (e.is_regular_file() && e.path().extension() == ".script") files.push_back(e.path().string());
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
    const std::string found = findShipped(executableDir(), "velvetora.conf", built, false);
    if (!found.empty()) return found;
    return built.empty() ? executableDir() + "/velvetora.conf" : built;
}

// Opens links in the desktop's browser: xdg-open started directly (no shell) with the link as its
// one argument; finished children are reaped at every frame step.
class BrowserOpener {
public:
    bool open(const std::string& url) {
        if (!isWebLink(url)) {
            say("not opening '" + url + "': not an http or https link");
            return false;
        }
        std::string program = "xdg-open";
        std::string arg = url;
        char* argv[] = {program.data(), arg.data(), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
        if (rc != 0) {
            say(std::string("cannot start xdg-open: ") + std::strerror(rc));
            return false;
        }
        children_.push_back(pid);
        return true;
    }
    void reap() {
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            if (waitpid(*it, &status, WNOHANG) != 0) it = children_.erase(it);
            else ++it;
        }
    }

private:
    std::vector<pid_t> children_;
};

// Writes the player's input as a script: each event as its command, with the frames between
// events as waits, so that the script replays the session frame for frame.
class Recorder {
public:
    ~Recorder() { close(); }
    bool open(const std::string& path, const std::string& header, std::string* error) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            *error = std::strerror(errno);
            return false;
        }
        std::fputs(header.c_str(), file_);
        std::fflush(file_);
        return true;
    }
    bool isOpen() const { return file_ != nullptr; }
    void frame() { ++pendingFrames_; }
    void line(const std::string& text) {
        if (!file_) return;
        writeWait();
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }
    void touch(eng::TouchPhase phase, eng::Vec2 p) {
        const char* cmd = phase == eng::TouchPhase::Began ? "down" : phase == eng::TouchPhase::Moved ? "move" : "up";
        line(std::string(cmd) + " " + scriptNumber(p.x) + " " + scriptNumber(p.y));
    }
    void close() {
        if (!file_) return;
        writeWait();
        std::fclose(file_);
        file_ = nullptr;
    }

private:
    void writeWait() {
        if (pendingFrames_ == 0) return;
        std::fprintf(file_, "wait %s\n", scriptNumber(static_cast<double>(pendingFrames_) / 60.0).c_str());
        pendingFrames_ = 0;
    }
    std::FILE* file_ = nullptr;
    int64_t pendingFrames_ = 0;
};

class Session {
public:
    explicit Session(const Options& o) : opts_(o) {}
    ~Session() { tearDown(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run() {
        if (!setUp()) return exitCode_;
        const bool ok = opts_.headless ? runHeadless() : runWindow();
        if (!ok && exitCode_ == kExitOk) exitCode_ = kExitFailure;
        if (!eng::store().flush()) {
            say("the store could not be saved");
            exitCode_ = kExitFailure;
        }
        return exitCode_;
    }

private:
    // ---- set-up and tear-down -------------------------------------------------------------------
    bool fail(int code, const std::string& message) {
        say(message);
        exitCode_ = code;
        return false;
    }

    bool setUp() {
        // The configuration: the defaults, then what the file says.
        appConfig() = AppConfig();
        const std::string configPath = opts_.configFile.empty() ? defaultConfigPath() : opts_.configFile;
        for (const std::string& m : readConfigFile(configPath, &appConfig())) sayAt(m);

        // The whole script is read before anything runs.
        if (!opts_.scriptFile.empty()) {
            std::string error;
            if (!loadScript(opts_.scriptFile, &script_, &error)) {
                sayAt(error);
                exitCode_ = kExitUsage;
                return false;
            }
            scriptActive_ = true;
        } else if (const auto tour = opts_.headless ? tourScripts() : std::vector<std::string>{}; !tour.empty()) {
            script_.file = tourDir();
            for (const std::string& file : tour) {
                Script part;
                std::string error;
                if (!loadScript(file, &part, &error)) return fail(kExitFailure, "the tour: " + error);
                script_.commands.insert(script_.commands.end(), part.commands.begin(), part.commands.end());
            }
            scriptActive_ = true;
            touring_ = true;
        }
        if (!opts_.traceFile.empty()) {
            std::string error;
            if (!trace_.open(opts_.traceFile, &error))
                return fail(kExitFailure, "cannot write the trace " + opts_.traceFile + ": " + error);
        }

        // Files: the writable folder and the assets.
        const std::string dataDir = opts_.dataDir.empty() ? defaultDataDir() : opts_.dataDir;
        if (!eng::files().setWritablePath(dataDir)) return fail(kExitFailure, "cannot use the data folder " + dataDir);
        if (touring_) {
            outputDir_ = eng::files().writablePath() + "tour";
            std::error_code dirError;
            std::filesystem::create_directories(outputDir_, dirError);
            if (dirError)
                return fail(kExitFailure, "cannot make the tour folder " + outputDir_ + ": " + dirError.message());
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

        if (!opts_.recordFile.empty()) {
            std::string error;
            const std::string header = "# velvetora recording; replay with --script and --clock " +
                                       std::to_string(clockStartMs_) + " --seed " + std::to_string(opts_.seed) +
                                       " and the same --host mode and frame size\n";
            if (!recorder_.open(opts_.recordFile, header, &error))
                return fail(kExitFailure, "cannot write the recording " + opts_.recordFile + ": " + error);
        }

        // The view, and what draws it.
        delegate_ = std::make_unique<AppDelegate>();
        eng::Size frame = opts_.frameSize.value_or(AppDelegate::kDefaultFrameSize);
#if VELVETORA_HAVE_SDL
        if (!opts_.headless) {
            if (!opts_.frameSize) {
                const eng::Size fit = eng::backends::SdlWindow::largestFit(3.f, 4.f);
                if (fit.width > 0.f && fit.height > 0.f) frame = fit;
            }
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
#else
        if (!opts_.headless) return fail(kExitFailure, "this build has no window backend; try --headless");
        if (opts_.renderer != "auto") return fail(kExitFailure, "this build has no renderer; --renderer needs one");
        trace_.renderer("none", "");
        d.createView(AppDelegate::kViewName, frame, delegate_->surfaceAttributes());
#endif

        // Sound.
        std::unique_ptr<eng::AudioBackend> sound;
#if VELVETORA_HAVE_SDL
        if (window_) sound = eng::backends::makeSdlAudioBackend();
#endif
        if (!sound) {
            auto recording = std::make_unique<eng::RecordingAudioBackend>();
            recording->setClock([this] { return gameSeconds(); });
            sound = std::move(recording);
        }
        eng::audio().setBackend(std::move(sound));
        eng::audio().setObserver([this](const eng::AudioEvent& e) { trace_.audio(e); });

        // The store, before the launch hook.
        eng::openStore(eng::files().writablePath() + eng::kStoreFileName);
        eng::store().setWriteObserver([this](const std::string& k, const eng::StoreValue& v) { trace_.store(k, v); });

        // The host.
        host::DesktopHostOptions ho;
        const HostMode mode = opts_.hostMode.value_or(opts_.headless ? HostMode::Manual : HostMode::Auto);
        ho.mode = mode == HostMode::Auto ? host::DesktopHostOptions::Mode::Auto : host::DesktopHostOptions::Mode::Manual;
        ho.offline = opts_.offline;
        ho.noFill = opts_.noFill;
        ho.omitted = opts_.omittedMethods;
        host_ = std::make_unique<host::DesktopHost>(ho);
        host_->setLifecycleHooks([this] { setAway(Away::Host, true); }, [this] { setAway(Away::Host, false); });
        host_->setQuitHandler([this](int32_t) { stop_ = true; });
        sink_.setObserver([this](const std::string& name, const std::vector<host::Value>& args,
                                 const host::Value& result) { trace_.callback(name, args, result); });
        host_->setCallbackSink(&sink_);
        host::setActivity(host_.get());
        host::setCallObserver([this](const std::string& name, const std::string& sig, const std::vector<host::Value>& args,
                                     const host::CallResult& r) { trace_.hostCall(name, sig, args, r); });

        // Links, the library's log and scene swaps.
        eng::setLinkObserver([this](const std::string& url) {
            trace_.link(url);
            say("link " + url + (opts_.openLinks ? " (opening it in the browser)" : " (recorded, not opened)"));
        });
        if (opts_.openLinks) eng::setLinkOpener([this](const std::string& url) { return browser_.open(url); });
        if (trace_.isOpen()) setGameLogSink([this](const std::string& line) { trace_.log(line); });
        d.setSceneSwapObserver([this](eng::Scene* s) { trace_.scene(sceneClass(s)); });

        delegate_->applicationDidFinishLaunching();
        return true;
    }

    void tearDown() {
        eng::audio().setObserver(nullptr);
        eng::store().setWriteObserver(nullptr);
        eng::setLinkObserver(nullptr);
        eng::setLinkOpener(nullptr);
        setGameLogSink({});
        host::setCallObserver(nullptr);
        host::setActivity(nullptr);
        sink_.setObserver(nullptr);
        host_.reset();
        eng::Director& d = eng::Director::instance();
        d.setSceneSwapObserver(nullptr);
        d.setFrameDrawer(nullptr);
        d.setWallClock(nullptr);
        eng::Director::shutdown();
        delegate_.reset();
#if VELVETORA_HAVE_SDL
        canvas_.reset();
        window_.reset();
#endif
        recorder_.close();
        trace_.close();
    }

    // ---- time ---------------------------------------------------------------------------------------
    // Game seconds since the launch hook: 1/60 for every frame step, whether a frame ran or the app
    // sat in the background. Counted here rather than taken from the director, whose first frame
    // after a return to the foreground advances its actions by nothing.
    double gameSeconds() const { return static_cast<double>(steps_) / 60.0; }
    int64_t wallClockMs() const {
        return clockStartMs_ + static_cast<int64_t>(std::llround(static_cast<double>(steps_) * 1000.0 / 60.0)) +
               clockOffsetMs_;
    }

    void step() {
        browser_.reap();
        host_->pump();
        eng::Director& d = eng::Director::instance();
        ++steps_;
        if (d.isAnimating()) {
            d.stepFrame();
        } else {
            // In the background no frame runs, but time passes; a window still shows the last picture
            // with the host's overlay on it.
            d.passIdleTime(kStep);
            if (eng::FrameDrawer* drawer = d.frameDrawer(); drawer && d.getRunningScene())
                drawer->drawFrame(d.getRunningScene(), d.overlay());
        }
        host_->tick(kStep);
    }

    // ---- the app's life and input ---------------------------------------------------------------------
    // The app is in the background while the player has put it away (a window minimised or hidden,
    // a script's `background`) or while the host shows its own full-screen content, as a phone's
    // activity is covered by an ad's. It returns to the foreground only when neither holds, so a
    // player coming back while an ad is up sees the ad, and the host's close report always comes
    // before the foreground hook.
    enum class Away { Player, Host };
    void setAway(Away who, bool away) {
        const bool before = playerAway_ || hostAway_;
        (who == Away::Player ? playerAway_ : hostAway_) = away;
        const bool after = playerAway_ || hostAway_;
        if (after && !before) delegate_->applicationDidEnterBackground();
        if (!after && before) delegate_->applicationWillEnterForeground();
    }
    void queueTouch(eng::TouchPhase phase, int id, eng::Vec2 p) {
        if (host_->offerTouch(phase, id, p)) return;
        eng::Director::instance().queueTouch(phase, id, p);
    }
    void queueKey(bool pressed, eng::KeyCode key) {
        if (host_->offerKey(pressed, key)) return;
        eng::Director::instance().queueKey(pressed, key);
    }

    bool screenshot(const std::string& path, std::string* error) {
#if !VELVETORA_HAVE_SDL
        (void)path;
        *error = "this build has no drawing backend";
        return false;
#else
        eng::Director& d = eng::Director::instance();
        const eng::Size frame = d.getFrameSize();
        if (!canvas_ || !(canvas_->frameSize() == frame))
            canvas_ = std::make_unique<eng::backends::HeadlessCanvas>(frame, rendererChoice());
        if (!canvas_->ok()) {
            *error = "no off-screen canvas of " + std::to_string(static_cast<int>(frame.width)) + "x" +
                     std::to_string(static_cast<int>(frame.height)) + " pixels could be made";
            return false;
        }
        if (!d.getRunningScene()) {
            *error = "no scene is running";
            return false;
        }
        canvas_->drawer()->drawFrame(d.getRunningScene(), d.overlay());
        if (!canvas_->screenshot(path)) {
            *error = "cannot write the PNG file";
            return false;
        }
        return true;
#endif
    }

#if VELVETORA_HAVE_SDL
    eng::backends::RendererChoice rendererChoice() const {
        eng::backends::RendererChoice c = eng::backends::RendererChoice::Auto;
        eng::backends::parseRendererChoice(opts_.renderer, &c);
        return c;
    }
    // The trace's first line names what draws; auto settling for less says so once.
    void sayRenderer(const std::string& name, const std::string& fallback) {
        trace_.renderer(name, fallback);
        if (!fallback.empty() && opts_.renderer == "auto")
            say("no GLES2 renderer (" + fallback + "); drawing with the " + name + " renderer");
    }
#endif

    bool writeDump(const std::string& path, std::string* error) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = std::strerror(errno);
            return false;
        }
        out << dumpState();
        out.close();
        if (!out) {
            *error = "the file could not be written";
            return false;
        }
        return true;
    }

    // ---- scripts ----------------------------------------------------------------------------------
    struct Op {
        int64_t frames = 0;                      // frame steps to run (with beforeFrame before each)
        std::function<void(int64_t)> beforeFrame;  // gets the index of the frame within the op
        std::function<void()> act;               // an instant action (when frames is 0)
        int64_t done = 0;
    };
    enum class Next { Frame, Done, Stop };

    std::string where(const ScriptCommand& c) const { return script_.file + ":" + std::to_string(c.line) + ": "; }

    void addTap(eng::Vec2 p) {
        ops_.push_back({0, nullptr, [this, p] { queueTouch(eng::TouchPhase::Began, 0, p); }});
        ops_.push_back({1, nullptr, nullptr});
        ops_.push_back({0, nullptr, [this, p] { queueTouch(eng::TouchPhase::Ended, 0, p); }});
    }

    static int64_t framesFor(double seconds) { return static_cast<int64_t>(std::llround(seconds * 60.0)); }
    static eng::Vec2 point(const ScriptCommand& c, size_t i) {
        return {static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1])};
    }

    // Turns the next command into operations; false (with the exit code set) on a failure.
    bool expand(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        auto act = [this](std::function<void()> f) { ops_.push_back({0, nullptr, std::move(f)}); };
        switch (c.kind) {
            case K::Wait:
                if (const int64_t n = framesFor(c.numbers[0]); n > 0) ops_.push_back({n, nullptr, nullptr});
                return true;
            case K::Tap: addTap(point(c, 0)); return true;
            case K::Down: act([this, p = point(c, 0)] { queueTouch(eng::TouchPhase::Began, 0, p); }); return true;
            case K::Move: act([this, p = point(c, 0)] { queueTouch(eng::TouchPhase::Moved, 0, p); }); return true;
            case K::Up: act([this, p = point(c, 0)] { queueTouch(eng::TouchPhase::Ended, 0, p); }); return true;
            case K::Drag: {
                const eng::Vec2 from = point(c, 0), to = point(c, 2);
                const int64_t n = framesFor(c.numbers[4]);
                act([this, from] { queueTouch(eng::TouchPhase::Began, 0, from); });
                ops_.push_back({1, nullptr, nullptr});
                if (n > 0) {
                    ops_.push_back({n,
                                    [this, from, to, n](int64_t k) {
                                        const float f = static_cast<float>(static_cast<double>(k + 1) / static_cast<double>(n));
                                        queueTouch(eng::TouchPhase::Moved, 0, from + (to - from) * f);
                                    },
                                    nullptr});
                }
                act([this, to] { queueTouch(eng::TouchPhase::Ended, 0, to); });
                return true;
            }
            case K::TapNode:
            case K::TapIf: {
                eng::Director& d = eng::Director::instance();
                std::vector<const eng::Node*> nodes = nodesShowingPicture(d.getRunningScene(), c.text);
                for (const eng::Node* n : nodesShowingPicture(d.overlay(), c.text)) nodes.push_back(n);
                if (c.kind == K::TapIf && nodes.empty()) return true;
                if (c.index > static_cast<int64_t>(nodes.size())) {
                    sayAt(where(c) + "tapnode: " + std::to_string(nodes.size()) + " node(s) show \"" + c.text +
                        "\", so there is no number " + std::to_string(c.index));
                    // The rest of the script would act on a game it no longer matches: the run ends,
                    // in a window as headless.
                    exitCode_ = kExitFailure;
                    stop_ = true;
                    return false;
                }
                addTap(nodes[static_cast<size_t>(c.index - 1)]->getWorldBoundingBox().center());
                return true;
            }
            case K::KeyBack: act([this] { queueKey(false, eng::KeyCode::Back); }); return true;
            case K::Background: act([this] { setAway(Away::Player, true); }); return true;
            case K::Foreground: act([this] { setAway(Away::Player, false); }); return true;
            case K::Host:
                act([this, c] {
                    host::Value result;
                    if (!sink_.deliver(c.text, c.args, &result)) {
                        sayAt(where(c) + "the library refused the callback " + c.text);
                        exitCode_ = kExitFailure;
                    }
                });
                return true;
            case K::Clock:
                act([this, s = c.numbers[0]] { clockOffsetMs_ += static_cast<int64_t>(std::llround(s * 1000.0)); });
                return true;
            case K::Screenshot:
                act([this, c] {
                    std::string error;
                    if (!screenshot(outputPath(c.text), &error)) {
                        sayAt(where(c) + "screenshot " + c.text + ": " + error);
                        exitCode_ = kExitFailure;
                    }
                });
                return true;
            case K::Dump:
                act([this, c] {
                    std::string error;
                    if (!writeDump(outputPath(c.text), &error)) {
                        sayAt(where(c) + "dump " + c.text + ": " + error);
                        exitCode_ = kExitFailure;
                    }
                });
                return true;
            case K::Quit: act([this] { stop_ = true; }); return true;
        }
        return true;
    }

    // Runs the script's instant actions up to its next frame step.
    Next advanceScript() {
        while (true) {
            if (stop_) return Next::Stop;
            if (ops_.empty()) {
                if (nextCommand_ >= script_.commands.size()) return Next::Done;
                if (!expand(script_.commands[nextCommand_++])) return Next::Stop;
                continue;
            }
            Op& op = ops_.front();
            if (op.frames > 0) {
                if (op.beforeFrame) op.beforeFrame(op.done);
                if (++op.done >= op.frames) ops_.pop_front();
                return Next::Frame;
            }
            std::function<void()> f = std::move(op.act);
            ops_.pop_front();
            if (f) f();
        }
    }

    // ---- the two ways of running ------------------------------------------------------------------
    bool runHeadless() {
        eng::Director& d = eng::Director::instance();
        if (scriptActive_) {
            while (true) {
                const Next n = advanceScript();
                if (n == Next::Frame) {
                    step();
                    continue;
                }
                // Input the script's last command queued is still delivered.
                if (n == Next::Done && d.queuedEvents() > 0 && !stop_) step();
                break;
            }
            if (touring_) {
                std::printf("velvetora: tour screenshots in %s\n", outputDir_.c_str());
                std::fflush(stdout);
            }
            return true;
        }
        for (int64_t i = 0; i < kTourFrames && !stop_; ++i) step();
        const std::string dir = eng::files().writablePath() + "tour";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        if (!screenshot(dir + "/after-10s.png", &error)) {
            say("tour screenshot: " + error);
            return false;
        }
        std::printf("velvetora: tour screenshots in %s\n", dir.c_str());
        std::fflush(stdout);
        return true;
    }

    bool runWindow() {
#if !VELVETORA_HAVE_SDL
        return false;
#else
        eng::Director& d = eng::Director::instance();
        eng::backends::WindowEvents events;
        events.onTouch = [&](eng::TouchPhase phase, int id, eng::Vec2 view) {
            const eng::Vec2 p = d.convertViewToDesign(view);
            recorder_.touch(phase, p);
            queueTouch(phase, id, p);
        };
        events.onKey = [&](bool pressed, eng::KeyCode key) {
            if (!pressed && key == eng::KeyCode::Back) recorder_.line("key back");
            queueKey(pressed, key);
        };
        events.onBackground = [&] {
            recorder_.line("background");
            setAway(Away::Player, true);
        };
        events.onForeground = [&] {
            recorder_.line("foreground");
            setAway(Away::Player, false);
        };
        events.onQuit = [&] { stop_ = true; };
        events.onResize = [&](int w, int h) {
            if (w > 0 && h > 0) d.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
        };

        using Clock = std::chrono::steady_clock;
        const auto stepLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStep));
        auto next = Clock::now();
        while (!stop_) {
            if (!window_->pumpEvents(events)) break;
            const auto now = Clock::now();
            int steps = 0;
            while (now >= next && steps < 4 && !stop_) {
                if (scriptActive_) {
                    const Next n = advanceScript();
                    if (n == Next::Stop) break;
                    if (n == Next::Done) scriptActive_ = false;  // the player goes on
                }
                step();
                recorder_.frame();
                ++steps;
                next += stepLength;
            }
            if (Clock::now() - next > std::chrono::milliseconds(250)) next = Clock::now();  // fell behind
            if (steps > 0) window_->present();
            std::this_thread::sleep_until(next);
        }
        return true;
#endif
    }

    Options opts_;
    int exitCode_ = kExitOk;
    bool stop_ = false;
    bool playerAway_ = false;
    bool hostAway_ = false;
    int64_t clockStartMs_ = 0;
    int64_t clockOffsetMs_ = 0;
    int64_t steps_ = 0;  // frame steps run since the launch hook

    Trace trace_;
    Recorder recorder_;
    BrowserOpener browser_;
    NativeCallbackSink sink_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<host::DesktopHost> host_;
#if VELVETORA_HAVE_SDL
    std::unique_ptr<eng::backends::HeadlessCanvas> canvas_;
    std::unique_ptr<eng::backends::SdlWindow> window_;
#endif

    Script script_;
    bool scriptActive_ = false;
    // The tour writes its screenshots and dumps here; a script's own paths are its own.
    bool touring_ = false;
    std::string outputDir_;
    std::string outputPath(const std::string& path) const {
        if (outputDir_.empty() || std::filesystem::path(path).is_absolute()) return path;
        return outputDir_ + "/" + path;
    }
    size_t nextCommand_ = 0;
    std::deque<Op> ops_;
};

}  // namespace

int run(const Options& options) {
    Session session(options);
    return session.run();
}

int runMain(const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!parseOptions(args, &options, &error)) {
        say(error);
        std::fputs(usage().c_str(), stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
#if VELVETORA_HAVE_SDL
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
