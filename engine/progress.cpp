/*
 * Draws a picture partly, as a progress bar, and animates its percentage over time. shownRect()
 * turns percentage, midpoint and rate into a rectangle through span(), one axis at a time, and
 * draw() cuts the matching part out of the texture. ProgressFromTo drives the same percentage from
 * an action, and does nothing on nodes of another kind.
 */
#include "engine/progress.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/sprite.h"

namespace eng {

namespace {
// Lets getTextureName() return a reference when there is no picture.
const std::string kNoPicture;

float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// [lo, hi] of one axis as fractions 0..1.
void span(float p, float mid, float rate, float* lo, float* hi) {
    // Rate sets how much the axis follows the percentage: at 0 the axis is always full, at 1 its
    // length is p / 100, and at 0.5 with p = 50 it is 0.75.
    const float r = unit(rate);
    const float a = 1.f - r + r * p / 100.f;
    float l = unit(mid) - a * 0.5f, h = unit(mid) + a * 0.5f;
    // Slides the stretch back inside without changing its length, so the midpoint decides where
    // filling starts. At p = 50 and rate 1, midpoint 0 gives -0.25..0.25, moved to 0..0.5;
    // midpoint 1 gives 0.5..1.
    if (l < 0.f) {
        h -= l;
        l = 0.f;
    }
    if (h > 1.f) {
        l -= h - 1.f;
        h = 1.f;
    }
    *lo = std::max(0.f, l);
    *hi = h;
}
}  // namespace

ProgressTimer::ProgressTimer() { setAnchorPoint({0.5f, 0.5f}); }

ProgressTimer* ProgressTimer::create(const std::string& file) {
    auto* p = make<ProgressTimer>();
    p->setTexture(file);
    return p;
}

ProgressTimer* ProgressTimer::create(TexturePtr picture) {
    auto* p = make<ProgressTimer>();
    p->setTexture(std::move(picture));
    return p;
}

ProgressTimer* ProgressTimer::create(const Sprite* sprite) {
    auto* p = make<ProgressTimer>();
    p->setSprite(sprite);
    return p;
}

void ProgressTimer::setTexture(const std::string& file) { setTexture(textureCache().get(file)); }

void ProgressTimer::setTexture(TexturePtr picture) {
    picture_ = std::move(picture);
    // The content size follows the picture, and becomes empty without one.
    setContentSize(picture_ ? Size(static_cast<float>(picture_->width), static_cast<float>(picture_->height)) : Size{});
}

// Takes nothing but the sprite's texture; a null sprite removes the picture.
void ProgressTimer::setSprite(const Sprite* sprite) { setTexture(sprite ? sprite->getTexture() : TexturePtr{}); }

const std::string& ProgressTimer::getTextureName() const { return picture_ ? picture_->name : kNoPicture; }

Rect ProgressTimer::shownRect() const {
    // A percentage that is not finite counts as 0.
    const float p = std::isfinite(percentage_) ? std::clamp(percentage_, 0.f, 100.f) : 0.f;
    float x0, x1, y0, y1;
    span(p, midpoint_.x, rate_.x, &x0, &x1);
    span(p, midpoint_.y, rate_.y, &y0, &y1);
    const Size s = getContentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressTimer::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!picture_ || !picture_->valid() || getOpacity() == 0) return;
    const Rect r = shownRect();
    // Leaves before the divisions by the content size below.
    if (r.isEmpty()) return;
    const Size s = getContentSize();
    const Affine& m = nodeToWorld;
    const Color3B c = getColor();
    const Color4B col{c.r, c.g, c.b, getOpacity()};
    // Texture coordinates are fractions of the content size, so the picture is uncovered rather
    // than squashed.
    const float u0 = r.minX() / s.width, u1 = r.maxX() / s.width;
    // Texture rows run from the top: y fraction f sits at v = 1 - f.
    const float vb = 1.f - r.minY() / s.height, vt = 1.f - r.maxY() / s.height;
    const DrawVertex bl{m.apply({r.minX(), r.minY()}), col, {u0, vb}};
    const DrawVertex br{m.apply({r.maxX(), r.minY()}), col, {u1, vb}};
    const DrawVertex tl{m.apply({r.minX(), r.maxY()}), col, {u0, vt}};
    const DrawVertex tr{m.apply({r.maxX(), r.maxY()}), col, {u1, vt}};
    const DrawVertex v[6] = {bl, br, tl, tl, br, tr};
    ctx.drawTriangles(picture_.get(), v, 6, BlendMode::Alpha);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return pooled(new ProgressFromTo(duration, fromPercentage, toPercentage));
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The kind check is what makes the static_cast valid; for other targets bar_ is null and
    // update() returns at once.
    bar_ = target && target->kind() == NodeKind::Progress ? static_cast<ProgressTimer*>(target) : nullptr;
}

void ProgressFromTo::update(float t) {
    if (!bar_) return;
    // Sets the end value itself at t = 1, free of rounding. From 20 to 80, t = 0.25 gives 35.
    bar_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

}  // namespace eng
