// Level 3 from launch, the way a player goes: splash, main menu, play, the level map, the make-up
// scene with an item of every category (each page, each tool), the reward, home through the
// loading scene, and the level map again, which keeps the look for the dress-up scene.
#include <algorithm>

#include "game/activities/makeup/MakeUpView.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

class LevelThreeFlow : public ActivityTest {};

TEST_F(LevelThreeFlow, FromLaunchThroughEveryMakeUpCategoryBackToTheMap) {
    LevelRateCount = 0;
    WhichMakeupApplyItem = {};
    launchAndListen();
    const auto reaches = [&](const std::string& scene, double limit) {
        return runUntil([&] { return sceneClass() == scene; }, limit);
    };

    // The main menu takes its play button once its entry is over; the map once it has zoomed in.
    ASSERT_TRUE(reaches("MainScreen", 7.0));
    h().advance(3.5);
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    tap(menu->part(MainScreen::Part::Play));
    ASSERT_TRUE(reaches("LevelScreen", 5.0));
    h().advance(3.0);
    LevelScreen* map = running<LevelScreen>();
    ASSERT_NE(map, nullptr);
    tap(map->getLevelPicture(3));
    EXPECT_EQ(WhichLevel, 3);
    ASSERT_TRUE(reaches("MakeUpView", 1.0));
    MakeUpView* view = running<MakeUpView>();
    ASSERT_NE(view, nullptr);
    h().advance(2.1);  // the entry's 2 s lock

    // Page by page: the spray's page first, then each category tool and its item 2.
    eng::Sprite* next = static_cast<eng::Sprite*>(h().findByPicture("Sv_Next.png").at(0));
    const int toolsOfPage[MakeUpView::kPageCount][2] = {{0, 0}, {2, 3}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 9}};
    for (int page = 1; page < MakeUpView::kPageCount; ++page) {
        tap(next);
        h().advance(1.05);  // the arrow's 1 s lock
        ASSERT_EQ(view->getPageIndex(), page);
        for (int tool : toolsOfPage[page]) {
            if (tool == 0) continue;
            tap(view->getToolIcon(tool));
            h().advance(0.5 + 2.0 + 0.1);  // the panel's slide and the list's glide
            const MakeUpView::Category* category = MakeUpView::CategoryOfTool(tool);
            ASSERT_NE(category, nullptr);
            tap(view->getSidePanelItem(category->entry, 2));
            h().advance(0.45);  // the item's 0.4 s lock
        }
    }
    // The reward within a second of the last item, and home unfolded beside the gear.
    ASSERT_TRUE(runUntil([&] { return view->isComplete(); }, 1.1));
    EXPECT_EQ(LevelRateCount, 1);
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isUnfolded());
    h().advance(SettingPanel::kTapLock);
    tap(panel->getHomeButton());
    ASSERT_TRUE(reaches("LoadingScreen", 0.5));
    ASSERT_TRUE(reaches("LevelScreen", 5.0));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "MakeUpView",
                                                    "LoadingScreen", "LevelScreen"}));
    // The look the dress-up scene will show: item 2 everywhere, eyelashes and lipstick read 1.
    EXPECT_EQ(std::vector<int>(WhichMakeupApplyItem.begin() + 1, WhichMakeupApplyItem.begin() + 9),
              (std::vector<int>{2, 2, 1, 2, 2, 1, 2, 2}));
    // One praise per item, the reward once, and the way home with its interstitial.
    int praises = 0;
    for (const char* voice : {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "Well_Done.mp3", "perfect.mp3"})
        praises += timesHeard(voice);
    EXPECT_EQ(praises, MakeUpView::kCategoryCount);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_EQ(fakeHost.count("showinterstitialAd"), 1);
}

}  // namespace
