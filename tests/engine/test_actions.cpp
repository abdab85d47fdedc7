// Timed actions: end values and timing within frames, moves that add up, composites, counts,
// callbacks that remove or stop things, frame animations and opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/easing.h"
#include "engine/files.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"
#include "tests/harness/picture_files.h"

using eng::Node;
using eng::Vec2;

namespace {

// Each test attaches a node to a running scene, gives it actions, moves time on and reads the
// node's state back. Time advances in two ways: h_.frames(n) runs whole frames of 1/60 s, while
// eng::actionManager().update(dt) advances the actions alone by a chosen step, with no end of
// frame to delete removed or unattached nodes. Expected frame numbers come from the duration times
// 60, so 0.1 s ends on frame 6. Values part-way through are mostly compared with a tolerance,
// while many end values must match exactly. kDt has to equal the harness's frame step, because one
// test derives its expectation from it after running frames.
constexpr float kDt = 1.f / 60.f;
// Absorbs the rounding that builds up when a value is reached through many small float steps.
// Tests that demand an exact landing use EXPECT_EQ instead.
constexpr float kEps = 1e-3f;

// GoogleTest builds a new fixture object for each test, so every test starts with its own harness
// and scene, and its frame count starts afresh.
class Actions : public ::testing::Test {
protected:
    // The scene must be running before a test counts frames, because actions on nodes outside the
    // running scene do not advance.
    void SetUp() override {
        scene_ = eng::Scene::create();
        h_.director().runWithScene(scene_);
    }

    // A node in the running scene.
    Node* node(Vec2 at = {100, 200}) {
        // The node is attached before it is returned, since one left without a parent would not
        // outlast the end of the next frame. The scene then keeps it, so tests hold a plain
        // pointer that goes stale once the node is removed and the frame ends.
        Node* n = Node::create();
        n->setPosition(at);
        scene_->addChild(n);
        return n;
    }

    // Read from inside a callback, this already includes the frame in progress: a callback in the
    // first update sees 1, not 0. The expected frame lists below count that way.
    uint64_t frame() { return h_.director().framesRun(); }

    harness::Harness h_;
    // Handed to the director in SetUp and not deleted by the fixture.
    eng::Scene* scene_ = nullptr;
};

void expectAt(const Node* n, Vec2 p, float eps = kEps) {
    EXPECT_NEAR(n->getPositionX(), p.x, eps);
    EXPECT_NEAR(n->getPositionY(), p.y, eps);
}

// ---- timing ----------------------------------------------------------------------------------

TEST_F(Actions, OneSecondMoveEndsExactlyOnFrameSixtyAndItsCountDropsThen) {
    Node* n = node({100, 200});
    n->runAction(eng::MoveBy::create(1.f, {60, -30}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);  // at once, before any update
    h_.frames(30);
    // 30 frames are half of the second: 100 + 60 / 2 = 130 and 200 - 30 / 2 = 185.
    expectAt(n, {130, 185});
    h_.frames(29);
    // After 59 of 60 frames x is near 159, so a move that ended one frame early would fail here.
    EXPECT_LT(n->getPositionX(), 160.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    h_.frames(1);
    EXPECT_EQ(n->getPosition(), Vec2(160, 170));  // exact, not merely near
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, InstantAndZeroLengthStepsHappenInTheUpdateThatReachesThem) {
    Node* n = node({0, 0});
    std::vector<uint64_t> at;
    // The callback refers to the test's own vector, which outlives the frames run below. Each
    // entry records the frame in which a step was reached, so two equal entries mean two steps in
    // one update.
    auto mark = [&] { return eng::CallFunc::create([&] { at.push_back(frame()); }); };
    n->runAction(eng::Sequence::create(eng::DelayTime::create(0.f), mark(), eng::DelayTime::create(0.5f), mark(),
                                       eng::MoveBy::create(0.f, {7, 0}), mark()));
    h_.frames(1);
    // The zero delay takes no update of its own, so the first callback already runs in frame 1.
    EXPECT_EQ(at, std::vector<uint64_t>{1});
    h_.frames(28);
    EXPECT_EQ(at.size(), 1u);
    h_.frames(1);  // 0.5 s have accumulated on frame 30: the delay, the callback and the 0 s move all end
    EXPECT_EQ(at, (std::vector<uint64_t>{1, 30, 30}));
    EXPECT_EQ(n->getPosition(), Vec2(7, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, LeftOverTimeCarriesIntoTheNextStep) {
    Node* n = node({0, 0});
    n->runAction(eng::Sequence::create(eng::MoveBy::create(0.1f, {10, 0}), eng::MoveBy::create(0.2f, {0, 20})));
    // One big step of 0.2 s: the first move ends and the second is half done in the same update.
    eng::actionManager().update(0.2f);
    // The first move uses 0.1 s of the step and leaves 0.1 s, half of the second move's 0.2 s: y =
    // 20 / 2 = 10. If the rest were dropped, y would still be 0.
    expectAt(n, {10, 10});
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    eng::actionManager().update(0.1f);
    expectAt(n, {10, 20});
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, StepsThatSumToTheDurationEndItDespiteRounding) {
    // In floats, 0.1 + 0.1 + 0.1 falls short of 0.3: the move must still end on the third step.
    Node* n = node({0, 0});
    n->runAction(eng::MoveBy::create(0.3f, {30, 0}));
    for (int i = 0; i < 3; ++i) eng::actionManager().update(0.1f);
    // Compared exactly: a move left a rounding error short of its end would show both here and in
    // the count below.
    EXPECT_EQ(n->getPosition(), Vec2(30, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, NodesOutsideTheRunningSceneWaitButCount) {
    // Updates alone (no frame end), so the loose node stays in the pool meanwhile.
    Node* loose = Node::create();
    // The action is accepted and counted although its node has no scene yet.
    loose->runAction(eng::MoveBy::create(1.f, {60, 0}));
    for (int i = 0; i < 10; ++i) eng::actionManager().update(kDt);
    EXPECT_EQ(loose->getPositionX(), 0.f);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 1);
    scene_->addChild(loose);
    h_.frames(30);
    // 30 and not 40: the ten updates spent waiting are not made up once the node joins the scene.
    EXPECT_NEAR(loose->getPositionX(), 30.f, kEps);
}

TEST_F(Actions, NonsenseTimeStepsMoveNothing) {
    Node* n = node({0, 0});
    n->runAction(eng::MoveBy::create(1.f, {60, 0}));
    // A negative step must not run the move backwards, NaN must not spread into the position, and
    // infinity must not finish the move at once. The count of 1 afterwards shows that the action
    // is still pending.
    for (float dt : {-1.f, std::nanf(""), std::numeric_limits<float>::infinity(), 0.f})
        eng::actionManager().update(dt);
    EXPECT_EQ(n->getPositionX(), 0.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

// ---- end values of each kind -------------------------------------------------------------

struct KindCase {
    // Doubles as the GoogleTest parameter name, so it has to be unique in the table and made of
    // letters, digits or underscores, without spaces.
    const char* name;
    // May be null when the defaults will do. It runs before the action is started, so what it sets
    // is the action's starting point.
    std::function<void(Node*)> setup;  // the node is at (100, 200), plain defaults otherwise
    // A factory rather than a finished action: the table is initialised before any test runs,
    // while the action has to be created inside the test, after SetUp.
    std::function<eng::FiniteTimeAction*()> make;  // all run 1 s (instants: at once)
    // Checked after 30 frames. Null skips the check, as for instants, which have no half-way
    // state.
    std::function<void(const Node*)> atHalf;
    // Checked after 60 frames. Unlike the other two checks it is called without a test for null,
    // so each row must supply it; calling an empty std::function throws.
    std::function<void(const Node*)> atEnd;
};

// GoogleTest finds this overload by argument lookup and prints the name in its messages, where it
// would otherwise dump the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Actions already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ActionKinds : public Actions, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ActionKinds, ValueHalfWayAndExactEndValue) {
    const KindCase& c = GetParam();
    Node* n = node({100, 200});
    // Must come before runAction. RotateTo from 350 to 10, for example, is a test of the short way
    // round only if the node already stands at 350 when the action begins.
    if (c.setup) c.setup(n);
    n->runAction(c.make());
    h_.frames(30);
    if (c.atHalf) c.atHalf(n);
    h_.frames(30);
    c.atEnd(n);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

// Each row gives name, setup, make, atHalf and atEnd, in that order. The duration has to be 1 s,
// or shorter where atHalf is null or allows for it, because the test looks after 30 and 60 frames
// whatever the kind. MoveTo, for instance, goes from (100, 200) to (300, 0) and so passes (200,
// 100).
const KindCase kKindCases[] = {
    {"MoveTo", nullptr, [] { return eng::MoveTo::create(1.f, {300, 0}); },
     [](const Node* n) { expectAt(n, {200, 100}); }, [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(300, 0)); }},
    {"Place", nullptr, [] { return eng::Place::create({5, 6}); }, nullptr,
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 6)); }},
    {"JumpToLandsOnTarget", nullptr, [] { return eng::JumpTo::create(1.f, {140, 260}, 50.f, 2); },
     // t = 0.5 with 2 jumps: f = 0, the arc touches down half-way along the line.
     [](const Node* n) { expectAt(n, {120, 230}, 1e-2f); },
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(140, 260)); }},
    {"ScaleToOneValue", [](Node* n) { n->setScale(2.f); }, [] { return eng::ScaleTo::create(1.f, 0.f); },
     [](const Node* n) { EXPECT_NEAR(n->getScaleX(), 1.f, kEps); },
     [](const Node* n) {
         // One argument sets both axes. The scale runs from 2 to 0, hence 1 at half time, and must
         // reach a true zero rather than a tiny remainder.
         EXPECT_EQ(n->getScaleX(), 0.f);
         EXPECT_EQ(n->getScaleY(), 0.f);
     }},
    {"ScaleToNegativeMirrors", nullptr, [] { return eng::ScaleTo::create(1.f, 0.7f, -0.7f); },
     [](const Node* n) {
         // Each axis runs from 1 to its own target: 1 + (0.7 - 1) / 2 = 0.85 and 1 + (-0.7 - 1) /
         // 2 = 0.15. The y scale crosses zero later on its way to the mirrored value.
         EXPECT_NEAR(n->getScaleX(), 0.85f, kEps);
         EXPECT_NEAR(n->getScaleY(), 0.15f, kEps);
     },
     [](const Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.7f);
         EXPECT_EQ(n->getScaleY(), -0.7f);
     }},
    {"ScaleByMultiplies", [](Node* n) { n->setScale(2.f, 3.f); }, [] { return eng::ScaleBy::create(1.f, 0.5f); },
     nullptr,
     [](const Node* n) {
         // The factor applies to each axis's own start: 2 * 0.5 = 1 and 3 * 0.5 = 1.5. Different
         // starts show that the axes are not merged into one value.
         EXPECT_EQ(n->getScaleX(), 1.f);
         EXPECT_EQ(n->getScaleY(), 1.5f);
     }},
    {"RotateToTakesTheShortWayAcrossZero", [](Node* n) { n->setRotation(350.f); },
     [] { return eng::RotateTo::create(1.f, 10.f); },
     // 20 degrees clockwise through 0 (360), not 340 back.
     [](const Node* n) { EXPECT_NEAR(std::fmod(n->getRotation() + 720.f, 360.f), 0.f, kEps); },
     [](const Node* n) { EXPECT_EQ(n->getRotation(), 10.f); }},
    {"RotateToTurnsBackwardsWhenShorter", nullptr, [] { return eng::RotateTo::create(1.f, 270.f); },
     // A quarter turn anticlockwise (through 315), not three quarters clockwise.
     [](const Node* n) { EXPECT_NEAR(std::fmod(n->getRotation() + 720.f, 360.f), 315.f, kEps); },
     [](const Node* n) { EXPECT_EQ(n->getRotation(), 270.f); }},
    {"RotateToAHalfTurnGoesClockwise", nullptr, [] { return eng::RotateTo::create(1.f, -180.f); },
     // Either way is half a turn: it goes clockwise, through 90, and still ends on the angle asked for.
     [](const Node* n) { EXPECT_NEAR(std::fmod(n->getRotation() + 720.f, 360.f), 90.f, kEps); },
     [](const Node* n) { EXPECT_EQ(n->getRotation(), -180.f); }},
    {"RotateByAccumulates", [](Node* n) { n->setRotation(300.f); },
     [] { return eng::Sequence::create(eng::RotateBy::create(0.5f, 360.f), eng::RotateBy::create(0.5f, 360.f)); },
     [](const Node* n) { EXPECT_NEAR(n->getRotation(), 660.f, kEps); },
     [](const Node* n) { EXPECT_EQ(n->getRotation(), 1020.f); }},
    {"SkewByFromStart", [](Node* n) { n->setSkewX(10.f); }, [] { return eng::SkewBy::create(1.f, 20.f, -30.f); },
     [](const Node* n) {
         // Half of each change is added to its start: 10 + 20 / 2 = 20 and 0 - 30 / 2 = -15.
         EXPECT_NEAR(n->getSkewX(), 20.f, kEps);
         EXPECT_NEAR(n->getSkewY(), -15.f, kEps);
     },
     [](const Node* n) {
         // 10 + 20 = 30: the argument is a change, not a target. In the SkewTo row below, the same
         // 20 is the end value itself.
         EXPECT_EQ(n->getSkewX(), 30.f);
         EXPECT_EQ(n->getSkewY(), -30.f);
     }},
    {"SkewTo", [](Node* n) { n->setSkewY(40.f); }, [] { return eng::SkewTo::create(1.f, 20.f, 0.f); }, nullptr,
     [](const Node* n) {
         // y was set to 40 beforehand, so reaching 0 shows that a zero argument is a real target
         // and does not mean "leave this axis alone".
         EXPECT_EQ(n->getSkewX(), 20.f);
         EXPECT_EQ(n->getSkewY(), 0.f);
     }},
    {"FadeOut", nullptr, [] { return eng::FadeOut::create(1.f); },
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 127); },  // 127.5 keeps its whole part
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
    {"FadeInTruncatesRatherThanRounds", [](Node* n) { n->setOpacity(0); }, [] { return eng::FadeIn::create(1.f); },
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 127); }, [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
    {"FadeTo", [](Node* n) { n->setOpacity(50); }, [] { return eng::FadeTo::create(1.f, 150); },
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 100); }, [](const Node* n) { EXPECT_EQ(n->getOpacity(), 150); }},
    {"FadeOvershootIsClampedNotWrapped", [](Node* n) { n->setOpacity(0); },
     [] { return eng::EaseBackOut::create(eng::FadeTo::create(1.f, 255)); },
     // back-out is above 1 from t = 0.37 on (1.09 at 0.5): clamped to 255, not wrapped.
     [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }, [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
    {"TintTo", nullptr, [] { return eng::TintTo::create(1.f, 0, 100, 255); },
     [](const Node* n) { EXPECT_EQ(n->getColor(), (eng::Color3B{127, 177, 255})); },
     [](const Node* n) { EXPECT_EQ(n->getColor(), (eng::Color3B{0, 100, 255})); }},
    {"Hide", nullptr, [] { return eng::Hide::create(); }, nullptr, [](const Node* n) { EXPECT_FALSE(n->isVisible()); }},
    {"Show", [](Node* n) { n->setVisible(false); }, [] { return eng::Show::create(); }, nullptr,
     [](const Node* n) { EXPECT_TRUE(n->isVisible()); }},
    {"OrbitTurnSqueezesOnlyTheDrawing", [](Node* n) { n->setContentSize({40, 20}); },
     [] { return eng::OrbitTurn::create(1.f, 0.f, 180.f); },
     [](const Node* n) {
         // Half-way through the turn the angle is 90 degrees, whose cosine is 0, so the picture is
         // seen edge on. At 180 degrees the cosine is -1 and the picture is mirrored.
         EXPECT_NEAR(n->getDrawSqueezeX(), 0.f, kEps);
         EXPECT_EQ(n->getScaleX(), 1.f);
         // The box keeps its full width of 40 while the drawing has shrunk to nothing, so code
         // that measures the node is not affected by the turn.
         EXPECT_EQ(n->getBoundingBox().size.width, 40.f);
     },
     [](const Node* n) {
         EXPECT_EQ(n->getDrawSqueezeX(), -1.f);
         EXPECT_EQ(n->getScaleX(), 1.f);
     }},
    {"NegativeDurationActsAtOnce", nullptr, [] { return eng::MoveBy::create(-5.f, {1, 2}); }, nullptr,
     [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(101, 202)); }},
};

// Each row becomes a test of its own, such as
// Kinds/ActionKinds.ValueHalfWayAndExactEndValue/MoveTo, so that one kind can be run alone with a
// filter. Two rows with the same name would be rejected when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Actions, OrbitTurnIsExactAtQuarterTurns) {
    Node* n = node();
    n->runAction(eng::OrbitTurn::create(1.f, 0.f, 90.f));
    eng::actionManager().update(0.f);
    EXPECT_EQ(n->getDrawSqueezeX(), 1.f);
    eng::actionManager().update(1.f);
    // A plain float cosine of 90 degrees gives about -4e-8, not 0. The exact comparison therefore
    // demands more than calling std::cos on the converted angle.
    EXPECT_EQ(n->getDrawSqueezeX(), 0.f);
}

TEST_F(Actions, LaterStartedActionWinsAPropertyBothSet) {
    Node* n = node();
    n->runAction(eng::ScaleTo::create(1.f, 3.f));
    n->runAction(eng::ScaleTo::create(1.f, 0.5f));
    h_.frames(60);
    // Both actions run to their end on frame 60 and both write the scale. They update in the order
    // they were started, so the second one's 0.5 is what remains; the values are not added as
    // those of moves are.
    EXPECT_EQ(n->getScale(), 0.5f);
}

// ---- moves and jumps add up ----------------------------------------------------------------

TEST_F(Actions, MoveAndJumpInPlaceTogetherEndAtTheMovesTarget) {
    const Vec2 start{-1300, 400};
    const float height = 30.f;
    const int jumps = 4;
    Node* n = node(start);
    // Start and target share y = 400, so the move accounts for x alone and the jump for y alone,
    // which lets one position check tell the two apart.
    n->runAction(eng::EaseOut::create(eng::MoveTo::create(0.5f, {200, 400}), 0.5f));
    n->runAction(eng::JumpBy::create(1.f, {0, 0}, height, jumps));
    h_.frames(6);  // 0.1 s: the move at t = 0.2, the jump at t = 0.1
    const float moveT = 6 * kDt / 0.5f;
    // The fraction of the current jump: 0.1 s of 1 s times 4 jumps is 0.4, less its whole part 0.
    const float f = 6 * kDt / 1.f * jumps - std::floor(6 * kDt / 1.f * jumps);
    // With rate 0.5 the curve is t squared, so 0.2 becomes 0.04 and x = -1300 + 1500 * 0.04 =
    // -1240. The arc adds 4 * 30 * 0.4 * 0.6 = 28.8, so y = 428.8. If either action wrote its
    // position outright instead of adding to it, the other's part would be lost.
    expectAt(n, {start.x + 1500.f * eng::easing::out(moveT, 0.5f), start.y + 4.f * height * f * (1.f - f)}, 1e-2f);
    h_.frames(54);
    // The move was over on frame 30. The jump went on for 30 more frames and must leave no offset
    // behind when it lands.
    expectAt(n, {200, 400});
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, MovesAddUpInsideASpawnToo) {
    Node* n = node({0, 0});
    n->runAction(eng::Spawn::create(eng::MoveBy::create(1.f, {100, 0}), eng::MoveBy::create(0.5f, {0, 40}),
                                    eng::JumpBy::create(1.f, {-20, 0}, 80.f, 1)));
    h_.frames(30);
    expectAt(n, {40, 120});  // x: 50 - 10; y: 40 + the arc's top 80
    h_.frames(30);
    // x = 100 - 20 = 80. The arc has come back down to 0, so y is the 40 of the shorter move,
    // which stayed in place after it ended.
    expectAt(n, {80, 40});
}

TEST_F(Actions, ANegativeHeightJumpArcsDownward) {
    Node* n = node({100, 500});
    n->runAction(eng::JumpBy::create(1.f, {100, 0}, -50.f, 1));
    float highest = -1e9f, lowest = 1e9f;
    // Stops one frame before the end, so that the landing can be checked exactly on its own below.
    for (int i = 0; i < 59; ++i) {
        h_.frames(1);
        highest = std::max(highest, n->getPositionY());
        lowest = std::min(lowest, n->getPositionY());
        // i = 29 is the 30th frame, the lowest point: 500 - 50 = 450, with x half-way at 150.
        if (i == 29) expectAt(n, {150, 450});
    }
    // The node must not rise above its starting height at any frame, which would happen if the
    // sign of the height were lost.
    EXPECT_LE(highest, 500.f);
    EXPECT_NEAR(lowest, 450.f, kEps);
    h_.frames(1);
    EXPECT_EQ(n->getPosition(), Vec2(200, 500));
}

TEST_F(Actions, AMoveKeepsGoingFromWhereTheGameMovedTheNode) {
    Node* n = node({0, 0});
    n->runAction(eng::MoveBy::create(1.f, {60, 0}));
    h_.frames(30);
    n->setPosition(1000, 10);
    h_.frames(30);
    // A move adds each frame's share to the present position. The remaining half adds 30 to the
    // new x of 1000, and y stays at 10. An action that wrote start plus offset would pull the node
    // back to 60.
    expectAt(n, {1030, 10});
}

// ---- easings through actions -----------------------------------------------------------

TEST_F(Actions, EasingsFeedTheirCurveToTheWrappedAction) {
    // Pairs an easing action with the curve it should follow, so that one loop can test them all.
    struct Case {
        const char* name;
        std::function<eng::ActionInterval*(eng::ActionInterval*)> wrap;
        // The power curves are written out here, independent of the engine. The back and elastic
        // rows call eng::easing itself, so they check that the action uses that function, not that
        // its formula is right.
        std::function<float(float)> curve;
    };
    // At t = 0.25, in with rate 2 gives 0.0625 and so x = 6.25, while out with rate 2 gives 0.5
    // and x = 50. Out raises t to 1 / rate, so a rate of 0.5 squares it. The elastic action is
    // created without a period, so the 0.3f in its curve has to match the default it uses.
    const Case cases[] = {
        {"in_rate_2", [](auto* a) { return eng::EaseIn::create(a, 2.f); }, [](float t) { return t * t; }},
        {"out_rate_below_1", [](auto* a) { return eng::EaseOut::create(a, 0.5f); }, [](float t) { return t * t; }},
        {"out_rate_2", [](auto* a) { return eng::EaseOut::create(a, 2.f); }, [](float t) { return std::sqrt(t); }},
        {"back_out", [](auto* a) { return eng::EaseBackOut::create(a); },
         [](float t) { return eng::easing::backOut(t); }},
        {"elastic", [](auto* a) { return eng::EaseElasticInOut::create(a); },
         [](float t) { return eng::easing::elasticInOut(t, 0.3f); }},
    };
    // At t = 0.25 and 0.75, and exactly at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = node({0, 0});
        n->runAction(c.wrap(eng::MoveBy::create(1.f, {100, 0})));
        eng::actionManager().update(0.25f);
        EXPECT_NEAR(n->getPositionX(), 100.f * c.curve(0.25f), kEps);
        eng::actionManager().update(0.5f);
        EXPECT_NEAR(n->getPositionX(), 100.f * c.curve(0.75f), kEps);
        eng::actionManager().update(0.25f);
        EXPECT_EQ(n->getPositionX(), 100.f);
        // All the cases share one scene, so each one takes its node away again.
        n->removeFromParent();
    }
}

TEST_F(Actions, AnEasedSequenceSplitsTheEasedTimeBetweenItsSteps) {
    Node* n = node({0, 0});
    std::vector<std::string> calls;
    // The easing bends the progress of the sequence as a whole, and the sequence then divides that
    // between its steps. Both moves take half of the time, so the border lies at eased 0.5. With
    // rate 2 the first half follows (2t)^2 / 2, which turns 0.25 into 0.125.
    n->runAction(eng::EaseInOut::create(
        eng::Sequence::create(eng::MoveBy::create(0.5f, {100, 0}), eng::CallFunc::create([&] { calls.push_back("mid"); }),
                              eng::MoveBy::create(0.5f, {0, 100})),
        2.f));
    eng::actionManager().update(0.25f);  // eased 0.125: a quarter of the first move
    expectAt(n, {25, 0});
    EXPECT_TRUE(calls.empty());
    eng::actionManager().update(0.25f);  // eased 0.5: the first move is done, the callback reached
    expectAt(n, {100, 0});
    EXPECT_EQ(calls, std::vector<std::string>{"mid"});
    eng::actionManager().update(0.25f);  // eased 0.875: three quarters of the second move
    expectAt(n, {100, 75});
    eng::actionManager().update(0.25f);
    expectAt(n, {100, 100});
    // Passing the border once runs the callback once; the later updates do not run it again.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, AnEasedSpawnOvershootsLikeItsCurve) {
    // The settings panel's buttons: back out over a spawn of a scale and a shorter move.
    Node* n = node({0, 0});
    // The spawn lasts 0.5 s, its longest part, so the curve is spread over 30 frames and k / 30 is
    // the plain progress in frame k.
    n->runAction(eng::EaseBackOut::create(
        eng::Spawn::create(eng::ScaleTo::create(0.5f, 2.f), eng::MoveBy::create(0.25f, {100, 0}))));
    float highest = 0.f;
    for (int k = 1; k <= 30; ++k) {
        h_.frames(1);
        const float eased = eng::easing::backOut(static_cast<float>(k) / 30.f);
        SCOPED_TRACE(k);
        // The longest action follows the curve, overshoot included; the shorter one runs twice as
        // fast and stays at its end once it is there.
        EXPECT_NEAR(n->getScaleX(), 1.f + eased, kEps);
        // The move lasts half as long as the spawn, so its own progress is twice the eased value,
        // held at 1: eased 0.25 gives x = 50, and from eased 0.5 on it stays at 100, even while
        // the scale overshoots.
        EXPECT_NEAR(n->getPositionX(), 100.f * std::min(1.f, 2.f * eased), 1e-2f);
        highest = std::max(highest, n->getScaleX());
    }
    // Makes sure the overshoot really shows between frames 1 and 30. With the eased value capped
    // at 1, the scale would not pass 2.
    EXPECT_GT(highest, 2.05f);
    EXPECT_EQ(n->getScaleX(), 2.f);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, AnEasedSpawnRunsItsInstantsOnce) {
    Node* n = node({0, 0});
    int calls = 0;
    n->runAction(eng::EaseIn::create(
        eng::Spawn::create(eng::CallFunc::create([&] { ++calls; }), eng::MoveBy::create(0.5f, {60, 0})), 2.f));
    h_.frames(1);
    // The eased progress is only about 0.001 in the first frame (1 / 30 squared), yet an instant
    // in a spawn is due from the start and must not wait for the curve.
    EXPECT_EQ(calls, 1);
    h_.frames(40);
    // 41 frames go well past the 30 of the spawn. An easing hands its action a new progress in
    // each update, and none of those may run the callback again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getPosition(), Vec2(60, 0));
}

// ---- composites, order and counts ----------------------------------------------------------

TEST_F(Actions, CallbacksOfSequencesAndSpawnsRunInOrderAtTheirTimes) {
    Node* n = node();
    std::vector<std::pair<std::string, uint64_t>> log;
    auto mark = [&](const char* what) {
        // The pointer what is copied because the parameter is gone by the time the callback runs;
        // the log is taken by reference because it lives for the whole test.
        return eng::CallFunc::create([&log, this, what] { log.emplace_back(what, frame()); });
    };
    n->runAction(eng::Sequence::create(
        mark("a"), eng::DelayTime::create(0.1f), mark("b"),
        eng::Spawn::create(mark("c"), eng::Sequence::create(eng::DelayTime::create(0.05f), mark("d")), mark("e")),
        mark("f")));
    h_.frames(8);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    h_.frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    // The delay of 0.1 s ends on frame 6, where b runs and the spawn starts c and e at once. d
    // comes 0.05 s later, on frame 9, so e is logged before it although it is listed after it. f
    // waits for the whole spawn and shares frame 9 with d.
    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"a", 1}, {"b", 6}, {"c", 6}, {"e", 6}, {"d", 9}, {"f", 9}};
    EXPECT_EQ(log, expected);
}

TEST_F(Actions, SpawnLastsAsLongAsItsLongestAction) {
    Node* n = node({0, 0});
    n->runAction(eng::Spawn::create(eng::MoveBy::create(0.25f, {10, 0}), eng::DelayTime::create(0.5f)));
    h_.frames(15);
    EXPECT_EQ(n->getPosition(), Vec2(10, 0));
    // The move is over, but the spawn still counts until its 0.5 s delay ends on frame 30.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    h_.frames(15);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, CountsCompositesAsOneAndDropsInTheEndingFrame) {
    Node* n = node();
    n->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::DelayTime::create(0.1f)));
    n->runAction(eng::Spawn::create(eng::DelayTime::create(0.2f), eng::DelayTime::create(0.3f)));
    n->runAction(eng::Repeat::create(eng::DelayTime::create(0.1f), 4));
    EXPECT_EQ(n->getNumberOfRunningActions(), 3);
    struct Step {
        int frames;
        int count;
    };
    // The steps add up to frames 11, 12, 17, 18, 23 and 24. The sequence ends at 0.2 s (frame 12),
    // the spawn at 0.3 s (frame 18) and the repeat at 4 * 0.1 s (frame 24). Each is looked at one
    // frame earlier too, so ending early fails as well as ending late.
    for (const Step s : {Step{11, 3}, Step{1, 2}, Step{5, 2}, Step{1, 1}, Step{5, 1}, Step{1, 0}}) {
        h_.frames(s.frames);
        EXPECT_EQ(n->getNumberOfRunningActions(), s.count) << "after frame " << frame();
    }
}

TEST_F(Actions, RepeatRunsItsActionTheGivenNumberOfTimes) {
    struct Case {
        unsigned times;
        int framesToEnd;  // the frame of the run, counted from 1, in which the repeat ends
    };
    // One run lasts 0.1 s, or 6 frames, so three need 18. Zero times runs nothing, but the action
    // still counts until the first update takes it away.
    for (const Case c : {Case{0, 1}, Case{1, 6}, Case{3, 18}}) {
        SCOPED_TRACE(c.times);
        Node* n = node({0, 0});
        std::vector<uint64_t> ends;
        n->runAction(eng::Repeat::create(
            eng::Sequence::create(eng::MoveBy::create(0.1f, {10, 0}), eng::CallFunc::create([&] { ends.push_back(frame()); })),
            c.times));
        // The frame count goes on from case to case, so the expected frames are measured from
        // here.
        const uint64_t first = frame();
        h_.frames(c.framesToEnd - 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1);
        h_.frames(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0);
        EXPECT_EQ(n->getPosition(), Vec2(10.f * static_cast<float>(c.times), 0));
        ASSERT_EQ(ends.size(), c.times);
        // The runs end exactly 6 frames apart, for example at first + 6, + 12 and + 18, so no time
        // is lost or gained between one run and the next.
        for (unsigned k = 0; k < c.times; ++k) EXPECT_EQ(ends[k], first + 6 * (k + 1));
        // Two more run lengths, enough for a surplus run to show itself.
        h_.frames(12);
        EXPECT_EQ(ends.size(), c.times);
        n->removeFromParent();
    }
}

TEST_F(Actions, RepeatedInstantsRunAllInOneUpdateAndForEverOncePerUpdate) {
    Node* n = node();
    int finite = 0, forever = 0;
    n->runAction(eng::Repeat::create(eng::CallFunc::create([&] { ++finite; }), 4));
    // An action without length could be repeated without end inside a single update, so an endless
    // repeat of one has to stop after one run and go on in the next update. The finite repeat
    // above may do its four runs at once.
    n->runAction(eng::RepeatForever::create(eng::CallFunc::create([&] { ++forever; })));
    h_.frames(1);
    EXPECT_EQ(finite, 4);
    EXPECT_EQ(forever, 1);
    h_.frames(9);
    EXPECT_EQ(finite, 4);
    EXPECT_EQ(forever, 10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

TEST_F(Actions, RepeatForEverNeverEndsAndEachRunStartsAfresh) {
    for (bool byCount : {false, true}) {
        SCOPED_TRACE(byCount ? "count 2^32 - 1" : "RepeatForever");
        Node* n = node({0, 0});
        int runs = 0;
        auto* body = eng::Sequence::create(eng::MoveTo::create(0.05f, {30, 0}), eng::MoveTo::create(0.05f, {0, 0}),
                                           eng::CallFunc::create([&] { ++runs; }));
        n->runAction(byCount ? static_cast<eng::Action*>(eng::Repeat::create(body, eng::kRepeatForever))
                             : eng::RepeatForever::create(body));
        h_.frames(600);
        EXPECT_EQ(runs, 100);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1);
        h_.frames(3);
        expectAt(n, {30, 0});  // each run's MoveTo takes its offset afresh
        n->removeFromParent();
    }
}

TEST_F(Actions, TargetedActionMovesTheOtherNodeAndCountsOnlyOnTheRunner) {
    Node* runner = node();
    Node* other = node({0, 0});
    bool after = false;
    runner->runAction(eng::Sequence::create(eng::TargetedAction::create(other, eng::MoveBy::create(0.5f, {50, 0})),
                                            eng::CallFunc::create([&] { after = true; })));
    EXPECT_EQ(runner->getNumberOfRunningActions(), 1);
    // The action belongs to the node that runs it. Code that waits for the other node's count to
    // drop would not notice this move.
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    h_.frames(29);
    EXPECT_FALSE(after);  // the sequence waits for the other node's move
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    h_.frames(1);
    EXPECT_TRUE(after);
    EXPECT_EQ(other->getPosition(), Vec2(50, 0));
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, TargetedActionOutlivesItsOtherNode) {
    Node* runner = node();
    Node* other = node({0, 0});
    bool after = false;
    runner->runAction(eng::Sequence::create(eng::TargetedAction::create(other, eng::MoveBy::create(0.5f, {50, 0})),
                                            eng::CallFunc::create([&] { after = true; })));
    h_.frames(10);
    // The move still has 20 frames to go when its node leaves the scene. From the next frame's end
    // on, the action must not touch the node again, yet it has to use up its time so that the
    // sequence keeps its pace.
    other->removeFromParent();
    h_.frames(1);  // the other node is deleted at the end of this frame
    h_.frames(18);
    // 10 + 1 + 18 = 29 frames, one short of the 0.5 s. The callback is due on frame 30, just as if
    // the node were still there.
    EXPECT_FALSE(after);
    h_.frames(1);
    EXPECT_TRUE(after);  // still on time
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0);
}

// ---- callbacks that change things during the update ------------------------------------

TEST_F(Actions, ACallbackMayRemoveItsOwnNodeAndALaterOne) {
    Node* a = node({0, 0});
    Node* b = node({0, 0});
    int afterRemoval = 0;
    // a's sequence is started before b's move, so it is updated first. Its callback thus removes b
    // while b's action is still waiting for its turn in the same update.
    a->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&] {
                                           b->removeFromParent();
                                           a->removeFromParent();
                                       }),
                                       eng::CallFunc::create([&] { ++afterRemoval; })));
    b->runAction(eng::MoveBy::create(1.f, {60, 0}));
    h_.frames(5);
    const float bBefore = b->getPositionX();
    EXPECT_GT(bBefore, 0.f);
    // The sixth update alone, so the removed nodes can still be looked at: both go in it, before
    // b's move would run.
    eng::actionManager().update(kDt);
    EXPECT_EQ(b->getPositionX(), bBefore);
    // The second callback is due in the same instant as the first, but it comes after the removal
    // of its own node and must not run.
    EXPECT_EQ(afterRemoval, 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    h_.frames(10);  // the nodes are deleted; nothing refers to them any more
    // The ended actions have also left the manager's list, so no entries for deleted nodes pile
    // up.
    EXPECT_EQ(eng::actionManager().size(), 0u);
}

TEST_F(Actions, RemoveSelfEndsTheRestOfItsSequence) {
    Node* n = node();
    bool after = false;
    n->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::RemoveSelf::create(),
                                       eng::CallFunc::create([&] { after = true; })));
    h_.frames(2);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    h_.frames(1);
    // 0.05 s is 3 frames: the node is there after the second and gone after the third.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_FALSE(after);
    h_.frames(3);
    EXPECT_EQ(eng::actionManager().size(), 0u);
}

TEST_F(Actions, ACallbackMayStopItsOwnActionOrAllAndRunNewOnes) {
    Node* n = node({0, 0});
    Node* other = node({0, 0});
    int calls = 0;
    // Declared first so that the callback can capture it by reference. It is still null while the
    // sequence is being built and is filled in by runAction, before the first frame runs the
    // callback. Captured by value it would stay null.
    eng::Action* seq = nullptr;
    seq = n->runAction(eng::Sequence::create(eng::CallFunc::create([&] {
                                                 ++calls;
                                                 n->stopAction(seq);
                                                 n->runAction(eng::MoveBy::create(1.f, {60, 0}));
                                                 other->runAction(eng::MoveBy::create(1.f, {0, 60}));
                                             }),
                                             eng::MoveBy::create(1.f, {1000, 0})));
    h_.frames(1);
    EXPECT_EQ(calls, 1);
    // The rest of the stopped sequence never ran; the new actions count at once but first move next frame.
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1);
    h_.frames(1);
    // One frame of a 60-unit move over 1 s is 1 unit. A share of the stopped move of 1000 would
    // show up as about 17 more.
    expectAt(n, {1, 0});
    expectAt(other, {0, 1});
    EXPECT_EQ(calls, 1);

    // Stopping every action of the node from inside a spawn stops its siblings too.
    bool sibling = false;
    n->runAction(eng::Spawn::create(eng::CallFunc::create([&] { n->stopAllActions(); }),
                                    eng::CallFunc::create([&] { sibling = true; })));
    h_.frames(1);
    EXPECT_FALSE(sibling);
    // The move started by the earlier callback is stopped as well, together with the spawn that
    // was running the callback.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(Actions, StoppingIsImmediateAndRunsNoEndCallback) {
    Node* n = node({0, 0});
    bool ended = false;
    eng::Action* a = eng::Sequence::create(eng::MoveBy::create(1.f, {60, 0}), eng::CallFunc::create([&] { ended = true; }));
    a->setTag(7);
    n->runAction(a);
    h_.frames(10);
    // The lookup gives back the very action that was run, not a copy of it.
    EXPECT_EQ(n->getActionByTag(7), a);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    const Vec2 at = n->getPosition();
    // Longer than the 50 frames the move had left, so an action that was merely hidden from the
    // count would still move the node and run its callback.
    h_.frames(60);
    EXPECT_FALSE(ended);
    EXPECT_EQ(n->getPosition(), at);
}

TEST_F(Actions, BadUsesAreHarmless) {
    Node* n = node({0, 0});
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    // The same action run twice counts once.
    eng::Action* move = eng::MoveBy::create(1.f, {60, 0});
    n->runAction(move);
    n->runAction(move);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    // An action that is already owned is left out of a composite.
    auto* seq = eng::Sequence::create({eng::DelayTime::create(0.1f), static_cast<eng::FiniteTimeAction*>(move), nullptr});
    EXPECT_EQ(seq->getActions().size(), 1u);
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.1f);
    // Easing nothing, repeating nothing: they only take their (zero) time.
    n->runAction(eng::EaseIn::create(nullptr, 2.f));
    n->runAction(eng::Repeat::create(nullptr, 3));
    n->runAction(eng::EaseOut::create(eng::MoveBy::create(1.f, {0, 60}), 0.f));  // rate 0 counts as 1
    h_.frames(60);
    // x = 60 comes from move, run once despite the two calls, since a double run would give 120. y
    // = 60 comes from the eased move, so a rate of 0 did not break its curve.
    expectAt(n, {60, 60});
    // Stopping an action that ended frames ago, or one never run, does nothing.
    n->stopAction(move);
    n->stopAction(eng::DelayTime::create(1.f));
    n->stopActionByTag(12345);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    // Nor does stopping another node's action through this one.
    Node* other = node({0, 0});
    // The action is running, but on another node, so stopping it through n must leave it alone;
    // only its own node can stop it below.
    eng::Action* theirs = other->runAction(eng::DelayTime::create(1.f));
    n->stopAction(theirs);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1);
    other->stopAction(theirs);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
}

// ---- frame animation ---------------------------------------------------------------------

// Writes a PNG header (all the engine reads of a picture) of the given size.
void writePng(const std::filesystem::path& p, int w, int h) {
    harness::writeFile(p, harness::encodeRgbaPng(w, h, [](int, int) { return 0xFFFFFFFFu; }));
}

// The three pictures differ in size, so the sprite's content size shows which one was really set,
// besides the texture name.
class FrameAnimation : public Actions {
protected:
    void SetUp() override {
        // The base fixture has to go first, as scene_ is needed below. The files and the search
        // path must be in place before the sprite is created, because it is looked up by its bare
        // file name.
        Actions::SetUp();
        writePng(h_.dataDir() / "anim_a.png", 10, 10);
        writePng(h_.dataDir() / "anim_b.png", 20, 24);
        writePng(h_.dataDir() / "anim_c.png", 30, 36);
        eng::files().addSearchPath(h_.dataDir().string());
        sprite_ = eng::Sprite::create("anim_a.png");
        scene_->addChild(sprite_);
    }
    const std::vector<std::string> pictures_{"anim_a.png", "anim_b.png", "anim_c.png"};
    eng::Sprite* sprite_ = nullptr;
};

TEST_F(FrameAnimation, EachPictureShowsFromItsTimeAndTheLastStays) {
    // A size set by hand shows whether the first picture, already shown, was set again.
    sprite_->setContentSize({1, 1});
    sprite_->runAction(eng::Animate::create(pictures_, 0.1f));
    struct Step {
        int frames;
        const char* picture;
        eng::Size size;
        int count;
    };
    // The steps add up to frames 1, 5, 6, 11, 12, 17, 18 and 48. At 0.1 s a picture, the second
    // appears on frame 6 and the third on frame 12, and the action ends on frame 18, after the
    // last picture has had its full time. The size stays at 1 by 1 until frame 6, so the picture
    // already shown is not set again.
    for (const Step s : {Step{1, "anim_a.png", {1, 1}, 1}, Step{4, "anim_a.png", {1, 1}, 1},
                         Step{1, "anim_b.png", {20, 24}, 1}, Step{5, "anim_b.png", {20, 24}, 1},
                         Step{1, "anim_c.png", {30, 36}, 1}, Step{5, "anim_c.png", {30, 36}, 1},
                         Step{1, "anim_c.png", {30, 36}, 0},
                         Step{30, "anim_c.png", {30, 36}, 0}}) {
        h_.frames(s.frames);
        SCOPED_TRACE(frame());
        EXPECT_EQ(sprite_->getTextureName(), s.picture);
        EXPECT_EQ(sprite_->getContentSize(), s.size);
        EXPECT_EQ(sprite_->getNumberOfRunningActions(), s.count);
    }
}

TEST_F(FrameAnimation, EachLoopRestartsAtTheFirstPicture) {
    // Begins with the last picture, so that the change to the first one has to come from the
    // animation itself.
    sprite_->setTexture("anim_c.png");
    sprite_->runAction(eng::Repeat::create(eng::Animate::create(pictures_, 0.1f), 2));
    h_.frames(1);
    EXPECT_EQ(sprite_->getTextureName(), "anim_a.png");
    EXPECT_EQ(sprite_->getContentSize(), eng::Size(10, 10));
    h_.frames(17);  // 0.3 s: the second loop begins
    EXPECT_EQ(sprite_->getTextureName(), "anim_a.png");
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 1);
    h_.frames(18);
    EXPECT_EQ(sprite_->getTextureName(), "anim_c.png");
    // Two loops of 0.3 s make 36 frames. The last picture stays, since nothing puts the first one
    // back at the end.
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0);
}

TEST_F(FrameAnimation, StoppingLeavesThePictureItShows) {
    sprite_->runAction(eng::Animate::create(pictures_, 0.1f));
    h_.frames(7);
    sprite_->stopAllActions();
    h_.frames(30);
    // The second picture appeared on frame 6, so it is the one showing when the action stops on
    // frame 7.
    EXPECT_EQ(sprite_->getTextureName(), "anim_b.png");
}

TEST_F(FrameAnimation, OnAPlainNodeOrWithoutPicturesItOnlyTakesItsTime) {
    Node* plain = node();
    plain->runAction(eng::Animate::create(pictures_, 0.1f));
    sprite_->runAction(eng::Animate::create({}, 0.1f));
    h_.frames(1);
    // Without pictures the length is 0 * 0.1 s, so the action ends in the first update and leaves
    // the sprite's picture as it was.
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite_->getTextureName(), "anim_a.png");
    h_.frames(17);
    // A plain node has no picture to change, but the three steps still take 0.3 s, or 18 frames,
    // so a sequence around them would keep its timing.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
}

}  // namespace
