// Scroll views: offsets within bounds, animated offsets, drag scrolling, clipping.
#include <gtest/gtest.h>

#include "engine/events.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "tests/engine/test_draw_support.h"

using eng::ScrollView;
using eng::Size;
using eng::Vec2;

namespace {

using Dir = ScrollView::Direction;

// A 200 x 300 view at (100, 50) onto content of 180 x 1700, as the side panels use it.
ScrollView* sidePanel(eng::Node* parent) {
    ScrollView* sv = ScrollView::create({200, 300});
    sv->setDirection(Dir::Vertical);
    sv->setContentSize({180, 1700});
    sv->setPosition(100, 50);
    parent->addChild(sv);
    return sv;
}

TEST(ScrollView, IsPlacedLikeALayerAndHoldsItsViewRectangle) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    ScrollView* sv = sidePanel(scene);
    EXPECT_EQ(sv->kind(), eng::NodeKind::ScrollView);
    EXPECT_EQ(sv->getViewSize(), (Size{200, 300}));
    EXPECT_EQ(sv->getContentSize(), (Size{180, 1700}));
    EXPECT_EQ(sv->getContainer()->getContentSize(), (Size{180, 1700}));
    EXPECT_EQ(sv->getBoundingBox(), (eng::Rect{100, 50, 200, 300}));
    // Scaled about the view's centre.
    sv->setScale(0.5f);
    EXPECT_EQ(sv->getBoundingBox(), (eng::Rect{150, 125, 100, 150}));
    sv->setScale(1.f);
    // A point in content coordinates is the point in the scroll view's space minus the offset.
    sv->setContentOffset({0, -(1700.f - 300.f)});
    const Vec2 inView = sv->convertToNodeSpace({150, 100});
    const Vec2 inContent = inView - sv->getContentOffset();
    EXPECT_EQ(sv->getContainer()->convertToNodeSpace({150, 100}), inContent);
}

TEST(ScrollView, OffsetsStayWithinBoundsOnTheScrollingAxesOnly) {
    harness::Harness h;
    ScrollView* sv = ScrollView::create({200, 300});
    sv->setContentSize({500, 1000});
    struct Case {
        Dir dir;
        Vec2 asked, want;
    };
    const Case cases[] = {
        {Dir::Vertical, {0, -300}, {0, -300}},
        {Dir::Vertical, {0, -5000}, {0, 300 - 1000}},
        {Dir::Vertical, {0, 40}, {0, 0}},
        {Dir::Vertical, {-9999, 40}, {-9999, 0}},  // x does not scroll: kept as given
        {Dir::Horizontal, {-400, 55}, {200 - 500, 55}},
        {Dir::Horizontal, {10, -9999}, {0, -9999}},
        {Dir::Both, {-9999, 9999}, {200 - 500, 0}},
        {Dir::None, {1234, -5678}, {1234, -5678}},
    };
    for (const Case& c : cases) {
        sv->setDirection(c.dir);
        sv->setContentOffset(c.asked);
        EXPECT_EQ(sv->getContentOffset(), c.want) << static_cast<int>(c.dir) << " " << c.asked.x << "," << c.asked.y;
    }
    // Content smaller than the view: its top meets the view's top.
    sv->setDirection(Dir::Vertical);
    sv->setContentSize({100, 100});
    sv->setContentOffset({0, -50});
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, 200}));
    // Nonsense is ignored.
    sv->setContentOffset({std::nanf(""), 0});
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, 200}));
}

TEST(ScrollView, AnimatedOffsetMovesLinearlyAndALaterChangeCancelsIt) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    ScrollView* sv = sidePanel(scene);
    sv->setContentOffset({0, -1400});
    sv->setContentOffsetInDuration({0, -400}, 1.f);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1400})) << "the call returns at once";
    EXPECT_TRUE(sv->isAnimatingOffset());
    h.frames(30);
    EXPECT_NEAR(sv->getContentOffset().y, -900.f, 1.f);
    h.frames(30);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -400}));
    EXPECT_FALSE(sv->isAnimatingOffset());
    h.frames(5);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -400}));

    // The target is kept within bounds, and a change at once cancels the animation.
    sv->setContentOffsetInDuration({0, -99999}, 0.5f);
    h.frames(10);
    sv->setContentOffset({0, -100});
    h.frames(60);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -100}));
    // A newer animation replaces the older one.
    sv->setContentOffsetInDuration({0, -1400}, 1.f);
    h.frames(10);
    sv->setContentOffsetInDuration({0, 0}, 0.5f);
    h.frames(60);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, 0}));
    // Durations that are not positive set the offset at once.
    for (float d : {0.f, -1.f, std::nanf("")}) {
        sv->setContentOffsetInDuration({0, -700}, d);
        EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -700})) << d;
        EXPECT_FALSE(sv->isAnimatingOffset());
        sv->setContentOffset({0, 0});
    }
}

class Dragging : public ::testing::Test {
protected:
    Dragging() {
        scene = eng::Scene::create();
        h.director().runWithScene(scene);
        sv = sidePanel(scene);
        sv->setContentOffset({0, -1400});
        // Another listener on the scene sees every touch that begins.
        auto l = eng::TouchListener::create();
        l->onBegan = [this](const eng::Touch&) {
            ++othersBegan;
            return false;
        };
        scene->addTouchListener(l);
    }
    harness::Harness h;
    eng::Scene* scene = nullptr;
    ScrollView* sv = nullptr;
    int othersBegan = 0;
};

TEST_F(Dragging, DragsTheContentWithinBoundsWithoutInertiaAndNeverSwallows) {
    h.drag({200, 100}, {200, 350}, 0.25);
    EXPECT_NEAR(sv->getContentOffset().y, -1150.f, 0.05f);
    EXPECT_EQ(sv->getContentOffset().x, 0.f);
    EXPECT_EQ(othersBegan, 1);
    EXPECT_FALSE(sv->isDragging());
    const Vec2 released = sv->getContentOffset();
    h.frames(30);
    EXPECT_EQ(sv->getContentOffset(), released) << "no inertia";
    // Sideways movement does nothing on a vertical view; dragging past the end stops there.
    h.drag({150, 300}, {250, -2000}, 0.2);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1400}));
    h.drag({150, 100}, {150, 3000}, 0.2);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, 0}));
    EXPECT_EQ(othersBegan, 3);
}

TEST_F(Dragging, TouchesOutsideTheViewHiddenViewsAndTouchOffDoNotScroll) {
    h.drag({50, 100}, {50, 350}, 0.2);  // begins left of the view
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1400}));
    sv->setVisible(false);
    h.drag({200, 100}, {200, 350}, 0.2);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1400}));
    sv->setVisible(true);
    sv->setTouchEnabled(false);
    h.drag({200, 100}, {200, 350}, 0.2);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1400}));
    EXPECT_EQ(othersBegan, 3);
    // Switching touch off during a drag stops it.
    sv->setTouchEnabled(true);
    h.down({200, 100});
    h.frames(1);
    h.move({200, 150});
    h.frames(1);
    sv->setTouchEnabled(false);
    h.move({200, 250});
    h.up({200, 250});
    h.frames(1);
    EXPECT_EQ(sv->getContentOffset(), (Vec2{0, -1350}));
}

TEST_F(Dragging, ADragCancelsAnAnimationAndOnlyOneFingerDrags) {
    sv->setContentOffsetInDuration({0, 0}, 2.f);
    h.down({200, 100});
    h.frames(2);
    const float started = sv->getContentOffset().y;
    EXPECT_GT(started, -1400.f) << "animating";
    h.move({200, 110});
    h.frames(1);
    h.up({200, 110});
    h.frames(120);
    EXPECT_NEAR(sv->getContentOffset().y, started + 10.f, 0.01f);
    // A second finger while the first drags moves nothing.
    h.down({200, 100}, 1);
    h.down({220, 100}, 2);
    h.frames(1);
    h.move({220, 200}, 2);
    h.frames(1);
    h.move({200, 120}, 1);
    h.frames(1);
    h.up({220, 200}, 2);
    h.up({200, 120}, 1);
    h.frames(1);
    EXPECT_NEAR(sv->getContentOffset().y, started + 30.f, 0.01f);
}

class ScrollClip : public drawtest::DrawTest {};

TEST_F(ScrollClip, DrawingIsClippedToTheView) {
    using drawtest::kGreen;
    using drawtest::kRed;
    scene->addChild(eng::LayerColor::create(kGreen), -1);
    solid("tall.png", 512, 1024, kRed);
    ScrollView* sv = ScrollView::create({256, 256});
    sv->setPosition(256, 384);
    sv->setContentSize({512, 1024});
    eng::Sprite* content = eng::Sprite::create("tall.png");
    content->setAnchorPoint({0, 0});
    sv->getContainer()->addChild(content);
    scene->addChild(sv);
    sv->setContentOffset({0, -300});
    draw();
    EXPECT_TRUE(drawtest::near(at({384, 512}), kRed));
    EXPECT_TRUE(drawtest::near(at({600, 512}), kGreen)) << "right of the view: clipped";
    EXPECT_TRUE(drawtest::near(at({384, 700}), kGreen)) << "above the view: clipped";
    EXPECT_TRUE(drawtest::near(at({384, 300}), kGreen)) << "below the view: clipped";
    // Something drawn after the scroll view is not clipped.
    solid("after.png", 64, 64, drawtest::kBlue);
    eng::Sprite* after = eng::Sprite::create("after.png");
    after->setPosition(700, 900);
    scene->addChild(after);
    // A view scrolled so that its content misses it shows the background.
    sv->setDirection(Dir::None);
    sv->setContentOffset({1000, 0});
    draw();
    EXPECT_TRUE(drawtest::near(at({384, 512}), kGreen));
    EXPECT_TRUE(drawtest::near(at({700, 900}), drawtest::kBlue));
    // A nested view clips to both rectangles.
    sv->setContentOffset({0, 0});
    ScrollView* inner = ScrollView::create({64, 600});
    inner->setPosition(32, 32);
    inner->setContentSize({600, 600});
    eng::LayerColor* fill = eng::LayerColor::create(drawtest::kBlue, 600, 600);
    inner->getContainer()->addChild(fill);
    content->addChild(inner);
    draw();
    EXPECT_TRUE(drawtest::near(at({256 + 64, 384 + 200}), drawtest::kBlue));
    EXPECT_TRUE(drawtest::near(at({256 + 200, 384 + 200}), kRed)) << "outside the inner view";
    EXPECT_TRUE(drawtest::near(at({256 + 64, 384 + 300}), kGreen)) << "inside the inner view, outside the outer";
}

}  // namespace
