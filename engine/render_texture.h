// Render textures: an off-screen RGBA picture of a pixel size that node subtrees are drawn into,
// and a node that shows that picture.
//
//   rt->begin(clearColour);   // the whole picture becomes clearColour
//   rt->drawNode(layer);      // layer and its subtree, with their world transforms
//   rt->end();                // the picture is complete (and shown by the node) from here on
//
// World space maps onto the picture as the design rectangle (0, 0, the director's window size)
// stretched onto its pixels, each axis on its own; hidden nodes (and their subtrees) are skipped.
// The node has the picture's pixel size as content size and anchor (0.5, 0.5), and shows the
// picture upright. The off-screen target comes from the installed graphics services
// (engine/graphics.h); without them the picture stays transparent and saving fails.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

class RenderTarget;

class RenderTexture : public Node {
public:
    // nullptr unless both sizes are positive, at most 16384 and together at most 4096 x 4096 pixels
    // (the pictures' bound, kMaxImagePixels); a refusal is said in one line.
    static RenderTexture* create(int width, int height);
    RenderTexture(int width, int height);
    ~RenderTexture() override;

    NodeKind kind() const override { return NodeKind::RenderTexture; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // Starts drawing into the picture, cleared to `clear`. False (and drawNode does nothing)
    // when there is no off-screen target or a drawing is already open.
    bool begin(Color4B clear);
    bool beginWithClear(float r, float g, float b, float a);
    // Between begin and end: draws node and its subtree with their world transforms.
    void drawNode(Node* node);
    // Completes the picture; does nothing when no drawing is open.
    void end();
    bool isDrawing() const { return drawing_; }
    // Fills the whole picture with a colour at once.
    void clear(Color4B color);

    // Writes the picture as a PNG file of that name in the writable folder. False when the name is
    // empty or the file cannot be written.
    bool saveToFile(const std::string& fileName);

    // The picture: RGBA pixels, row 0 at the top.
    const TexturePtr& getTexture() const { return picture_; }
    Color4B pixel(int x, int y) const;

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

private:
    int width_;
    int height_;
    TexturePtr picture_;
    std::unique_ptr<RenderTarget> target_;
    DrawContext* ctx_ = nullptr;
    bool drawing_ = false;
};

}  // namespace eng
