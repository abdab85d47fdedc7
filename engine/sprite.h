// Sprites, layers, colour layers and scenes: the basic node kinds.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

// Shows one texture at a time. Without one the node still exists and can have children, but draws
// nothing.
class Sprite : public Node {
public:
    static Sprite* create(const std::string& file);
    static Sprite* create() { return make<Sprite>(); }
    Sprite();

    NodeKind kind() const override { return NodeKind::Sprite; }

    // Shows another picture; the content size becomes that picture's size.
    void setTexture(const std::string& file);
    // Null is accepted and removes the picture; the content size then falls back to Size{}.
    void setTexture(TexturePtr tex);
    // Refers to the texture's own name, or to an empty string without one, so copy it if it must
    // outlast the next setTexture.
    const std::string& getTextureName() const;
    const TexturePtr& getTexture() const { return texture_; }

    // Mirrors what is drawn, not the box.
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

private:
    TexturePtr texture_;
    // Changing a flip leaves the texture and content size alone; draw passes the whole sprite on,
    // flags included.
    bool flipX_ = false;
    bool flipY_ = false;
};

class Layer : public Node {
public:
    static Layer* create() { return make<Layer>(); }
    Layer();
    NodeKind kind() const override { return NodeKind::Layer; }
};

class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    // The default has alpha 0, which the constructor turns into opacity 0.
    explicit LayerColor(Color4B color = {0, 0, 0, 0});
    NodeKind kind() const override { return NodeKind::LayerColor; }
    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;
};

class Scene : public Node {
public:
    static Scene* create() { return make<Scene>(); }
    Scene();
    NodeKind kind() const override { return NodeKind::Scene; }
};

}  // namespace eng
