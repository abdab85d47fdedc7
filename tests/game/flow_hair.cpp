// Level 5 from launch and back to the map, the way a player goes: splash, main menu, play, the
// level map, the hair-style chooser, style 4 combed and sprayed to the end, back to the chooser,
// style 1 to the end, back again, home, the loading scene and the level map. Checks the scenes in
// order, the completion counted once for the visit, and the sounds of the way.
#include <algorithm>

#include "game/scenes/LevelScreen.h"
#include "tests/game/test_hair_fixture.h"

namespace {

using hairtest::HairTest;

class LevelFiveFlow : public HairTest {
protected:
    // Plays the running styling scene to its completion.
    void styleToTheEnd() {
        view = running<Hair_style_view>();
        ASSERT_NE(view, nullptr);
        advanceTo(sceneTime() + hairtest::kEntryLock + 0.05);
        const int style = view->getStyle();
        combToTheEnd(style);
        sprayToTheEnd();
    }
    // The chooser's card n, once the chooser runs.
    eng::Node* card(int n) {
        auto* chooser = running<Hair_style_selection>();
        return chooser ? chooser->getCard(n) : nullptr;
    }
};

TEST_F(LevelFiveFlow, FromLaunchThroughTwoStylesBackToTheMap) {
    LevelRateCount = 0;
    HairInt = 1;
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);

    // Level 5 of the map: the chooser, with the visit's count reset.
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(5); }, 6.0));
    EXPECT_EQ(WhichLevel, 5);
    EXPECT_EQ(HairInt, 0);
    ASSERT_EQ(sceneClass(), "Hair_style_selection");

    // Style 4 to the end, then back to a new chooser.
    ASSERT_TRUE(tapUntilLeaving("Hair_style_selection", [&] { return card(4); }, 4.0));
    ASSERT_TRUE(waitForScene("Hair_style_view", 1.0));
    EXPECT_EQ(which_hairstyle, 4);
    styleToTheEnd();
    EXPECT_EQ(view->getHair(Hair_style_view::Hair::Base)->getTextureName(), "hv_hair_4_4.png");
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(HairInt, 1);
    ASSERT_TRUE(tapUntilLeaving("Hair_style_view", [&] { return view->getBackButton(); }, 2.0));
    ASSERT_EQ(sceneClass(), "Hair_style_selection");

    // Style 1 to the end: the visit is counted already.
    ASSERT_TRUE(tapUntilLeaving("Hair_style_selection", [&] { return card(1); }, 4.0));
    ASSERT_TRUE(waitForScene("Hair_style_view", 1.0));
    styleToTheEnd();
    EXPECT_EQ(view->getHair(Hair_style_view::Hair::Base)->getTextureName(), "Hdv_Char2Hair6.png");
    EXPECT_EQ(LevelRateCount, 1);
    ASSERT_TRUE(tapUntilLeaving("Hair_style_view", [&] { return view->getBackButton(); }, 2.0));

    // Home from the chooser: the loading scene and the map.
    ASSERT_TRUE(tapUntilLeaving("Hair_style_selection",
                                [&] {
                                    auto* chooser = running<Hair_style_selection>();
                                    return chooser ? chooser->getHomeButton() : nullptr;
                                },
                                4.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    ASSERT_TRUE(waitForScene("LevelScreen", 5.0));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "Hair_style_selection",
                                                    "Hair_style_view", "Hair_style_selection", "Hair_style_view",
                                                    "Hair_style_selection", "LoadingScreen", "LevelScreen"}));
    EXPECT_EQ(timesHeard("particle 2.mp3"), 2);
    EXPECT_GT(timesHeard("comb.mp3"), 0);
    EXPECT_GT(timesHeard("spray single.mp3"), 0);
    // Each style: the comb's entry, the spray's entry and its exit.
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 6);
    EXPECT_EQ(LevelRateCount, 1);
}

}  // namespace
