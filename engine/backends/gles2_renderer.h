// The engine's DrawContext and FrameDrawer on OpenGL ES 2.0, drawing into whatever GL context is
// current on the calling thread (it makes none itself): a phone's GLSurfaceView, the desktop
// window's context, or an off-screen EGL context (egl_context.h). One shader pair draws textured
// and plain-coloured triangles; consecutive triangles with the same picture and blend mode go in
// one draw call; clips are scissor rectangles; render targets are framebuffer objects.
//
// Pictures and vertex colours are straight alpha, blended as the software renderer blends them,
// so the two look the same. Pictures are uploaded from their decoded pixels on first use; when
// the context is lost and a new one is current, contextCreated() forgets every GL object and each
// picture and render target is made again from the pixels already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/graphics.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace eng::backends {

// Held around calls into the GL and EGL drivers: in the sanitizer build what the driver allocates
// meanwhile is left out of the leak check (Mesa keeps memory of its own until it is unloaded).
struct GlDriverCalls {
#if defined(__SANITIZE_ADDRESS__)
    GlDriverCalls() { __lsan_disable(); }
    ~GlDriverCalls() { __lsan_enable(); }
#else
    GlDriverCalls() {}  // NOLINT: user-provided, so that a guard never counts as unused
#endif
    GlDriverCalls(const GlDriverCalls&) = delete;
    GlDriverCalls& operator=(const GlDriverCalls&) = delete;
};

// True for the names (GL_RENDERER) of Mesa's CPU rasterisers: llvmpipe, softpipe, swrast.
bool isCpuRasteriser(const std::string& glRenderer);

struct Gles2Objects;  // the GL objects of one context

class Gles2Renderer final : public DrawContext, public FrameDrawer {
public:
    // Needs a current GLES2 context; ok() is false (error() says why) when the shaders cannot be
    // made in it.
    Gles2Renderer();
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // GL_RENDERER and GL_VERSION of the context the renderer was made (or last re-made) in.
    const std::string& glRenderer() const { return glRenderer_; }
    const std::string& glVersion() const { return glVersion_; }

    // What frames are drawn into: a framebuffer object of the context (0: the surface's own) of
    // w x h pixels. The surface changed size: call it again with the new size.
    void setOutput(unsigned framebuffer, int width, int height);
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    // A new context is current (the last one was lost with every texture, buffer and shader in
    // it): shaders are made again, and every picture and render target is uploaded again from its
    // pixels when next drawn. Call setOutput after it. False when the shaders cannot be made.
    bool contextCreated();

    // Starts a picture on the output: no clip, everything cleared to `clear`, the rectangle
    // (0, 0, design) of world space mapped onto the whole output (each axis on its own).
    void begin(Size design, Color4B clear);
    // Hands every queued triangle to GL.
    void finish();
    // Waits until GL has drawn everything handed to it (timing; nothing read back).
    void waitUntilDrawn();
    // The output as RGBA, row 0 at the top, everything queued drawn first.
    void readRgba(std::vector<unsigned char>& out);

    DrawContext& beginFrame(Size design) override;
    void endFrame() override;
    void prepareTexture(const Texture& tex) override;

    void drawQuad(const DrawQuad& q) override;
    void drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

    // An off-screen picture drawn by this renderer (a framebuffer object); nullptr when the size
    // is not positive. It may be begun inside a frame: the frame goes on after its end.
    std::unique_ptr<RenderTarget> createRenderTarget(int width, int height);

    // Draw calls, texture binds and vertices of the picture drawn since the last begin, and of
    // the last whole frame (beginFrame to endFrame).
    struct Counts {
        size_t drawCalls = 0;
        size_t textureBinds = 0;
        size_t vertices = 0;
    };
    const Counts& counts() const { return counts_; }
    const Counts& lastFrame() const { return lastFrame_; }
    // Corners handed over since the last begin whose position or texture coordinate is not finite.
    size_t nonFiniteVertices() const { return nonFinite_; }
    // Changes whenever something may have been drawn (a begin, a draw call).
    uint64_t stamp() const { return stamp_; }
    // Off: quads and triangles wholly outside the output are handed to GL all the same.
    void setCulling(bool on) { cull_ = on; }
    // Pictures uploaded to GL since the renderer (or its latest context) was made.
    size_t uploads() const { return uploads_; }

private:
    friend class Gles2RenderTarget;
    struct Vertex {
        float x, y;  // output pixels, origin top-left
        uint8_t r, g, b, a;
        float u, v;
    };
    struct Clip {
        int x, y, w, h;  // output pixels, origin top-left
        bool empty;
    };
    // What a render target's begin puts aside and its end brings back.
    struct Pass {
        unsigned framebuffer;
        int w, h;
        float sx, sy;
        std::vector<Clip> clips;
    };

    bool makeObjects();
    // Our program, buffer and GL state set afresh (whoever shares the context may change them).
    void useState();
    unsigned textureFor(const Texture& tex);
    Vertex* reserve(unsigned tex, BlendMode blend, size_t n);
    void flush();
    void applyClip();
    void bindOutput();
    void startPass(unsigned framebuffer, int w, int h, Size design, Color4B clear);

    std::shared_ptr<Gles2Objects> objects_;  // the current context's; a new one per context
    std::shared_ptr<Gles2Renderer*> self_;    // lives as long as the renderer (render targets)
    bool ok_ = false;
    std::string error_;
    std::string glRenderer_, glVersion_;
    int maxTexture_ = 0;

    unsigned outFbo_ = 0;
    int outW_ = 0, outH_ = 0;
    // The pass being drawn: the output, or a render target.
    unsigned passFbo_ = 0;
    int passW_ = 0, passH_ = 0;
    float sx_ = 1.f, sy_ = 1.f;
    std::vector<Clip> clips_;
    std::vector<Pass> passes_;

    std::vector<Vertex> batch_;
    unsigned batchTex_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    unsigned boundTex_ = 0;
    int boundBlend_ = -1;
    int boundTextured_ = -1;

    Counts counts_, lastFrame_;
    size_t nonFinite_ = 0;
    size_t uploads_ = 0;
    uint64_t stamp_ = 0;
    bool cull_ = true;
};

}  // namespace eng::backends
