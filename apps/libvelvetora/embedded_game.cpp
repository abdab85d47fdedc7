#include "apps/libvelvetora/embedded_game.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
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
};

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

void step() {
    if (!theGame()) return;
    eng::Director& d = eng::Director::instance();
    if (d.isAnimating()) d.stepFrame();
    else d.passIdleTime(1.0 / 60.0);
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
    eng::runOnFrameThread([] {
        Game* g = theGame().get();
        if (!g || !g->paused) return;
        g->paused = false;
        g->delegate->applicationWillEnterForeground();
    });
}

void dropSurface();

void end() {
    std::unique_ptr<Game>& game = theGame();
    if (!game) return;
    dropSurface();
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
