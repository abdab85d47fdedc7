// What a drawing backend is handed: the design size, then plain quads and clips, never a node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "tests/harness/harness.h"

namespace {

// Notes every call a backend receives.
class RecordingDrawer final : public eng::FrameDrawer, public eng::DrawContext {
public:
    eng::DrawContext& beginFrame(eng::Size design) override {
        calls.push_back("begin " + std::to_string(int(design.width)) + "x" + std::to_string(int(design.height)));
        return *this;
    }
    void endFrame() override { calls.push_back("end"); }
    void drawQuad(const eng::DrawQuad& q) override {
        quads.push_back(q);
        calls.push_back("quad " + (q.texture ? q.texture->name : std::string("colour")));
    }
    void drawTriangles(const eng::Texture*, const eng::DrawVertex*, size_t count, eng::BlendMode) override {
        calls.push_back("triangles " + std::to_string(count));
    }
    void pushClip(const eng::Rect& r) override {
        calls.push_back("clip " + std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height)));
    }
    void popClip() override { calls.push_back("unclip"); }

    std::vector<std::string> calls;
    std::vector<eng::DrawQuad> quads;
};

TEST(DrawData, AFrameIsTheDesignSizeThenQuadsInDrawingOrderThenItsEnd) {
    harness::Harness h({{1080.f, 2340.f}});  // a phone frame: the design size is still 768 x 1024
    eng::Scene* scene = eng::Scene::create();
    eng::LayerColor* shade = eng::LayerColor::create({10, 20, 30, 40}, 100.f, 50.f);
    shade->setPosition(5.f, 6.f);
    scene->addChild(shade, -1);
    eng::Sprite* button = eng::Sprite::create("ClosePopupButton.png");
    ASSERT_TRUE(button->getTexture()->valid());
    button->setFlippedX(true);
    button->setColor({200, 100, 50});
    button->setOpacity(128);
    scene->addChild(button, 1);
    eng::Sprite* clear = eng::Sprite::create("ClosePopupButton.png");
    clear->setOpacity(0);  // nothing to see: not handed over
    scene->addChild(clear, 2);
    eng::Sprite* hidden = eng::Sprite::create("ClosePopupButton.png");
    hidden->setVisible(false);
    scene->addChild(hidden, 3);
    h.director().runWithScene(scene);
    RecordingDrawer drawer;
    h.director().setFrameDrawer(&drawer);
    h.frames(1);
    h.director().setFrameDrawer(nullptr);

    EXPECT_EQ(drawer.calls, (std::vector<std::string>{"begin 768x1024", "quad colour", "quad ClosePopupButton.png", "end"}));
    ASSERT_EQ(drawer.quads.size(), 2u);
    const eng::DrawQuad& rect = drawer.quads[0];
    EXPECT_EQ(rect.size.width, 100.f);
    EXPECT_EQ(rect.size.height, 50.f);
    EXPECT_EQ(rect.toWorld.tx, 5.f);
    EXPECT_EQ(rect.toWorld.ty, 6.f);
    EXPECT_EQ(rect.color.r, 10);
    EXPECT_EQ(rect.color.a, 40);
    const eng::DrawQuad& pic = drawer.quads[1];
    EXPECT_EQ(pic.size.width, static_cast<float>(button->getTexture()->width));
    EXPECT_EQ(pic.color.r, 200);
    EXPECT_EQ(pic.color.g, 100);
    EXPECT_EQ(pic.color.b, 50);
    EXPECT_EQ(pic.color.a, 128);
    // Mirrored in x: the picture's right edge at the rectangle's left.
    EXPECT_EQ(pic.uvTopLeft.x, 1.f);
    EXPECT_EQ(pic.uvBottomRight.x, 0.f);
    EXPECT_EQ(pic.uvTopLeft.y, 0.f);
    EXPECT_EQ(pic.uvBottomRight.y, 1.f);
    EXPECT_EQ(pic.blend, eng::BlendMode::Alpha);
}

TEST(DrawData, AScrollViewIsAClipAroundItsContent) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    eng::ScrollView* list = eng::ScrollView::create({300.f, 200.f});
    list->getContainer()->addChild(eng::LayerColor::create({255, 0, 0, 255}, 50.f, 50.f));
    scene->addChild(list);
    h.director().runWithScene(scene);
    RecordingDrawer drawer;
    h.director().setFrameDrawer(&drawer);
    h.frames(1);
    h.director().setFrameDrawer(nullptr);
    EXPECT_EQ(drawer.calls, (std::vector<std::string>{"begin 768x1024", "clip 300x200", "quad colour", "unclip", "end"}));
}

}  // namespace
