#include "engine/backends/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/backends/egl_context.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_renderer.h"
#include "engine/backends/sdl_surface.h"
#include "engine/draw_list.h"

namespace eng::backends {

// ---- renderer choice ------------------------------------------------------------------------

const char* rendererChoiceName(RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Auto: return "auto";
        case RendererChoice::Gles2: return "gles2";
        case RendererChoice::Gl: return "gl";
        case RendererChoice::Software: return "software";
    }
    // Reached only by a value outside the enumeration.
    return "auto";
}

bool parseRendererChoice(const std::string& text, RendererChoice* out) {
    // Compares against rendererChoiceName(), so the two directions cannot disagree, but a new
    // choice must also be added to this list. Case counts: "gl" is accepted and "GL" is not. On
    // failure *out keeps its value.
    for (RendererChoice c : {RendererChoice::Auto, RendererChoice::Gles2, RendererChoice::Gl, RendererChoice::Software})
        if (text == rendererChoiceName(c)) {
            if (out) *out = c;
            return true;
        }
    return false;
}

namespace {

// Returns 0 for a size that cannot be used. The range is tested before the cast because converting
// NaN or a value too large for int is undefined; fractions are cut off, so 1280.9 gives 1280 and
// 0.5 gives 0.
int frameDimension(float v) { return std::isfinite(v) && v >= 1.f && v <= 16384.f ? static_cast<int>(v) : 0; }

// Our name for one of SDL's renderers.
std::string shortRendererName(const std::string& sdlName) {
    if (sdlName == "opengles2") return "gles2";
    if (sdlName == "opengl") return "gl";
    // Other names, "software" among them, pass unchanged.
    return sdlName;
}

// SDL's GPU renderers a choice may use, in the order tried (GLES2 is our own).
std::vector<const char*> gpuDrivers(RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Auto: return {};
        case RendererChoice::Gles2: return {};
        case RendererChoice::Gl: return {"opengl"};
        case RendererChoice::Software: return {};
    }
    return {};
}

}  // namespace

// ---- HeadlessCanvas ---------------------------------------------------------------------------

namespace {
// Our GLES2 renderer in the canvas's own EGL context, made current for each frame (another canvas
// or context may have been current since), render textures drawn by it meanwhile.
class CanvasGles2Drawer final : public FrameDrawer {
public:
    explicit CanvasGles2Drawer(std::function<void()> current) : current_(std::move(current)) {}
    DrawContext& beginFrame(Size design) override {
        current_();
        return renderer->beginFrame(design);
    }
    void endFrame() override { renderer->endFrame(); }
    void prepareTexture(const Texture& tex) override {
        current_();
        renderer->prepareTexture(tex);
    }
    Gles2Renderer* renderer = nullptr;

private:
    std::function<void()> current_;
};
}  // namespace

struct HeadlessCanvas::Impl {
    std::unique_ptr<FrameCanvas> canvas;
    // The GLES2 renderer in an off-screen EGL context, instead of canvas.
    std::unique_ptr<EglContext> egl;
    std::unique_ptr<Gles2Renderer> gl;
    int w = 0, h = 0;
    std::string fallback;
    std::vector<unsigned char> pixels;  // read back from the GPU
    uint64_t pixelsStamp = 0;
    bool pixelsValid = false;
    CanvasGles2Drawer glDrawer{[this] { makeCurrent(); }};

    ~Impl() { dropGl(); }

    void makeCurrent() {
        if (egl) egl->makeCurrent();
        if (gl) useGles2RenderTargets(gl.get());
    }

    bool glOk() const { return gl && gl->ok(); }
    // Makes the context and the renderer; false with fallback set when either cannot be made.
    bool makeGl(std::string* why) {
        egl = EglContext::create(w, h, why);
        if (!egl) return false;
        if (!gl) gl = std::make_unique<Gles2Renderer>();
        else gl->contextCreated();
        if (!gl->ok()) {
            *why = gl->error();
            dropGl();
            return false;
        }
        gl->setOutput(egl->framebuffer(), w, h);
        glDrawer.renderer = gl.get();
        useGles2RenderTargets(gl.get());
        pixelsValid = false;
        return true;
    }
    void dropGl() {
        if (gl && gles2RenderTargets() == gl.get()) useGles2RenderTargets(nullptr);
        if (egl) egl->makeCurrent();
        glDrawer.renderer = nullptr;
        gl.reset();
        egl.reset();
    }
    const std::vector<unsigned char>& readBack() {
        if (egl) egl->makeCurrent();
        gl->finish();
        if (pixelsValid && pixelsStamp == gl->stamp()) return pixels;
        gl->readRgba(pixels);
        pixelsStamp = gl->stamp();
        pixelsValid = true;
        return pixels;
    }
    std::unique_ptr<ChangeTracker> tracker;
    FrameStats stats;
    double drawnShare = 1.0;  // the damage check's whole redraw aside
    std::vector<float> shares;  // of every frame drawn
    uint64_t drawnInPart = 0;
    bool checking = false;
    void check(Size design, const DrawList& frame);
};

HeadlessCanvas::HeadlessCanvas(Size frame, RendererChoice renderer) : impl_(std::make_unique<Impl>()) {
    const int w = frameDimension(frame.width), h = frameDimension(frame.height);
    impl_->w = w;
    impl_->h = h;
    installSdlGraphicsServices();
    if (renderer == RendererChoice::Gles2 || renderer == RendererChoice::Auto) {
        std::string why;
        if (!impl_->makeGl(&why)) {
            impl_->fallback = why;
        } else if (renderer == RendererChoice::Auto && isCpuRasteriser(impl_->gl->glRenderer())) {
            // Software draws faster than a CPU rasteriser behind GL.
            impl_->fallback = impl_->gl->glRenderer() + " rasterises on the CPU";
            impl_->dropGl();
        }
        if (impl_->glOk()) return;
    }
    for (const char* driver : gpuDrivers(renderer)) {
        auto gpu = std::make_unique<GpuCanvas>(w, h, driver);
        if (gpu->ok()) {
            impl_->canvas = std::move(gpu);
            break;
        }
        if (impl_->fallback.empty()) impl_->fallback = gpu->why();
    }
    if (!impl_->canvas && (renderer == RendererChoice::Auto || renderer == RendererChoice::Software))
        impl_->canvas = std::make_unique<SurfaceCanvas>(w, h);
    if (impl_->canvas && !impl_->canvas->ok() && impl_->fallback.empty())
        impl_->fallback = "no off-screen frame of that size can be made";
    // SDL's renderers: frames that change nothing are not drawn, and the software one redraws only
    // the damaged tiles of the frame it keeps.
    if (impl_->canvas && impl_->canvas->ok()) {
        impl_->tracker = std::make_unique<ChangeTracker>(impl_->canvas->renderer());
        Impl* impl = impl_.get();
        impl_->tracker->setFrameObserver([impl](Size design, const DrawList& drawn) { impl->check(design, drawn); });
    }
}

HeadlessCanvas::~HeadlessCanvas() = default;

bool HeadlessCanvas::ok() const { return impl_->glOk() || (impl_->canvas && impl_->canvas->ok()); }

std::string HeadlessCanvas::rendererName() const {
    if (impl_->glOk()) return "gles2";
    return ok() ? shortRendererName(impl_->canvas->renderer().name()) : std::string();
}

const std::string& HeadlessCanvas::fallbackReason() const { return impl_->fallback; }

void HeadlessCanvas::setGeometryClipping(bool on) {
    if (impl_->glOk()) impl_->gl->setCulling(on);
    if (!impl_->tracker) return;
    impl_->canvas->renderer().setGeometryClipping(on);
    impl_->tracker->forget();  // the next frame drawn afresh the new way
}

size_t HeadlessCanvas::lastFrameVertices() const {
    if (impl_->glOk()) return impl_->gl->counts().vertices;
    return ok() ? impl_->canvas->renderer().verticesSubmitted() : 0;
}

size_t HeadlessCanvas::lastFrameNonFiniteVertices() const {
    if (impl_->glOk()) return impl_->gl->nonFiniteVertices();
    return ok() ? impl_->canvas->renderer().nonFiniteVertices() : 0;
}

FrameDrawer* HeadlessCanvas::drawer() {
    if (impl_->glOk()) return &impl_->glDrawer;
    return impl_->tracker ? impl_->tracker.get() : nullptr;
}

Size HeadlessCanvas::frameSize() const {
    if (impl_->glOk()) return {static_cast<float>(impl_->w), static_cast<float>(impl_->h)};
    if (!ok()) return {0.f, 0.f};
    return {static_cast<float>(impl_->canvas->width()), static_cast<float>(impl_->canvas->height())};
}

bool HeadlessCanvas::screenshot(const std::string& path) {
    if (impl_->glOk()) {
        const std::vector<unsigned char>& rgba = impl_->readBack();
        return writeRgbaPng(path, rgba.data(), impl_->w, impl_->h);
    }
    return ok() && impl_->canvas->savePng(path);
}

Color4B HeadlessCanvas::pixel(int x, int y) {
    if (impl_->glOk()) {
        if (x < 0 || y < 0 || x >= impl_->w || y >= impl_->h) return Color4B{0, 0, 0, 0};
        const unsigned char* p = impl_->readBack().data() + (static_cast<size_t>(y) * impl_->w + x) * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    }
    return ok() ? impl_->canvas->pixel(x, y) : Color4B{0, 0, 0, 0};
}

void HeadlessCanvas::waitUntilDrawn() {
    if (impl_->glOk()) {
        impl_->makeCurrent();
        impl_->gl->waitUntilDrawn();
    }
    else if (ok()) impl_->canvas->waitUntilDrawn();
}

std::string HeadlessCanvas::glRenderer() const { return impl_->glOk() ? impl_->gl->glRenderer() : std::string(); }

size_t HeadlessCanvas::lastFrameDrawCalls() const { return impl_->glOk() ? impl_->gl->lastFrame().drawCalls : 0; }

size_t HeadlessCanvas::lastFrameTextureBinds() const {
    return impl_->glOk() ? impl_->gl->lastFrame().textureBinds : 0;
}

bool HeadlessCanvas::recreateContext() {
    if (!impl_->glOk()) return false;
    impl_->egl.reset();  // the context goes, and everything made in it
    std::string why;
    if (!impl_->makeGl(&why)) {
        impl_->fallback = why;
        impl_->dropGl();
        return false;
    }
    return true;
}

// ---- frames that change nothing ---------------------------------------------------------------

void HeadlessCanvas::setChangeTracking(bool on) {
    if (!impl_->tracker) return;
    impl_->tracker->setEnabled(on);
    // Without redraws in part the renderer keeps no frame, and draws with its prepared copies.
    impl_->canvas->renderer().setKeepsFrame(on);
}

void HeadlessCanvas::setDamageCheck(bool on) {
    if (impl_->tracker) impl_->checking = on;
}

// Every frame: its share of tiles redrawn. The damage check: the frame as kept is read, then drawn
// whole in the same frame and read again; the whole redraw is what the next frame keeps, the same
// pixels when the check passes.
void HeadlessCanvas::Impl::check(Size design, const DrawList& frame) {
    if (!tracker->lastFrameUnchanged()) {
        drawnShare = canvas->renderer().redrawnShare();
        if (drawnShare < 1.0) ++drawnInPart;
        shares.push_back(static_cast<float>(canvas->renderer().damagedShare()));
    }
    if (!checking) return;
    std::vector<unsigned char> kept, whole;
    canvas->readRgba(kept);
    canvas->renderer().drawRecorded(design, frame, nullptr);
    canvas->readRgba(whole);
    ++stats.checked;
    int largest = 0;
    for (size_t i = 0; i < kept.size() && i < whole.size(); ++i)
        largest = std::max(largest, std::abs(int{kept[i]} - int{whole[i]}));
    if (largest > 0 || kept.size() != whole.size()) {
        ++stats.differing;
        if (stats.firstDiffering == 0) stats.firstDiffering = stats.checked;
    }
    stats.largestDifference = std::max(stats.largestDifference, largest);
}

HeadlessCanvas::FrameStats HeadlessCanvas::frameStats() const {
    FrameStats s = impl_->stats;
    if (!impl_->tracker) return s;
    s.frames = impl_->tracker->framesEnded();
    s.unchanged = impl_->tracker->framesUnchanged();
    s.partial = impl_->drawnInPart;
    s.redrawnShare = impl_->drawnShare;
    std::vector<float> v = impl_->shares;
    if (!v.empty()) {
        std::sort(v.begin(), v.end());
        auto at = [&v](double p) { return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)]; };
        s.medianShare = at(0.5);
        s.p90Share = at(0.9);
    }
    return s;
}

// ---- SdlWindow --------------------------------------------------------------------------------

namespace {
// Our GLES2 renderer in the window's GL context: each frame drawn at the drawable's current size.
class WindowGles2Drawer final : public FrameDrawer {
public:
    WindowGles2Drawer(SDL_Window* window, SDL_GLContext context, Gles2Renderer& r)
        : window_(window), context_(context), r_(r) {}
    // The window's context current again: a headless canvas (a screenshot) may have drawn since.
    void makeCurrent() {
        const DriverCalls calls;
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
        useGles2RenderTargets(&r_);
    }
    DrawContext& beginFrame(Size design) override {
        makeCurrent();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        r_.setOutput(0, w, h);
        return r_.beginFrame(design);
    }
    void endFrame() override { r_.endFrame(); }
    void prepareTexture(const Texture& tex) override {
        makeCurrent();
        r_.prepareTexture(tex);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    Gles2Renderer& r_;
};
}  // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    // The GPU path: SDL makes only the window and its GL context; our renderer draws.
    SDL_GLContext glContext = nullptr;
    std::unique_ptr<Gles2Renderer> gles2;
    std::unique_ptr<WindowGles2Drawer> gles2Drawer;
    // Frames that change nothing are not drawn, and then not presented either.
    std::unique_ptr<ChangeTracker> tracker;
    uint64_t presentedDrawn = 0;
    bool presentedOnce = false;
    std::string fallback;
    bool videoInit = false;
    bool quit = false;
    bool background = false;
    bool mouseDown = false;
    bool fingerDown = false;
    // Means something only while fingerDown is set.
    SDL_FingerID finger = 0;
    std::string error;

    ~Impl() {
        const DriverCalls calls;  // the video driver and its GL context go here
        tracker.reset();
        renderer.reset();
        dropGl();
        if (window) SDL_DestroyWindow(window);
        if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void dropGl() {
        if (gles2 && gles2RenderTargets() == gles2.get()) useGles2RenderTargets(nullptr);
        gles2Drawer.reset();
        if (glContext) SDL_GL_MakeCurrent(window, glContext);
        gles2.reset();
        if (glContext) SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }

    // A GLES2 context for the window (else a GL one that speaks the GLES2 subset) and our
    // renderer in it; false with why set when neither can be made. The window was made for GL.
    bool makeGl(bool refuseCpu, std::string* why) {
        const DriverCalls calls;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        glContext = SDL_GL_CreateContext(window);
        if (!glContext) {
            *why = std::string("no GLES2 context: ") + SDL_GetError();
            SDL_GL_ResetAttributes();
            glContext = SDL_GL_CreateContext(window);
        }
        SDL_GL_ResetAttributes();
        if (!glContext) return false;
        why->clear();
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        gles2 = std::make_unique<Gles2Renderer>();
        if (!gles2->ok()) {
            *why = gles2->error();
            dropGl();
            return false;
        }
        if (refuseCpu && isCpuRasteriser(gles2->glRenderer())) {
            *why = gles2->glRenderer() + " rasterises on the CPU";
            dropGl();
            return false;
        }
        gles2Drawer = std::make_unique<WindowGles2Drawer>(window, glContext, *gles2);
        useGles2RenderTargets(gles2.get());
        return true;
    }

    // In window coordinates, the units SDL also uses for mouse positions; 0 x 0 without a window.
    Vec2 windowSize() const {
        int w = 0, h = 0;
        if (window) SDL_GetWindowSize(window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }

    void toBackground(WindowEvents& ev) {
        // Several SDL events can announce one change, such as minimized and hidden. The flag lets
        // the first through and drops the rest until the state turns back.
        if (background) return;
        background = true;
        if (ev.onBackground) ev.onBackground();
    }
    void toForeground(WindowEvents& ev) {
        if (!background) return;
        background = false;
        if (ev.onForeground) ev.onForeground();
    }
    void touch(WindowEvents& ev, TouchPhase phase, Vec2 p) {
        // Mouse and finger share touch id 0, which works because pumpEvents() lets only one press
        // be active at a time.
        if (ev.onTouch) ev.onTouch(phase, 0, p);
    }
};

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}
SdlWindow::~SdlWindow() = default;

bool SdlWindow::open(const std::string& title, Size frameSize, bool resizable, RendererChoice renderer) {
    if (impl_->window) {
        impl_->error = "the window is already open";
        return false;
    }
    const int w = frameDimension(frameSize.width), h = frameDimension(frameSize.height);
    if (w <= 0 || h <= 0) {
        impl_->error = "the frame size must be positive";
        return false;
    }
    // Every call into the video driver (its window, GL context and event code) is held apart from
    // the leak check: the driver's modules keep memory of their own until they are unloaded.
    SDL_Renderer* r = nullptr;
    {
        const DriverCalls calls;
        if (!impl_->videoInit) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                impl_->error = SDL_GetError();
                return false;
            }
            impl_->videoInit = true;
        }
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (resizable) flags |= SDL_WINDOW_RESIZABLE;
        const bool gles2 = renderer == RendererChoice::Gles2 || renderer == RendererChoice::Auto;
        if (gles2) {
            // The window's context through EGL, as the headless canvas's is (a screenshot): one
            // thread may not hold a GLX and an EGL context in turn.
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
            impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                             flags | SDL_WINDOW_OPENGL);
            std::string why = impl_->window ? "" : SDL_GetError();
            if (impl_->window && impl_->makeGl(renderer == RendererChoice::Auto, &why)) {
                installSdlGraphicsServices();
                useGles2RenderTargets(impl_->gles2.get());
                return true;
            }
            impl_->fallback = why;
            if (impl_->window) SDL_DestroyWindow(impl_->window);
            impl_->window = nullptr;
            if (renderer == RendererChoice::Gles2) {
                impl_->error = why;
                return false;
            }
        }
        impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!impl_->window) {
            impl_->error = SDL_GetError();
            return false;
        }
        for (const char* driver : gpuDrivers(renderer)) {
            const int index = renderDriverIndex(driver);
            if (index >= 0) r = SDL_CreateRenderer(impl_->window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!r && index >= 0) r = SDL_CreateRenderer(impl_->window, index, SDL_RENDERER_ACCELERATED);
            if (r) break;
            if (impl_->fallback.empty())
                impl_->fallback = index < 0 ? std::string("SDL has no ") + driver + " renderer" : std::string(SDL_GetError());
        }
        if (!r && (renderer == RendererChoice::Auto || renderer == RendererChoice::Software)) {
            const int index = renderDriverIndex("software");
            r = SDL_CreateRenderer(impl_->window, index, 0);
        }
        if (!r) {
            impl_->error = impl_->fallback.empty() ? std::string(SDL_GetError()) : impl_->fallback;
            SDL_DestroyWindow(impl_->window);
            impl_->window = nullptr;
            return false;
        }
    }
    impl_->renderer = std::make_unique<SdlRenderer>(r);
    // What a window's renderer drew is not ours after a present: a changed frame is drawn whole,
    // and one that changes nothing is not presented.
    impl_->renderer->setKeepsFrame(false);
    impl_->tracker = std::make_unique<ChangeTracker>(*impl_->renderer);
    impl_->tracker->setSkipsUnchanged(true);
    installSdlGraphicsServices();
    return true;
}

bool SdlWindow::isOpen() const { return impl_->window != nullptr; }

const std::string& SdlWindow::lastError() const { return impl_->error; }

FrameDrawer* SdlWindow::drawer() {
    if (impl_->gles2Drawer) return impl_->gles2Drawer.get();
    return impl_->tracker.get();
}

std::string SdlWindow::rendererName() const {
    if (impl_->gles2) return "gles2";
    return impl_->renderer ? shortRendererName(impl_->renderer->name()) : std::string();
}

const std::string& SdlWindow::fallbackReason() const { return impl_->fallback; }

Size SdlWindow::frameSize() const {
    const Vec2 s = impl_->windowSize();
    return {s.x, s.y};
}

void SdlWindow::present() {
    if (impl_->gles2) {
        impl_->gles2Drawer->makeCurrent();
        impl_->gles2->finish();
        const DriverCalls calls;
        SDL_GL_SwapWindow(impl_->window);
        return;
    }
    if (!impl_->renderer) return;
    // Nothing drawn since the last present: the window still shows it.
    const uint64_t drawn = impl_->tracker->framesEnded() - impl_->tracker->framesUnchanged();
    if (impl_->presentedOnce && drawn == impl_->presentedDrawn) return;
    impl_->presentedOnce = true;
    impl_->presentedDrawn = drawn;
    impl_->renderer->finish();
    const DriverCalls calls;
    SDL_RenderPresent(impl_->renderer->sdl());
}

namespace {
bool keyCodeFor(SDL_Keycode k, KeyCode* out) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: *out = KeyCode::Back; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: *out = KeyCode::Enter; return true;
        case SDLK_SPACE: *out = KeyCode::Space; return true;
        case SDLK_MENU:
        case SDLK_APPLICATION: *out = KeyCode::Menu; return true;
        // Unmapped keys leave *out alone, and pumpEvents() then makes no callback for them.
        default: return false;
    }
}
}  // namespace

bool SdlWindow::pumpEvents(WindowEvents& ev) {
    Impl& s = *impl_;
    if (!s.window) return false;
    SDL_Event e;
    // The driver's event code runs inside the poll; the game's callbacks below, outside it.
    const auto poll = [&e] {
        const DriverCalls calls;
        return SDL_PollEvent(&e) != 0;
    };
    while (poll()) {
        switch (e.type) {
            case SDL_QUIT:
                if (!s.quit && ev.onQuit) ev.onQuit();
                s.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(s.window)) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: s.toBackground(ev); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: s.toForeground(ev); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (s.tracker) s.tracker->forget();  // the next frame drawn and shown afresh
                        if (ev.onResize) ev.onResize(e.window.data1, e.window.data2);
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        if (s.tracker) s.tracker->forget();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (!s.quit && ev.onQuit) ev.onQuit();
                        s.quit = true;
                        break;
                    default: break;  // focus changes are not the background
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: s.toBackground(ev); break;
            case SDL_APP_DIDENTERFOREGROUND: s.toForeground(ev); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (s.mouseDown || s.fingerDown) break;
                s.mouseDown = true;
                s.touch(ev, TouchPhase::Began, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !s.mouseDown) break;
                s.touch(ev, TouchPhase::Moved, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !s.mouseDown) break;
                s.mouseDown = false;
                s.touch(ev, TouchPhase::Ended, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const Vec2 size = s.windowSize();
                const Vec2 p{e.tfinger.x * size.x, e.tfinger.y * size.y};
                if (e.type == SDL_FINGERDOWN) {
                    if (s.mouseDown || s.fingerDown) break;
                    s.fingerDown = true;
                    s.finger = e.tfinger.fingerId;
                    s.touch(ev, TouchPhase::Began, p);
                } else if (s.fingerDown && e.tfinger.fingerId == s.finger) {
                    if (e.type == SDL_FINGERUP) s.fingerDown = false;
                    s.touch(ev, e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, p);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.type == SDL_KEYDOWN && e.key.repeat) break;
                KeyCode code = KeyCode::Unknown;
                if (keyCodeFor(e.key.keysym.sym, &code) && ev.onKey) ev.onKey(e.type == SDL_KEYDOWN, code);
                break;
            }
            default: break;
        }
    }
    return !s.quit;
}

Size SdlWindow::largestFit(float aspectW, float aspectH) {
    if (!(aspectW > 0.f) || !(aspectH > 0.f) || !std::isfinite(aspectW) || !std::isfinite(aspectH)) return {};
    const DriverCalls calls;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    SDL_Rect r{0, 0, 0, 0};
    const bool ok = SDL_GetNumVideoDisplays() > 0 && SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!ok) return {};
    // Leave room for the window's own frame and title bar.
    const float availW = static_cast<float>(r.w) * 0.95f, availH = static_cast<float>(r.h) * 0.95f;
    const float scale = std::min(availW / aspectW, availH / aspectH);
    return {std::floor(aspectW * scale), std::floor(aspectH * scale)};
}

}  // namespace eng::backends
