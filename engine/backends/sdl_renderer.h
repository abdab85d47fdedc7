// The one renderer behind the window, the headless canvas and render targets: the engine's
// DrawContext on top of an SDL_Renderer. Every picture goes to SDL as textured triangles
// (SDL_RenderGeometry); consecutive triangles with the same picture and blend mode travel in
// one call. Quads wholly outside the output (or the clip) are not handed over; on the GPU
// renderers quads crossing the output's edge are cut to it, their texture coordinates following
// exactly (the mapping is affine). Internal to the SDL backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace eng::backends {

// Held around every call into SDL's video driver: its renderer and the GL driver beneath it, the
// window and its GL context, the event pump. In the sanitizer build what
// the driver allocates meanwhile is left out of the leak check: Mesa keeps, and loses as it is
// unloaded, memory of its own (option strings, compiler state) that is not ours to free. Our own
// allocations are made outside these calls and are checked as ever.
struct DriverCalls {
#if defined(__SANITIZE_ADDRESS__)
    DriverCalls() { __lsan_disable(); }
    ~DriverCalls() { __lsan_enable(); }
#else
    DriverCalls() {}  // NOLINT: user-provided, so that a guard never counts as unused
#endif
    DriverCalls(const DriverCalls&) = delete;
    DriverCalls& operator=(const DriverCalls&) = delete;
};

// Lives as long as its renderer: pictures uploaded into a renderer refer to it weakly, so a
// picture that outlives the renderer never touches the renderer's freed textures.
struct RendererToken {};

class SdlRenderer final : public DrawContext, public FrameDrawer {
public:
    // Takes ownership of the SDL renderer.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    // SDL's name of the renderer: "software", "opengles2", "opengl", ...
    const char* name() const { return info_.name ? info_.name : ""; }
    // Changes whenever something may have been drawn (a begin, a hand-over to SDL).
    uint64_t stamp() const { return stamp_; }
    // Off: every quad goes to SDL whole, as SDL would draw it without our cutting (comparisons).
    void setGeometryClipping(bool on) { clipGeometry_ = on; }
    // Vertices handed to SDL since the last begin.
    size_t verticesSubmitted() const { return submitted_; }
    // Corners handed to this renderer since the last begin whose position (or texture
    // coordinate) is not a finite number: a fault of whatever drew them.
    size_t nonFiniteVertices() const { return nonFinite_; }
    // Software renderer only: the bytes of pictures held pre-scaled (or pre-turned) at the size
    // they are drawn at, and the most that may be held (least recently drawn go first).
    size_t preparedCopyBytes() const;
    void setPreparedCopyBudget(size_t bytes);

    // Starts a picture: no clip, everything cleared to `clear` (or, without clearAll, nothing
    // cleared), the rectangle (0, 0, design) of world space mapped onto the whole output (each
    // axis on its own).
    void begin(Size design, Color4B clear, bool clearAll = true);
    // Hands every queued triangle to SDL and lets SDL finish drawing them.
    void finish();

    // FrameDrawer: begin with opaque black at the design size, and finish.
    DrawContext& beginFrame(Size design) override;
    void endFrame() override;
    void prepareTexture(const Texture& tex) override;

    // Kept frames (sdl_damage.cpp). The output keeps its pixels between frames unless told
    // otherwise (a window's, whose back buffer is not ours after a present). A recorded frame with
    // damage is redrawn, on the software renderer, in whole tiles of kDamageTile pixels only.
    static constexpr int kDamageTile = 16;
    void setKeepsFrame(bool on) { keepsFrame_ = on; }
    uint64_t keptFrame() const override;
    void drawRecorded(Size design, const DrawList& frame, const std::vector<Rect>* damage) override;
    // Of the last recorded frame: the share of the output's tiles damaged (1 without damage), of
    // those redrawn (1 when drawn whole: several rectangles may cost more than the whole frame),
    // and the rectangles they were redrawn in (output pixels).
    double damagedShare() const { return damagedShare_; }
    double redrawnShare() const { return redrawnShare_; }
    const std::vector<SDL_Rect>& redrawnRects() const { return redrawn_; }

    void drawQuad(const DrawQuad& q) override;
    void drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

private:
    // The SDL copy of a picture in this renderer, uploaded on first use (and again when run-time
    // pixels change); nullptr when it cannot be loaded.
    SDL_Texture* textureFor(const Texture& tex);
    // Makes room for n vertices of a draw with this texture and blend mode and returns them.
    SDL_Vertex* reserve(SDL_Texture* tex, BlendMode blend, size_t n);
    void flush();
    void applyClip();
    void redrawIn(const SDL_Rect& px, const DrawList& frame);  // sdl_damage.cpp
public:
    struct TileRect;
private:
    void widenForClips(const DrawList& frame, std::vector<TileRect>& rects, int w, int h) const;
    void quad(SDL_Texture* tex, BlendMode blend, const Affine& toPixels, Size size, SDL_Color color, Vec2 uvTopLeft,
              Vec2 uvBottomRight, const Texture* picture = nullptr);
    struct Corner {
        float x, y, u, v;  // output pixels; texture coordinates
    };
    void clippedQuad(SDL_Texture* tex, BlendMode blend, const Corner* corners, SDL_Color color);
    // The software path's ways round SDL's slow paths (a picture scaled or turned each frame, a
    // temporary as large as a quad that mostly lies beyond the frame); true when the quad is drawn.
    bool softwareQuad(SDL_Texture* tex, BlendMode blend, const Corner* corners, SDL_Color color, const Texture& pic);
    bool turnedQuad(SDL_Texture* tex, BlendMode blend, const Corner* corners, SDL_Color color, const Texture& pic);
    void putQuad(SDL_Texture* tex, BlendMode blend, float x0, float y0, float x1, float y1, float u0, float v0,
                 float u1, float v1, SDL_Color color);
    Affine designToPixels() const { return {sx_, 0.f, 0.f, -sy_, 0.f, outHeight()}; }
    // The output's size in pixels, for the arithmetic in floating point.
    float outWidth() const { return static_cast<float>(outW_); }
    float outHeight() const { return static_cast<float>(outH_); }

    SDL_Renderer* renderer_;
    std::shared_ptr<RendererToken> token_;
    float sx_ = 1.f, sy_ = 1.f;
    int outW_ = 0, outH_ = 0;  // the output's pixels

    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTex_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;

    struct Clip {
        SDL_Rect rect;
        bool empty;
    };
    std::vector<Clip> clips_;

    SDL_RendererInfo info_{};
    Uint32 uploadFormat_ = SDL_PIXELFORMAT_ARGB8888;
    uint64_t stamp_ = 0;
    size_t submitted_ = 0;
    size_t nonFinite_ = 0;
    bool clipGeometry_ = true;
    bool cutsExactly_ = false;  // crossing quads are cut only where that changes nothing (GPU)
    bool software_ = false;     // SDL's software rasteriser
    uint64_t frame_ = 0;        // begins so far
    uint64_t uploadId_ = 0;     // of the picture textureFor returned last
    uint64_t nextUploadId_ = 0;
    struct Copies;  // the software path's pre-scaled and pre-turned pictures
    std::unique_ptr<Copies> copies_;
    bool keepsFrame_ = true;
    double redrawnShare_ = 1.0;
    double damagedShare_ = 1.0;
    std::vector<SDL_Rect> redrawn_;
    std::vector<uint8_t> tiles_;
};

}  // namespace eng::backends
