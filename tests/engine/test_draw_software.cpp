// The software renderer's ways round SDL's slow paths: pictures drawn from copies scaled (or
// turned) once their size holds, quads mostly beyond the frame cut, opacity 254 drawn as opaque.
// Whatever the way, the frame must look as SDL draws the same quads directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/sdl_renderer.h"
#include "engine/draw_list.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using drawtest::kGreen;
using drawtest::kRed;
using eng::Color4B;

namespace {

// A 192 x 256 frame: one frame pixel is 4 design units.
class SoftwareDrawing : public drawtest::DrawTest {
protected:
    SoftwareDrawing() : DrawTest(192.f, 256.f) {}
    void SetUp() override {
        DrawTest::SetUp();
        if (canvas.ok() && canvas.rendererName() != "software") GTEST_SKIP() << "the software renderer's own ways";
        // Every frame drawn whole, as a window draws: the ways round SDL are for frames drawn whole.
        canvas.setChangeTracking(false);
        scene->addChild(eng::LayerColor::create(kGreen), -100);
        // 64 x 64: an opaque centre in a half-transparent ramp.
        drawtest::writePng(pictures / "framed.png", 64, 64, [](int x, int y) {
            const bool inside = x >= 8 && x < 56 && y >= 8 && y < 56;
            return Color4B{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 200,
                           static_cast<uint8_t>(inside ? 255 : 60 + x + y)};
        });
    }
    eng::backends::SdlRenderer& renderer() {
        auto* tracker = dynamic_cast<eng::ChangeTracker*>(canvas.drawer());
        return dynamic_cast<eng::backends::SdlRenderer&>(tracker ? tracker->inner() : *canvas.drawer());
    }
    std::vector<Color4B> frame() {
        draw();
        std::vector<Color4B> px;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 192; ++x) px.push_back(canvas.pixel(x, y));
        return px;
    }
    // The largest difference of any channel between two frames.
    static int worst(const std::vector<Color4B>& a, const std::vector<Color4B>& b) {
        int w = 0;
        for (size_t i = 0; i < a.size(); ++i)
            w = std::max({w, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                          std::abs(a[i].a - b[i].a)});
        return w;
    }
    eng::Sprite* sprite(eng::Vec2 at, float scale, float degrees = 0.f) {
        eng::Sprite* s = eng::Sprite::create("framed.png");
        s->setPosition(at);
        s->setScale(scale);
        s->setRotation(degrees);
        scene->addChild(s);
        return s;
    }
};

TEST_F(SoftwareDrawing, ScaledPicturesComeFromACopyOnceTheirSizeHoldsAndLookTheSame) {
    struct Case {
        const char* what;
        uint8_t opacity;
        eng::Color4B tint;
    };
    const Case cases[] = {
        {"opaque: the centre unblended", 255, {255, 255, 255, 255}},
        {"half transparent", 128, {255, 255, 255, 255}},
        {"tinted", 255, {255, 120, 40, 255}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create(kGreen), -100);
        eng::Sprite* s = sprite({384, 512}, 7.f);  // 112 x 112 frame pixels
        s->setOpacity(c.opacity);
        s->setColor({c.tint.r, c.tint.g, c.tint.b});
        const std::vector<Color4B> first = frame();  // drawn by SDL's stretch
        const std::vector<Color4B> copied = frame();
        EXPECT_EQ(renderer().preparedCopyBytes(), 112u * 112u * 4u) << c.what;
        EXPECT_EQ(worst(first, copied), 0) << c.what;
        EXPECT_EQ(worst(copied, frame()), 0) << c.what;
    }
}

TEST_F(SoftwareDrawing, ANewSizeDropsTheCopyAtTheOldOne) {
    eng::Sprite* s = sprite({384, 512}, 7.f);
    frame();
    frame();
    EXPECT_EQ(renderer().preparedCopyBytes(), 112u * 112u * 4u);
    s->setScale(6.f);  // 96 x 96
    const std::vector<Color4B> first = frame();
    EXPECT_EQ(renderer().preparedCopyBytes(), 0u);
    EXPECT_EQ(worst(first, frame()), 0);
    EXPECT_EQ(renderer().preparedCopyBytes(), 96u * 96u * 4u);
}

TEST_F(SoftwareDrawing, CopiesStayWithinTheirBudgetAndTheFrameIsUnchanged) {
    renderer().setPreparedCopyBudget(36864);  // room for four of the five
    eng::Sprite* firstShown = nullptr;
    for (int i = 0; i < 5; ++i) {  // five pictures, each drawn 48 x 48: 9216 bytes a copy
        const std::string name = "solid" + std::to_string(i) + ".png";
        solid(name, 64, 64, Color4B{static_cast<uint8_t>(50 * i), 90, 200, 180});
        eng::Sprite* s = eng::Sprite::create(name);
        s->setPosition(80.f + 150.f * static_cast<float>(i), 512.f);
        s->setScale(3.f);
        scene->addChild(s);
        if (!firstShown) firstShown = s;
    }
    const std::vector<Color4B> first = frame();
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(worst(first, frame()), 0) << "frame " << f;
        EXPECT_LE(renderer().preparedCopyBytes(), 36864u);
    }
    // Four copies made, two a frame (half the budget), and kept: the fifth picture, drawn
    // as ever, takes the place of none of them while they are all drawn.
    EXPECT_EQ(renderer().preparedCopyBytes(), 36864u);
    // Once one is no longer drawn, the fifth takes its place, and the frame still looks the same
    // as SDL draws it.
    firstShown->setVisible(false);
    const std::vector<Color4B> fourShown = frame();
    for (int f = 0; f < 3; ++f) EXPECT_EQ(worst(fourShown, frame()), 0) << "frame " << f;
    EXPECT_EQ(renderer().preparedCopyBytes(), 36864u);
}

TEST_F(SoftwareDrawing, Opacity254DrawsAsOpaque) {
    solid("red.png", 16, 16, kRed);
    eng::Sprite* marked = eng::Sprite::create("red.png");
    marked->setPosition(200, 512);
    marked->setOpacity(254);
    scene->addChild(marked);
    eng::Sprite* ramp = sprite({550, 512}, 2.f);
    ramp->setOpacity(254);
    const std::vector<Color4B> at254 = frame();
    EXPECT_EQ(at({200, 512}), (Color4B{255, 0, 0, 255}));
    marked->setOpacity(255);
    ramp->setOpacity(255);
    EXPECT_EQ(worst(at254, frame()), 0);
}

TEST_F(SoftwareDrawing, SlightlyTurnedPicturesComeFromACopyCloseToSdlsOwnDrawing) {
    for (float degrees : {3.f, -8.f, 20.f}) {
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create(kGreen), -100);
        sprite({384, 512}, 5.f, degrees);
        const std::vector<Color4B> first = frame();  // SDL's triangles
        const std::vector<Color4B> copied = frame();
        EXPECT_GT(renderer().preparedCopyBytes(), 0u) << degrees;
        EXPECT_LE(worst(first, copied), 4) << degrees;
    }
}

TEST_F(SoftwareDrawing, QuadsMostlyBeyondTheFrameAreCutCloseToHowTheyLookWhole) {
    // A smooth ramp, zoomed as the level map zooms: most of it lies beyond the frame's edges.
    drawtest::writePng(pictures / "ramp.png", 64, 64, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 128, static_cast<uint8_t>(120 + x * 2)};
    });
    for (eng::Vec2 centre : {eng::Vec2{384, 512}, eng::Vec2{100, 900}, eng::Vec2{700, 40}}) {
        scene->removeAllChildren();
        scene->addChild(eng::LayerColor::create(kGreen), -100);
        eng::Sprite* s = eng::Sprite::create("ramp.png");
        s->setPosition(centre);
        s->setScale(40.f);
        scene->addChild(s);
        renderer().setGeometryClipping(true);
        const std::vector<Color4B> cut = frame();
        renderer().setGeometryClipping(false);
        const std::vector<Color4B> whole = frame();
        EXPECT_LE(worst(cut, whole), 2) << centre.x << ", " << centre.y;
    }
}

}  // namespace
