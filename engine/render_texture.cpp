#include "engine/render_texture.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/director.h"
#include "engine/draw.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/image_decoder.h"

namespace eng {

namespace {
constexpr int kMaxSide = 16384;

uint8_t unitToByte(float v) {
    if (!(v > 0.f)) return 0;  // NaN too
    // Clamping first keeps the rounded value within a byte: 0.5 becomes 127.5 and rounds to 128,
    // and 7.0 becomes 255.
    return static_cast<uint8_t>(std::lround(std::min(v, 1.f) * 255.f));
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    std::string why = "the size must be positive";
    if (width <= 0 || height <= 0 || !pictureSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), &why)) {
        logFormat(LogLevel::Warn, "engine: render texture of %d x %d pixels refused: %s", width, height, why.c_str());
        return nullptr;
    }
    return make<RenderTexture>(width, height);
}

// The constructor clamps sizes itself because it can be called without going through create. The
// pixels start as zeros, which is transparent black.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({static_cast<float>(width_), static_cast<float>(height_)});
    picture_ = std::make_shared<Texture>();
    picture_->name = "<render texture>";
    picture_->width = width_;
    picture_->height = height_;
    picture_->pixels = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(width_) * height_ * 4, 0);
    picture_->revision = 1;
}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::begin(Color4B clearColour) {
    if (drawing_) return false;
    if (!target_) {
        GraphicsServices* gs = graphicsServices();
        if (gs) target_ = gs->createRenderTarget(width_, height_);
        if (!target_) {
            logFormat(LogLevel::Warn, "engine: no off-screen target for a %d x %d render texture", width_, height_);
            return false;
        }
    }
    ctx_ = &target_->begin(clearColour, Director::instance().getWinSize());
    drawing_ = true;
    return true;
}

bool RenderTexture::beginWithClear(float r, float g, float b, float a) {
    return begin(Color4B{unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)});
}

void RenderTexture::drawNode(Node* node) {
    if (!drawing_ || !node) return;
    const Node* parent = node->getParent();
    // visit applies the node's own transform, so it gets the parent's world transform; passing the
    // node's own would apply its position, scale and rotation twice.
    node->visit(*ctx_, parent ? parent->nodeToWorldTransform() : Affine::identity());
}

void RenderTexture::end() {
    if (!drawing_) return;
    target_->end(*picture_->pixels);
    // Code that writes the pixels must also raise the revision, as end and clear do, because the
    // texture object itself stays the same.
    ++picture_->revision;
    drawing_ = false;
    ctx_ = nullptr;
}

void RenderTexture::clear(Color4B c) {
    auto& px = *picture_->pixels;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    ++picture_->revision;
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    GraphicsServices* gs = graphicsServices();
    if (fileName.empty() || !gs) return false;
    return gs->writePng(files().writablePath() + fileName, picture_->pixels->data(), width_, height_);
}

Color4B RenderTexture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B{0, 0, 0, 0};
    // Rows are stored without padding, four bytes per pixel: in a picture 10 wide, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
    const unsigned char* p = picture_->pixels->data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

void RenderTexture::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (getOpacity() == 0) return;
    const Affine& m = nodeToWorld;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const Color3B c = getColor();
    const Color4B col{c.r, c.g, c.b, getOpacity()};
    // Row 0 of the picture is its top: upright on screen.
    const DrawVertex v[6] = {{m.apply({0.f, 0.f}), col, {0.f, 1.f}}, {m.apply({w, 0.f}), col, {1.f, 1.f}},
                             {m.apply({0.f, h}), col, {0.f, 0.f}},   {m.apply({0.f, h}), col, {0.f, 0.f}},
                             {m.apply({w, 0.f}), col, {1.f, 1.f}},   {m.apply({w, h}), col, {1.f, 0.f}}};
    ctx.drawTriangles(picture_.get(), v, 6, BlendMode::Alpha);
}

}  // namespace eng
