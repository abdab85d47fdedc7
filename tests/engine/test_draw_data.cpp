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

std::string num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// A quad as a line: "size WxH at TX,TY colour R,G,B,A uv U0,V0-U1,V1" and "additive" when so.
std::string describe(const eng::DrawQuad& q) {
    const eng::Color4B& c = q.color;
    return "size " + num(q.size.width) + "x" + num(q.size.height) + " at " + num(q.toWorld.tx) + "," +
           num(q.toWorld.ty) + " colour " + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
           std::to_string(c.b) + "," + std::to_string(c.a) + " uv " + num(q.uvTopLeft.x) + "," +
           num(q.uvTopLeft.y) + "-" + num(q.uvBottomRight.x) + "," + num(q.uvBottomRight.y) +
           (q.blend == eng::BlendMode::Alpha ? "" : " not alpha");
}

TEST(DrawData, AFrameIsTheDesignSizeThenQuadsInDrawingOrderThenItsEnd) {
    harness::Harness h({{1080.f, 2340.f}});  // a phone frame: the design size is still 768 x 1024
    eng::Scene* scene = eng::Scene::create();
    eng::LayerColor* shade = eng::LayerColor::create({10, 20, 30, 40}, 100.f, 50.f);
    shade->setPosition(5.f, 6.f);
    scene->addChild(shade, -1);
    eng::Sprite* button = eng::Sprite::create("ClosePopupButton.png");
    ASSERT_TRUE(button->getTexture()->valid());
    button->setAnchorPoint({0.f, 0.f});
    button->setPosition(100.f, 200.f);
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
    EXPECT_EQ(describe(drawer.quads[0]), "size 100x50 at 5,6 colour 10,20,30,40 uv 0,0-1,1");
    // Mirrored in x: the picture's right edge at the rectangle's left.
    const eng::TexturePtr& t = button->getTexture();
    EXPECT_EQ(describe(drawer.quads[1]),
              "size " + std::to_string(t->width) + "x" + std::to_string(t->height) + " at 100,200 colour 200,100,50,128 uv 1,0-0,1");
    EXPECT_EQ(drawer.quads[1].texture, t.get());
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
