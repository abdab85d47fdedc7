// The cold drink as a player sees it, probed in drawn frames: the background reaches the window's
// bottom rows, the frost shows through the shut freezer door while the freezer runs, and the soda
// in the bottle shows nothing past the bottle's right edge.
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/render_texture.h"
#include "tests/game/test_colddrink_fixture.h"

namespace {

using colddrinktest::ColdDrink;

// A drawn frame of a node (the running scene unless told), kept as its pixels, rows from the
// window's top.
struct Frame {
    int width = 0, height = 0;
    std::vector<eng::Color4B> pixels;

    static Frame of(eng::Node* node, eng::Color4B clear = {0, 0, 0, 255}) {
        const eng::Size win = eng::Director::instance().getWinSize();
        Frame f;
        f.width = static_cast<int>(win.width);
        f.height = static_cast<int>(win.height);
        eng::RenderTexture* picture = eng::RenderTexture::create(f.width, f.height);
        if (!picture || !picture->begin(clear)) return f;
        picture->drawNode(node);
        picture->end();
        f.pixels.reserve(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) f.pixels.push_back(picture->pixel(x, y));
        return f;
    }
    bool drawn() const { return !pixels.empty(); }
    eng::Color4B pixel(int x, int row) const {
        if (x < 0 || row < 0 || x >= width || row >= height) return {0, 0, 0, 0};
        return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // The pixel under a world point.
    eng::Color4B at(eng::Vec2 world) const {
        return pixel(static_cast<int>(world.x), static_cast<int>(static_cast<float>(height) - world.y));
    }
};

int brightness(eng::Color4B c) { return c.r + c.g + c.b; }
std::string text(eng::Color4B c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

TEST_F(ColdDrink, TheBackgroundCoversTheWindowsBottomRows) {
    openReady();
    const Frame frame = Frame::of(eng::Director::instance().getRunningScene());
    ASSERT_TRUE(frame.drawn());
    // Screen rows 1016..1020 of a 1024-high window, across its width, down to the black strip every
    // activity hangs 125 below its squeezed layer (its top at screen y 512 + (-125 - 512) x 0.8 = 2.4).
    for (int row = 1016; row <= 1020; ++row)
        for (int x : {2, 200, 384, 560, 765}) {
            const eng::Color4B c = frame.pixel(x, row);
            EXPECT_GT(brightness(c), 3 * 60) << "row " << row << ", x " << x << ": " << text(c);
        }
}

TEST_F(ColdDrink, TheFrostShowsThroughTheShutDoorWhileTheFreezerRuns) {
    openReady();
    playUpTo(Station::Freezer, 1, 2);
    trayIntoFreezer();
    h().advance(0.6);
    ASSERT_EQ(sprite("Soda_Freezer_Door_Close.png")->getLocalZOrder(), 2) << "the door lies over the frost";
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    // The door's middle (its window) and a point of its frame, on screen.
    const eng::Vec2 window = world(design(250, 486));
    const eng::Vec2 frameSide = world(design(250 + 112, 486));
    const Frame before = Frame::of(scene);
    pressFreezerButton();
    h().advance(0.5 + 9.0);  // nine of the ten seconds of frost
    const Frame during = Frame::of(scene);
    ASSERT_TRUE(before.drawn() && during.drawn());
    EXPECT_GT(brightness(during.at(window)), brightness(before.at(window)) + 60)
        << "before " << text(before.at(window)) << ", while freezing " << text(during.at(window));
    EXPECT_GT(brightness(during.at(window)), 3 * 215) << "white with frost: " << text(during.at(window));
    // The door itself is not frosted over: the frost lies behind it.
    EXPECT_EQ(text(during.at(frameSide)), text(before.at(frameSide)));
}

TEST_F(ColdDrink, TheBottleFillShowsNothingPastTheBottlesRightEdge) {
    openReady();
    playUpTo(Station::Machine, 4);
    ASSERT_GT(bottleFill()->getPercentage(), 99.f) << "the bottle is full";
    eng::Sprite* front = sprite("Soda_Blank_Bottol_2.png");
    // The bottle alone, on a see-through frame.
    const Frame frame = Frame::of(sodaBottle(), {0, 0, 0, 0});
    ASSERT_TRUE(frame.drawn());
    const eng::Rect box = harness::Harness::worldBox(front);
    int inside = 0;
    for (float y = box.minY() + 2; y < box.maxY() - 2; y += 6) {
        // Within the bottle's window, the soda shows.
        const eng::Color4B middle = frame.at(eng::Vec2{box.midX(), y});
        if (middle.a > 0) ++inside;
        // Right of the bottle's edge, nothing.
        for (float dx : {1.f, 2.f, 3.f}) {
            const eng::Color4B past = frame.at(eng::Vec2{box.maxX() + dx, y});
            EXPECT_EQ(past.a, 0) << "x " << box.maxX() + dx << ", y " << y << ": " << text(past);
        }
    }
    EXPECT_GT(inside, 20) << "the bottle and its soda are drawn";
}

}  // namespace
