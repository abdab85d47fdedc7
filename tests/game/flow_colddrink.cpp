// Level 6 from launch to the map and back, the way a player goes: splash, main menu, play, the
// level map, the cold drink made, decorated and drunk to its reward, home, the loading scene and
// the level map again. Checks the scenes in order, the host calls and the sounds of the way.
#include <algorithm>

#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_colddrink_fixture.h"

namespace {

using colddrinktest::ColdDrink;
using LevelSixFlow = ColdDrink;

TEST_F(LevelSixFlow, FromLaunchThroughTheWholeColdDrinkBackToTheMap) {
    LevelRateCount = 0;
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(6); }, 6.0));
    EXPECT_EQ(WhichLevel, 6);
    ASSERT_EQ(sceneClass(), "ColdDrinksView");
    attach();
    const size_t soundsBefore = heard.size();
    h().advance(kOpeningOver);

    playUpTo(Station::Decoration, 4, 3);
    EXPECT_TRUE(view->getIsIceFrozen());
    EXPECT_EQ(view->getDecorationStep(), 1);
    decorate(3);
    EXPECT_EQ(view->getStickerCount(), 2);
    press(drinkSpot());
    h().advance(10.6);
    lift();
    EXPECT_EQ(LevelRateCount, 1);

    // Home, unfolded by the end: the loading scene with the interstitial that is due, then the map.
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_TRUE(panel->isUnfolded());
    h().advance(SettingPanel::kTapLock);
    ASSERT_TRUE(tapUntilLeaving("ColdDrinksView", [&] { return panel->getHomeButton(); }, 3.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    h().advance(1.1);
    // One interstitial is due; which provider shows it depends on the rotation so far.
    const auto interstitials = [&] {
        return fakeHost.count("showinterstitialAd") + fakeHost.count("displayAppLovinFullAd") +
               fakeHost.count("ShowFullUnityAds");
    };
    EXPECT_EQ(interstitials(), 1);
    ASSERT_TRUE(waitForScene("LevelScreen", 3.5));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "ColdDrinksView",
                                                    "LoadingScreen", "LevelScreen"}));
    EXPECT_EQ(interstitials(), 1) << "none during the activity";
    // The stations by their sounds, in order.
    EXPECT_TRUE(inOrder(heardFiles(soundsBefore),
                        {"Tap Button.mp3", "Panel Entry.mp3", "SodaBottol.mp3", "add_water.mp3", "PARTICLE1.mp3",
                         "sodaGas.mp3", "PARTICLE1.mp3", "add_water.mp3", "PARTICLE1.mp3", "Tool Entry & Exit 1.mp3",
                         "add_water.mp3", "PARTICLE1.mp3", "fridge_Door.mp3", "machine.mp3", "fridge_Door.mp3",
                         "Panel Entry.mp3", "PARTICLE1.mp3", "Sparkle68.mp3", "drink.mp3", "PARTICLE1.mp3", "cheer.mp3",
                         "bubble pop.mp3"}))
        << ::testing::PrintToString(heardFiles(soundsBefore));
    EXPECT_EQ(timesHeard("cheer.mp3"), 1);
}

}  // namespace
