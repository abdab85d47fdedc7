// A whole test scene drawn headless and written as a screenshot: sprites, a label and particles.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/label.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using drawtest::DrawTest;
using eng::Color4B;

namespace {

// Draws one complete scene off-screen, saves it as a PNG and reads the file back, so drawing and
// the screenshot path are checked together. The fixture supplies the harness, the canvas and a
// running scene; the test adds its nodes, runs frames and then probes points of the saved picture.
// Probes are given in design units and turned into frame pixels at 8 units per pixel.
class TestScene : public DrawTest {};

TEST_F(TestScene, SpritesALabelAndParticlesLandInTheScreenshot) {
    solid("back.png", 768, 1024, {40, 40, 120, 255});
    solid("star.png", 128, 128, {255, 220, 0, 255});
    eng::Sprite* back = eng::Sprite::create("back.png");
    back->setPosition(384, 512);
    scene->addChild(back, -1);
    eng::Sprite* star = eng::Sprite::create("star.png");
    star->setPosition(200, 800);
    star->setRotation(30.f);
    scene->addChild(star);

    const char* font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    // A missing font stops the test here with a clear cause, before it could show up as missing
    // white pixels.
    ASSERT_TRUE(std::filesystem::exists(font));
    eng::Label* label = eng::Label::create("Velvetora", font, 120);
    label->setTextColor({255, 255, 255});
    label->setPosition(384, 512);
    scene->addChild(label);

    // Plain red squares, many at once, with no motion: they pile up around (600, 200).
    eng::ParticleDefinition def;
    def.maxParticles = 50;
    def.lifespan = 10.f;
    def.startSize = 64.f;
    def.startColor = {1.f, 0.f, 0.f, 1.f};
    def.finishColor = {1.f, 0.f, 0.f, 1.f};
    def.sourcePositionVar = {40.f, 40.f};
    eng::ParticleSystem* ps = eng::ParticleSystem::createWithDefinition(def);
    ps->setPosition(600, 200);
    scene->addChild(ps);
    h.frames(30);
    ASSERT_GT(ps->getParticleCount(), 0u);

    const auto shot = h.dataDir() / "scene.png";
    ASSERT_TRUE(canvas.screenshot(shot.string()));
    SDL_Surface* img = IMG_Load(shot.string().c_str());
    ASSERT_NE(img, nullptr);
    // After conversion the bytes of a pixel lie in memory as R, G, B, A, whatever format the
    // loader chose, and px relies on that.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    ASSERT_NE(rgba, nullptr);
    auto px = [&](eng::Vec2 design) {
        // The y axis flips between design and picture: (200, 800) becomes column 200 / 8 = 25 and
        // row (1024 - 800) / 8 = 28.
        const int x = static_cast<int>(design.x / 8), y = static_cast<int>((1024 - design.y) / 8);
        const auto* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color4B{p[0], p[1], p[2], 255};
    };
    EXPECT_TRUE(drawtest::near(px({200, 800}), {255, 220, 0, 255}));
    EXPECT_TRUE(drawtest::near(px({60, 60}), {40, 40, 120, 255}));
    EXPECT_TRUE(drawtest::near(px({600, 200}), {255, 0, 0, 255}));
    // Somewhere across the label's middle row the text is white.
    const eng::Rect box = label->getBoundingBox();
    // Red and blue must both exceed 200, which rules out the yellow star, the red squares and the
    // dark blue background. A step of 8 units moves on by one frame pixel.
    int white = 0;
    for (float x = box.minX(); x < box.maxX(); x += 8)
        if (px({x, box.midY()}).b > 200 && px({x, box.midY()}).r > 200) ++white;
    EXPECT_GT(white, 3);
    SDL_FreeSurface(rgba);
}

}  // namespace
