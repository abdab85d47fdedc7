// What the engine hands a drawing backend: plain data, never a node. The engine walks the tree and
// hands over quads (a picture or a colour over a rectangle carried into world space), triangles and
// clip changes; a backend implements DrawContext and FrameDrawer, knows pictures by their pixels and
// nothing of nodes, sprites or the director, so a second renderer needs no scene graph.
//
// Units: every position handed over is in world (design) units, origin bottom-left, y up. The
// backend maps the design rectangle onto its pixels. Texture coordinates run 0..1 across the
// picture, (0, 0) at the picture's top-left pixel (the first row of the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace eng {

struct Texture;
class DrawList;

// How drawn pixels combine with what is already there. Pictures and vertex colours are always
// straight (not premultiplied) alpha, so the modes read as follows:
enum class BlendMode : uint8_t {
    Alpha,          // src * srcA + dst * (1 - srcA): ordinary pictures
    Additive,       // src * srcA + dst: glows, sparks
    // What (ONE, ONE_MINUS_SRC_ALPHA) means for pictures made with premultiplied colour. Ours are
    // straight, and for them the same look is Alpha, which is how it is drawn.
    Premultiplied,
    Multiply,       // src * dst: darkening (alpha is not used)
    Opaque,         // src replaces dst
};

// GL blend-factor enums as particle-definition files store them (blendFuncSource / ...Destination).
namespace gl {
inline constexpr unsigned kZero = 0;
inline constexpr unsigned kOne = 1;
inline constexpr unsigned kSrcColor = 0x0300;
inline constexpr unsigned kOneMinusSrcColor = 0x0301;
inline constexpr unsigned kSrcAlpha = 0x0302;          // 770
inline constexpr unsigned kOneMinusSrcAlpha = 0x0303;  // 771
inline constexpr unsigned kDstAlpha = 0x0304;
inline constexpr unsigned kOneMinusDstAlpha = 0x0305;
inline constexpr unsigned kDstColor = 0x0306;
inline constexpr unsigned kOneMinusDstColor = 0x0307;
}  // namespace gl

// The blend mode that a pair of GL blend factors stands for:
//   (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) Alpha       (SRC_ALPHA, ONE) and (ONE, ONE) Additive
//   (ONE, ONE_MINUS_SRC_ALPHA)       Premultiplied
//   (DST_COLOR, ZERO) and (ZERO, SRC_COLOR) Multiply                  (ONE, ZERO) Opaque
// Any other pair draws as Alpha.
constexpr BlendMode blendModeFromGl(unsigned src, unsigned dst) {
    if (src == gl::kSrcAlpha && dst == gl::kOneMinusSrcAlpha) return BlendMode::Alpha;
    if ((src == gl::kSrcAlpha || src == gl::kOne) && dst == gl::kOne) return BlendMode::Additive;
    if (src == gl::kOne && dst == gl::kOneMinusSrcAlpha) return BlendMode::Premultiplied;
    if ((src == gl::kDstColor && dst == gl::kZero) || (src == gl::kZero && dst == gl::kSrcColor))
        return BlendMode::Multiply;
    if (src == gl::kOne && dst == gl::kZero) return BlendMode::Opaque;
    return BlendMode::Alpha;
}

// One corner of a triangle. The colour multiplies the picture (or is the colour itself when
// there is no picture); its alpha is the opacity.
struct DrawVertex {
    Vec2 pos;       // world (design) units
    Color4B color;  // modulation, straight (not premultiplied) alpha
    Vec2 uv;        // 0..1 over the picture, (0, 0) top-left
};

// A picture, or a plain colour, over the rectangle (0, 0, size) of its own space, carried into world
// (design) units by toWorld. The picture's top row belongs to the rectangle's top edge (y = height):
// uvTopLeft is the picture's coordinate at (0, height), uvBottomRight at (width, 0), so swapping
// the u or v values mirrors the picture.
struct DrawQuad {
    const Texture* texture = nullptr;  // none: the colour alone; one that is not valid draws nothing
    Affine toWorld;
    Size size;
    Color4B color{255, 255, 255, 255};  // multiplies the picture; alpha 0 draws nothing
    Vec2 uvTopLeft{0.f, 0.f};
    Vec2 uvBottomRight{1.f, 1.f};
    BlendMode blend = BlendMode::Alpha;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;
    virtual void drawQuad(const DrawQuad& quad) = 0;
    // Triangles (count a multiple of 3) with a picture, or untextured when tex is null. A picture
    // that is not valid draws nothing.
    virtual void drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) = 0;
    // Restricts drawing to an axis-aligned world rectangle, intersected with the current clip,
    // until the matching popClip.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
};

// Draws nothing: used when there is no renderer (pure logic runs).
class NullDrawContext : public DrawContext {
public:
    void drawQuad(const DrawQuad&) override {}
    void drawTriangles(const Texture*, const DrawVertex*, size_t, BlendMode) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

// Draws frames: the director hands it the design size and then the frame's quads.
class FrameDrawer {
public:
    virtual ~FrameDrawer() = default;
    // Starts a frame: the output cleared to opaque black, no clip, the rectangle (0, 0, design) of
    // world space mapped onto the whole output (each axis on its own). The frame's quads, triangles
    // and clips go to the context returned, until endFrame.
    virtual DrawContext& beginFrame(Size design) = 0;
    // Ends the frame: clips still open are dropped and everything handed over is drawn.
    virtual void endFrame() = 0;
    // Readies a picture for drawing (its upload to the GPU) ahead of its first draw; drawing does
    // it anyway for pictures never prepared.
    virtual void prepareTexture(const Texture&) {}

    // Kept frames (engine/draw_list.h). A drawer whose output keeps the last frame until the next
    // one says so with a number that changes whenever anything is drawn into the output; 0 (the
    // default): the output keeps nothing between frames, e.g. a window's GPU back buffer.
    virtual uint64_t keptFrame() const { return 0; }
    // Draws a recorded frame. With damage (world rectangles), only those may differ from the last
    // frame this drawer drew, which its output kept: a drawer may redraw just them. The default
    // draws the frame whole through beginFrame and endFrame.
    virtual void drawRecorded(Size design, const DrawList& frame, const std::vector<Rect>* damage);
};

}  // namespace eng
