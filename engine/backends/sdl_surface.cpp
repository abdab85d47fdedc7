/*
 * Draws frames off screen and gets their pixels out, from a surface in memory or from a texture on
 * the GPU. Both canvases build their SDL objects in the constructor and set renderer_ last, so a
 * non-null renderer_ means that construction succeeded, and the destructors release whatever part
 * was reached. Reads call finish() on the renderer first, so that triangles still queued are in
 * the pixels. The GPU canvas keeps one read-back copy marked with the renderer's stamp, which
 * pixel() and readRgba() share. PNG writing ends in a helper that prints the reason for a failure
 * and passes the result on.
 */
#include "engine/backends/sdl_surface.h"

#include <cstdio>
#include <cstring>

#include "engine/backends/sdl_png_file.h"
#include "engine/image_encoder.h"

namespace eng::backends {

namespace {
// Says why on stderr when the file cannot be written.
bool reported(bool ok, const std::string& path, const std::string& why) {
    if (!ok) std::fprintf(stderr, "engine: cannot write \"%s\": %s\n", path.c_str(), why.c_str());
    return ok;
}
}  // namespace

bool writeRgbaPng(const std::string& path, const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    std::string why;
    // reported() takes why by reference, so it sees the text writePngFile() leaves there, whatever
    // order the arguments are evaluated in.
    return reported(writePngFile(path, rgba, width, height, PngLayout::Rgba, &why), path, why);
}

bool FrameCanvas::savePng(const std::string& path) {
    if (!ok()) return false;
    std::vector<unsigned char> rgba;
    readRgba(rgba);
    return writeRgbaPng(path, rgba.data(), width(), height());
}

// ---- SurfaceCanvas ------------------------------------------------------------------------------

SurfaceCanvas::SurfaceCanvas(int width, int height) {
    // A size that is not positive leaves both members null, so ok() is false and width() and
    // height() are 0.
    if (width <= 0 || height <= 0) return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        std::fprintf(stderr, "engine: cannot make a %d x %d off-screen picture: %s\n", width, height, SDL_GetError());
        return;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_);
    if (!r) {
        std::fprintf(stderr, "engine: cannot draw off screen: %s\n", SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(r);
}

SurfaceCanvas::~SurfaceCanvas() {
    renderer_.reset();  // before the surface it draws into
    if (surface_) SDL_FreeSurface(surface_);
}

Color4B SurfaceCanvas::pixel(int x, int y) {
    // renderer_ is made only once surface_ exists, so testing it also guards the surface_ reads
    // that follow.
    if (!renderer_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B{0, 0, 0, 0};
    renderer_->finish();
    uint32_t v = 0;
    // Rows are pitch bytes apart, which may be more than width * 4. The value is taken apart by
    // shifts, so byte order does not matter: 0x80FF4020 gives red 0xFF, green 0x40, blue 0x20 and
    // alpha 0x80.
    std::memcpy(&v, static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
    return Color4B{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                   static_cast<uint8_t>(v >> 24)};
}

void SurfaceCanvas::readRgba(std::vector<unsigned char>& out) {
    out.assign(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4, 0);
    if (!renderer_) return;
    renderer_->finish();
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, and the output rows are
    // packed without padding.
    SDL_ConvertPixels(surface_->w, surface_->h, SDL_PIXELFORMAT_ARGB8888, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.data(), surface_->w * 4);
}

bool SurfaceCanvas::savePng(const std::string& path) {
    if (!renderer_) return false;
    renderer_->finish();
    std::string why;
    return reported(savePngFile(surface_, path, &why), path, why);
}

// ---- GpuCanvas ----------------------------------------------------------------------------------

int renderDriverIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
    }
    // SDL_CreateRenderer takes -1 as "the first driver that fits the flags", so GpuCanvas gives up
    // on it before getting there.
    return -1;
}

bool GpuCanvas::fail(const std::string& what) {
    why_ = what;
    return false;
}

GpuCanvas::GpuCanvas(int width, int height, const char* driver) : width_(width), height_(height) {
    const DriverCalls calls;  // the driver loads here
    if (width <= 0 || height <= 0) {
        fail("the frame size must be positive");
        return;
    }
    // Without a window system the offscreen video driver gives GL contexts through EGL; a window
    // system already running (the desktop window's) serves as it is.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The override priority beats a driver named in the environment. The hint is dropped
        // straight after the start, so that it does not force a later video start off screen too.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!up) {
            fail(std::string("no offscreen video driver: ") + SDL_GetError());
            return;
        }
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail(SDL_GetError());
        return;
    }
    // From here the destructor owes SDL one quit. SDL counts the starts of a subsystem, so a
    // desktop window's video keeps running after it.
    videoInit_ = true;
    const int index = renderDriverIndex(driver);
    if (index < 0) {
        fail(std::string("SDL has no ") + driver + " renderer");
        return;
    }
    // The window only carries the GL context; the frame's size is that of target_, so 1 x 1 is
    // enough.
    window_ = SDL_CreateWindow("velvetora canvas", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        fail(std::string("no GL window: ") + SDL_GetError());
        return;
    }
    SDL_Renderer* r = SDL_CreateRenderer(window_, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        fail(std::string("no ") + driver + " renderer: " + SDL_GetError());
        return;
    }
    SDL_RendererInfo info;
    // A reported limit of 0 means that none is known, and the size is then left for
    // SDL_CreateTexture to judge.
    if (SDL_GetRendererInfo(r, &info) == 0 && info.max_texture_width > 0 &&
        (width > info.max_texture_width || height > info.max_texture_height)) {
        // Nothing owns r until the SdlRenderer is made below, so each failure on the way has to
        // destroy it here.
        SDL_DestroyRenderer(r);
        fail("the frame is larger than the GPU's largest picture");
        return;
    }
    target_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    // Drawing and reading back both work on the current render target, which puts the frame in
    // target_ and not in the tiny window.
    if (!target_ || SDL_SetRenderTarget(r, target_) != 0) {
        fail(std::string("no render target: ") + SDL_GetError());
        if (target_) SDL_DestroyTexture(target_);
        target_ = nullptr;
        SDL_DestroyRenderer(r);
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(r);
}

GpuCanvas::~GpuCanvas() {
    const DriverCalls calls;  // and unloads here
    // The texture goes while its renderer lives, because destroying a renderer frees its textures
    // as well; the window and the video subsystem follow.
    if (target_ && renderer_) SDL_DestroyTexture(target_);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

const std::vector<unsigned char>& GpuCanvas::readBack() {
    // Needs a renderer. finish() comes before the comparison because handing over queued triangles
    // moves the stamp; many pixel() calls on one finished frame then share a single read.
    renderer_->finish();
    if (pixelsValid_ && pixelsStamp_ == renderer_->stamp()) return pixels_;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    bool read = false;
    {
        const DriverCalls calls;
        read = SDL_RenderReadPixels(renderer_->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), width_ * 4) == 0;
    }
    if (!read) std::fprintf(stderr, "engine: cannot read the frame back: %s\n", SDL_GetError());
    pixelsStamp_ = renderer_->stamp();
    pixelsValid_ = true;
    return pixels_;
}

void GpuCanvas::waitUntilDrawn() {
    if (!renderer_) return;
    renderer_->finish();
    const DriverCalls calls;
    const SDL_Rect one{0, 0, 1, 1};
    unsigned char rgba[4];
    SDL_RenderReadPixels(renderer_->sdl(), &one, SDL_PIXELFORMAT_RGBA32, rgba, 4);
}

Color4B GpuCanvas::pixel(int x, int y) {
    if (!renderer_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    // Rows are packed: with width_ 100, pixel (5, 2) starts at byte (2 * 100 + 5) * 4 = 820.
    const unsigned char* p = readBack().data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

void GpuCanvas::readRgba(std::vector<unsigned char>& out) {
    if (!renderer_) {
        out.clear();
        return;
    }
    readBack();
    out = std::move(pixels_);  // the next read fetches afresh
    pixels_.clear();
    // The stamp may still match, so without this a following pixel() would index the emptied
    // buffer.
    pixelsValid_ = false;
}

}  // namespace eng::backends
