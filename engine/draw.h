// What node kinds hand the renderer. A drawing backend implements DrawContext; node kinds only
// call it, so no node kind ever touches the platform.
//
// Units: every position handed over is in world (design) units, origin bottom-left, y up. The
// backend maps the design rectangle onto its pixels. Texture coordinates run 0..1 across the
// picture, (0, 0) at the picture's top-left pixel (the first row of the file).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/geometry.h"

namespace eng {

class Sprite;
class LayerColor;
class Node;
struct Texture;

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

class DrawContext {
public:
    virtual ~DrawContext() = default;
    // A sprite's picture over its content rectangle, through nodeToWorld (design space), with the
    // sprite's flips, colour and opacity.
    virtual void drawSprite(const Sprite& sprite, const Affine& nodeToWorld) = 0;
    // A colour layer's rectangle in its colour and opacity.
    virtual void drawColorRect(const LayerColor& layer, const Affine& nodeToWorld) = 0;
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
    void drawSprite(const Sprite&, const Affine&) override {}
    void drawColorRect(const LayerColor&, const Affine&) override {}
    void drawTriangles(const Texture*, const DrawVertex*, size_t, BlendMode) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

// The 3-D turn about the vertical axis is drawn as a squeeze of x about the node's vertical
// centre line: nodeToWorld with that squeeze applied first. Identity when the squeeze is 1.
// Node::visit applies it, so the nodeToWorld every draw() receives carries it already, and the
// node's children turn with it.
Affine withDrawSqueeze(const Node& node, const Affine& nodeToWorld);

}  // namespace eng
