// Bedtime, played headless: the bedroom's layout, the clock's entry and its ticking hand, the
// alarm, the wake-up tap, the blanket fold by the arrow, and the next button's pulse.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

// The clock waits 2 s, slides in for 0.5 s, and the alarm rings on the tick after the hand's full
// turn: 360 ticks of 0.04 s to come round, the 361st rings.
constexpr double kClockArrives = 2.5;
constexpr double kRingAt = kClockArrives + 361 * 0.04;  // 16.94 s
constexpr double kFrame = 1.0 / 60.0;

class Bedtime : public ActivityTest {
protected:
    void open() {
        view = launchInto<SleepingView>();
        ASSERT_NE(view, nullptr);
        clock = sprite("sleepview_alamclock.png");
        ring = sprite("sleepview_alamcircle.png");
        hand1 = sprite("sleepview_alarmhand1.png");
        hand2 = sprite("sleepview_alarmhand2.png");
        arrow = sprite("common_ArrowIndication.png");
        closedEyes = sprite("sleepview_chareyeclose.png");
        openEyes = sprite("sleepview_chareyelesh.png");
        background = sprite("sleepview_bg.png");
        blanket = bar("sleepview_char_chadar.png");
        folded = bar("sleepview_char_chadar_1.png");
        // Without one of them the test stops here rather than crash on it.
        ASSERT_TRUE(clock && ring && hand1 && hand2 && arrow && closedEyes && openEyes && background && blanket && folded);
        clockLayer = clock->getParent();
    }

    // Runs until the alarm rings and returns the time it did.
    double ringAlarm() {
        EXPECT_TRUE(runUntil([&] { return timesHeard("alarm sound.mp3") > 0; }, kRingAt + 1.0));
        return firstHeard("alarm sound.mp3");
    }

    // Rings the alarm and wakes the girl with a tap on the clock.
    void wakeUp() {
        ringAlarm();
        tap(clock);
        ASSERT_EQ(clock->getOpacity(), 255) << "the wake-up tap did not count";
    }


    SleepingView* view = nullptr;
    eng::Sprite* clock = nullptr;
    eng::Sprite* ring = nullptr;
    eng::Sprite* hand1 = nullptr;
    eng::Sprite* hand2 = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::Sprite* openEyes = nullptr;
    eng::Sprite* background = nullptr;
    eng::ProgressTimer* blanket = nullptr;
    eng::ProgressTimer* folded = nullptr;
    eng::Node* clockLayer = nullptr;
};

// ---- the way in --------------------------------------------------------------------------------

// Level 1 of the map, by its picture or by its marker.
class LevelOne : public ActivityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LevelOne, ATapOnTheMapSetsWhichLevelAndOpensBedtime) {
    LevelScreen* map = launchInto<LevelScreen>();
    ASSERT_NE(map, nullptr);
    WhichLevel = 0;  // as the main screen leaves it
    h().advance(2.1);  // the map's own input lock
    eng::Node* target = GetParam() ? static_cast<eng::Node*>(map->getLevelPicture(1)) : map->getMarker(1);
    tap(target);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_EQ(sceneClass(), "LevelScreen");
    h().advance(0.55);
    EXPECT_EQ(sceneClass(), "SleepingView");
    EXPECT_EQ(scenesSeen.back(), "SleepingView");
}

INSTANTIATE_TEST_SUITE_P(ByPictureOrMarker, LevelOne, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Picture" : "Marker"; });

// ---- layout ------------------------------------------------------------------------------------

struct PlacedNode {
    const char* what;
    const char* picture;
    eng::Vec2 design;  // at design (x, y), in the parent's space
    int z;
    bool inClockLayer;
    bool visible;
};

TEST_F(Bedtime, TheBedroomIsLaidOutAsItsTableSays) {
    open();
    const PlacedNode rows[] = {
        {"background", "sleepview_bg.png", {384, 512}, 0, false, true},
        {"bed", "sleepview_charbed.png", {415, 395}, 0, false, true},
        {"girl", "sleepview_char.png", {370, 435}, 0, false, true},
        {"closed eyes", "sleepview_chareyeclose.png", {376, 628}, 0, false, true},
        {"open eyes", "sleepview_chareyelesh.png", {376, 636}, 0, false, false},
        {"hair 1", "sleppingview_charhair_1.png", {524, 585}, 0, false, true},
        {"hair 2", "sleppingview_charhair_2.png", {315, 486}, 0, false, true},
        {"alarm clock", "sleepview_alamclock.png", {620, 350}, 0, true, true},
        {"clock ring", "sleepview_alamcircle.png", {624, 305}, 1, true, true},
        {"hand 1", "sleepview_alarmhand1.png", {630, 285}, 0, true, true},
        {"hand 2", "sleepview_alarmhand2.png", {622, 308}, 0, true, true},
        {"arrow", "common_ArrowIndication.png", {620, 480}, 10, false, false},
    };
    eng::Node* layer = view;
    for (const PlacedNode& r : rows) {
        SCOPED_TRACE(r.what);
        eng::Sprite* s = sprite(r.picture);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), r.inClockLayer ? clockLayer : layer);
        EXPECT_EQ(s->getPosition(), DesignPoint(r.design.x, r.design.y));
        EXPECT_EQ(s->getLocalZOrder(), r.z);
        EXPECT_EQ(s->isVisible(), r.visible);
    }
    // Nodes without a z draw in the order they were added: the girl over the bed, her eyes and hair
    // over her, the blanket over all of them.
    const auto& kids = layer->getChildren();
    auto drawIndex = [&](const eng::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(drawIndex(sprite("sleepview_charbed.png")), drawIndex(sprite("sleepview_char.png")));
    EXPECT_LT(drawIndex(sprite("sleepview_char.png")), drawIndex(closedEyes));
    EXPECT_LT(drawIndex(sprite("sleppingview_charhair_2.png")), drawIndex(blanket));

    // Scales: uniform, the ring 1.1 times it, the arrow 0.6 per axis; the hands turned.
    const float u = UniformDesignScale();
    EXPECT_FLOAT_EQ(clock->getScaleX(), u);
    EXPECT_FLOAT_EQ(ring->getScaleX(), 1.1f * u);
    EXPECT_FLOAT_EQ(arrow->getScaleX(), DesignScaleX(0.6f));
    EXPECT_FLOAT_EQ(arrow->getScaleY(), 0.6f * CustomScaleY);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180.f);
    EXPECT_FLOAT_EQ(hand1->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(hand2->getRotation(), 70.f);
    EXPECT_EQ(hand2->getAnchorPoint(), eng::Vec2(0.85f, 0.3f));
    // The arrow pulses from the start, hidden as it is: to 0.7 per axis in 0.5 s, back to 0.6.
    advanceTo(0.5 + kFrame);
    EXPECT_NEAR(arrow->getScaleX(), DesignScaleX(0.7f), 0.004);
    EXPECT_NEAR(arrow->getScaleY(), 0.7f * CustomScaleY, 0.004);
    advanceTo(1.0 + kFrame);
    EXPECT_NEAR(arrow->getScaleX(), DesignScaleX(0.6f), 0.004);
    EXPECT_NEAR(arrow->getScaleY(), 0.6f * CustomScaleY, 0.004);

    // Both blankets are full vertical bars growing from the bottom; the blanket is not ready yet.
    for (eng::ProgressTimer* b : {blanket, folded}) {
        EXPECT_EQ(b->getPosition(), DesignPoint(384, 100));
        EXPECT_EQ(b->getMidpoint(), eng::Vec2(1.f, 0.f));
        EXPECT_EQ(b->getBarChangeRate(), eng::Vec2(0.f, 1.f));
        EXPECT_FLOAT_EQ(b->getPercentage(), 100.f);
    }
    EXPECT_EQ(blanket->getOpacity(), 254);
    EXPECT_TRUE(blanket->isVisible());
    EXPECT_FALSE(folded->isVisible());
    EXPECT_EQ(clock->getOpacity(), 255);
    EXPECT_EQ(blanket->getLocalZOrder(), 0);
    EXPECT_EQ(folded->getLocalZOrder(), 0);

    // The sleep particles float up from the girl; the completion burst waits on the blanket.
    eng::ParticleSystem* zzz = emitter("zzzz 2.plist");
    eng::ParticleSystem* done = emitter("progressDoneParticles.plist");
    ASSERT_TRUE(zzz && done);
    EXPECT_EQ(zzz->getPosition(), DesignPoint(410, 565));
    EXPECT_EQ(done->getPosition(), blanket->getPosition());
    EXPECT_EQ(zzz->getLocalZOrder(), 0);
    EXPECT_EQ(done->getLocalZOrder(), 0);
    h().frames(2);
    EXPECT_TRUE(zzz->isActive());
    EXPECT_FALSE(done->isActive());
    EXPECT_EQ(done->getParticleCount(), 0u);

    // The clock waits off screen, 768 to the right; the tall screen squeezes the layer.
    EXPECT_EQ(clockLayer->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(clockLayer->getPositionX(), 768.f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.34f);

    // The setting panel: z 10, y scale CustomScaleY, raised by 2.6 x I5_Height.
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), layer);
    EXPECT_EQ(panel->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(panel->getScaleY(), CustomScaleY);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 2.6f * static_cast<float>(I5_Height));
    EXPECT_FLOAT_EQ(panel->getNextButton()->getScaleX(), 0.f);
}

// ---- the clock ---------------------------------------------------------------------------------

TEST_F(Bedtime, TheClockSlidesInTicksOneFullTurnAndRings) {
    isPlayAreaPopupOpen = true;  // left set by an earlier scene
    open();
    advanceTo(2.0 - kFrame);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 0);
    advanceTo(2.0 + kFrame);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 1);
    EXPECT_GT(clockLayer->getPositionX(), 0.f);
    advanceTo(kClockArrives - kFrame);
    EXPECT_FALSE(isLoopPlaying("clock-ticking.mp3"));
    EXPECT_TRUE(isPlayAreaPopupOpen);
    advanceTo(kClockArrives + kFrame);
    EXPECT_FLOAT_EQ(clockLayer->getPositionX(), 0.f);
    EXPECT_TRUE(isLoopPlaying("clock-ticking.mp3"));
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_TRUE(view->isScheduled("UpdateClockTime"));

    // One degree per 0.04 s tick.
    const float before = hand2->getRotation();
    advanceTo(kClockArrives + kFrame + 4.0);
    EXPECT_NEAR(hand2->getRotation() - before, 100.f, 1.f);

    // Just before the ring: the hand has come round, the clock only ticks.
    advanceTo(kRingAt - 3 * kFrame);
    EXPECT_EQ(timesHeard("alarm sound.mp3"), 0);
    EXPECT_FLOAT_EQ(hand2->getRotation(), 430.f);
    EXPECT_EQ(clock->getOpacity(), 255);
    const size_t stopsBefore = stopAllTimes.size();

    const double rang = ringAlarm();
    EXPECT_NEAR(rang, kRingAt, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(hand2->getRotation(), 430.f);  // it turns no further
    EXPECT_EQ(stopAllTimes.size(), stopsBefore + 1);  // the ticking loop ends
    EXPECT_FALSE(isLoopPlaying("clock-ticking.mp3"));
    EXPECT_TRUE(isLoopPlaying("alarm sound.mp3"));
    EXPECT_FALSE(view->isScheduled("UpdateClockTime"));
    EXPECT_EQ(clock->getOpacity(), 254);
    EXPECT_TRUE(arrow->isVisible());

    // Ringing: the clock's two pictures alternate every 0.1 s and its parts pulse to 1.05.
    // The ring, larger at rest (1.1), is drawn into the same pulse between 1 and 1.05.
    const float u = UniformDesignScale();
    std::set<std::string> pictures;
    float largest = 0.f;
    float largestY = 0.f;
    float ringSmallest = 10.f;
    for (int i = 0; i < 90; ++i) {
        h().frames(1);
        pictures.insert(clock->getTextureName());
        largest = std::max(largest, clock->getScaleX());
        largestY = std::max(largestY, clock->getScaleY());
        ringSmallest = std::min(ringSmallest, ring->getScaleX());
    }
    EXPECT_EQ(pictures, (std::set<std::string>{"sleepview_alamclock1.png", "sleepview_alamclock2.png"}));
    EXPECT_NEAR(largest, 1.05f * u, 0.005f);
    EXPECT_NEAR(largestY, 1.05f * u, 0.005f);
    EXPECT_NEAR(ringSmallest, u, 0.005f);
    for (eng::Node* part : {static_cast<eng::Node*>(clock), static_cast<eng::Node*>(hand1), static_cast<eng::Node*>(hand2)})
        EXPECT_NE(part->getScaleX(), UniformDesignScale()) << "mid-pulse";
    EXPECT_FLOAT_EQ(hand2->getRotation(), 430.f);
}

// ---- locks and taps that do nothing ----------------------------------------------------------

TEST_F(Bedtime, TouchesDuringTheFirstFiveAndAHalfSecondsAreIgnored) {
    open();
    // The background's delay is the lock.
    advanceTo(5.5 - 2 * kFrame);
    EXPECT_GT(background->getNumberOfRunningActions(), 0);
    for (const eng::Node* n : {static_cast<const eng::Node*>(clock), static_cast<const eng::Node*>(arrow),
                               static_cast<const eng::Node*>(blanket)})
        tap(n);
    advanceTo(5.5 + kFrame);
    EXPECT_EQ(background->getNumberOfRunningActions(), 0);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_TRUE(closedEyes->isVisible());
    EXPECT_EQ(blanket->getOpacity(), 254);
    // The back key changes nothing either.
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(sceneClass(), "SleepingView");
}

TEST_F(Bedtime, TapsOnATickingClockOrAnUnreadyBlanketDoNothing) {
    open();
    advanceTo(6.0);
    ASSERT_TRUE(isLoopPlaying("clock-ticking.mp3"));
    const float handBefore = hand2->getRotation();
    // The ticking clock, the blanket, and where the (hidden) arrow hovers over the clock.
    tap(clock);
    tap(blanket);
    h().tap(h().centerOf(arrow));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_EQ(clock->getOpacity(), 255);
    EXPECT_TRUE(isLoopPlaying("clock-ticking.mp3"));
    EXPECT_GT(hand2->getRotation(), handBefore);  // still ticking
    EXPECT_TRUE(closedEyes->isVisible());
    EXPECT_EQ(blanket->getOpacity(), 254);
    EXPECT_TRUE(blanket->isVisible());

    // Ringing, the arrow is over the clock and the blanket is not ready: tapping the blanket does
    // nothing, the alarm goes on.
    ringAlarm();
    tap(blanket);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_TRUE(isLoopPlaying("alarm sound.mp3"));
    EXPECT_TRUE(blanket->isVisible());
    EXPECT_FALSE(folded->isVisible());
}

// ---- waking up ---------------------------------------------------------------------------------

TEST_F(Bedtime, TappingTheRingingClockWakesTheGirl) {
    open();
    ringAlarm();
    const size_t mark = heard.size();
    const size_t stops = stopAllTimes.size();
    eng::ParticleSystem* zzz = emitter("zzzz 2.plist");
    tap(clock);

    // The slide's sound comes with the slide's first step, a frame after the tap.
    EXPECT_EQ(heardFiles(mark), (std::vector<std::string>{"Tap Button.mp3", "Goodmorning.mp3", "Tool Entry & Exit 1.mp3"}));
    EXPECT_EQ(stopAllTimes.size(), stops + 1);
    EXPECT_FALSE(isLoopPlaying("alarm sound.mp3"));

    // The clock is quiet again, back to its plain picture, its parts still.
    EXPECT_EQ(clock->getOpacity(), 255);
    EXPECT_EQ(clock->getTextureName(), "sleepview_alamclock.png");
    for (eng::Node* part : {static_cast<eng::Node*>(clock), static_cast<eng::Node*>(ring), static_cast<eng::Node*>(hand1),
                            static_cast<eng::Node*>(hand2)})
        EXPECT_EQ(part->getNumberOfRunningActions(), 0);

    // She wakes; the Zs stop; the blanket is ready and the arrow hovers over it.
    EXPECT_FALSE(closedEyes->isVisible());
    EXPECT_TRUE(openEyes->isVisible());
    ASSERT_NE(zzz, nullptr);
    EXPECT_FALSE(zzz->isVisible());
    EXPECT_FALSE(zzz->isActive());
    EXPECT_EQ(blanket->getOpacity(), 255);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(blanket->getPositionX(), blanket->getPositionY() + DesignScaleY(200.f)));

    // The clock slides away in 0.5 s, to 768.
    EXPECT_GT(clockLayer->getNumberOfRunningActions(), 0);
    h().advance(0.55);
    EXPECT_FLOAT_EQ(clockLayer->getPositionX(), 768.f);
    EXPECT_EQ(clockLayer->getNumberOfRunningActions(), 0);

    // A second tap where the clock was does nothing more.
    const size_t after = heard.size();
    h().tap(h().centerOf(ring) - eng::Vec2{768.f, 0.f});
    EXPECT_EQ(heard.size(), after);
}

// ---- the blanket -------------------------------------------------------------------------------

TEST_F(Bedtime, TheBlanketFoldsOnlyOnceTheClockHasFullyLeft) {
    open();
    wakeUp();
    // The clock is still sliding out: the arrow takes no tap.
    tap(arrow);
    EXPECT_TRUE(blanket->isVisible());
    EXPECT_EQ(blanket->getOpacity(), 255);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);  // the wake-up's only

    h().advance(0.6);
    ASSERT_FLOAT_EQ(clockLayer->getPositionX(), 768.f);
    // The blanket's own box does not count: only the arrow over it does.
    const eng::Rect blanketBox = h().worldBox(blanket);
    h().tap({blanketBox.minX() + 20.f, blanketBox.minY() + 130.f});
    EXPECT_TRUE(blanket->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);

    const size_t mark = heard.size();
    tap(arrow);
    EXPECT_EQ(heardFiles(mark), std::vector<std::string>{"Tap Button.mp3"});
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(blanket->isVisible());
    EXPECT_EQ(blanket->getOpacity(), 254);
    EXPECT_TRUE(folded->isVisible());
}

TEST_F(Bedtime, FoldingTheBlanketBringsOutTheNextButtonAfterHalfASecond) {
    LevelRateCount = 0;
    open();
    wakeUp();
    h().advance(0.6);
    eng::ParticleSystem* done = emitter("progressDoneParticles.plist");
    eng::Sprite* next = view->getSettingPanel()->getNextButton();
    tap(arrow);
    ASSERT_TRUE(folded->isVisible());
    const double foldedAt = heard.back().t;
    ASSERT_EQ(heard.back().file, "Tap Button.mp3");

    // For half a second nothing more, and no tap is served.
    h().advance(0.4);
    EXPECT_EQ(timesHeard("particle 1.mp3"), 0);
    EXPECT_FALSE(done->isActive());
    EXPECT_FLOAT_EQ(next->getScaleX(), 0.f);

    ASSERT_TRUE(runUntil([&] { return timesHeard("particle 1.mp3") > 0; }, 0.2));
    EXPECT_NEAR(firstHeard("particle 1.mp3") - foldedAt, 0.5, 1.5 * kFrame);
    EXPECT_TRUE(done->isActive());
    h().advance(0.3);
    EXPECT_GT(next->getScaleX(), 0.f);
    EXPECT_GT(next->getNumberOfRunningActions(), 0);  // pulsing
    // Bedtime counts toward no rating; teeth brushing does.
    EXPECT_EQ(LevelRateCount, 0);

    // Nothing more to do: taps change nothing.
    const size_t mark = heard.size();
    for (const eng::Node* n : {static_cast<const eng::Node*>(folded), static_cast<const eng::Node*>(arrow)}) tap(n);
    h().tap(h().centerOf(closedEyes));
    EXPECT_EQ(heard.size(), mark);
    EXPECT_TRUE(folded->isVisible());
    EXPECT_FALSE(blanket->isVisible());
}

TEST_F(Bedtime, TheNextButtonOpensTeethBrushing) {
    open();
    wakeUp();
    h().advance(0.6);
    tap(arrow);
    h().advance(2.0);  // the burst, the next button, and the panel's own lock long over
    ASSERT_NE(SettingPanel::nextScene(), nullptr) << "the next button leads nowhere";
    tap(view->getSettingPanel()->getNextButton());
    h().frames(1);
    EXPECT_EQ(sceneClass(), "TeethView");
    EXPECT_EQ(scenesSeen.back(), "TeethView");
}

}  // namespace
