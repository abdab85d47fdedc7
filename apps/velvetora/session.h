// One run of the game: set up from the options (app.cpp), driven frame by frame in a window or
// headless (frame_loop.cpp), fed by scripts (script_player.h) or the monkey (monkey.h).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "apps/velvetora/options.h"
#include "apps/velvetora/recorder.h"
#include "apps/velvetora/script_player.h"
#include "apps/velvetora/trace.h"
#include "engine/geometry.h"
#include "engine/engine.h"
#include "game/app/AppDelegate.h"
#include "game/bridge/native_callbacks.h"
#include "host/desktop/desktop_host.h"

#if VELVETORA_HAVE_SDL
namespace eng::backends {
class HeadlessCanvas;
class SdlWindow;
enum class RendererChoice;
}  // namespace eng::backends
#endif

namespace app {

// Opens links in the desktop's browser: xdg-open started directly (no shell) with the link as its
// one argument; finished children are reaped at every frame step.
class BrowserOpener {
public:
    bool open(const std::string& url);
    void reap();

private:
    std::vector<int> children_;
};

class Session final : public ScriptTarget {
public:
    explicit Session(const Options& o);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int run();

    // ---- what scripts act on (frame_loop.cpp) ---------------------------------------------------
    void touch(eng::TouchPhase phase, int id, eng::Vec2 at) override;
    void backKey() override;
    void setPlayerAway(bool away) override { setAway(Away::Player, away); }
    bool deliverCallback(const std::string& name, const std::vector<host::Value>& args) override;
    int64_t wallClockMs() const override;
    void moveWallClock(int64_t ms) override { clockOffsetMs_ += ms; }
    bool screenshot(const std::string& file, std::string* error) override;
    bool dump(const std::string& file, std::string* error) override;

    // ---- for the monkey ---------------------------------------------------------------------------
    // One frame step (see app.h).
    void step();
    ScriptPlayer& player() { return player_; }
    Trace& trace() { return trace_; }
    Recorder& recorder() { return recorder_; }
    const Options& options() const { return opts_; }
    int64_t clockStartMs() const { return clockStartMs_; }
    bool stopRequested() const { return stop_ || player_.stopped(); }
    bool isAway() const { return playerAway_ || hostAway_; }
    // Game seconds since the launch hook: 1/60 for every frame step, in the background too.
    double gameSeconds() const { return static_cast<double>(steps_) / 60.0; }
    // The running scene (and the overlay, if asked) drawn into a small headless canvas (96 x 128
    // pixels, the renderer --renderer chose), as a screenshot draws them, and what the frame
    // shows: corners that are not numbers handed to the renderer, and, for the scene alone,
    // whether every pixel of a grid of 32 x 32 across the frame has one colour. Not drawn without
    // a running scene or when no canvas can be made.
    struct DrawnFrame {
        bool drawn = false;
        size_t nonFiniteVertices = 0;
        bool oneColour = false;
        eng::Color4B colour;
    };
    DrawnFrame drawForChecks(bool withOverlay);

private:
    // ---- set-up (app.cpp) -----------------------------------------------------------------------
    bool fail(int code, const std::string& message);
    bool setUp();
    bool loadScripts();
    bool checkOutputs(const std::string& storePath);
    bool openView();
    void installSound();
    void installHost();
    void tearDown();
    std::string outputPath(const std::string& path) const;
#if VELVETORA_HAVE_SDL
    eng::backends::RendererChoice rendererChoice() const;
    void sayRenderer(const std::string& name, const std::string& fallback);
#endif

    // ---- running (frame_loop.cpp) ---------------------------------------------------------------
    // The app is in the background while the player has put it away (a window minimised or hidden,
    // a script's `background`) or while the host shows its own full-screen content, as a phone's
    // activity is covered by an ad's. It returns to the foreground only when neither holds, so a
    // player coming back while an ad is up sees the ad, and the host's close report always comes
    // before the foreground hook.
    enum class Away { Player, Host };
    void setAway(Away who, bool away);
    bool runHeadless();
    bool runScriptHeadless();
    bool runWindow();
    // --draw-every-frame, --check-damage: the headless canvas draws every frame (and compares); the
    // counts said at the end.
    void checkDamageEveryFrame();
    bool reportDamageCheck();

    // The run's engine: made with the session, ended in its tear-down.
    std::unique_ptr<eng::Engine> engine_;
    Options opts_;
    int exitCode_ = 0;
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
    std::unique_ptr<eng::backends::HeadlessCanvas> checkCanvas_;  // the monkey's, small
    std::unique_ptr<eng::backends::SdlWindow> window_;
    // The sound device, opened on a thread of its own while the window opens: a machine without
    // one keeps the start-up waiting no longer than the window takes.
    std::future<std::unique_ptr<eng::AudioBackend>> soundOpening_;
#endif

    ScriptPlayer player_{*this};
    bool scriptActive_ = false;
    // The tour writes its screenshots and dumps here; a script's own paths are its own.
    bool touring_ = false;
    std::string outputDir_;
    std::vector<std::string> scriptOutputs_;  // every screenshot and dump file the scripts name
};

}  // namespace app
