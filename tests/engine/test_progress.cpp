// Bar progress displays: the shown part of the picture, drawing, and the progress from-to action.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using drawtest::DrawTest;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::near;
using eng::ProgressFromTo;
using eng::ProgressTimer;
using eng::Rect;
using eng::Vec2;

namespace {

class Bars : public DrawTest {
protected:
    // Makes a bar over a red 200 x 100 picture. It is not added to a scene, so tests that draw
    // must do that themselves.
    ProgressTimer* bar(Vec2 mid, Vec2 rate, float p) {
        ProgressTimer* b = ProgressTimer::create(solid("fill.png", 200, 100, kRed));
        b->setMidpoint(mid);
        b->setBarChangeRate(rate);
        b->setPercentage(p);
        return b;
    }
};

// The wanted rectangles follow one rule on each axis: the shown share is 1 - rate + rate * p /
// 100, and the hidden rest is split by the midpoint. From the right at 25 %, the width is 50 and
// the left edge 1 * (200 - 50) = 150. At half rate and 0 %, half the width still shows.
TEST_F(Bars, ShownPartFollowsMidpointRateAndPercentage) {
    struct Case {
        const char* name;
        Vec2 mid, rate;
        float p;
        // The origin is at the bottom left, so 40 % from the top starts at y = 60.
        Rect want;  // of the 200 x 100 picture
    };
    const Case cases[] = {
        {"from the bottom, 30 %", {1, 0}, {0, 1}, 30, {0, 0, 200, 30}},
        {"from the left, 25 %", {0, 0}, {1, 0}, 25, {0, 0, 50, 100}},
        {"from the left (midpoint y 1)", {0, 1}, {1, 0}, 50, {0, 0, 100, 100}},
        {"from the right", {1, 1}, {1, 0}, 25, {150, 0, 50, 100}},
        {"from the top", {0, 1}, {0, 1}, 40, {0, 60, 200, 40}},
        {"from the middle outwards", {0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 100}},
        {"both axes", {0, 0}, {1, 1}, 50, {0, 0, 100, 50}},
        {"full", {1, 0}, {0, 1}, 100, {0, 0, 200, 100}},
        {"empty", {1, 0}, {0, 1}, 0, {0, 0, 200, 0}},
        {"above 100 draws as 100", {0, 0}, {1, 0}, 250, {0, 0, 200, 100}},
        {"below 0 draws as 0", {0, 0}, {1, 0}, -20, {0, 0, 0, 100}},
        {"NaN draws as 0", {0, 0}, {1, 0}, std::nanf(""), {0, 0, 0, 100}},
        {"rate 0 shows all", {0, 0}, {0, 0}, 10, {0, 0, 200, 100}},
        {"half rate", {0, 0}, {0.5f, 0}, 0, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        ProgressTimer* b = bar(c.mid, c.rate, c.p);
        const Rect r = b->shownRect();
        EXPECT_NEAR(r.minX(), c.want.minX(), 1e-3) << c.name;
        EXPECT_NEAR(r.minY(), c.want.minY(), 1e-3) << c.name;
        EXPECT_NEAR(r.size.width, c.want.size.width, 1e-3) << c.name;
        EXPECT_NEAR(r.size.height, c.want.size.height, 1e-3) << c.name;
        // NaN never equals itself, so it cannot be compared this way. The other values must read
        // back unclamped: 250 stays 250 although it shows as 100.
        if (!std::isnan(c.p)) {
            EXPECT_EQ(b->getPercentage(), c.p) << c.name << ": reads back what was set";
        }
    }
}

TEST_F(Bars, HasItsPicturesSizeAndCentreAnchorAndThePictureCanBeReplaced) {
    ProgressTimer* b = bar({0, 0}, {1, 0}, 33.3f);
    EXPECT_EQ(b->kind(), eng::NodeKind::Progress);
    EXPECT_EQ(b->getContentSize(), (eng::Size{200, 100}));
    EXPECT_EQ(b->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(b->getPercentage(), 33.3f);
    b->setTexture(solid("other.png", 64, 32, kGreen));
    EXPECT_EQ(b->getContentSize(), (eng::Size{64, 32}));
    EXPECT_EQ(b->getTextureName(), "other.png");
    eng::Sprite* s = eng::Sprite::create("fill.png");
    // The bar takes over the sprite's picture, and its name goes back from the green one to the
    // red one.
    b->setSprite(s);
    EXPECT_EQ(b->getTextureName(), "fill.png");
    EXPECT_EQ(ProgressTimer::create(s)->getContentSize(), (eng::Size{200, 100}));
    // A picture that cannot be found leaves the bar with no size; it does not keep the size of the
    // one before.
    b->setTexture("missing.png");
    EXPECT_EQ(b->getContentSize(), eng::Size{});
}

TEST_F(Bars, ABarAtFiftyPercentShowsHalf) {
    // Green beneath the red bar makes the hidden half readable as a colour of its own.
    scene->addChild(eng::LayerColor::create(kGreen), -1);
    struct Case {
        const char* name;
        Vec2 mid, rate;
        Vec2 shown, hidden;  // design points
    };
    // The bar is 200 x 100 at (384, 512) scaled 2: it covers 184..584 x 412..612.
    const Case cases[] = {
        {"from the left", {0, 0}, {1, 0}, {250, 512}, {520, 512}},
        {"from the bottom", {1, 0}, {0, 1}, {384, 440}, {384, 590}},
        {"from the right", {1, 0}, {1, 0}, {520, 512}, {250, 512}},
    };
    // At 50 % the edge runs through the bar's centre, at x = 384 or y = 512, and the two points of
    // each case lie on either side of it.
    for (const Case& c : cases) {
        ProgressTimer* b = bar(c.mid, c.rate, 50);
        b->setPosition(384, 512);
        b->setScale(2.f);
        scene->addChild(b);
        draw();
        EXPECT_TRUE(near(at(c.shown), kRed)) << c.name;
        EXPECT_TRUE(near(at(c.hidden), kGreen)) << c.name;
        // Opacity applies to the picture.
        b->setOpacity(128);
        // The frame has to be drawn again before reading, since the colours read above belong to
        // the opaque bar.
        draw();
        EXPECT_TRUE(near(at(c.shown), drawtest::over(kRed, kGreen, 128))) << c.name;
        // Without this the old bar would still be drawn along with the next one.
        b->removeFromParent();
    }
}

TEST(ProgressFromToAction, RunsLinearlyAndEndsExactlyOnItsTarget) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    // The bar has no picture at all, since the action changes only the percentage.
    ProgressTimer* b = ProgressTimer::create(eng::TexturePtr{});
    scene->addChild(b);
    b->setPercentage(10);
    // The arguments are duration, start and end. The bar stands at 10, yet the run goes from 0.1
    // to 0.3, so the start given to the action counts and not the current value.
    b->runAction(ProgressFromTo::create(0.3f, 0.1f, 0.3f));
    EXPECT_EQ(b->getNumberOfRunningActions(), 1);
    // Nine frames are half of the 0.3 seconds at 60 frames a second, hence 0.2, midway between the
    // two ends.
    h.frames(9);
    EXPECT_NEAR(b->getPercentage(), 0.2f, 1e-4);
    h.frames(9);
    // Compared without tolerance: the last step must land on the target itself, not on a sum of
    // rounded steps.
    EXPECT_EQ(b->getPercentage(), 0.3f) << "exactly the end value";
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);

    // The gym's "+2 over 0.3 s" from the current value, and downwards too.
    b->setPercentage(88);
    b->runAction(ProgressFromTo::create(0.3f, b->getPercentage(), b->getPercentage() + 2));
    h.advance(0.3);
    EXPECT_EQ(b->getPercentage(), 90.f);
    // Downwards from 100, although the bar stands at 90: after a quarter of the second 75 is left.
    b->runAction(ProgressFromTo::create(1.f, 100, 0));
    h.advance(0.25);
    EXPECT_NEAR(b->getPercentage(), 75.f, 0.01f);
    h.advance(0.75);
    EXPECT_EQ(b->getPercentage(), 0.f);

    // Inside a sequence; stopping leaves the value where it was.
    b->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), ProgressFromTo::create(1.f, 0, 100)));
    // Half a second goes to the delay, so the action is halfway and near 50. One frame is worth
    // about 1.7 points, which the tolerance of 2 allows for.
    h.advance(1.0);
    const float mid = b->getPercentage();
    EXPECT_NEAR(mid, 50.f, 2.f);
    b->stopAllActions();
    h.advance(1.0);
    EXPECT_EQ(b->getPercentage(), mid);

    // On a node that is not a bar it only takes its time.
    eng::Node* plain = eng::Node::create();
    scene->addChild(plain);
    // The action has no percentage to change here, but it must still count as running and end
    // after its 0.2 seconds, so that sequences keep their timing.
    plain->runAction(ProgressFromTo::create(0.2f, 0, 100));
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1);
    h.advance(0.2);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
}

}  // namespace
