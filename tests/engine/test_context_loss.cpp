// The GLES2 renderer's context lost and made again in the middle of a scene (a phone pauses the
// app and destroys its GL context): the next frame looks as the one before the loss, every picture
// and render target made again from the pixels in memory, none read from its file again.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using drawtest::kBlue;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::kWhite;

namespace {

class ContextLoss : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (canvas.rendererName() != "gles2") GTEST_SKIP() << "only the GLES2 renderer has a context to lose";
    }
    std::vector<eng::Color4B> frame() {
        std::vector<eng::Color4B> px;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 96; ++x) px.push_back(canvas.pixel(x, y));
        return px;
    }
};

TEST_F(ContextLoss, TheNextFrameLooksAsTheLastOneDidWithoutReadingAPictureAgain) {
    scene->addChild(eng::LayerColor::create(kGreen), -100);
    quadrants("four.png", 64, 64, kRed, kBlue, kWhite, kGreen);
    eng::Sprite* tilted = eng::Sprite::create("four.png");
    tilted->setPosition(300, 600);
    tilted->setScale(3.f);
    tilted->setRotation(30.f);
    tilted->setOpacity(180);
    scene->addChild(tilted);
    // A render texture holding a red square, shown at the bottom right.
    solid("square.png", 384, 512, kRed);
    eng::Sprite* square = eng::Sprite::create("square.png");
    square->setPosition(384, 512);
    eng::RenderTexture* rt = eng::RenderTexture::create(96, 128);
    ASSERT_TRUE(rt->begin(eng::Color4B{0, 0, 255, 255}));
    rt->drawNode(square);
    rt->end();
    rt->setScale(2.f);
    rt->setPosition(600, 200);
    scene->addChild(rt);
    draw();
    const std::vector<eng::Color4B> before = frame();
    EXPECT_TRUE(drawtest::near(at({600, 200}), kRed));  // the render texture's centre
    EXPECT_TRUE(drawtest::near(at({690, 320}), kBlue));  // its cleared corner

    // The files go: whatever is drawn next comes from memory.
    std::filesystem::remove_all(pictures);
    ASSERT_TRUE(canvas.recreateContext()) << canvas.fallbackReason();
    draw();
    const std::vector<eng::Color4B> after = frame();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += !(after[i] == before[i]);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(drawtest::near(at({600, 200}), kRed));

    // A render texture drawn into after the loss works in the new context.
    ASSERT_TRUE(rt->begin(eng::Color4B{0, 255, 0, 255}));
    rt->end();
    draw();
    EXPECT_TRUE(drawtest::near(at({600, 200}), kGreen));
}

// Two GLES2 canvases, each in its own context, drawn in turn: each frame lands in its own canvas.
TEST(GpuPath, Gles2CanvasesDrawnInTurnEachKeepTheirOwnFrame) {
    eng::backends::HeadlessCanvas a({16, 16}, eng::backends::RendererChoice::Gles2);
    eng::backends::HeadlessCanvas b({16, 16}, eng::backends::RendererChoice::Gles2);
    if (!a.ok() || !b.ok()) {
        if (drawtest::gpuRequired()) FAIL() << "no GLES2 canvas: " << a.fallbackReason();
        GTEST_SKIP() << "no GLES2 canvas here: " << a.fallbackReason();
    }
    const auto fill = [](eng::backends::HeadlessCanvas& c, eng::Color4B colour) {
        eng::DrawContext& ctx = c.drawer()->beginFrame({16, 16});
        eng::DrawQuad q;
        q.size = {16, 16};
        q.color = colour;
        ctx.drawQuad(q);
        c.drawer()->endFrame();
    };
    fill(a, kRed);
    fill(b, kBlue);
    EXPECT_TRUE(drawtest::near(a.pixel(8, 8), kRed, 0));
    EXPECT_TRUE(drawtest::near(b.pixel(8, 8), kBlue, 0));
    fill(a, kGreen);
    EXPECT_TRUE(drawtest::near(b.pixel(8, 8), kBlue, 0));
    EXPECT_TRUE(drawtest::near(a.pixel(8, 8), kGreen, 0));
}

}  // namespace
