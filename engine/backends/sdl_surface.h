// An SDL software renderer drawing into a surface of its own: the headless frame and the
// off-screen render targets. Needs no window and no video driver. Internal to the SDL backend.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl_renderer.h"

namespace eng::backends {

class SurfaceCanvas {
public:
    SurfaceCanvas(int width, int height);
    ~SurfaceCanvas();
    SurfaceCanvas(const SurfaceCanvas&) = delete;
    SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    SdlRenderer& renderer() { return *renderer_; }

    // What was drawn so far, every queued triangle included.
    Color4B pixel(int x, int y);
    // RGBA, row 0 at the top.
    void readRgba(std::vector<unsigned char>& out);
    bool savePng(const std::string& path);

private:
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace eng::backends
