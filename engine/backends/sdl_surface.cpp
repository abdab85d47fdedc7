#include "engine/backends/sdl_surface.h"

#include "engine/backends/sdl_png_file.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace eng::backends {

SurfaceCanvas::SurfaceCanvas(int width, int height) {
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
    if (!renderer_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B{0, 0, 0, 0};
    renderer_->finish();
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4, 4);
    return Color4B{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                   static_cast<uint8_t>(v >> 24)};
}

void SurfaceCanvas::readRgba(std::vector<unsigned char>& out) {
    out.assign(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4, 0);
    if (!renderer_) return;
    renderer_->finish();
    SDL_ConvertPixels(surface_->w, surface_->h, SDL_PIXELFORMAT_ARGB8888, surface_->pixels, surface_->pitch,
                      SDL_PIXELFORMAT_RGBA32, out.data(), surface_->w * 4);
}

bool SurfaceCanvas::savePng(const std::string& path) {
    if (!renderer_) return false;
    renderer_->finish();
    std::string why;
    if (!savePngFile(surface_, path, &why)) {
        std::fprintf(stderr, "engine: cannot write \"%s\": %s\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

}  // namespace eng::backends
