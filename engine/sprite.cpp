#include "engine/sprite.h"

#include <utility>

#include "engine/draw.h"

namespace eng {

namespace {
// getTextureName returns a reference, so the empty name must outlive the call.
const std::string kNoPicture;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = make<Sprite>();
    s->setTexture(file);
    return s;
}

void Sprite::setTexture(const std::string& file) { setTexture(textureCache().get(file)); }

void Sprite::setTexture(TexturePtr tex) {
    texture_ = std::move(tex);
    // A 64 by 32 texture gives a 64 by 32 node; a null one gives Size{}.
    setContentSize(texture_ ? Size(static_cast<float>(texture_->width), static_cast<float>(texture_->height))
                            : Size{});
}

const std::string& Sprite::getTextureName() const { return texture_ ? texture_->name : kNoPicture; }

void Sprite::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!texture_ || !texture_->valid() || getOpacity() == 0) return;
    DrawQuad q;
    q.texture = texture_.get();
    q.toWorld = nodeToWorld;
    q.size = getContentSize();
    const Color3B c = getColor();
    q.color = {c.r, c.g, c.b, getOpacity()};
    if (isFlippedX()) std::swap(q.uvTopLeft.x, q.uvBottomRight.x);
    if (isFlippedY()) std::swap(q.uvTopLeft.y, q.uvBottomRight.y);
    ctx.drawQuad(q);
}

Layer::Layer() { setKindDefaultsForLayer(); }

LayerColor::LayerColor(Color4B color) {
    setColor({color.r, color.g, color.b});
    // setColor takes only red, green and blue, so alpha travels as the node's opacity.
    setOpacity(color.a);
}

LayerColor* LayerColor::create(Color4B color) { return make<LayerColor>(color); }

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    LayerColor* l = make<LayerColor>(color);
    l->setContentSize({width, height});
    return l;
}

void LayerColor::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (getOpacity() == 0) return;
    DrawQuad q;
    q.toWorld = nodeToWorld;
    q.size = getContentSize();
    const Color3B c = getColor();
    q.color = {c.r, c.g, c.b, getOpacity()};
    ctx.drawQuad(q);
}

Scene::Scene() { setKindDefaultsForLayer(); }

}  // namespace eng
