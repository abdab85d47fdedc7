// Transforms, boxes, space conversion and the child order of nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/sprite.h"
#include "tests/harness/harness.h"

using eng::Node;
using eng::Rect;
using eng::Vec2;

namespace {

constexpr float kEps = 1e-3f;

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, kEps);
    EXPECT_NEAR(r.minY(), y, kEps);
    EXPECT_NEAR(r.size.width, w, kEps);
    EXPECT_NEAR(r.size.height, h, kEps);
}

// A node with a content size, as a sprite of that picture would have, without needing a file.
Node* box(float w, float h, Vec2 anchor = {0.5f, 0.5f}) {
    Node* n = Node::create();
    n->setContentSize({w, h});
    n->setAnchorPoint(anchor);
    return n;
}

struct TransformCase {
    const char* name;
    float rotation, scaleX, scaleY;
    Rect expected;  // box in the parent's space for a 100 x 50 node at (200, 300), centre anchor
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, BoundingBoxInParentSpace) {
    harness::Harness h;
    const TransformCase& c = GetParam();
    Node* n = box(100, 50);
    n->setPosition(200, 300);
    n->setRotation(c.rotation);
    n->setScale(c.scaleX, c.scaleY);
    const Rect r = n->getBoundingBox();
    expectRect(r, c.expected.minX(), c.expected.minY(), c.expected.size.width, c.expected.size.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(TransformCase{"plain", 0, 1, 1, {150, 275, 100, 50}},
                      TransformCase{"quarter_turn", 90, 1, 1, {175, 250, 50, 100}},
                      TransformCase{"negative_scale_mirrors_about_anchor", 0, -2, 1, {100, 275, 200, 50}},
                      TransformCase{"zero_scale_collapses", 0, 0, 1, {200, 275, 0, 50}},
                      TransformCase{"half_turn_keeps_box", 180, 1, 1, {150, 275, 100, 50}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Node, RotationIsClockwiseOnScreen) {
    harness::Harness h;
    Node* n = box(100, 0, {0.f, 0.f});
    n->setRotation(90);
    // The right end of a horizontal bar turned clockwise points down (y up).
    const Vec2 end = n->nodeToParentTransform().apply({100, 0});
    EXPECT_NEAR(end.x, 0, kEps);
    EXPECT_NEAR(end.y, -100, kEps);
}

TEST(Node, SkewFollowsTheShearFormula) {
    harness::Harness h;
    Node* n = box(10, 10, {0.f, 0.f});
    n->setSkewX(45);
    const Vec2 p = n->nodeToParentTransform().apply({0, 10});
    EXPECT_NEAR(p.x, 10, kEps);  // x' = x + y tan(45)
    EXPECT_NEAR(p.y, 10, kEps);
}

TEST(Node, LayerScalesAboutTheWindowCentre) {
    harness::Harness h;
    eng::Layer* layer = eng::Layer::create();
    EXPECT_EQ(layer->getContentSize(), eng::Size(768, 1024));
    layer->setScaleY(0.8f);
    // A point at y maps to 512 + (y - 512) x 0.8; the lower-left corner stays the position.
    for (float y : {0.f, 100.f, 512.f, 1024.f}) {
        EXPECT_NEAR(layer->convertToWorldSpace({10, y}).y, 512 + (y - 512) * 0.8f, kEps) << y;
        EXPECT_NEAR(layer->convertToWorldSpace({10, y}).x, 10, kEps);
    }
    layer->setPosition(100, 0);
    EXPECT_NEAR(layer->convertToWorldSpace({0, 512}).x, 100, kEps);
    layer->removeFromParent();
}

TEST(Node, NestedConversionRoundTrips) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    Node* a = box(200, 100);
    a->setPosition(300, 400);
    a->setRotation(30);
    a->setScale(1.5f, -0.5f);
    Node* b = box(40, 40, {0.f, 1.f});
    b->setPosition(20, 70);
    b->setRotation(-75);
    b->setSkewY(10);
    scene->addChild(a);
    a->addChild(b);
    scene->setScaleY(0.9f);  // the running scene's own scale counts
    for (Vec2 p : {Vec2{0, 0}, Vec2{13, -7}, Vec2{40, 40}}) {
        const Vec2 w = b->convertToWorldSpace(p);
        const Vec2 back = b->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // The world box and the chain agree at the anchor.
    const Vec2 anchorWorld = b->convertToWorldSpace({0, 40});
    const Vec2 expected = scene->nodeToParentTransform().apply(a->nodeToParentTransform().apply({20, 70}));
    EXPECT_NEAR(anchorWorld.x, expected.x, 1e-2f);
    EXPECT_NEAR(anchorWorld.y, expected.y, 1e-2f);
    h.director().runWithScene(scene);
}

TEST(Node, ZeroScaleChainGivesAPointInNoRectangle) {
    harness::Harness h;
    Node* parent = box(100, 100);
    parent->setScale(0);
    Node* child = box(10, 10);
    parent->addChild(child);
    const Vec2 p = child->convertToNodeSpace({50, 50});
    EXPECT_FALSE(Rect(-1e9f, -1e9f, 2e9f, 2e9f).containsPoint(p));
    EXPECT_FALSE(child->getWorldBoundingBox().containsPoint({50, 50}));
    parent->removeFromParent();
}

TEST(Rect, EdgesCountButEmptyRectanglesHoldNothing) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({0, 0}));
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    const Rect flat(0, 0, 0, 10);
    EXPECT_FALSE(flat.containsPoint({0, 5}));
    EXPECT_FALSE(flat.intersectsRect(r));
    EXPECT_FALSE(r.intersectsRect(flat));
    EXPECT_FALSE(r.containsPoint({std::nanf(""), 5}));
    // A rectangle placed at NaN (a finger square at a touch from nowhere) meets nothing.
    for (const Rect& odd : {Rect(std::nanf(""), 5, 10, 10), Rect(5, std::nanf(""), 10, 10),
                            Rect(std::numeric_limits<float>::infinity(), 5, 10, 10)}) {
        EXPECT_FALSE(r.intersectsRect(odd));
        EXPECT_FALSE(odd.intersectsRect(r));
    }
}

TEST(Node, ChildrenSortByZThenArrivalAndResortOnChange) {
    harness::Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, a, c}));
    a->setLocalZOrder(1);  // same z again: now the most recently added among equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));
    b->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, a, b}));
    c->setTag(7);
    a->setTag(7);
    EXPECT_EQ(parent->getChildByTag(7), c);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeFromParent();
}

// Removing children in any order, many of them (their places are reclaimed in bulk), keeps the
// others in z and arrival order; a removed child added again counts as the latest arrival.
TEST(Node, ChildrenLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    harness::Harness h;
    Node* parent = Node::create();
    std::vector<Node*> kids;
    for (int i = 0; i < 100; ++i) {
        kids.push_back(Node::create());
        parent->addChild(kids.back(), i % 3, i);
    }
    std::vector<Node*> expected;
    for (int z = 0; z < 3; ++z)
        for (int i = z; i < 100; i += 3)
            if (i % 4 == 1 || i == 99) expected.push_back(kids[i]);
    for (int i = 0; i < 100; ++i)
        if (i % 4 != 1 && i != 99) kids[i]->removeFromParent();
    EXPECT_EQ(parent->getChildrenCount(), expected.size());
    EXPECT_EQ(parent->getChildByTag(40), nullptr);
    EXPECT_EQ(parent->getChildByTag(41), kids[41]);
    EXPECT_EQ(parent->getChildren(), expected);

    kids[99]->removeFromParent();  // the last one
    kids[98]->removeFromParent();  // already gone: nothing happens
    parent->addChild(kids[40], 0);  // back, in the same frame: the latest with z 0
    expected.erase(std::find(expected.begin(), expected.end(), kids[99]));
    expected.insert(std::find_if(expected.begin(), expected.end(), [](Node* n) { return n->getLocalZOrder() > 0; }),
                    kids[40]);
    EXPECT_EQ(parent->getChildren(), expected);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(parent->getChildren().empty());
    parent->removeFromParent();
    h.frames(1);
}

TEST(Node, RemovalDuringAFrameKeepsMemoryUntilTheFrameEnds) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->scheduleOnce([&](float) {
        ++calls;
        n->removeFromParent();
        // Still valid memory within the frame.
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_FALSE(n->isRunning());
    }, 0.f, "remove-self");
    h.frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(eng::pool().size(), 0u);
}

// A node whose entering or leaving changes its siblings: adds many (so the parent's list grows and
// moves) and takes one away.
struct Restless : Node {
    Node* victim = nullptr;
    std::vector<Node*> added;
    void onEnter() override {
        Node::onEnter();
        for (int i = 0; i < 40; ++i) {
            added.push_back(Node::create());
            getParent()->addChild(added.back());
        }
        if (victim) victim->removeFromParent();
    }
    void onExit() override {
        Node::onExit();
        for (Node* n : added) n->removeFromParent();
    }
};

TEST(Node, EnteringAndLeavingMayChangeTheSiblings) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    Node* holder = Node::create();
    Node* before = Node::create();
    auto* restless = Node::make<Restless>();
    Node* after = Node::create();
    restless->victim = before;
    holder->addChild(before);
    holder->addChild(restless);
    holder->addChild(after);
    scene->addChild(holder);
    h.director().runWithScene(scene);
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_FALSE(before->isRunning());
    ASSERT_EQ(holder->getChildrenCount(), 42u);
    for (Node* c : holder->getChildren()) EXPECT_TRUE(c->isRunning());

    holder->removeFromParent();
    EXPECT_FALSE(after->isRunning());
    EXPECT_EQ(holder->getChildrenCount(), 2u);
    h.frames(1);
}

TEST(Sprite, MissingPictureHasSizeZero) {
    harness::Harness h;
    eng::Sprite* s = eng::Sprite::create("no such picture.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(s->getTextureName(), "no such picture.png");
    EXPECT_TRUE(s->getWorldBoundingBox().isEmpty());
}

}  // namespace
