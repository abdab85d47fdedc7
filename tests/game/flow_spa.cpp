// Level 2 from launch, the way a player goes: splash, main menu, play, the level map, the spa's
// first page of tools, then home through the setting panel and the loading scene back to the map.
// Checks the scenes in order, the level chosen and the sounds of the way.
#include <algorithm>

#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_spa_fixture.h"

namespace {

using LevelTwoFlow = spatest::SpaTest;

TEST_F(LevelTwoFlow, FromLaunchThroughTheSpasFirstPageBackToTheMap) {
    LevelRateCount = 0;
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);

    // Level 2 of the map: the spa.
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(2); }, 6.0));
    EXPECT_EQ(WhichLevel, 2);
    ASSERT_EQ(sceneClass(), "SpaView");
    view = running<SpaView>();
    ASSERT_NE(view, nullptr);
    const size_t spaSoundsFrom = heard.size();
    h().advance(spatest::kLockOver);

    // The first page: comb, soap, shower, towel, pimple tool; the panel turns to the tweezers.
    playFirstPage();
    for (int t : {1, 2, 3, 4, 5}) EXPECT_TRUE(view->isToolDone(t)) << t;
    EXPECT_EQ(view->getPanelPage(), 1);
    EXPECT_EQ(slot(SpaView::kTweezers)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(slot(SpaView::kTweezers)->getScaleX(), UniformDesignScale());
    EXPECT_EQ(sprite("spa_charhair_dirty.png")->getOpacity(), 0);
    EXPECT_EQ(sprite("spa_facedirt.png")->getOpacity(), 0);
    for (eng::Sprite* p : view->getPimples()) EXPECT_EQ(p->getOpacity(), 0);
    EXPECT_TRUE(inOrder(heardFiles(spaSoundsFrom),
                        {"Panel Entry.mp3", "Tool Entry & Exit 1.mp3", "Tap Button.mp3", "comb.mp3", "particle 1.mp3",
                         "Tap Button.mp3", "soap rub.mp3", "particle 1.mp3", "Tap Button.mp3", "Shower.mp3",
                         "particle 1.mp3", "Tap Button.mp3", "towel rub.mp3", "particle 1.mp3", "Tap Button.mp3",
                         "pimple remove.mp3", "particle 1.mp3", "Tool Entry & Exit 1.mp3"}))
        << ::testing::PrintToString(heardFiles(spaSoundsFrom));
    const std::vector<std::string> spaSounds = heardFiles(spaSoundsFrom);
    EXPECT_EQ(std::count(spaSounds.begin(), spaSounds.end(), "particle 1.mp3"), 5);  // one burst a tool

    // The gear unfolds home beside it; home leads through the loading scene to the map.
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    tap(panel->getGearButton());
    h().advance(SettingPanel::kTapLock + 0.1);
    ASSERT_TRUE(panel->isUnfolded());
    ASSERT_TRUE(tapUntilLeaving("SpaView", [&] { return panel->getHomeButton(); }, 3.0));
    view = nullptr;
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    ASSERT_TRUE(waitForScene("LevelScreen", 5.0));
    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "SpaView",
                                                    "LoadingScreen", "LevelScreen"}));
    // Nothing of the spa is kept: the reward comes only with the drink.
    EXPECT_EQ(LevelRateCount, 0);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 0);
}

}  // namespace
