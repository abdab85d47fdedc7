// Kept frames on the headless canvas: a frame that changes nothing is not drawn and the frame
// (and a screenshot) keeps the last picture; a frame that changes a little is redrawn in its
// damaged tiles only, pixel for pixel what a whole redraw gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/draw.h"
#include "engine/texture.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

namespace {

using drawtest::kBlue;
using drawtest::kGreen;
using drawtest::kRed;

class KeptFrames : public drawtest::DrawTest {};

TEST_F(KeptFrames, AFrameThatChangesNothingIsNotDrawnAndTheFrameKeepsItsPicture) {
    eng::Sprite* s = eng::Sprite::create(solid("red.png", 8, 8, kRed));
    s->setScale(8.f);  // 64 x 64 design units: 8 x 8 frame pixels
    s->setPosition(384, 512);
    scene->addChild(s);
    draw();
    const auto first = canvas.frameStats();
    draw();
    draw();
    const auto after = canvas.frameStats();
    EXPECT_EQ(after.frames - first.frames, 2u);
    EXPECT_EQ(after.unchanged - first.unchanged, 2u);
    EXPECT_TRUE(drawtest::nearRgb(at({384, 512}), kRed, 0));
    EXPECT_TRUE(drawtest::nearRgb(at({100, 100}), drawtest::kBlack, 0));

    // A screenshot taken after frames that drew nothing reads the last picture.
    const std::filesystem::path shot = h.dataDir() / "kept.png";
    ASSERT_TRUE(canvas.screenshot(shot.string()));
    const eng::DecodedImage image = drawtest::decodedPng(shot);
    ASSERT_EQ(image.width, 96);
    const unsigned char* centre = &image.rgba[(64u * 96u + 48u) * 4u];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);

    // A change after the skipped frames is drawn.
    s->setVisible(false);
    draw();
    EXPECT_TRUE(drawtest::nearRgb(at({384, 512}), drawtest::kBlack, 0));
}

TEST_F(KeptFrames, AMovingSpriteRedrawsOnlyItsTilesAndMatchesAWholeRedraw) {
    if (canvas.rendererName() != "software") GTEST_SKIP() << "redrawing in part is the software renderer's";
    canvas.setDamageCheck(true);
    eng::Sprite* back = eng::Sprite::create(drawtest::DrawTest::quadrants("back.png", 4, 4, kBlue, kGreen, kGreen, kBlue));
    back->setScale(192.f, 256.f);  // the whole design, stretched
    back->setPosition(384, 512);
    scene->addChild(back);
    eng::Sprite* s = eng::Sprite::create(solid("red.png", 8, 8, kRed));
    s->setScale(4.5f);
    s->setOpacity(200);
    s->setRotation(10.f);
    s->setPosition(100.5f, 700.25f);
    scene->addChild(s);
    draw();
    s->runAction(eng::MoveBy::create(0.5f, {499.5f, -400.25f}));  // 30 frames
    for (int i = 0; i < 30; ++i) draw();
    const auto stats = canvas.frameStats();
    EXPECT_EQ(stats.frames, 31u);
    EXPECT_EQ(stats.checked, 31u);
    EXPECT_EQ(stats.differing, 0u) << "first at frame " << stats.firstDiffering << ", by " << stats.largestDifference;
    EXPECT_GE(stats.partial, 29u);
    // The frame is 6 x 8 tiles of 16 pixels; a 36-unit sprite moving 21 units a frame touches a few.
    EXPECT_LE(stats.redrawnShare, 6.0 / 48.0);
    EXPECT_GT(stats.redrawnShare, 0.0);
    // Where it went, over the bottom-right quarter; where it was, the top-left quarter again.
    EXPECT_TRUE(drawtest::nearRgb(at({600.f, 300.f}), drawtest::over(kRed, kBlue, 200)));
    EXPECT_TRUE(drawtest::nearRgb(at({100.5f, 700.25f}), kBlue, 0));
}

TEST_F(KeptFrames, ARenderTextureWrittenAgainIsDrawnAgain) {
    eng::RenderTexture* rt = eng::RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->setScale(8.f);
    rt->setPosition(384, 512);
    scene->addChild(rt);
    ASSERT_TRUE(rt->begin(kRed));
    rt->end();
    draw();
    EXPECT_TRUE(drawtest::nearRgb(at({384, 512}), kRed, 0));
    ASSERT_TRUE(rt->begin(kGreen));
    rt->end();
    draw();
    EXPECT_EQ(canvas.frameStats().unchanged, 0u);
    EXPECT_TRUE(drawtest::nearRgb(at({384, 512}), kGreen, 0));
}

// A picture with many texels per frame pixel, in four colours.
std::shared_ptr<eng::Texture> checkered(int size) {
    auto t = std::make_shared<eng::Texture>();
    t->width = t->height = size;
    t->pixels = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &(*t->pixels)[static_cast<size_t>((y * size + x) * 4)];
            p[0] = static_cast<unsigned char>(x * 255 / size);
            p[1] = static_cast<unsigned char>(y * 255 / size);
            p[2] = static_cast<unsigned char>(((x / 3 + y / 3) % 2) * 255);
            p[3] = 255;
        }
    return t;
}

eng::DrawQuad quad(const eng::Texture* tex, float x, float y, float w, float h) {
    eng::DrawQuad q;
    q.texture = tex;
    q.toWorld = eng::Affine{1.f, 0.f, 0.f, 1.f, x, y};
    q.size = {w, h};
    return q;
}

// A stretched picture cut by a clip (a scroll view's item half out of view), and a sprite moving
// past it: the rectangles redrawn take the cut picture in whole, where SDL would otherwise stretch
// it whole in the part and narrowed at the clip in the whole frame.
TEST_F(KeptFrames, APictureCutByAClipIsRedrawnAsTheWholeFrameDrawsIt) {
    if (canvas.rendererName() != "software") GTEST_SKIP() << "redrawing in part is the software renderer's";
    canvas.setDamageCheck(true);
    const auto back = checkered(37), item = checkered(29), dot = checkered(5);
    eng::FrameDrawer& drawer = *canvas.drawer();
    for (int f = 0; f < 24; ++f) {
        eng::DrawContext& ctx = drawer.beginFrame({768.f, 1024.f});
        ctx.drawQuad(quad(back.get(), 0.f, 0.f, 768.f, 1024.f));
        ctx.pushClip({403.f, 301.f, 250.f, 402.f});
        // Scrolled up by a fraction of a pixel each frame, cut at the clip's top.
        ctx.drawQuad(quad(item.get(), 420.f, 600.f + static_cast<float>(f) * 1.37f, 201.f, 203.f));
        ctx.popClip();
        ctx.drawQuad(quad(dot.get(), 300.f + static_cast<float>(f) * 7.f, 680.f, 43.f, 41.f));
        drawer.endFrame();
    }
    const auto stats = canvas.frameStats();
    EXPECT_EQ(stats.checked, 24u);
    EXPECT_GE(stats.partial, 23u);
    EXPECT_EQ(stats.differing, 0u) << "first at frame " << stats.firstDiffering << ", by " << stats.largestDifference;
}

// Tracking off: every frame is drawn, as before.
TEST_F(KeptFrames, WithoutTrackingEveryFrameIsDrawn) {
    canvas.setChangeTracking(false);
    scene->addChild(eng::Sprite::create(solid("red.png", 8, 8, kRed)));
    for (int i = 0; i < 3; ++i) draw();
    const auto stats = canvas.frameStats();
    EXPECT_EQ(stats.frames, 3u);
    EXPECT_EQ(stats.unchanged, 0u);
    EXPECT_EQ(stats.partial, 0u);
}

}  // namespace
