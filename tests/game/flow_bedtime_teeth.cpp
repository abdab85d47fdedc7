// Level 1 from launch to the map and back, the way a player goes: splash, main menu, play, the
// level map, bedtime, the next button, teeth brushing, home, the loading scene with the
// interstitial that is due, and the level map again. Checks the scenes in order, the host calls
// and the sounds of the way.
#include <algorithm>

#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

class LevelOneFlow : public ActivityTest {
protected:
    // Where the finger must be for the thing in hand to meet its target (the scene layer's space).
    eng::Vec2 world(eng::Vec2 inLayer) const {
        const TeethView* teeth = running<TeethView>();
        return teeth ? teeth->convertToWorldSpace(inLayer) : inLayer;
    }

    // Plays one brushing on the running teeth brushing scene, as a player would drag.
    void brushTeeth() {
        eng::Sprite* arrow = sprite("common_ArrowIndication.png");
        eng::Sprite* dirt = sprite("teethview_charlipsdirt.png");
        // The brush from the stand onto the arrow by the basin (held at the finger + (130, 5)).
        h().drag(h().centerOf(sprite("teethview_tooth_brush1.png")), world(arrow->getPosition() - DesignPoint(130, 5)), 0.3);
        h().advance(0.6);
        // A tube along the brush head, where the arrow shows once the tube is taken: 15 over the paste
        // line (the tube is held at the finger + (-100, 15) and tested 90 further left).
        const eng::Vec2 overHead = bar("teethview_brushpaste_1.png")->getPosition() + DesignPoint(0, 15);
        h().drag(h().centerOf(sprite("teethview_tooth_paste2.png")), world(overHead + DesignPoint(190, -30)), 0.3);
        h().advance(2.7);
        // The prepared brush over the teeth, to and fro (held at the finger + (120, 5), tested 120
        // further right), until they are clean.
        const eng::Vec2 onTeeth = dirt->getPosition() - DesignPoint(240, 10);
        h().down(h().centerOf(sprite("teethview_movebrush1.png")));
        h().frames(1);
        for (int i = 0; i < 260 && dirt->getOpacity() > 0; ++i) {
            h().move(world(onTeeth + eng::Vec2{(i % 2) ? 8.f : -8.f, 0.f}));
            h().frames(1);
        }
        h().up(world(onTeeth));
        h().frames(1);
        h().advance(1.0);
    }
};

TEST_F(LevelOneFlow, FromLaunchThroughBedtimeAndTeethBrushingBackToTheMap) {
    LevelRateCount = 0;
    // Splash, then the main menu; its play button leads through the loading scene to the map.
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);
    const size_t hostCallsBeforeActivities = fakeHost.calls().size();

    // Level 1 of the map: bedtime.
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(1); }, 6.0));
    EXPECT_EQ(WhichLevel, 1);
    ASSERT_EQ(sceneClass(), "SleepingView");
    SleepingView* bedtime = running<SleepingView>();
    eng::Sprite* clock = sprite("sleepview_alamclock.png");

    // The alarm rings; the tap on the clock wakes her, the tap on the arrow folds the blanket.
    ASSERT_TRUE(runUntil([&] { return timesHeard("alarm sound.mp3") > 0; }, 18.0));
    tap(clock);
    h().advance(0.6);
    tap(sprite("common_ArrowIndication.png"));
    h().advance(1.0);

    // The next button, and teeth brushing.
    eng::Sprite* next = bedtime->getSettingPanel()->getNextButton();
    ASSERT_GT(next->getScaleX(), 0.f);
    ASSERT_TRUE(tapUntilLeaving("SleepingView", [&] { return next; }, 3.0));
    ASSERT_EQ(sceneClass(), "TeethView");
    h().advance(2.3);
    brushTeeth();
    EXPECT_EQ(LevelRateCount, 1);

    // Home, now unfolded beside the gear: the loading scene, with an interstitial since one is due.
    TeethView* teeth = running<TeethView>();
    ASSERT_NE(teeth, nullptr);
    SettingPanel* panel = teeth->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isUnfolded());
    h().advance(SettingPanel::kTapLock);
    ASSERT_TRUE(tapUntilLeaving("TeethView", [&] { return panel->getHomeButton(); }, 3.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    h().advance(1.1);
    EXPECT_EQ(fakeHost.count("showinterstitialAd"), 1);
    ASSERT_TRUE(waitForScene("LevelScreen", 3.5));

    // The scenes, in order.
    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "SleepingView",
                                                    "TeethView", "LoadingScreen", "LevelScreen"}));
    // The host: the providers started by the splash, then only the interstitial on the way home.
    std::vector<std::string> activityCalls;
    for (size_t i = hostCallsBeforeActivities; i < fakeHost.calls().size(); ++i) activityCalls.push_back(fakeHost.calls()[i].name);
    EXPECT_EQ(std::count(activityCalls.begin(), activityCalls.end(), "showinterstitialAd"), 1);
    EXPECT_TRUE(inOrder(fakeHost.names(), {"IntAllAds", "LoadAllAds", "NetworkisConnected", "showinterstitialAd"}));
    // The sounds of the way, in order.
    EXPECT_TRUE(inOrder(heardFiles(), {"particle 1.mp3",  // play
                                       "particle 1.mp3",  // level 1
                                       "Tool Entry & Exit 1.mp3", "clock-ticking.mp3", "alarm sound.mp3",
                                       "Tap Button.mp3", "Goodmorning.mp3", "Tap Button.mp3", "particle 1.mp3",
                                       "bubble pop.mp3",  // next
                                       "Panel Entry.mp3", "Panel Entry.mp3", "Tap Button.mp3", "particle 1.mp3",
                                       "brush_rub.mp3", "particle 1.mp3", "particle 2.mp3",
                                       "bubble pop.mp3"}))  // home
        << ::testing::PrintToString(heardFiles());
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
}

}  // namespace
