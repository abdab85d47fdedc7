// Touch claims and order, the dispatcher switch, key releases and safety during delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"

using eng::Node;
using eng::TouchListener;
using eng::Vec2;

namespace {

// Drives the event dispatcher through the harness and compares what listeners heard, in order,
// with an expected list. A touch is queued by down, move or up and delivered when a frame runs, so
// the tests step frames between the phases. The answer of onBegan decides whether a listener hears
// the rest of that touch. Listeners belong to nodes, so the tests also remove nodes before and
// during delivery and check the dispatcher's count afterwards.
struct Recorder {
    std::vector<std::string> log;
    // The callbacks hold the recorder's address, so it must stay in place while events are
    // delivered. The claim is simply what onBegan returns, and positions are cut to whole numbers
    // to keep the log readable.
    std::shared_ptr<TouchListener> listen(Node* n, const std::string& name, bool claim) {
        auto l = TouchListener::create();
        l->onBegan = [this, name, claim](const eng::Touch& t) {
            log.push_back(name + ":began@" + std::to_string(int(t.location.x)) + "," + std::to_string(int(t.location.y)));
            return claim;
        };
        l->onMoved = [this, name](const eng::Touch& t) {
            log.push_back(name + ":moved from " + std::to_string(int(t.previousLocation.x)));
        };
        l->onEnded = [this, name](const eng::Touch&) { log.push_back(name + ":ended"); };
        n->addTouchListener(l);
        return l;
    }
};

// Members are initialised in order, so the harness is up before the scene is created and the
// constructor body can run it.
struct Fixture {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    Fixture() { h.director().runWithScene(scene); }
};

// Order follows drawing, last drawn first: front has z 5, then back, then its child under, whose z
// of -1 puts it behind its parent, and the scene last. A claim does not stop the others: under
// still hears the touch begin after back has claimed it.
TEST(Touch, TopMostFirstEveryListenerSeesBeganOnlyClaimersSeeTheRest) {
    Fixture f;
    Recorder r;
    Node* back = Node::create();
    Node* front = Node::create();
    Node* under = Node::create();
    f.scene->addChild(back, 0);
    f.scene->addChild(front, 5);
    back->addChild(under, -1);
    r.listen(back, "back", true);
    r.listen(front, "front", false);
    r.listen(under, "under", true);
    r.listen(f.scene, "scene", false);
    f.h.down({10, 20});
    f.h.frames(1);
    f.h.move({30, 40});
    f.h.frames(1);
    f.h.up({30, 40});
    f.h.frames(1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"front:began@10,20", "back:began@10,20", "under:began@10,20",
                                               "scene:began@10,20", "back:moved from 10", "under:moved from 10",
                                               "back:ended", "under:ended"}));
}

// View pixels count down from the top and design units up from the bottom. The top right corner
// (1080, 0) therefore becomes x = 1080 x 768 / 1080 = 768 and y = 2340 x 1024 / 2340 = 1024, each
// axis scaled by its own factor.
TEST(Touch, ViewPixelsOnAStretchedFrameArriveInDesignUnits) {
    harness::Options o;
    o.frameSize = {1080, 2340};
    harness::Harness h(o);
    eng::Scene* s = eng::Scene::create();
    h.director().runWithScene(s);
    Recorder r;
    r.listen(s, "s", false);
    h.director().queueTouchInView(eng::TouchPhase::Began, 0, {1080, 0});
    h.frames(1);
    EXPECT_EQ(r.log, std::vector<std::string>{"s:began@768,1024"});
}

// The log carries no touch number, but "moved from 2" can only be the second touch, which began at
// x = 2. Ending touch 1 in the same frame adds one "ended" and leaves that move alone.
TEST(Touch, SeveralTouchesKeepTheirOwnClaims) {
    Fixture f;
    Recorder r;
    Node* n = Node::create();
    f.scene->addChild(n);
    r.listen(n, "n", true);
    f.h.down({1, 1}, 1);
    f.h.down({2, 2}, 2);
    f.h.frames(1);
    f.h.move({5, 5}, 2);
    f.h.up({5, 5}, 1);
    f.h.frames(1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"n:began@1,1", "n:began@2,2", "n:moved from 2", "n:ended"}));
}

TEST(Touch, DispatcherOffInTheMiddleOfATouchDeliversNothing) {
    Fixture f;
    Recorder r;
    r.listen(f.scene, "s", true);
    f.h.down({1, 1});
    f.h.frames(1);
    eng::eventDispatcher().setEnabled(false);
    f.h.move({2, 2});
    f.h.up({2, 2});
    f.h.frames(1);
    // Switched on again before the last move, so that its silence shows the claim is gone and not
    // that the dispatcher is still off.
    eng::eventDispatcher().setEnabled(true);
    f.h.move({3, 3});  // that touch has ended: nothing to deliver
    f.h.frames(1);
    EXPECT_EQ(r.log, std::vector<std::string>{"s:began@1,1"});
}

// In the first tap a removes b before b's turn, and the new node c, though in front with z 9, does
// not hear the touch that was already under way. By the second tap a and b are gone and c alone
// answers, which gives "a", "c".
TEST(Touch, RemovingAndAddingDuringDeliveryIsSafe) {
    Fixture f;
    std::vector<std::string> log;
    Node* a = Node::create();
    Node* b = Node::create();
    f.scene->addChild(a, 2);
    f.scene->addChild(b, 1);
    auto la = TouchListener::create();
    la->onBegan = [&](const eng::Touch&) {
        log.push_back("a");
        b->removeFromParent();  // b was due next
        a->removeFromParent();  // and a itself
        Node* c = Node::create();
        f.scene->addChild(c, 9);
        auto lc = TouchListener::create();
        lc->onBegan = [&](const eng::Touch&) { log.push_back("c"); return false; };
        c->addTouchListener(lc);
        return true;
    };
    a->addTouchListener(la);
    auto lb = TouchListener::create();
    lb->onBegan = [&](const eng::Touch&) { log.push_back("b"); return false; };
    b->addTouchListener(lb);
    f.h.tap({0, 0});
    f.h.tap({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

// Neither node is in the scene when the tap arrives, so nothing is logged. The count is read after
// the tap, when its frames have let the loose node go, and must be back at 0.
TEST(Touch, ListenersEndWithTheirNodeAndIgnoreNodesOutsideTheScene) {
    Fixture f;
    Recorder r;
    Node* loose = Node::create();  // never added: it is gone at the end of the first frame
    r.listen(loose, "loose", true);
    Node* gone = Node::create();
    f.scene->addChild(gone);
    r.listen(gone, "gone", true);
    gone->removeFromParent();
    f.h.tap({0, 0});
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), 0u);
}

// The second release falls while the dispatcher is off and is dropped, not kept for later, so one
// Back arrives.
TEST(Keys, ReleasesReachRunningListeners) {
    Fixture f;
    std::vector<eng::KeyCode> got;
    auto k = eng::KeyListener::create();
    k->onReleased = [&](eng::KeyCode c) { got.push_back(c); };
    f.scene->addKeyListener(k);
    f.h.releaseKey(eng::KeyCode::Back);
    eng::eventDispatcher().setEnabled(false);
    f.h.releaseKey(eng::KeyCode::Back);
    eng::eventDispatcher().setEnabled(true);
    EXPECT_EQ(got, std::vector<eng::KeyCode>{eng::KeyCode::Back});
}

// Enough nodes that removing most of them closes up the dispatcher's lists on the way.
TEST(Listeners, NodesRemovedInAnyOrderLeaveTheOthersInOrder) {
    Fixture f;
    constexpr int kNodes = 300;
    std::vector<int> touched;
    std::vector<int> keyed;
    std::vector<Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        f.scene->addChild(n, i % 7);  // drawn by z, then by arrival
        auto l = TouchListener::create();
        l->onBegan = [&touched, i](const eng::Touch&) {
            touched.push_back(i);
            return false;
        };
        n->addTouchListener(l);
        auto k = eng::KeyListener::create();
        k->onReleased = [&keyed, i](eng::KeyCode) { keyed.push_back(i); };
        n->addKeyListener(k);
        nodes.push_back(n);
    }
    // Removed in a scattered order: every node whose number is not a multiple of 5.
    std::vector<int> kept;
    for (int step = 0; step < kNodes; ++step) {
        // The steps visit 0, 131, 262, 93 and so on. 240 nodes go and the 60 multiples of 5 stay.
        const int i = (step * 131) % kNodes;  // 131 and 300 share no factor: each number once
        if (i % 5) nodes[static_cast<size_t>(i)]->removeFromParent();
    }
    for (int i = 0; i < kNodes; i += 5) kept.push_back(i);
    // No frame has run since the removals, so the count must drop as soon as a node leaves the
    // scene, not when it is deleted.
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), kept.size());

    f.h.tap({0, 0});
    f.h.releaseKey(eng::KeyCode::Back);
    std::vector<int> drawnLastFirst = kept;  // higher z first; among equals the later first
    // z is i % 7. The stable sort puts higher z first and leaves equal z in rising order of
    // number.
    std::stable_sort(drawnLastFirst.begin(), drawnLastFirst.end(), [](int a, int b) { return a % 7 > b % 7; });
    // Turns each run of equal z round, so that later arrivals come first. The run for z 6 starts
    // as 20, 55, 90 and ends up as 265, 230 down to 20, which makes 265 the first node touched.
    for (auto from = drawnLastFirst.begin(); from != drawnLastFirst.end();) {
        auto to = std::find_if(from, drawnLastFirst.end(), [&](int i) { return i % 7 != *from % 7; });
        std::reverse(from, to);
        from = to;
    }
    EXPECT_EQ(touched, drawnLastFirst);
    EXPECT_EQ(keyed, kept);  // keys in the order added
}

// The first tap logs "self" and then "other", as removing self does not stop delivery to the nodes
// behind it. The second tap reaches other alone. The first key release removes other, so the
// second release and the last tap find no listener.
TEST(Listeners, ANodeRemovedByItsOwnListenerHearsNoMore) {
    Fixture f;
    std::vector<std::string> log;
    Node* self = Node::create();
    Node* other = Node::create();
    f.scene->addChild(other, 1);
    f.scene->addChild(self, 2);
    auto l = TouchListener::create();
    l->onBegan = [&](const eng::Touch&) {
        log.push_back("self");
        self->removeFromParent();  // deleted at the end of this frame, listeners and all
        return true;
    };
    self->addTouchListener(l);
    self->addTouchListener(l);  // listening already: heard once
    auto k = eng::KeyListener::create();
    k->onReleased = [&](eng::KeyCode) {
        log.push_back("key");
        other->removeFromParent();
    };
    other->addKeyListener(k);
    auto lo = TouchListener::create();
    lo->onBegan = [&](const eng::Touch&) {
        log.push_back("other");
        return false;
    };
    other->addTouchListener(lo);
    f.h.tap({0, 0});
    f.h.tap({0, 0});
    f.h.releaseKey(eng::KeyCode::Back);
    f.h.releaseKey(eng::KeyCode::Back);
    f.h.tap({0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"self", "other", "other", "key"}));
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), 0u);
}

// A host's filter that takes the touches left of x = 10 and the back key, noting what it is asked.
struct CornerFilter {
    std::vector<std::string> asked;
    eng::Director::InputFilter filter() {
        return {[this](eng::TouchPhase phase, int id, Vec2 p) {
                    asked.push_back("touch " + std::to_string(int(phase)) + " #" + std::to_string(id) + " @" +
                                    std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
                    return p.x < 10.f;
                },
                [this](bool pressed, eng::KeyCode k) {
                    asked.push_back(std::string("key ") + (pressed ? "down" : "up"));
                    return k == eng::KeyCode::Back;
                }};
    }
};

TEST(InputFilter, WhatTheHostTakesReachesNeitherTheOverlayNorTheScene) {
    Fixture f;
    Recorder r;
    r.listen(f.scene, "scene", false);
    Node* panel = Node::create();
    f.h.director().overlay()->addChild(panel);
    r.listen(panel, "overlay", false);
    bool backHeard = false;
    auto keys = eng::KeyListener::create();
    keys->onReleased = [&](eng::KeyCode) { backHeard = true; };
    f.scene->addKeyListener(keys);
    CornerFilter host;
    f.h.director().setInputFilter(host.filter());
    f.h.tap({5, 5}, 3);
    f.h.tap({50, 60});
    f.h.releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(r.log, (std::vector<std::string>{"overlay:began@50,60", "scene:began@50,60"}));
    EXPECT_FALSE(backHeard);
    EXPECT_EQ(host.asked, (std::vector<std::string>{"touch 0 #3 @5,5", "touch 2 #3 @5,5", "touch 0 #0 @50,60",
                                                    "touch 2 #0 @50,60", "key up"}));
    f.h.director().setInputFilter({});
    f.h.tap({5, 5});
    f.h.releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(r.log.back(), "scene:began@5,5");
    EXPECT_TRUE(backHeard);
}

TEST(InputFilter, WhileTheLoopIsStoppedTheHostStillHearsInputAndTheGameLaterGetsTheRest) {
    Fixture f;
    Recorder r;
    r.listen(f.scene, "scene", true);
    CornerFilter host;
    f.h.director().setInputFilter(host.filter());
    f.h.director().stopAnimation();
    f.h.down({5, 5});
    f.h.down({50, 60}, 1);
    f.h.frames(1);  // stopped: no frame runs
    EXPECT_EQ(host.asked, (std::vector<std::string>{"touch 0 #0 @5,5", "touch 0 #1 @50,60"}));
    EXPECT_TRUE(r.log.empty());
    f.h.up({50, 60}, 1);
    f.h.director().passIdleTime(1.0);
    EXPECT_EQ(host.asked.size(), 3u);  // the one it left is not asked again
    f.h.director().startAnimation();
    f.h.frames(1);
    EXPECT_EQ(r.log, (std::vector<std::string>{"scene:began@50,60", "scene:ended"}));
    EXPECT_EQ(host.asked.back(), "touch 2 #1 @50,60");
}

}  // namespace
