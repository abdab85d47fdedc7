// The splash screen's timeline, the main screen's frame, and the frame every scene is built on:
// factory, black strip, ad check, listeners and touch point, setting panel placement, helpers.
#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/log.h"
#include "game/app/scene_frame.h"
#include "game/app/scene_idioms.h"
#include "engine/particles.h"
#include "game/bridge/NativeBridge.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SplashScreen.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

// ---- splash ------------------------------------------------------------------------------------

TEST_F(AppTest, SplashShowsTwoPicturesOverEachOther) {
    bootAndLaunch();
    ASSERT_EQ(sceneClass(), "SplashScreen");
    eng::Node* back = h().firstByPicture("SplashScreen.png");
    eng::Node* front = h().firstByPicture("SplashScreen2.png");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back->getParent(), front->getParent());
    EXPECT_EQ(back->getLocalZOrder(), 0);
    EXPECT_EQ(front->getLocalZOrder(), 0);
    // The size is asserted first because the order check below reads the first child by its index.
    const auto& kids = back->getParent()->getChildren();
    ASSERT_EQ(kids.size(), 2u);  // no black strip
    EXPECT_FALSE(back->getParent()->isScheduled("ChackAd"));  // and no ad check
    // With equal z the order of adding decides, so the first child lies behind.
    EXPECT_EQ(kids[0], back);    // the front one is drawn over it
    const eng::Size win = eng::Director::instance().getWinSize();
    EXPECT_EQ(back->getPosition(), eng::Vec2(win.width / 2.f, win.height / 2.f));
    EXPECT_EQ(front->getPosition(), back->getPosition());
    EXPECT_FLOAT_EQ(back->getScaleX(), UniformDesignScale());
    EXPECT_FLOAT_EQ(back->getScaleY(), UniformDesignScale());
    EXPECT_FLOAT_EQ(front->getScaleX(), UniformDesignScale());
    // Only the front picture is squeezed in height: in a 768 by 1024 window it gets 0.8 where the
    // back one gets 1.
    EXPECT_FLOAT_EQ(front->getScaleY(), DesignScaleY(1.f) * 0.8f);
}

TEST_F(AppTest, SplashStartsTheProvidersOnceAtFiveSecondsAndLeavesAtSix) {
    bootAndLaunch();
    // The steps straddle both deadlines: 4.9 s and 5.1 s around the providers' start, then 5.9 s
    // and 6.05 s around the change of scene.
    h().advance(4.9);
    EXPECT_EQ(fakeHost.count("IntAllAds"), 0);
    EXPECT_EQ(fakeHost.count("LoadAllAds"), 0);
    h().advance(0.2);
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{"IntAllAds", "LoadAllAds"}));
    // "()V" is the JNI signature of a method that takes no arguments and returns nothing.
    EXPECT_EQ(fakeHost.calls()[0].signature, "()V");
    EXPECT_EQ(fakeHost.calls()[1].signature, "()V");
    h().advance(0.8);  // 5.9 s
    EXPECT_EQ(sceneClass(), "SplashScreen");
    h().advance(0.15);
    EXPECT_EQ(sceneClass(), "MainScreen");
    // Twenty more seconds on the main screen show that neither call is repeated after the splash
    // has gone.
    h().advance(20.0);
    EXPECT_EQ(fakeHost.count("IntAllAds"), 1);
    EXPECT_EQ(fakeHost.count("LoadAllAds"), 1);
}

TEST_F(AppTest, SplashLeavesOnTimeWithoutAnyHost) {
    boot();
    // The activity is taken away between boot and launch, so the splash has no host from its first
    // frame. That is why the two steps are not done by bootAndLaunch here.
    host::setActivity(nullptr);
    launch();
    h().advance(6.05);
    EXPECT_EQ(sceneClass(), "MainScreen");
}

TEST_F(AppTest, TouchesAndBackKeyDuringTheSplashDoNothing) {
    bootAndLaunch();
    eng::Node* splash = eng::Director::instance().getRunningScene();
    // The waits and drags of five rounds alone take about 3.5 s, which leaves room before the
    // providers start at 5 s.
    for (int i = 0; i < 5; ++i) {
        h().tap({384.f, 512.f});
        h().releaseKey(eng::KeyCode::Back);
        h().drag({100.f, 100.f}, {700.f, 900.f}, 0.2);
        h().advance(0.5);
    }
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), 0u);
    EXPECT_EQ(eng::Director::instance().getRunningScene(), splash);
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{}));
    EXPECT_TRUE(eng::Director::instance().isAnimating());
    // The timeline is unchanged: providers at 5 s, main screen at 6 s.
    eng::Director& d = eng::Director::instance();
    // The loops below wait for absolute game times. Had the gestures run past 4.9 s, the scene and
    // host checks above would no longer describe the time before the providers start.
    ASSERT_LT(d.gameTime(), 4.9);
    while (d.gameTime() < 5.05) h().frames(1);
    EXPECT_EQ(fakeHost.count("IntAllAds"), 1);
    while (d.gameTime() < 5.95) h().frames(1);
    EXPECT_EQ(d.getRunningScene(), splash);
    while (d.gameTime() < 6.05) h().frames(1);
    EXPECT_EQ(sceneClass(), "MainScreen");
}

// ---- the main screen's frame -----------------------------------------------------------------

TEST_F(AppTest, MainScreenHasTheCommonFrame) {
    bootAndLaunch();
    h().advance(6.1);
    ASSERT_EQ(sceneClass(), "MainScreen");
    // The scene's first child is the layer that holds the game's nodes; the strip and the ad check
    // belong to it and not to the scene.
    eng::Node* layer = eng::Director::instance().getRunningScene()->getChildren().front();
    ASSERT_EQ(h().findByPicture(kBlackStripPicture).size(), 1u);
    eng::Node* strip = h().firstByPicture(kBlackStripPicture);
    EXPECT_EQ(strip->getParent(), layer);
    EXPECT_EQ(strip->getLocalZOrder(), 10);
    EXPECT_EQ(strip->getAnchorPoint(), eng::Vec2(0.5f, 1.f));
    // Only x follows the window's scale; y is -125 in every window. With the anchor at the top
    // centre, that y is the strip's top edge.
    EXPECT_EQ(strip->getPosition(), eng::Vec2(DesignScaleX(320.f), -125.f));
    EXPECT_FLOAT_EQ(strip->getScaleX(), 1.f);
    // Its top edge is 125 units below the layer's bottom edge. The main screen squeezes its layer
    // to y 0.8 about the centre, which brings that edge up to 512 - 637 x 0.8 in the world.
    EXPECT_FLOAT_EQ(strip->getBoundingBox().maxY(), -125.f);
    // 637 is 512 + 125, the distance from the centre to the strip's top edge. At a scale of 0.8
    // the result is 512 - 509.6 = 2.4, just above the window's bottom edge.
    EXPECT_NEAR(h().worldBox(strip).maxY(), 512.f - 637.f * layer->getScaleY(), 1e-3f);
    EXPECT_TRUE(layer->isScheduled("ChackAd"));
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), 1u);
    // The back key is not the frame's business.
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(sceneClass(), "MainScreen");
}

// ---- the frame, on scenes of its own ----------------------------------------------------------

// A scene that records what reaches it.
class ProbeScene : public GameLayer {
public:
    // createScene takes no arguments, so a test hands its frame and the wish to fail over in these
    // statics, before the probe is created. A value stays until it is assigned again.
    static inline SceneFrame nextFrame = SceneFrame::menu();
    static inline bool failInit = false;
    static eng::Scene* createScene() { return makeScene<ProbeScene>(); }

    bool init() override {
        if (failInit) return false;
        // Both halves get the same frame and nothing is built between them, so what the tests find
        // in the layer comes from the frame alone.
        beginFrame(nextFrame);
        endFrame(nextFrame);
        return true;
    }
    std::string className() const override { return "ProbeScene"; }
    bool onTouchesBegan(const eng::Touch&) override {
        // The stored touchPoint is recorded and not the Touch argument, which shows what the base
        // class had already saved when the callback ran. Returning true claims the touch, so that
        // its moves and its end follow.
        seen.push_back({'b', touchPoint});
        return true;
    }
    void onTouchesMoved(const eng::Touch&) override { seen.push_back({'m', touchPoint}); }
    void onTouchesEnded(const eng::Touch&) override { seen.push_back({'e', touchPoint}); }
    void onKeyReleased(eng::KeyCode key) override { keys.push_back(key); }

    std::vector<std::pair<char, eng::Vec2>> seen;
    std::vector<eng::KeyCode> keys;
};

// Makes a probe the running scene, which needs one frame after replaceScene. The result is null if
// the scene is empty or its first child is no probe, so callers that use the pointer assert it
// first.
ProbeScene* runProbe(harness::Harness& h) {
    eng::Director::instance().replaceScene(ProbeScene::createScene());
    h.frames(1);
    auto* s = eng::Director::instance().getRunningScene();
    return s && !s->getChildren().empty() ? dynamic_cast<ProbeScene*>(s->getChildren().front()) : nullptr;
}

TEST_F(AppTest, FactoryWrapsOneLayerOrNoneWhenInitFails) {
    bootAndLaunch();
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(eng::Director::instance().getRunningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(probe->getLocalZOrder(), 0);
    EXPECT_EQ(probe->className(), "ProbeScene");

    // A failed init still yields a scene, only without a layer. It is created directly here
    // because runProbe would return null for it.
    ProbeScene::failInit = true;
    eng::Scene* empty = ProbeScene::createScene();
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    eng::Director::instance().replaceScene(empty);
    h().frames(2);  // an empty scene runs; nothing else breaks
    EXPECT_EQ(eng::Director::instance().getRunningScene(), empty);
    // The flag is static, so it is cleared for the probes of later tests.
    ProbeScene::failInit = false;
}

TEST_F(AppTest, TouchPointIsStoredInTheLayersSpaceBeforeEachCallback) {
    bootAndLaunch();
    // Under a banner the scene is shrunk about its centre: touches map back through that scale.
    NativeBridge::getInstance()->SetStoredFloat("AdScale", 0.8f);
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    ASSERT_FLOAT_EQ(eng::Director::instance().getRunningScene()->getScaleY(), 0.8f);
    // A drag of one frame's length gives exactly one move between the beginning and the end, hence
    // three records.
    h().drag({100.f, 612.f}, {200.f, 412.f}, 1.0 / 60.0);
    ASSERT_EQ(probe->seen.size(), 3u);
    // The inverse of the shrinking about y 512: world 612 becomes 512 + 100 / 0.8 = 637, and 412
    // becomes 512 - 125 = 387. The x values come through unchanged.
    auto layerY = [](float worldY) { return 512.f + (worldY - 512.f) / 0.8f; };
    EXPECT_EQ(probe->seen[0].first, 'b');
    EXPECT_FLOAT_EQ(probe->seen[0].second.x, 100.f);
    EXPECT_FLOAT_EQ(probe->seen[0].second.y, layerY(612.f));
    EXPECT_EQ(probe->seen[1].first, 'm');
    EXPECT_FLOAT_EQ(probe->seen[1].second.y, layerY(412.f));
    EXPECT_EQ(probe->seen[2].first, 'e');
    EXPECT_FLOAT_EQ(probe->seen[2].second.x, 200.f);
    // The point outlives the touch: after the end it still holds the last position.
    EXPECT_EQ(probe->getTouchPoint(), probe->seen[2].second);
}

TEST_F(AppTest, KeyListenerHandsReleasedKeysToTheScene) {
    bootAndLaunch();
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    h().releaseKey(eng::KeyCode::Back);
    eng::Director::instance().queueKey(true, eng::KeyCode::Back);  // a press alone is not a release
    h().frames(1);
    EXPECT_EQ(probe->keys, std::vector<eng::KeyCode>{eng::KeyCode::Back});
}

TEST_F(AppTest, NewSceneSwitchesTheDispatcherBackOn) {
    bootAndLaunch();
    // The dispatcher is shared by all scenes, so a switched-off state would carry over into the
    // next one if the new frame did not undo it.
    eng::eventDispatcher().setEnabled(false);  // as a scene does when it leaves on a tap
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(eng::eventDispatcher().isEnabled());
    h().tap({10.f, 10.f});
    // A tap is a beginning and an end without a move, hence two records.
    EXPECT_EQ(probe->seen.size(), 2u);
}

TEST_F(AppTest, PassiveFrameHasStripAndAdCheckButNoListeners) {
    bootAndLaunch();
    ProbeScene::nextFrame = SceneFrame::passive();
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(probe->getBlackStrip(), nullptr);
    EXPECT_TRUE(probe->isScheduled("ChackAd"));
    h().tap({384.f, 512.f});
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_TRUE(probe->keys.empty());
}

TEST_F(AppTest, CustomScaleIsSetOnlyWhereTheFrameAsksForIt) {
    bootAndLaunch();
    // Still zero after launch, so the splash has not set it. The frame without the step has to
    // come first, because the global keeps its value once the other frame has written it.
    EXPECT_FLOAT_EQ(CustomScaleX, 0.f);
    ProbeScene::nextFrame = SceneFrame::menu(false);
    runProbe(h());
    EXPECT_FLOAT_EQ(CustomScaleX, 0.f);
    ProbeScene::nextFrame = SceneFrame::menu(true);
    runProbe(h());
    EXPECT_FLOAT_EQ(CustomScaleX, DesignScaleX(1.f));
    EXPECT_FLOAT_EQ(CustomScaleY, DesignScaleY(1.f));
}

// The expected scales hold for a CustomScaleY of 0.5 and a panel that starts at scale 1. A row
// with 0.5 takes the custom value and a row with 1 leaves the panel's own. Hair styling expects 0,
// which is neither, so its placement sets the scale itself.
struct PanelCase {
    const char* what;
    PanelPlacement placement;
    int z;
    float scaleX, scaleY;
    float y;  // in multiples of I5_Height
    friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.what; }
};

class PanelTest : public AppTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, ActivityScenesPlaceTheirPanel) {
    const PanelCase c = GetParam();
    bootAndLaunch();
    CustomScaleY = 0.5f;  // made visible: the frame's custom scale step is off here
    // A new node sits at y 0, so a lift that is added and one that replaces y give the same result
    // here; PanelLiftIsAddedToItsOwnYOrReplacesIt tells them apart.
    eng::Node* panel = eng::Node::create();
    ProbeScene::nextFrame = SceneFrame::activity(panel, c.placement, false);
    ProbeScene* probe = runProbe(h());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(panel->getParent(), probe);
    EXPECT_EQ(panel->getLocalZOrder(), c.z);
    EXPECT_FLOAT_EQ(panel->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(panel->getScaleY(), c.scaleY);
    EXPECT_FLOAT_EQ(panel->getPositionY(), c.y * static_cast<float>(I5_Height));
    EXPECT_FLOAT_EQ(panel->getPositionX(), 0.f);
    // The panel is added before the strip (z 10): it is drawn under it unless its z is higher.
    ASSERT_NE(probe->getBlackStrip(), nullptr);
    const auto& kids = probe->getChildren();
    const auto at = [&](const eng::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    // Both sides are truth values. A panel at z 10 ties with the strip and stays before it because
    // it was added first, one at 5 also comes before it, and one at 50 comes after it.
    EXPECT_EQ(at(panel) < at(probe->getBlackStrip()), c.z <= probe->getBlackStrip()->getLocalZOrder());
}

INSTANTIATE_TEST_SUITE_P(Frame, PanelTest,
                         ::testing::Values(PanelCase{"spa_teeth_bedtime", PanelPlacement::spaTeethBedtime(), 10, 1.f, 0.5f, 2.6f},
                                           PanelCase{"cold_drinks", PanelPlacement::coldDrinks(), 10, 1.f, 1.f, 2.6f},
                                           PanelCase{"gym", PanelPlacement::gym(), 5, 1.f, 1.f, 2.6f},
                                           PanelCase{"make_up", PanelPlacement::makeUp(), 5, 1.f, 0.5f, 2.3f},
                                           PanelCase{"dress_up", PanelPlacement::dressUp(), 50, 1.f, 0.5f, 2.3f},
                                           PanelCase{"hair_styling", PanelPlacement::hairStyling(), 1, 0.f, 0.f, 2.2f}),
                         apptest::NameOfCase{});

TEST_F(AppTest, PanelLiftIsAddedToItsOwnYOrReplacesIt) {
    bootAndLaunch();
    eng::Node* added = eng::Node::create();
    // A start other than zero makes the two kinds of lift differ: the gym's gives 10 + 114.4 =
    // 124.4, while hair styling's gives 96.8 and drops the 10.
    added->setPosition(7.f, 10.f);
    ProbeScene::nextFrame = SceneFrame::activity(added, PanelPlacement::gym(), false);
    runProbe(h());
    EXPECT_FLOAT_EQ(added->getPositionY(), 10.f + 2.6f * 44.f);
    EXPECT_FLOAT_EQ(added->getPositionX(), 7.f);
    eng::Node* set = eng::Node::create();
    set->setPosition(7.f, 10.f);
    ProbeScene::nextFrame = SceneFrame::activity(set, PanelPlacement::hairStyling(), false);
    runProbe(h());
    EXPECT_FLOAT_EQ(set->getPositionY(), 2.2f * 44.f);
}

TEST_F(AppTest, AdCheckRunsEveryFrameInEveryFramedScene) {
    bootAndLaunch();
    ProbeScene::nextFrame = SceneFrame::passive();
    runProbe(h());
    // A suspension that ends a moment from now.
    isAdmobEnable = false;
    // The argument is in hours: 0.0001 x 3600 s = 0.36 s. The checks at 0.3 s and 0.4 s lie on
    // either side of it.
    NativeBridge::getInstance()->startSpinTimer(0.0001f);  // 360 ms
    // Forgets the host calls made so far, so that the counts below cover only the wait.
    fakeHost.clearCalls();
    h().advance(0.3);
    EXPECT_EQ(fakeHost.count("showBannerAd"), 0);
    h().advance(0.1);
    EXPECT_EQ(fakeHost.count("showBannerAd"), 1);
    EXPECT_TRUE(isAdmobEnable);
}

// ---- helpers -----------------------------------------------------------------------------------

struct HelperCase {
    const char* what;
    eng::Size win;
    float x1, y1;  // DesignScaleX(1), DesignScaleY(1)
    friend void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.what; }
};

// Not built on AppTest, because each case creates a harness of its own with its own window size.
class HelperTest : public ::testing::TestWithParam<HelperCase> {};

TEST_P(HelperTest, FollowTheWindowSize) {
    const HelperCase c = GetParam();
    harness::Options o;
    o.frameSize = c.win;
    o.setDesignResolution = false;  // the window is the frame itself
    harness::Harness h(o);
    // The divisors follow the window's shape: 768 by 1024 when it is upright, 1024 by 768 when it
    // is wide, and 1024 for both sides of a square. An upright 1080 by 2340 window gives 1.40625
    // and about 2.285. An empty window gives 0.
    EXPECT_FLOAT_EQ(DesignScaleX(1.f), c.x1);
    EXPECT_FLOAT_EQ(DesignScaleY(1.f), c.y1);
    EXPECT_FLOAT_EQ(DesignScaleX(384.f), 384.f * c.x1);
    EXPECT_FLOAT_EQ(DesignScaleY(-125.f), -125.f * c.y1);
    // The uniform scale is the mean of the two, about 1.846 for the upright 1080 by 2340 window.
    EXPECT_FLOAT_EQ(UniformDesignScale(), (c.x1 + c.y1) / 2.f);
    EXPECT_EQ(DesignPoint(10.f, 20.f), eng::Vec2(DesignScaleX(10.f), DesignScaleY(20.f)));
}

INSTANTIATE_TEST_SUITE_P(Layout, HelperTest,
                         ::testing::Values(HelperCase{"design_portrait", {768.f, 1024.f}, 1.f, 1.f},
                                           HelperCase{"design_landscape", {1024.f, 768.f}, 1.f, 1.f},
                                           HelperCase{"phone_frame", {1080.f, 2340.f}, 1080.f / 768.f, 2340.f / 1024.f},
                                           HelperCase{"landscape_frame", {2340.f, 1080.f}, 2340.f / 1024.f, 1080.f / 768.f},
                                           HelperCase{"square", {800.f, 800.f}, 800.f / 1024.f, 800.f / 1024.f},
                                           HelperCase{"no_window", {0.f, 0.f}, 0.f, 0.f}),
                         apptest::NameOfCase{});

TEST(LayoutHelpers, ParkingBusyGuardAndPointRectangles) {
    harness::Harness h;
    eng::Node* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(static_cast<eng::Scene*>(scene));
    eng::Node* n = eng::Node::create();
    n->setContentSize({40.f, 20.f});
    n->setPosition(100.f, 200.f);
    scene->addChild(n);

    const eng::Rect r = PointRect(n, 10.f);
    EXPECT_EQ(r.origin, n->getBoundingBox().center());
    EXPECT_EQ(r.size, eng::Size(10.f, 10.f));
    const eng::Rect shifted = PointRect(n, 30.f, {120.f, 5.f});
    EXPECT_EQ(shifted.origin, n->getBoundingBox().center() + eng::Vec2(120.f, 5.f));
    EXPECT_TRUE(PointRect(n, 10.f).intersectsRect(PointRect(n, 5.f)));
    EXPECT_EQ(PointRect(nullptr, 10.f).size, eng::Size());

    EXPECT_FALSE(IsBusy(n));
    EXPECT_FALSE(IsBusy(nullptr));
    n->runAction(eng::DelayTime::create(0.5f));
    EXPECT_TRUE(IsBusy(n));
    h.advance(0.55);
    EXPECT_FALSE(IsBusy(n));

    EXPECT_FALSE(IsParked(n));
    ParkNode(n);
    EXPECT_TRUE(IsParked(n));
    EXPECT_EQ(n->getPosition(), kParkedPosition);
    ParkNode(nullptr);
    EXPECT_FALSE(IsParked(nullptr));
}

TEST(LayoutHelpers, ToolCompleteBurstRestartsTheEmitterWhereTheStepEnded) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    eng::ParticleDefinition def;
    def.duration = 0.5f;
    eng::ParticleSystem* emitter = eng::ParticleSystem::createWithDefinition(def);
    emitter->stopSystem();
    ParkNode(emitter);
    scene->addChild(emitter);
    std::vector<eng::AudioEvent> heard;
    eng::audio().setObserver([&](const eng::AudioEvent& e) { heard.push_back(e); });
    ToolCompleteBurst(emitter, {300.f, 400.f});
    EXPECT_EQ(emitter->getPosition(), eng::Vec2(300.f, 400.f));
    EXPECT_TRUE(emitter->isActive());
    ToolCompleteBurst(nullptr, {0.f, 0.f});
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& e : heard) {
        const auto* played = std::get_if<eng::EffectPlayed>(&e);
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->file, kToolCompleteSound);
        EXPECT_FALSE(played->loop);
    }
    eng::audio().setObserver(nullptr);
}

// The rub sound of a stroke plays at most once per throttle: strokes on the way are silent, the
// first stroke after the throttle plays again; with the id to replace, the last sound stops first.
TEST(LayoutHelpers, PlayThrottledPlaysOncePerThrottleAndStopsTheOneItReplaces) {
    harness::Harness h;
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    eng::Node* layer = eng::Node::create();
    scene->addChild(layer);
    std::vector<eng::AudioEvent> heard;
    eng::audio().setObserver([&](const eng::AudioEvent& e) { heard.push_back(e); });

    int last = 0;
    const int first = PlayThrottled(layer, "comb.mp3", 0.48f, &last);
    EXPECT_NE(first, 0);
    EXPECT_EQ(last, first);
    h.advance(0.3);
    EXPECT_EQ(PlayThrottled(layer, "comb.mp3", 0.48f, &last), 0);  // within 0.48 s: silent
    EXPECT_EQ(last, first);
    h.advance(0.25);
    const int second = PlayThrottled(layer, "comb.mp3", 0.48f, &last);
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(last, second);
    EXPECT_EQ(PlayThrottled(nullptr, "comb.mp3", 0.48f), 0);

    std::vector<int> played, stopped;
    for (const auto& e : heard) {
        if (const auto* p = std::get_if<eng::EffectPlayed>(&e)) played.push_back(p->id);
        if (const auto* q = std::get_if<eng::EffectStopped>(&e)) stopped.push_back(q->id);
    }
    EXPECT_EQ(played, (std::vector<int>{first, second}));
    EXPECT_EQ(stopped.back(), first);  // the first comb sound ends before the second starts
    eng::audio().setObserver(nullptr);
}

TEST(LayoutHelpers, StateMarkersAreTheOpacitiesTheActivitiesSet) {
    harness::Harness h;
    eng::Node* n = eng::Node::create();
    n->setOpacity(255);
    EXPECT_TRUE(IsReady(n));
    EXPECT_FALSE(IsDone(n));
    n->setOpacity(254);
    EXPECT_FALSE(IsReady(n));
    EXPECT_TRUE(IsDone(n));
    n->setOpacity(150);
    EXPECT_FALSE(IsReady(n) || IsDone(n));
    EXPECT_FALSE(IsReady(nullptr) || IsDone(nullptr));
}

TEST(GameLog, GoesToItsSinkOrElseToStderr) {
    std::vector<std::string> lines;
    setGameLogSink([&](const std::string& l) { lines.push_back(l); });
    // %f prints six decimals, so 0.5 arrives as 0.500000.
    gameLog(formatLine("set View Scale %f = %d", 0.5, 2));
    EXPECT_EQ(lines, std::vector<std::string>{"set View Scale 0.500000 = 2"});
    // An empty sink sends later lines to stderr, and it also drops the lambda that refers to the
    // local vector.
    setGameLogSink(nullptr);
    ::testing::internal::CaptureStderr();
    gameLog("Cur View Scale 1.000000");
    // The newline is added on the way to stderr; the sink got its line without one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cur View Scale 1.000000\n");
    // Still one line, so the second message did not reach the old sink as well.
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
