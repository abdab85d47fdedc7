// Touch claims and order, the dispatcher switch, key releases and safety during delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"

using eng::Node;
using eng::TouchListener;
using eng::Vec2;

namespace {

struct Recorder {
    std::vector<std::string> log;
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

struct Fixture {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    Fixture() { h.director().runWithScene(scene); }
};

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
    eng::eventDispatcher().setEnabled(true);
    f.h.move({3, 3});  // that touch has ended: nothing to deliver
    f.h.frames(1);
    EXPECT_EQ(r.log, std::vector<std::string>{"s:began@1,1"});
}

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

TEST(Overlay, CapturingOverlayKeepsTouchesFromTheScene) {
    Fixture f;
    Recorder r;
    r.listen(f.scene, "scene", false);
    Node* panel = Node::create();
    f.h.director().overlay()->addChild(panel);
    r.listen(panel, "overlay", false);
    f.h.tap({5, 5});
    f.h.director().setOverlayCapturesInput(true);
    f.h.tap({6, 6});
    EXPECT_EQ(r.log, (std::vector<std::string>{"overlay:began@5,5", "scene:began@5,5", "overlay:began@6,6"}));
}

}  // namespace
