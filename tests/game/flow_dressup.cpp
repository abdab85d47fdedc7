// Level 7 from launch to the map and back, the way a player goes: splash, main menu, play, the
// level map, the dress-up wearing the look the make-up activity left, an item of every category,
// the photo and its preview, home through the loading scene, and the level map again.
#include <algorithm>
#include <filesystem>

#include "game/activities/dressup/DressupView.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;
using Cat = DressupView::Category;

class LevelSevenFlow : public ActivityTest {
protected:
    // Taps `node` every quarter second until the running scene is no longer `from`.
    bool tapUntilLeaving(const std::string& from, const std::function<eng::Node*()>& node, double limit) {
        return runUntil(
            [&] {
                if (sceneClass() != from) return true;
                if (eng::Node* n = node()) tap(n);
                h().advance(0.25);
                return sceneClass() != from;
            },
            limit);
    }
};

TEST_F(LevelSevenFlow, FromLaunchThroughTheDressUpAndItsPhotoBackToTheMap) {
    LevelRateCount = 0;
    isPlayAreaPopupOpen = false;
    launchAndListen();
    ASSERT_TRUE(runUntil([&] { return sceneClass() == "MainScreen"; }, 7.0));
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(tapUntilLeaving("MainScreen", [&] { return menu->part(MainScreen::Part::Play); }, 15.0));
    ASSERT_TRUE(runUntil([&] { return sceneClass() == "LevelScreen"; }, 5.0));

    // The look as the make-up activity leaves it (a hair style, eyeshadow, earrings, lipstick);
    // that activity is played on its own branch of this flow.
    WhichMakeupApplyItem[1] = 6;
    WhichMakeupApplyItem[4] = 2;
    WhichMakeupApplyItem[6] = 1;
    WhichMakeupApplyItem[7] = 3;

    LevelScreen* map = running<LevelScreen>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(7); }, 6.0));
    EXPECT_EQ(WhichLevel, 7);
    ASSERT_EQ(sceneClass(), "DressupView");
    DressupView* view = running<DressupView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(sprite("dressup_charhair_6.png")->isVisible());
    EXPECT_TRUE(sprite("dressup_applyeyeshadow_2.png")->isVisible());
    EXPECT_TRUE(sprite("dressup_charearing_3.png")->isVisible());

    // Every category, one item each (another dress than the one worn from the launch).
    h().advance(4.5);
    const int chosen[] = {0, 2, 3, 5, 4, 1, 2};  // item per category 1 to 6
    for (int k = Cat::kHair; k <= Cat::kShoes; ++k) {
        tap(view->getCategoryButton(k));
        h().advance(2.5);
        tap(view->getItem(k, chosen[k]));
        h().advance(0.5);
    }
    EXPECT_EQ(WhichMakeupApplyItem[1], 2);
    EXPECT_EQ(DressupItemApply[1], 3);
    EXPECT_EQ(WhichMakeupApplyItem[7], 5);
    EXPECT_EQ(WhichMakeupApplyItem[8], 4);
    EXPECT_EQ(DressupItemApply[2], 1);
    EXPECT_EQ(DressupItemApply[3], 2);
    h().advance(1.0);
    EXPECT_TRUE(view->isComplete());
    EXPECT_EQ(LevelRateCount, 1);

    // The tiara a little bigger, then the photo and its preview, closed with done.
    tap(view->getCategoryButton(Cat::kTiara));
    h().advance(2.5);
    ASSERT_TRUE(view->isPadInView());
    tap(view->getPadButton(DressupView::kGrow));
    h().advance(0.5);
    EXPECT_NEAR(TiaraScale, 1.1f, 1e-5);
    tap(view->getCameraButton());
    h().advance(1.6);
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_TRUE(std::filesystem::exists(h().dataDir() / DressupView::kPhotoFile));
    tap(view->getDoneButton());
    h().advance(0.4);
    EXPECT_FALSE(isPlayAreaPopupOpen);

    // Home, unfolded by the completion: the loading scene, with its interstitial, then the map.
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_TRUE(panel->isUnfolded());
    ASSERT_TRUE(tapUntilLeaving("DressupView", [&] { return panel->getHomeButton(); }, 3.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    h().advance(1.1);
    // One interstitial, from whichever provider the rotation has come to.
    EXPECT_EQ(fakeHost.count("showinterstitialAd") + fakeHost.count("displayAppLovinFullAd") +
                  fakeHost.count("ShowFullUnityAds"),
              1);
    ASSERT_TRUE(runUntil([&] { return sceneClass() == "LevelScreen"; }, 3.5));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "DressupView",
                                                    "LoadingScreen", "LevelScreen"}));
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 3) << "the camera, and home twice (its press and its way out)";
    // The look stays for the next visit of the make-up and the dress-up.
    EXPECT_EQ(WhichMakeupApplyItem[4], 2);
    EXPECT_EQ(WhichMakeupApplyItem[1], 2);
}

}  // namespace
