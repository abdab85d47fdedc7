// Bar progress displays and the progress from-to action.
//
// A bar shows part of its picture by a percentage p (0..100), a midpoint m and a change rate r:
// on each axis the shown fraction is a = 1 - r + r p / 100, spanning [m - a/2, m + a/2] shifted
// back into [0, 1]. Midpoint (1, 0) with rate (0, 1) fills from the bottom; midpoint (0, 0) with
// rate (1, 0) from the left. Fractions are of the picture's width and height, measured from its
// lower-left corner. The display has its picture's size and anchor (0.5, 0.5); p reads back
// exactly what was set (drawing clamps it into 0..100, NaN draws as 0; rates are clamped into
// 0..1 and midpoints into 0..1 when drawn). The node's colour and opacity apply to the picture.
#pragma once

#include <string>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    static ProgressTimer* create(const std::string& file);
    static ProgressTimer* create(TexturePtr picture);
    // Shows the sprite's picture (the sprite itself is not kept; flips are not carried over).
    static ProgressTimer* create(const Sprite* sprite);
    ProgressTimer();

    NodeKind kind() const override { return NodeKind::Progress; }

    // Replaces the picture; the content size becomes the picture's size.
    void setTexture(const std::string& file);
    void setTexture(TexturePtr picture);
    void setSprite(const Sprite* sprite);
    const TexturePtr& getTexture() const { return picture_; }
    const std::string& getTextureName() const;

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    void setPercentage(float p) { percentage_ = p; }
    float getPercentage() const { return percentage_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }

    // The part of the content rectangle (node space) that shows now.
    Rect shownRect() const;

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

private:
    TexturePtr picture_;
    Type type_ = Type::Bar;
    float percentage_ = 0.f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.f, 1.f};
};

// Moves a bar's percentage linearly from one value to another; it reads exactly `to` at the end.
// On a node that is not a progress display it only takes its time.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    float getFrom() const { return from_; }
    float getTo() const { return to_; }

protected:
    ProgressFromTo(float d, float from, float to) : ActionInterval(d), from_(from), to_(to) {}

private:
    float from_, to_;
    ProgressTimer* bar_ = nullptr;
};

}  // namespace eng
