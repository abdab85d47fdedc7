// Text labels: a line (or lines) of text from a TrueType font, optionally bold, in a text colour,
// with an optional drop shadow.
//
// The content size is the size of the drawn text in design units (the font size is in design
// units too) and follows every change of text, font, size or boldness at once; the anchor is
// (0.5, 0.5). Lines split at '\n' are centred on each other. The shadow is the same text in the
// shadow colour, moved by the shadow offset (design units, y up), drawn under the text; it adds
// nothing to the content size. The node's colour multiplies the text colour (not the shadow's);
// the node's opacity (and so fades) applies to the text and to the shadow.
//
// Text is drawn by the installed graphics services (engine/graphics.h). Without them, or when the
// font cannot be opened, the label has size 0 and draws nothing; a missing font is logged once.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace eng {

class Label : public Node {
public:
    // fontFile: an asset name ("fonts/arial.ttf") or an absolute path.
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    Label(std::string text, std::string fontFile, float fontSize);

    NodeKind kind() const override { return NodeKind::Label; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }

    void setBold(bool bold);
    bool isBold() const { return bold_; }

    // The colour's alpha multiplies the opacity of the text (not of the shadow); {r, g, b} is opaque.
    void setTextColor(Color4B c) { textColor_ = c; }
    Color4B getTextColor() const { return textColor_; }

    // The shadow's alpha multiplies the node's opacity.
    void enableShadow(Color4B color, Vec2 offset);
    void disableShadow() { shadow_ = false; }
    bool hasShadow() const { return shadow_; }
    Color4B getShadowColor() const { return shadowColor_; }
    Vec2 getShadowOffset() const { return shadowOffset_; }

    // The drawn text in white (RGBA pixels), or nullptr before anything could be drawn.
    const TexturePtr& getTextPicture() const { return picture_; }

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

private:
    void refresh();

    std::string text_;
    std::string fontFile_;
    float fontSize_;
    bool bold_ = false;
    Color4B textColor_{255, 255, 255, 255};
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Vec2 shadowOffset_;
    TexturePtr picture_;
};

}  // namespace eng
