// Render textures: drawing subtrees off screen, reading the picture back, PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using drawtest::DrawTest;
using drawtest::kBlue;
using drawtest::kClear;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::near;
using eng::Color4B;
using eng::RenderTexture;

namespace {

class RenderTextures : public DrawTest {
protected:
    // A layer holding a red sprite over the left half of the window and a hidden blue one over the
    // right half.
    eng::Layer* makeLayer() {
        // Each picture is 384 wide, half of the 768 x 1024 window, and is anchored at its lower
        // left corner so that its position is its edge.
        solid("half.png", 384, 1024, kRed);
        solid("other.png", 384, 1024, kBlue);
        eng::Layer* layer = eng::Layer::create();
        eng::Sprite* left = eng::Sprite::create("half.png");
        left->setAnchorPoint({0, 0});
        layer->addChild(left);
        hidden = eng::Sprite::create("other.png");
        hidden->setAnchorPoint({0, 0});
        hidden->setPosition(384, 0);
        hidden->setVisible(false);
        layer->addChild(hidden);
        scene->addChild(layer);
        return layer;
    }
    // Reads one pixel of a saved picture, with y counted from the top row, and reports the size
    // through w and hgt when they are given. If loading fails they stay untouched, and a caller
    // that started them at 0 sees its size checks fail.
    Color4B png(const std::filesystem::path& path, int x, int y, int* w = nullptr, int* hgt = nullptr) {
        SDL_Surface* img = IMG_Load(path.string().c_str());
        if (!img) return {1, 2, 3, 4};
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any byte order, which the
        // indexing of p relies on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(img);
        if (w) *w = rgba->w;
        if (hgt) *hgt = rgba->h;
        // Rows may be padded, hence the step by pitch and not by width times 4.
        const auto* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
        const Color4B c{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(rgba);
        return c;
    }
    eng::Sprite* hidden = nullptr;
};

TEST_F(RenderTextures, DrawASubtreeSkippingHiddenNodesAndSaveItAsPng) {
    eng::Layer* layer = makeLayer();
    RenderTexture* rt = RenderTexture::create(192, 256);  // twice the frame: the design maps onto it
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), (eng::Size{192, 256}));
    EXPECT_EQ(rt->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f}));
    ASSERT_TRUE(rt->begin(kClear));
    rt->drawNode(layer);
    rt->end();
    // Complete when end returns: left half red, right half still clear (the blue sprite is hidden).
    EXPECT_TRUE(near(rt->pixel(10, 128), kRed));
    EXPECT_TRUE(near(rt->pixel(180, 128), kClear));
    // The window is drawn at a quarter of its size, which puts the red edge at 384 / 4 = 96.
    // Pixels 95 and 97 lie on either side of it, in the first and the last row.
    EXPECT_TRUE(near(rt->pixel(95, 0), kRed));
    EXPECT_TRUE(near(rt->pixel(97, 255), kClear));

    ASSERT_TRUE(rt->saveToFile("capture.png"));
    const auto file = std::filesystem::path(eng::files().writablePath()) / "capture.png";
    int w = 0, hgt = 0;
    EXPECT_TRUE(near(png(file, 10, 128, &w, &hgt), kRed));
    EXPECT_EQ(w, 192);
    EXPECT_EQ(hgt, 256);
    EXPECT_TRUE(near(png(file, 180, 128), kClear));
    // Stricter than the samples above: the whole file must match pixel(), with no pixel differing.
    EXPECT_EQ(drawtest::differingPixels(drawtest::decodedPng(file), [rt](int x, int y) { return rt->pixel(x, y); }), 0);

    // Back in as a picture: a sprite of the saved file shows it.
    eng::files().addSearchPath(eng::files().writablePath());
    eng::Sprite* back = eng::Sprite::create("capture.png");
    EXPECT_EQ(back->getContentSize(), (eng::Size{192, 256}));
    back->setAnchorPoint({0, 0});
    back->setScale(4.f);  // 192 x 256 pixels over the 768 x 1024 window
    // With the original layer gone, only the saved picture can put red in the window.
    layer->removeFromParent();
    scene->addChild(back);
    draw();
    EXPECT_TRUE(near(at({100, 500}), kRed));
    EXPECT_TRUE(near(at({700, 500}), Color4B{0, 0, 0, 255}));
}

TEST_F(RenderTextures, WorldTransformsCountAndTheNodeShowsThePictureUpright) {
    eng::Layer* layer = makeLayer();
    layer->setPosition(192, 0);  // the red half moves right by a quarter of the window
    RenderTexture* rt = RenderTexture::create(96, 128);
    ASSERT_TRUE(rt->beginWithClear(0, 1, 0, 1));
    rt->drawNode(layer);
    rt->end();
    // The red half now spans 192 to 576 in the window, which is 24 to 72 at an eighth of the size:
    // pixel 40 is inside, 10 and 80 are outside.
    EXPECT_TRUE(near(rt->pixel(10, 64), kGreen));
    EXPECT_TRUE(near(rt->pixel(40, 64), kRed));
    EXPECT_TRUE(near(rt->pixel(80, 64), kGreen));

    // An upper-half marker: the node must not show the picture upside down.
    solid("top.png", 768, 512, kBlue);
    eng::Sprite* top = eng::Sprite::create("top.png");
    top->setAnchorPoint({0, 0});
    top->setPosition(0, 512);
    scene->addChild(top);
    // The second capture starts from a cleared texture, and nothing of the green and red picture
    // remains.
    ASSERT_TRUE(rt->begin(kClear));
    rt->drawNode(top);
    rt->end();
    layer->removeFromParent();
    top->removeFromParent();
    // The node is anchored at its middle, so the window's centre is the place that makes it cover
    // the window.
    rt->setPosition(384, 512);
    rt->setScale(8.f);  // 96 x 128 pixels over the whole window
    scene->addChild(rt);
    draw();
    EXPECT_TRUE(near(at({384, 900}), kBlue));
    EXPECT_TRUE(near(at({384, 100}), Color4B{0, 0, 0, 255}));
}

TEST_F(RenderTextures, HalfOpaqueDrawingReadsBackWithStraightAlpha) {
    solid("w.png", 768, 1024, {255, 128, 0, 255});
    eng::Sprite* s = eng::Sprite::create("w.png");
    s->setAnchorPoint({0, 0});
    s->setOpacity(128);
    scene->addChild(s);
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_TRUE(rt->begin(kClear));
    rt->drawNode(s);
    rt->end();
    // Straight alpha keeps red at 255 and puts the opacity in alpha alone. Colour multiplied by
    // alpha would read back as about 128 here.
    EXPECT_TRUE(near(rt->pixel(4, 4), Color4B{255, 128, 0, 128}, 4));
    // On a half-clear background the alphas combine: 128 + 255 x (1 - 128/255).
    ASSERT_TRUE(rt->begin({0, 0, 255, 128}));
    rt->drawNode(s);
    rt->end();
    const Color4B c = rt->pixel(4, 4);
    // The sum comes to 128 + 63 = 191. Divided by that alpha, red ends up near 170 and blue near
    // 85, well above the two limits below.
    EXPECT_NEAR(c.a, 128 + 128 * (255 - 128) / 255, 3);
    EXPECT_GT(c.r, 150);
    EXPECT_GT(c.b, 50);
}

TEST_F(RenderTextures, EmptyingTheTextureCacheBeforeTheCaptureLosesNothing) {
    eng::Layer* layer = makeLayer();
    // The sprites already exist at this point, so the capture depends on their keeping their
    // pictures without the cache.
    eng::textureCache().clear();
    RenderTexture* rt = RenderTexture::create(96, 128);
    ASSERT_TRUE(rt->begin(kClear));
    rt->drawNode(layer);
    rt->end();
    EXPECT_TRUE(near(rt->pixel(10, 64), kRed));
}

TEST_F(RenderTextures, ClearBeginEndRulesAndBadInput) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
    // Bounded by pixels as pictures are: 4096 x 4096 at most.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RenderTexture::create(16384, 16384), nullptr);
    EXPECT_EQ(RenderTexture::create(4097, 4096), nullptr);
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(refusals.begin(), refusals.end(), '\n'), 2) << refusals;
    EXPECT_NE(refusals.find("engine: render texture of 16384 x 16384 pixels refused"), std::string::npos) << refusals;
    EXPECT_NE(RenderTexture::create(4096, 4096), nullptr);

    eng::Layer* layer = makeLayer();
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->clear({10, 20, 30, 40});
    EXPECT_EQ(rt->pixel(3, 3), (Color4B{10, 20, 30, 40}));
    EXPECT_EQ(rt->pixel(16, 0), kClear);
    // Drawing outside begin/end does nothing; end without begin does nothing.
    rt->drawNode(layer);
    rt->end();
    EXPECT_EQ(rt->pixel(3, 3), (Color4B{10, 20, 30, 40}));
    ASSERT_TRUE(rt->begin(kClear));
    EXPECT_TRUE(rt->isDrawing());
    EXPECT_FALSE(rt->begin(kClear)) << "one drawing at a time";
    rt->drawNode(nullptr);
    rt->end();
    EXPECT_FALSE(rt->isDrawing());
    EXPECT_EQ(rt->pixel(3, 3), kClear);
    EXPECT_FALSE(rt->saveToFile(""));
    EXPECT_FALSE(rt->saveToFile("no such folder/x.png"));
    EXPECT_TRUE(rt->saveToFile("cleared.png"));
}

TEST(RenderTextureWithoutServices, CannotBeginOrSave) {
    harness::Harness h;
    // Creating a render texture works without graphics services; beginning to draw and saving are
    // what fail.
    eng::setGraphicsServices(nullptr);
    RenderTexture* rt = RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    EXPECT_FALSE(rt->begin(kRed));
    EXPECT_FALSE(rt->isDrawing());
    rt->end();
    EXPECT_FALSE(rt->saveToFile("x.png"));
    EXPECT_EQ(rt->pixel(0, 0), kClear);
}

}  // namespace
