#include "apps/libvelvetora/embedded_game.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/app/app_config_file.h"
#include "engine/audio.h"
#include "engine/backends/freetype_text.h"
#include "engine/backends/openal_audio.h"
#include "engine/graphics.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/frame_pacer.h"
#include "engine/main_thread.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "game/app/AppDelegate.h"
#include "game/app/config.h"

namespace embedded {

namespace {

// Sound where no device opens.
class SilentAudio final : public eng::AudioBackend {
public:
    void playEffect(int, const std::string&, bool, float, float, float, float) override {}
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    bool isEffectPlaying(int) override { return false; }
    void playMusic(const std::string&, bool, float) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    bool isMusicPlaying() override { return false; }
    void shutdown() override {}
};

struct Game {
    eng::Engine engine;  // first made, last ended: the delegate ends before it
    std::unique_ptr<AppDelegate> delegate;
    bool paused = false;
    eng::FramePacer pacer;  // the host's frame times to the game's 1/60 s steps
};

// Set by resume() on the host's thread: the time the host spent without frames is not caught up.
std::atomic<bool> restartClock{false};

std::unique_ptr<Game>& theGame() {
    static std::unique_ptr<Game> game;
    return game;
}

void say(const std::string& line) { std::fprintf(stderr, "velvetora: %s\n", line.c_str()); }

bool usableFrame(eng::Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 1.f && s.height >= 1.f;
}

}  // namespace

bool create(const Setup& setup, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (theGame()) return fail("the game is running already");
    if (!usableFrame(setup.frame)) return fail("the frame size must be positive");
    if (setup.assetDir.empty()) return fail("no asset folder was given");
    // A game without its pictures, or with a configuration it cannot read, is no game to run.
    std::error_code ec;
    if (!std::filesystem::is_directory(setup.assetDir, ec)) return fail("the asset folder " + setup.assetDir + " is not there");
    if (!setup.configFile.empty() && !std::ifstream(setup.configFile, std::ios::binary))
        return fail("cannot read the configuration " + setup.configFile);

    appConfig() = AppConfig();
    if (!setup.configFile.empty()) {
        bool refused = false;
        const std::vector<std::string> said = app::readConfigFile(setup.configFile, &appConfig(), &refused);
        if (refused) {
            appConfig() = AppConfig();
            return fail(said.empty() ? "cannot use the configuration " + setup.configFile : said.front());
        }
        for (const std::string& m : said) say(m);
    }

    auto game = std::make_unique<Game>();  // a fresh engine: every service as at the start
    if (!eng::files().setWritablePath(setup.dataDir)) return fail("cannot use the data folder " + setup.dataDir);
    eng::files().setSearchPaths({setup.assetDir});
    game->delegate = std::make_unique<AppDelegate>();
    eng::Director& d = eng::Director::instance();  // this thread becomes the frame thread
    d.createView(AppDelegate::kViewName, setup.frame, game->delegate->surfaceAttributes());
    eng::backends::setSoundMuted(false);
    std::unique_ptr<eng::AudioBackend> sound = eng::backends::makeOpenAlAudioBackend();
    if (!sound) sound = std::make_unique<SilentAudio>();
    eng::audio().setBackend(std::move(sound));
    eng::openStore(eng::files().writablePath() + eng::kStoreFileName);
    // Labels draw their text with FreeType (a host process that lent other services keeps them).
    if (!eng::graphicsServices()) eng::backends::installFreeTypeGraphicsServices();

    theGame() = std::move(game);
    theGame()->delegate->applicationDidFinishLaunching();
    return true;
}

bool exists() { return theGame() != nullptr; }

int step(int64_t frameTimeNanos) {
    if (!theGame()) return 0;
    if (restartClock.exchange(false)) theGame()->pacer.restart();
    const int due = theGame()->pacer.advance(frameTimeNanos);
    eng::Director& d = eng::Director::instance();
    if (due == 0) eng::runQueuedWork();
    int ran = 0;
    for (; ran < due && theGame(); ++ran) {
        if (d.isAnimating()) d.stepFrame();
        else d.passIdleTime(1.0 / eng::FramePacer::kStepsPerSecond);
    }
    return ran;
}

void touch(eng::TouchPhase phase, int id, eng::Vec2 viewPoint) {
    if (!std::isfinite(viewPoint.x) || !std::isfinite(viewPoint.y)) return;
    eng::runOnFrameThread([phase, id, viewPoint] {
        if (theGame()) eng::Director::instance().queueTouchInView(phase, id, viewPoint);
    });
}

void backKey() {
    eng::runOnFrameThread([] {
        if (!theGame()) return;
        eng::Director::instance().queueKey(true, eng::KeyCode::Back);
        eng::Director::instance().queueKey(false, eng::KeyCode::Back);
    });
}

void pause() {
    // Silent at once, on the host's thread: the frame thread may not run again before the host sleeps.
    eng::backends::setSoundMuted(true);
    eng::runOnFrameThread([] {
        Game* g = theGame().get();
        if (!g || g->paused) return;
        g->paused = true;
        g->delegate->applicationDidEnterBackground();
        eng::store().flush();
    });
}

void resume() {
    eng::backends::setSoundMuted(false);
    restartClock = true;
    eng::runOnFrameThread([] {
        Game* g = theGame().get();
        if (!g || !g->paused) return;
        g->paused = false;
        g->delegate->applicationWillEnterForeground();
    });
}

void end() {
    std::unique_ptr<Game>& game = theGame();
    if (!game) return;
    if (!eng::store().flush()) say("the store could not be saved");
    game.reset();  // the delegate ends the audio, then the engine ends everything else
}

std::string runningSceneName() {
    const eng::Node* scene = theGame() ? eng::Director::instance().getRunningScene() : nullptr;
    if (!scene) return {};
    if (!scene->className().empty()) return scene->className();
    // A scene made by a factory carries its layer, which has the class name.
    for (const eng::Node* child : scene->getChildren())
        if (!child->className().empty()) return child->className();
    return {};
}

float viewScaleY() {
    const eng::Node* scene = theGame() ? eng::Director::instance().getRunningScene() : nullptr;
    return scene ? scene->getScaleY() : 1.f;
}

// ---- the surface's size ----------------------------------------------------------------------------

void surfaceChanged(eng::Size frame) {
    if (!usableFrame(frame)) return;
    eng::runOnFrameThread([frame] {
        if (theGame()) theGame()->delegate->frameSizeChanged(frame);
    });
}

}  // namespace embedded
