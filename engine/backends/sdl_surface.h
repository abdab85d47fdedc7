// The pictures the SDL backend draws off screen: the headless frame and the render targets.
// A FrameCanvas is an SdlRenderer with pixels that can be read back. Two kinds:
//   SurfaceCanvas  SDL's software renderer drawing into a surface of its own; needs no window and
//                  no video driver.
//   GpuCanvas      SDL's GLES2 or GL renderer drawing into a target texture, through a hidden
//                  window (headless: SDL's offscreen video driver with EGL); the pixels are read
//                  back from the GPU when asked for.
// Internal to the SDL backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl_renderer.h"

namespace eng::backends {

class FrameCanvas {
public:
    virtual ~FrameCanvas() = default;
    virtual bool ok() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual SdlRenderer& renderer() = 0;
    // What was drawn so far, every queued triangle included: RGBA, row 0 at the top.
    virtual void readRgba(std::vector<unsigned char>& out) = 0;
    // One pixel of the same (origin top-left); transparent black outside the frame.
    virtual Color4B pixel(int x, int y) = 0;
    // Returns once everything queued so far is drawn into the frame (timing; nothing read back).
    virtual void waitUntilDrawn() = 0;
    // The frame as a PNG file, written whole or not at all; says why on stderr when it cannot.
    virtual bool savePng(const std::string& path);
};

class SurfaceCanvas final : public FrameCanvas {
public:
    SurfaceCanvas(int width, int height);
    ~SurfaceCanvas() override;
    SurfaceCanvas(const SurfaceCanvas&) = delete;
    SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

    bool ok() const override { return renderer_ != nullptr; }
    int width() const override { return surface_ ? surface_->w : 0; }
    int height() const override { return surface_ ? surface_->h : 0; }
    SdlRenderer& renderer() override { return *renderer_; }
    Color4B pixel(int x, int y) override;
    void readRgba(std::vector<unsigned char>& out) override;
    void waitUntilDrawn() override { if (renderer_) renderer_->finish(); }
    // Straight from the surface, without a conversion first.
    bool savePng(const std::string& path) override;

private:
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

class GpuCanvas final : public FrameCanvas {
public:
    // driver: SDL's render driver name, "opengles2" or "opengl". When it cannot be made, ok() is
    // false and why() says what failed.
    GpuCanvas(int width, int height, const char* driver);
    ~GpuCanvas() override;
    GpuCanvas(const GpuCanvas&) = delete;
    GpuCanvas& operator=(const GpuCanvas&) = delete;

    bool ok() const override { return renderer_ != nullptr; }
    const std::string& why() const { return why_; }
    int width() const override { return ok() ? width_ : 0; }
    int height() const override { return ok() ? height_ : 0; }
    SdlRenderer& renderer() override { return *renderer_; }
    Color4B pixel(int x, int y) override;
    void readRgba(std::vector<unsigned char>& out) override;
    // One pixel read back: the GPU's drawing is asynchronous until something is read.
    void waitUntilDrawn() override;

private:
    bool fail(const std::string& what);
    // The read-back copy, fetched again only when something was drawn since.
    const std::vector<unsigned char>& readBack();

    int width_ = 0, height_ = 0;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::string why_;
    std::vector<unsigned char> pixels_;
    uint64_t pixelsStamp_ = 0;
    bool pixelsValid_ = false;
};

class Gles2Renderer;
// Render targets made through the installed SDL graphics services are framebuffer objects of this
// renderer while it is set (nullptr: SDL's software targets again).
void useGles2RenderTargets(Gles2Renderer* renderer);
Gles2Renderer* gles2RenderTargets();

// The index of SDL's render driver of that name ("opengles2", "software"), or -1.
int renderDriverIndex(const char* name);

// Writes RGBA pixels (row 0 at the top) as a PNG file, whole or not at all; says why on stderr
// when it cannot.
bool writeRgbaPng(const std::string& path, const unsigned char* rgba, int width, int height);

}  // namespace eng::backends
