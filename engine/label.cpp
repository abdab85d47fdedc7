#include "engine/label.h"
#include "engine/log.h"

#include <cstdio>
#include <set>

#include "engine/draw.h"
#include "engine/files.h"
#include "engine/graphics.h"

namespace eng {

namespace {
// Each problem is told once per process, so a label that changes every frame does not flood the log.
void logOnce(const std::string& what) {
    static std::set<std::string> told;
    if (told.insert(what).second) logFormat(LogLevel::Warn, "engine: %s", what.c_str());
}

// Multiplies two values as fractions of 255, rounded: 255 leaves the other unchanged, and 128 with
// 128 gives (16384 + 127) / 255 = 64.
uint8_t mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }
}  // namespace

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    return make<Label>(text, fontFile, fontSize);
}

Label::Label(std::string text, std::string fontFile, float fontSize)
    : text_(std::move(text)), fontFile_(std::move(fontFile)), fontSize_(fontSize) {
    setAnchorPoint({0.5f, 0.5f});
    refresh();
}

void Label::setString(const std::string& text) {
    // The same text is skipped only while there is a picture, so setting it again retries a
    // drawing that failed.
    if (text == text_ && picture_) return;
    text_ = text;
    refresh();
}

void Label::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    refresh();
}

void Label::setFontSize(float size) {
    fontSize_ = size;
    refresh();
}

void Label::setBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    refresh();
}

void Label::enableShadow(Color4B color, Vec2 offset) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::refresh() {
    GraphicsServices* gs = graphicsServices();
    TextImage image;
    bool drawn = false;
    if (!gs) {
        logOnce("no text drawing installed: labels stay empty");
    } else {
        TextStyle style;
        style.fontPath = files().fullPathForFilename(fontFile_);
        style.fontSize = fontSize_;
        style.bold = bold_;
        if (style.fontPath.empty())
            logOnce("font not found: \"" + fontFile_ + "\"");
        else
            drawn = gs->renderText(style, text_, image);
    }
    // On failure the old picture goes too, so the label never shows text that no longer matches
    // its settings.
    if (!drawn || image.width <= 0 || image.height <= 0) {
        picture_.reset();
        setContentSize(Size{});
        return;
    }
    // A fresh picture each time: whatever already took the old one (a render target's upload)
    // keeps it unchanged.
    auto tex = std::make_shared<Texture>();
    tex->name = "<label>";
    tex->width = image.width;
    tex->height = image.height;
    tex->pixels = std::make_shared<std::vector<unsigned char>>(std::move(image.rgba));
    // Counts on from the picture being replaced; after a failed drawing there is none, and it
    // starts at 1 again.
    tex->revision = picture_ ? picture_->revision + 1 : 1;
    picture_ = std::move(tex);
    setContentSize({static_cast<float>(picture_->width), static_cast<float>(picture_->height)});
}

void Label::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!picture_ || getOpacity() == 0) return;
    const Affine& m = nodeToWorld;
    const Size s = getContentSize();
    auto quad = [&](Vec2 off, Color4B c) {
        // Local y points up but the picture's rows run from the top, so the bottom corners take v
        // = 1 and the top ones v = 0.
        const Vec2 bl = m.apply(off), br = m.apply({off.x + s.width, off.y});
        const Vec2 tl = m.apply({off.x, off.y + s.height}), tr = m.apply({off.x + s.width, off.y + s.height});
        const DrawVertex v[6] = {{bl, c, {0.f, 1.f}}, {br, c, {1.f, 1.f}}, {tl, c, {0.f, 0.f}},
                                 {tl, c, {0.f, 0.f}}, {br, c, {1.f, 1.f}}, {tr, c, {1.f, 0.f}}};
        ctx.drawTriangles(picture_.get(), v, 6, BlendMode::Alpha);
    };
    if (shadow_) {
        const uint8_t a = mul(shadowColor_.a, getOpacity());
        // A faint shadow can round away: alpha 1 at opacity 127 gives 254 / 255 = 0, and the quad
        // is skipped.
        if (a > 0) quad(shadowOffset_, Color4B{shadowColor_.r, shadowColor_.g, shadowColor_.b, a});
    }
    const Color3B c = getColor();
    const uint8_t a = mul(textColor_.a, getOpacity());
    if (a > 0) quad({0.f, 0.f}, Color4B{mul(textColor_.r, c.r), mul(textColor_.g, c.g), mul(textColor_.b, c.b), a});
}

}  // namespace eng
