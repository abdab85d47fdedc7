// Schedules, the frame order, scene replacement and the stopped frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"

using eng::Node;

namespace {

// Gives each test a running scene of its own; schedules on nodes outside it do not fire.
eng::Scene* runNewScene(harness::Harness& h) {
    eng::Scene* s = eng::Scene::create();
    h.director().runWithScene(s);
    return s;
}

TEST(Schedule, OnceFiresInTheFrameWhereTheDelayHasPassed) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::vector<uint64_t> firedAt;
    // A frame lasts 1/60 s, so 0.5 s is 30 frames: after 29 only about 0.483 s have passed.
    // framesRun() already counts the frame in progress, hence 30 in the callback.
    s->scheduleOnce([&](float) { firedAt.push_back(h.director().framesRun()); }, 0.5f, "once");
    h.frames(29);
    EXPECT_TRUE(firedAt.empty());
    h.frames(1);
    EXPECT_EQ(firedAt, std::vector<uint64_t>{30});
    h.frames(60);
    EXPECT_EQ(firedAt.size(), 1u);
    EXPECT_FALSE(s->isScheduled("once"));
}

TEST(Schedule, IntervalKeepsItsRemainder) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    int ticks = 0;
    // 0.04 s is 2.4 frames, so the overshoot of each firing must carry into the next wait. One
    // second then gives 25 ticks; dropping the remainder would fire every third frame and give 20.
    s->schedule([&](float) { ++ticks; }, 0.04f, "tick");
    h.frames(60);
    EXPECT_EQ(ticks, 25);
    h.frames(120);
    EXPECT_EQ(ticks, 75);
}

TEST(Schedule, CountAndFirstDelay) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::vector<uint64_t> at;
    // First after 1 s, then every 0.5 s, three times in all.
    s->schedule([&](float) { at.push_back(h.director().framesRun()); }, 0.5f, 2, 1.0f, "count");
    h.frames(300);
    // The count of 2 means repeats after the first firing: frame 60 for the 1 s delay, then 90 and
    // 120. The 300 frames leave ample room for an unwanted fourth.
    EXPECT_EQ(at, (std::vector<uint64_t>{60, 90, 120}));
}

TEST(Schedule, ReschedulingReplacesAndUnscheduleLeavesActions) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::string which;
    s->scheduleOnce([&](float) { which += "first"; }, 0.2f, "k");
    // Using key "k" again drops the first timer, which was due at frame 12, well inside the 60
    // frames run.
    s->scheduleOnce([&](float) { which += "second"; }, 0.5f, "k");
    h.frames(60);
    EXPECT_EQ(which, "second");

    Node* n = Node::create();
    s->addChild(n);
    // The two-second action outlasts the seven frames below, so it can only be missing at the end
    // if unscheduling removed it.
    n->runAction(eng::DelayTime::create(2.f));
    int calls = 0;
    // An interval of 0 fires once in each frame.
    n->schedule([&](float) { ++calls; }, 0.f, "every-frame");
    h.frames(2);
    n->unscheduleAllCallbacks();
    h.frames(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

TEST(Schedule, NothingRunsForANodeOutsideTheRunningScene) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    // A tree the test owns, outside the running scene (unowned nodes go at the frame's end).
    Node* offstage = Node::create();
    eng::pool().adopt(offstage);
    Node* loose = Node::create();
    offstage->addChild(loose);
    int looseCalls = 0;
    loose->schedule([&](float) { ++looseCalls; }, 0.f, "loose");
    h.frames(3);
    EXPECT_EQ(looseCalls, 0);
    loose->removeFromParent(false);  // keeps its schedule
    s->addChild(loose);
    h.frames(3);
    // Three calls, not six: the frames spent outside the running scene are not made up for later.
    EXPECT_EQ(looseCalls, 3);
    // loose has moved to the scene by now, so it is not deleted along with offstage.
    delete offstage;
}

TEST(Schedule, CallbackMayRemoveItsOwnNodeAndOthers) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    Node* a = Node::create();
    Node* b = Node::create();
    s->addChild(a);
    s->addChild(b);
    int bCalls = 0;
    // Both timers are due in the same frame and a's was made first. It must stop b's callback,
    // which is already due, and then remove the node whose own callback is still running.
    a->scheduleOnce([&](float) {
        b->removeFromParent();
        a->removeFromParent();
    }, 0.f, "cut");
    b->scheduleOnce([&](float) { ++bCalls; }, 0.f, "late");
    h.frames(2);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(s->getChildrenCount(), 0u);
}

// Records the frame number of each per-frame update; nothing is recorded until scheduleUpdate() is
// called on the node.
struct Ticker : Node {
    std::vector<uint64_t> at;
    void update(float) override { at.push_back(eng::Director::instance().framesRun()); }
};

TEST(Schedule, PerFrameUpdatesStartedDuringAFrameFirstRunInTheNext) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    auto* fromTouch = Node::make<Ticker>();
    auto* fromAction = Node::make<Ticker>();
    auto* between = Node::make<Ticker>();
    s->addChild(fromTouch);
    s->addChild(fromAction);
    s->addChild(between);
    auto l = eng::TouchListener::create();
    l->onBegan = [&](const eng::Touch&) {
        fromTouch->scheduleUpdate();
        return false;
    };
    s->addTouchListener(l);
    s->runAction(eng::CallFunc::create([&] { fromAction->scheduleUpdate(); }));
    between->scheduleUpdate();  // between frames: runs from the next frame on
    // The press is handled inside frame 1, not at this call. A listener run right here would start
    // fromTouch between frames, and it would then record frame 1 as between does.
    h.down({10, 10});
    h.frames(2);
    EXPECT_EQ(between->at, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(fromTouch->at, std::vector<uint64_t>{2});
    EXPECT_EQ(fromAction->at, std::vector<uint64_t>{2});
}

TEST(Schedule, ACallbackThatReschedulesOrUnschedulesItselfWhileFiring) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::vector<std::string> log;
    int kept = 0;
    s->schedule([&](float) { ++kept; }, 0.f, "kept");
    s->schedule([&](float) {
        log.push_back("old");
        // The key is replaced while its own callback is running. The new callback waits for the
        // next frame, so frame 1 logs "old" and "quit", and frames 2 and 3 log "new".
        s->schedule([&](float) { log.push_back("new"); }, 0.f, "self");
    }, 0.f, "self");
    s->schedule([&](float) {
        log.push_back("quit");
        s->unschedule("quit");
    }, 0.f, "quit");
    h.frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"old", "quit", "new", "new"}));
    // Replacing and removing entries in the middle of a pass must not make the scheduler skip or
    // repeat a neighbour.
    EXPECT_EQ(kept, 3);
    EXPECT_TRUE(s->isScheduled("self"));
    EXPECT_FALSE(s->isScheduled("quit"));
}

// Many nodes, most of whose timers and updates go between frames (their places are reclaimed in
// bulk): the rest keep the order they were made in, a replaced key goes last, and a re-made
// per-frame update counts as the newest.
TEST(Schedule, ManySchedulesComeAndGoWithoutChangingTheOrderOfTheRest) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::vector<Ticker*> nodes;
    std::vector<std::string> fired;
    std::vector<Node*> updated;
    // All the nodes append to one shared list, which shows the order across nodes; Ticker alone
    // only records frames per node.
    struct Logging : Ticker {
        std::vector<Node*>* log = nullptr;
        void update(float dt) override {
            Ticker::update(dt);
            log->push_back(this);
        }
    };
    for (int i = 0; i < 300; ++i) {
        auto* n = Node::make<Logging>();
        n->log = &updated;
        s->addChild(n);
        nodes.push_back(n);
        const std::string name = std::to_string(i);
        // name is captured by value because it goes out of scope long before the timer fires.
        n->scheduleOnce([&fired, name](float) { fired.push_back(name); }, 0.f, "a");
        n->scheduleOnce([&fired, name](float) { fired.push_back(name + "b"); }, 0.f, "b");
        n->scheduleUpdate();
    }
    for (int i = 0; i < 300; ++i) {
        // Keeps nodes 7, 57, 107, 157, 207 and 257, six of the 300.
        if (i % 50 == 7) continue;
        nodes[i]->unschedule("a");
        nodes[i]->unschedule("b");
        nodes[i]->unscheduleUpdate();
    }
    // Only key "a" of node 57 moves to the end; its "b" timer keeps its old place, so "57b" still
    // fires between "7b" and "107".
    nodes[57]->scheduleOnce([&fired](float) { fired.push_back("57 again"); }, 0.f, "a");  // replaces
    nodes[57]->unscheduleUpdate();
    nodes[57]->scheduleUpdate();  // now the newest
    // Node 3 lost its update in the loop, so this makes it the newest, after node 57.
    nodes[3]->scheduleUpdate();
    EXPECT_TRUE(nodes[7]->isScheduled("b"));
    EXPECT_FALSE(nodes[8]->isScheduled("a"));
    // Six nodes with two timers each, plus the updates of those six and of node 3, make 19
    // entries.
    EXPECT_EQ(eng::scheduler().size(), 6u * 2 + 7u);

    h.frames(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"7", "7b", "57b", "107", "107b", "157", "157b", "207", "207b",
                                               "257", "257b", "57 again"}));
    const std::vector<Node*> onceEachFrame{nodes[7], nodes[107], nodes[157], nodes[207], nodes[257], nodes[57], nodes[3]};
    // Two frames ran, so the same order must appear twice in a row.
    std::vector<Node*> twice = onceEachFrame;
    twice.insert(twice.end(), onceEachFrame.begin(), onceEachFrame.end());
    EXPECT_EQ(updated, twice);
    // The twelve one-time timers are gone after firing, and only the seven updates stay.
    EXPECT_EQ(eng::scheduler().size(), 7u);
}

// A tree taken out without cleanup keeps what runs on it; when it is deleted at the frame's end,
// every node of it, however deep, ends its own schedules, updates and actions, and an action on
// another node that acts on one of them hears that it went.
TEST(Schedule, ADeletedTreeTakesTheSchedulesAndActionsOfAllItsNodes) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    Node* holder = Node::create();
    s->addChild(holder);
    std::vector<Ticker*> chain;
    Node* parent = holder;
    int calls = 0;
    // Each node becomes the child of the one before, giving a chain 40 deep, and each carries a
    // timer, a per-frame update and an action.
    for (int i = 0; i < 40; ++i) {
        chain.push_back(Node::make<Ticker>());
        parent->addChild(chain.back());
        parent = chain.back();
        parent->schedule([&](float) { ++calls; }, 0.f, "tick");
        parent->scheduleUpdate();
        parent->runAction(eng::DelayTime::create(10.f));
    }
    Node* watcher = Node::create();
    s->addChild(watcher);
    // The action runs on watcher but fades the deepest node of the chain, so its target disappears
    // while it is still in progress.
    watcher->runAction(eng::TargetedAction::create(chain.back(), eng::FadeOut::create(10.f)));
    h.frames(1);
    ASSERT_EQ(calls, 40);
    holder->removeFromParent(false);
    // 40 timers and 40 updates are still registered; actions are counted apart, by the action
    // manager.
    EXPECT_EQ(eng::scheduler().size(), 80u);
    EXPECT_EQ(chain.back()->getNumberOfRunningActions(), 1);
    h.frames(1);  // deleted at this frame's end
    EXPECT_EQ(eng::scheduler().size(), 0u);
    // The 40 delays went with their nodes, which leaves only watcher's own action.
    EXPECT_EQ(eng::actionManager().size(), 1u);
    EXPECT_EQ(watcher->getNumberOfRunningActions(), 1);
    h.frames(3);
    // Still 40: outside the running scene the timers do not fire, not even in the frame that ends
    // with the deletion.
    EXPECT_EQ(calls, 40);
}

TEST(Director, ReplacementSwapsAtTheFrameEndAndLastRequestWins) {
    harness::Harness h;
    eng::Scene* first = runNewScene(h);
    std::vector<std::string> swaps;
    // The observer hears of swaps that take place, not of requests, so scene "a" must leave no
    // trace in the list.
    h.director().setSceneSwapObserver([&](eng::Scene* sc) { swaps.push_back(sc->getName()); });
    int oldCalls = 0;
    first->schedule([&](float) {
        ++oldCalls;
        // Both requests come from the second tick, in frame 2, and the old scene keeps running
        // until that frame ends.
        if (oldCalls == 2) {
            eng::Scene* a = eng::Scene::create();
            a->setName("a");
            eng::Scene* b = eng::Scene::create();
            b->setName("b");
            h.director().replaceScene(a);
            h.director().replaceScene(b);
        }
    }, 0.f, "tick");
    int oldTimer = 0;
    first->scheduleOnce([&](float) { ++oldTimer; }, 0.05f, "later");  // would fire on frame 3
    h.frames(2);
    ASSERT_EQ(swaps, std::vector<std::string>{"b"});
    EXPECT_EQ(h.director().getRunningScene()->getName(), "b");
    h.frames(10);
    // Ten more frames add nothing, so the replaced scene's timers ended with it.
    EXPECT_EQ(oldCalls, 2);
    EXPECT_EQ(oldTimer, 0);
}

TEST(Director, NewSceneStartsItsActionsInTheNextFrame) {
    harness::Harness h;
    runNewScene(h);
    eng::Scene* next = eng::Scene::create();
    Node* n = Node::create();
    next->addChild(n);
    // 60 units in one second is one unit per frame, so the position tells how many frames the
    // action has run: 0 after the swap frame, 1 after the next.
    n->runAction(eng::MoveBy::create(1.f, {60, 0}));
    h.director().replaceScene(next);
    h.frames(1);
    EXPECT_EQ(h.director().getRunningScene(), next);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.f);
    h.frames(1);
    EXPECT_NEAR(n->getPositionX(), 1.f, 1e-3f);
}

TEST(Director, StoppedLoopRunsNothingAndRestartsWithAZeroStep) {
    harness::Harness h;
    eng::Scene* s = runNewScene(h);
    std::vector<float> steps;
    s->schedule([&](float dt) { steps.push_back(dt); }, 0.f, "dt");
    h.frames(1);
    h.background();
    // Frames asked for while in the background must not reach the callback, so the list keeps its
    // single entry.
    h.frames(5);
    EXPECT_EQ(steps.size(), 1u);
    h.foreground();
    h.frames(2);
    ASSERT_EQ(steps.size(), 3u);
    // The first step after the return is zero, so the time spent away does not make timers and
    // actions jump; the second is a normal 1/60 s.
    EXPECT_FLOAT_EQ(steps[1], 0.f);
    EXPECT_NEAR(steps[2], 1.f / 60.f, 1e-6f);
}

// One point in two systems: view is in frame pixels with y growing downwards from the top, design
// is in design units with y growing upwards from the bottom.
struct FrameCase {
    eng::Size frame;
    eng::Vec2 view;
    eng::Vec2 design;
};

// GoogleTest finds this by argument type and uses it to print a failing parameter readably instead
// of as raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.frame.width << "x" << c.frame.height << " (" << c.view.x << ", " << c.view.y << ")";
}

class ViewToDesign : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ViewToDesign, ExactFitStretchesEachAxis) {
    harness::Options o;
    o.frameSize = GetParam().frame;
    harness::Harness h(o);
    // Each axis is scaled on its own and y is flipped. For the 1080 x 2340 frame with a 768 x 1024
    // design, (540, 1170) gives x = 540 * 768 / 1080 = 384 and y = 1024 - 1170 * 1024 / 2340 =
    // 512.
    const auto p = h.director().convertViewToDesign(GetParam().view);
    EXPECT_NEAR(p.x, GetParam().design.x, 1e-3f);
    EXPECT_NEAR(p.y, GetParam().design.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Frames, ViewToDesign,
                         ::testing::Values(FrameCase{{768, 1024}, {0, 0}, {0, 1024}},
                                           FrameCase{{1080, 2340}, {540, 1170}, {384, 512}},
                                           FrameCase{{1080, 2340}, {1080, 2340}, {768, 0}},
                                           FrameCase{{2340, 1080}, {2340, 0}, {1024, 768}},
                                           FrameCase{{2340, 1080}, {1170, 540}, {512, 384}}));

TEST(Director, DesignSizeFollowsOrientationAndWinSizeBeforeItIsTheFrame) {
    harness::Options o;
    o.frameSize = {2340, 1080};
    // Keeps the harness from setting a design size, so the state before the first
    // setDesignResolutionSize call can be seen.
    o.setDesignResolution = false;
    harness::Harness h(o);
    EXPECT_EQ(h.director().getWinSize(), eng::Size(2340, 1080));
    h.director().setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ExactFit);
    EXPECT_EQ(h.director().getWinSize(), eng::Size(1024, 768));
}

TEST(Director, WallClockIsInjectedAndAdvancesWithFrames) {
    harness::Harness h;
    runNewScene(h);
    const int64_t start = h.director().wallClockMillis();
    h.advance(1.0);
    EXPECT_EQ(h.director().wallClockMillis() - start, 1000);
    // The argument is in seconds: 1000 ms from the advance plus 30000 ms make the 31000 below.
    h.moveWallClock(30);
    EXPECT_EQ(h.director().wallClockMillis() - start, 31000);
}

}  // namespace
