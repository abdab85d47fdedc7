// Level 4 from launch to the map and back, the way a player goes: splash, main menu, play, the level
// map, the gym's three exercises each won and left by next, the rate button after the last, home,
// the loading scene and the level map again. Checks the scenes in order, the exercises met, the
// finished-activity count and the sounds of the way.
#include <string>
#include <vector>

#include "engine/links.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

class LevelFourFlow : public ActivityTest {
protected:
    // The running gym's node showing the picture, under `root` when given.
    eng::Sprite* gymNode(const char* picture, const eng::Node* root = nullptr) {
        return dynamic_cast<eng::Sprite*>(h().firstByPicture(picture, root));
    }
    eng::Node* popupLayer() {
        eng::Node* back = h().firstByPicture("p3_teethpuzzle_bg.png");
        return back ? back->getParent() : nullptr;
    }
    // Taps the run buttons in turn, one step of the bar at a time, until the popup comes.
    bool runToTheEnd() {
        const auto buttons = h().findByPicture("GymRunButton1.png");
        if (buttons.size() != 2) return false;
        for (int i = 0; i < 80 && !popupLayer(); ++i) {
            tap(buttons[0]->getOpacity() == 255 ? buttons[0] : buttons[1]);
            h().advance(0.3);
        }
        if (!popupLayer()) return false;
        h().advance(0.7);  // the popup's slide and the lock after the result
        return true;
    }
};

TEST_F(LevelFourFlow, FromLaunchThroughTheThreeExercisesBackToTheMap) {
    LevelRateCount = 0;
    LevelScreen* map = playToTheLevelMap();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(tapUntilLeaving("LevelScreen", [&] { return map->getLevelPicture(4); }, 6.0));
    EXPECT_EQ(WhichLevel, 4);
    ASSERT_EQ(sceneClass(), "GymGirlRunningView");

    // Three exercises, each won; next leads from one to the following.
    const char* standing[] = {"GymGirlAnim1.png", "GymGirlAnim2_1.png", "GymGirlAnim3_1.png"};
    for (int exercise = 0; exercise < 3; ++exercise) {
        SCOPED_TRACE(exercise);
        ASSERT_EQ(sceneClass(), "GymGirlRunningView");
        EXPECT_EQ(Gym_Char, exercise);
        EXPECT_NE(gymNode(standing[exercise]), nullptr);
        h().advance(2.1);  // the opening
        ASSERT_TRUE(runToTheEnd());
        ASSERT_NE(gymNode("Level_Complete.png", popupLayer()), nullptr);
        if (exercise < 2) {
            eng::Sprite* next = gymNode("Setting_next.png", popupLayer());
            ASSERT_NE(next, nullptr);
            tap(next);
            h().advance(0.45);  // its bounce, then the next exercise
        }
    }
    EXPECT_EQ(LevelRateCount, 1);

    // After the last: rate opens the store page and the popup stays; home goes to the map.
    eng::clearOpenedLinks();
    tap(gymNode("Setting_rateus.png", popupLayer()));
    h().advance(0.6);
    EXPECT_EQ(eng::openedLinks(), (std::vector<std::string>{appConfig().storePageLink}));
    ASSERT_TRUE(tapUntilLeaving("GymGirlRunningView", [&] { return gymNode("SettingItem2.png", popupLayer()); }, 2.0));
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    ASSERT_TRUE(waitForScene("LevelScreen", 5.0));

    EXPECT_EQ(scenesSeen, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "GymGirlRunningView",
                                                    "GymGirlRunningView", "GymGirlRunningView", "LoadingScreen",
                                                    "LevelScreen"}));
    EXPECT_EQ(Gym_Char, 0);  // the map starts the exercises afresh
    EXPECT_EQ(timesHeard("particle 2.mp3"), 3);
    EXPECT_TRUE(inOrder(heardFiles(), {"Tool Entry & Exit 1.mp3", "Tap Button.mp3", "timer_1.mp3", "particle 2.mp3",
                                       "pop up Window open.mp3", "bubble pop.mp3",  // next
                                       "Tool Entry & Exit 1.mp3", "particle 2.mp3", "bubble pop.mp3",
                                       "Tool Entry & Exit 1.mp3", "particle 2.mp3",
                                       "bubble pop.mp3",    // rate
                                       "bubble pop.mp3"}))  // home
        << ::testing::PrintToString(heardFiles());
}

}  // namespace
