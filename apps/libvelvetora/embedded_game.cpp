#include "apps/libvelvetora/embedded_game.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/app/app_config_file.h"
#include "engine/audio.h"
#if VELVETORA_HAVE_GLES2
#include "engine/backends/egl_context.h"
#include "engine/backends/gles2_renderer.h"
#endif
#include "engine/backends/freetype_text.h"
#include "engine/backends/openal_audio.h"
#include "engine/graphics.h"
#include "engine/image_encoder.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/log.h"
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

// Returns a reference to the owner itself, so create() and end() can fill and empty the slot in
// place.
std::unique_ptr<Game>& theGame() {
    static std::unique_ptr<Game> game;
    return game;
}

void say(const std::string& line) { eng::logLine(eng::LogLevel::Warn, "velvetora: " + line); }

// The thread that created the running game (none before create and after end), and whether the
// game is there (create has finished).
std::atomic<std::thread::id> gFrameThread{};
std::atomic<bool> gRunning{false};

// The work other threads handed over, waiting for the frame thread.
struct Waiting {
    std::function<void()> work;
    Merge merge = Merge::Plain;
    int finger = 0;
};
struct HandOverQueue {
    std::mutex lock;
    std::condition_variable room;  // the frame thread took what waited, or the game ended
    std::deque<Waiting> items;
    bool saidFull = false;
};
HandOverQueue& handOverQueue() {
    static HandOverQueue& q = *new HandOverQueue;  // never destroyed: senders may outlive exit's destructors
    return q;
}

bool isLifecycle(Merge m) { return m == Merge::Pause || m == Merge::Resume; }
bool isTouch(Merge m) { return m == Merge::Finger || m == Merge::FingerMove; }

// Merges `w` into what waits (the queue's lock held); true when nothing is to be added.
bool mergeIntoWaiting(std::deque<Waiting>& items, Waiting& w) {
    if (w.merge == Merge::FingerMove) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!isTouch(it->merge) || it->finger != w.finger) continue;
            if (it->merge != Merge::FingerMove) return false;  // a down, up or cancel came after it
            it->work = std::move(w.work);                      // the finger's latest place wins
            return true;
        }
        return false;
    }
    if (!isLifecycle(w.merge)) return false;
    // What waits of pause and resume alternates and is at most three long: A, A B or A B A.
    std::vector<std::deque<Waiting>::iterator> lifecycle;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (isLifecycle(it->merge)) lifecycle.push_back(it);
    if (lifecycle.empty()) return false;
    if (lifecycle.back()->merge == w.merge) return true;  // a repeat: the state is that already
    if (lifecycle.size() >= 3) {                          // A B A + B is A B
        items.erase(lifecycle.back());
        return true;
    }
    return false;
}

// Runs what waited, in order (frame thread; work it hands over waits for the next step).
void runWaiting() {
    HandOverQueue& q = handOverQueue();
    std::deque<Waiting> due;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        due.swap(q.items);
    }
    q.room.notify_all();
    for (Waiting& w : due) w.work();
}

// What any thread may read: the running scene's class and vertical scale, as the last frame left them.
struct Published {
    std::mutex lock;
    std::string scene;
    float scaleY = 1.f;
};
Published& published() {
    static Published& p = *new Published;  // never destroyed, as the queue
    return p;
}

std::string sceneNameInTree() {
    eng::Node* scene = eng::Director::instance().getRunningScene();
    if (!scene) return {};
    if (!scene->className().empty()) return scene->className();
    // A scene made by a factory carries its layer, which has the class name.
    for (const eng::Node* child : scene->getChildren())
        if (!child->className().empty()) return child->className();
    return {};
}

void publish(bool gameThere) {
    std::string scene;
    float scaleY = 1.f;
    if (gameThere) {
        scene = sceneNameInTree();
        if (const eng::Node* running = eng::Director::instance().getRunningScene()) scaleY = running->getScaleY();
    }
    Published& p = published();
    std::lock_guard<std::mutex> hold(p.lock);
    p.scene = std::move(scene);
    p.scaleY = scaleY;
}

// No frame thread any more: senders waiting for room see it.
void releaseFrameThread() {
    gFrameThread.store(std::thread::id{});
    HandOverQueue& q = handOverQueue();
    { std::lock_guard<std::mutex> hold(q.lock); }
    q.room.notify_all();
}

// The minimum is one pixel per side, so 0.5 x 100 is refused although positive. isfinite turns
// away infinity, which would pass the comparisons.
bool usableFrame(eng::Size s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 1.f && s.height >= 1.f;
}

}  // namespace

bool create(const Setup& setup, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Claimed first: a second create on another thread meanwhile finds the game running.
    std::thread::id none{};
    if (!gFrameThread.compare_exchange_strong(none, std::this_thread::get_id()))
        return fail("the game is running already");
    bool made = false;
    struct Release {
        bool& made;
        ~Release() {
            if (!made) releaseFrameThread();
        }
    } release{made};
    if (!usableFrame(setup.frame)) return fail("the frame size must be positive");
    // A game without its pictures, or with a configuration it cannot read, is no game to run. A
    // folder given wins over the host's reader.
    if (setup.assetDir.empty() && !setup.assets) return fail("no asset folder was given and the host has no asset reader");
    if (setup.assetDir.empty() && !setup.assets->exists(kProbeAsset))
        return fail(std::string("no asset folder was given and the host's asset reader has no ") + kProbeAsset);
    std::error_code ec;
    if (!setup.assetDir.empty() && !std::filesystem::is_directory(setup.assetDir, ec))
        return fail("the asset folder " + setup.assetDir + " is not there");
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
    if (!setup.assetDir.empty()) eng::files().setSearchPaths({setup.assetDir});
    else eng::files().setAssetSource(setup.assets);
    if (setup.linkOpener) eng::setLinkOpener(setup.linkOpener);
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
    made = true;
    gRunning.store(true);
    theGame()->delegate->applicationDidFinishLaunching();
    runWaiting();  // what came before: a banner's height, a pause, the first touches
    publish(true);
    return true;
}

bool exists() { return gRunning.load(); }

int step(int64_t frameTimeNanos) {
    if (!onFrameThread() || !theGame()) return 0;
    if (restartClock.exchange(false)) theGame()->pacer.restart();
    const int due = theGame()->pacer.advance(frameTimeNanos);
    // What other threads handed over takes effect at the host's next frame, step due or not.
    runWaiting();
    eng::Director& d = eng::Director::instance();
    if (due == 0) eng::runQueuedWork();
    int ran = 0;
    for (; ran < due && theGame(); ++ran) {
        if (d.isAnimating()) d.stepFrame();
        else d.passIdleTime(1.0 / eng::FramePacer::kStepsPerSecond);
    }
    // A display faster than the game's steps shows every frame it is handed: a call with no step
    // due draws the last state again into the surface.
    if (ran == 0 && d.frameDrawer()) d.drawFrame(*d.frameDrawer());
    publish(true);
    return ran;
}

void touch(eng::TouchPhase phase, int id, eng::Vec2 viewPoint) {
    if (!std::isfinite(viewPoint.x) || !std::isfinite(viewPoint.y)) return;
    handOver([phase, id, viewPoint] {
        if (theGame()) eng::Director::instance().queueTouchInView(phase, id, viewPoint);
    }, phase == eng::TouchPhase::Moved ? Merge::FingerMove : Merge::Finger, id);
}

void backKey() {
    handOver([] {
        if (!theGame()) return;
        eng::Director::instance().queueKey(true, eng::KeyCode::Back);
        eng::Director::instance().queueKey(false, eng::KeyCode::Back);
    });
}

void pause() {
    // Silent at once, on the host's thread: the frame thread may not run again before the host sleeps.
    eng::backends::setSoundMuted(true);
    handOver([] {
        eng::backends::setSoundMuted(true);  // again: a create in between unmuted it
        Game* g = theGame().get();
        if (!g || g->paused) return;
        g->paused = true;
        g->delegate->applicationDidEnterBackground();
        eng::store().flush();
    }, Merge::Pause);
}

void resume() {
    eng::backends::setSoundMuted(false);
    restartClock = true;
    handOver([] {
        eng::backends::setSoundMuted(false);
        Game* g = theGame().get();
        if (!g || !g->paused) return;
        g->paused = false;
        g->delegate->applicationWillEnterForeground();
    }, Merge::Resume);
}

void dropSurface();

void end() {
    if (!onFrameThread()) return;
    std::unique_ptr<Game>& game = theGame();
    if (!game) return;
    dropSurface();
    if (!eng::store().flush()) say("the store could not be saved");
    gRunning.store(false);
    game.reset();  // the delegate ends the audio, then the engine ends everything else
    releaseFrameThread();
    publish(false);
}

std::string runningSceneName() {
    Published& p = published();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.scene;
}

float viewScaleY() {
    Published& p = published();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.scaleY;
}

// ---- the frame thread and the hand-over ---------------------------------------------------------

bool onFrameThread() { return gFrameThread.load() == std::this_thread::get_id(); }

bool refusedHere() {
    const std::thread::id frame = gFrameThread.load();
    return frame != std::thread::id{} && frame != std::this_thread::get_id();
}

void handOver(std::function<void()> work, Merge merge, int finger) {
    if (!work) return;
    if (onFrameThread() && gRunning.load()) {
        work();
        return;
    }
    HandOverQueue& q = handOverQueue();
    Waiting w{std::move(work), merge, finger};
    std::unique_lock<std::mutex> hold(q.lock);
    if (mergeIntoWaiting(q.items, w)) return;
    while (q.items.size() >= kQueueLimit) {
        // Back-pressure while a game runs: its next frame makes room. With none, nothing would.
        if (gFrameThread.load() == std::thread::id{} || onFrameThread()) {
            if (!q.saidFull) say("the queue of work for the frame thread is full: work is dropped until a game runs");
            q.saidFull = true;
            return;
        }
        q.room.wait(hold);
    }
    q.items.push_back(std::move(w));
}

std::size_t queuedWork() {
    HandOverQueue& q = handOverQueue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.items.size();
}

void dropQueuedWork() {
    HandOverQueue& q = handOverQueue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.items.clear();
        q.saidFull = false;
    }
    q.room.notify_all();
}

// ---- the surface's size ----------------------------------------------------------------------------

void surfaceChanged(eng::Size frame) {
    if (!usableFrame(frame)) return;
    handOver([frame] {
        if (theGame()) theGame()->delegate->frameSizeChanged(frame);
    });
}

}  // namespace embedded

// ---- drawing into the host's GL context -------------------------------------------------------

namespace embedded {

#if VELVETORA_HAVE_GLES2

namespace {

// Our GLES2 renderer in the host's context: each frame at the view's current frame size, into
// the surface's framebuffer (0) or the off-screen context's.
class SurfaceDrawer final : public eng::FrameDrawer {
public:
    eng::DrawContext& beginFrame(eng::Size design) override {
        const eng::Size f = eng::Director::instance().getFrameSize();
        renderer->setOutput(framebuffer, static_cast<int>(f.width), static_cast<int>(f.height));
        return renderer->beginFrame(design);
    }
    void endFrame() override { renderer->endFrame(); }
    void prepareTexture(const eng::Texture& tex) override { renderer->prepareTexture(tex); }

    std::unique_ptr<eng::backends::Gles2Renderer> renderer;
    unsigned framebuffer = 0;
};

// Text with FreeType, PNG files with the engine's encoder, render textures drawn by the renderer
// while a surface is there.
class SurfaceGraphics final : public eng::GraphicsServices {
public:
    bool renderText(const eng::TextStyle& style, const std::string& text, eng::TextImage& out) override {
        return text_.renderText(style, text, out);
    }
    std::unique_ptr<eng::RenderTarget> createRenderTarget(int width, int height) override {
        return renderer && renderer->ok() ? renderer->createRenderTarget(width, height) : nullptr;
    }
    bool writePng(const std::string& path, const unsigned char* rgba, int width, int height) override {
        std::string why;
        return eng::writePngFile(path, rgba, width, height, eng::PngLayout::Rgba, &why);
    }
    eng::backends::Gles2Renderer* renderer = nullptr;

private:
    eng::backends::FreeTypeText text_;
};

struct Surface {
    SurfaceDrawer drawer;
    std::unique_ptr<eng::backends::EglContext> offscreen;
    SurfaceGraphics* graphics = nullptr;  // installed while the surface is there
};

std::unique_ptr<Surface>& theSurface() {
    static std::unique_ptr<Surface> surface;
    return surface;
}

}  // namespace

void dropSurface() {
    std::unique_ptr<Surface>& s = theSurface();
    if (!s) return;
    if (eng::Director::instance().frameDrawer() == &s->drawer) eng::Director::instance().setFrameDrawer(nullptr);
    if (s->graphics && eng::graphicsServices() == s->graphics) s->graphics->renderer = nullptr;
    if (s->offscreen) s->offscreen->makeCurrent();
    s->drawer.renderer.reset();
    s->offscreen.reset();
    s.reset();
}

bool surfaceCreated(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!theGame()) return fail("there is no game");
    std::unique_ptr<Surface>& s = theSurface();
    if (!s) s = std::make_unique<Surface>();
    // The context before was lost with everything in it; a renderer made again forgets it all.
    if (s->drawer.renderer) s->drawer.renderer->contextCreated();
    else s->drawer.renderer = std::make_unique<eng::backends::Gles2Renderer>();
    if (!s->drawer.renderer->ok()) {
        const std::string why = "cannot draw in this GL context: " + s->drawer.renderer->error();
        s->drawer.renderer.reset();
        return fail(why);
    }
    s->drawer.framebuffer = s->offscreen ? s->offscreen->framebuffer() : 0;
    eng::Director::instance().setFrameDrawer(&s->drawer);
    if (!s->graphics || eng::graphicsServices() != s->graphics) {
        auto services = std::make_shared<SurfaceGraphics>();
        s->graphics = services.get();
        eng::setGraphicsServices(services);
    }
    s->graphics->renderer = s->drawer.renderer.get();
    return true;
}

bool createOffscreenSurface(int width, int height, std::string* error) {
    if (!theGame()) {
        if (error) *error = "there is no game";
        return false;
    }
    std::unique_ptr<Surface>& s = theSurface();
    if (!s) s = std::make_unique<Surface>();
    s->offscreen.reset();  // the last context goes, as a lost surface's does
    std::string why;
    s->offscreen = eng::backends::EglContext::create(width, height, &why);
    if (!s->offscreen) {
        if (error) *error = "no off-screen GL context: " + why;
        return false;
    }
    return surfaceCreated(error);
}

bool readFrame(std::vector<uint32_t>& argb, int* width, int* height) {
    Surface* s = theSurface().get();
    if (!s || !s->drawer.renderer || !s->drawer.renderer->ok()) return false;
    std::vector<unsigned char> rgba;
    s->drawer.renderer->readRgba(rgba);
    const int w = s->drawer.renderer->outputWidth(), h = s->drawer.renderer->outputHeight();
    argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < argb.size(); ++i) {
        const unsigned char* p = &rgba[i * 4];
        argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
    }
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

#else  // a build without GLES2 draws nothing

void dropSurface() {}
bool surfaceCreated(std::string* error) {
    if (error) *error = "this build of the library has no GLES2 renderer";
    return false;
}
bool createOffscreenSurface(int, int, std::string* error) { return surfaceCreated(error); }
bool readFrame(std::vector<uint32_t>&, int*, int*) { return false; }

#endif

}  // namespace embedded
