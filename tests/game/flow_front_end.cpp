// The front end played from the launch: splash, main menu, play, loading, level map, home and the
// main menu again, checked by the scenes, host calls and sounds they leave behind; and the tour
// script that the headless executable plays, run here through the harness.
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/action.h"
#include "game/app/globals.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;

// Adds one for each event whose variant holds a MusicPlayed and nothing for the other kinds, so
// sound effects in the same list do not count.
int musicStarts(const std::vector<eng::AudioEvent>& heard) {
    int n = 0;
    for (const eng::AudioEvent& e : heard) n += std::holds_alternative<eng::MusicPlayed>(e);
    return n;
}

TEST_F(FrontEndTest, LaunchToTheLevelMapAndHomeAgain) {
    launchApp();
    ASSERT_EQ(sceneClass(), "SplashScreen");
    h().advance(6.05);
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    h().advance(2.1);
    h().tapNode(menu->part(MainScreen::Part::Play));
    h().advance(1.75);
    ASSERT_EQ(sceneClass(), "LoadingScreen");
    h().advance(2.1);
    LevelScreen* map = running<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(dispatcherOn());
    h().advance(2.1);
    h().tapNode(map->getHomeButton());
    h().advance(0.35);
    ASSERT_EQ(sceneClass(), "MainScreen");
    h().advance(1.0);

    // The splash is missing from this list although the test has just seen it running: the record
    // begins with the first scene after it.
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "MainScreen"}));
    // The ad providers start once, from the splash; nothing else reaches the host on this way.
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{"IntAllAds", "LoadAllAds"}));
    // One particle sound, the sparkle repeated kLevelCount times by the count form of insert, then
    // one bubble pop: kLevelCount + 2 entries, compared in order, so an extra or missing effect
    // fails.
    std::vector<std::string> expected{"particle 1.mp3"};
    expected.insert(expected.end(), LevelScreen::kLevelCount, "Object sparkle 2.mp3");
    expected.push_back("bubble pop.mp3");
    EXPECT_EQ(effects(), expected);
    EXPECT_EQ(musicStarts(heard), 1) << "the second menu leaves the tune playing";
    EXPECT_TRUE(eng::audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(eng::openedLinks().empty());
    EXPECT_EQ(WhichLevel, 0);
    EXPECT_TRUE(IsHomeScreen);
    EXPECT_TRUE(dispatcherOn());
    EXPECT_EQ(CountAdd, 0);
}

// ---- the tour -------------------------------------------------------------------------------------

// Plays the commands the tour uses, with the executable's meaning: wait S runs round(S x 60)
// frames; tap and tapnode put the finger down, run one frame and lift it (delivered by the next
// frame); key back releases the back key; screenshot records which scene is shown.
class TourPlayer {
public:
    // One record per screenshot command. The file is only the name given in the script, as no
    // picture is written here; quitPopupOpen stays false whenever the main menu is not running.
    struct Stop {
        std::string file;
        std::string scene;
        bool quitPopupOpen = false;
    };

    // Keeps only a reference, so the harness must outlive the player.
    explicit TourPlayer(harness::Harness& h) : h_(h) {}

    // A failed ASSERT or FAIL returns from this function alone and leaves the stops gathered so
    // far, so the caller has to check for a fatal failure before using them.
    void play(std::istream& script) {
        std::string line;
        int number = 0;
        while (std::getline(script, line)) {
            ++number;
            // Without a '#', find gives npos and the whole line stays. A line that is only a
            // comment becomes empty, yields no command and is skipped, yet still counts in the
            // traced line number.
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string command;
            if (!(words >> command)) continue;
            SCOPED_TRACE("tour line " + std::to_string(number) + ": " + line);
            if (command == "wait") {
                double seconds = 0;
                ASSERT_TRUE(words >> seconds);
                // Rounded, not truncated: 1.01 seconds is 60.6 frames and runs 61.
                h_.frames(static_cast<int>(std::lround(seconds * 60.0)));
            } else if (command == "tap") {
                eng::Vec2 p;
                ASSERT_TRUE(words >> p.x >> p.y);
                tap(p);
            } else if (command == "tapnode") {
                std::string picture;
                size_t n = 1;
                ASSERT_TRUE(words >> picture);
                // The number is optional and counts from 1. When the line ends after the picture,
                // the extraction fails without touching n, which stays 1; with 2, at least two
                // nodes must show the picture and nodes[1] is tapped.
                words >> n;
                const std::vector<eng::Node*> nodes = h_.findByPicture(picture);
                ASSERT_GE(nodes.size(), n) << picture;
                tap(harness::Harness::centerOf(nodes[n - 1]));
            } else if (command == "key") {
                std::string key;
                ASSERT_TRUE(words >> key);
                ASSERT_EQ(key, "back");
                // Queues the release alone, with no press before it, and runs no frame itself.
                h_.director().queueKey(false, eng::KeyCode::Back);
            } else if (command == "screenshot") {
                Stop stop;
                ASSERT_TRUE(words >> stop.file);
                stop.scene = sceneClassName(h_.scene());
                if (const MainScreen* menu = runningMenu()) stop.quitPopupOpen = menu->isQuitPopupShown();
                stops.push_back(stop);
            } else {
                // An unknown command ends the tour, so a misspelt line cannot pass unnoticed.
                FAIL() << "the front-end tour does not use '" << command << "'";
            }
        }
    }

    std::vector<Stop> stops;

private:
    // The lift is still pending on return, so a screenshot straight after a tap records the state
    // before it; the script needs a wait in between.
    void tap(eng::Vec2 p) {
        h_.down(p);
        h_.frames(1);
        h_.up(p);
    }
    // Looks only at the scene's first child. The result is null without a scene, without children
    // or when that child is another class; the empty check must come before front().
    const MainScreen* runningMenu() const {
        const eng::Node* s = h_.scene();
        return (s && !s->getChildren().empty()) ? dynamic_cast<const MainScreen*>(s->getChildren().front()) : nullptr;
    }

    harness::Harness& h_;
};

TEST_F(FrontEndTest, TheTourStopsAtEveryScreenOfTheFrontEnd) {
    std::ifstream script(std::string(VELVETORA_SOURCE_DIR) + "/apps/tours/10-front-end.script");
    ASSERT_TRUE(script.is_open());
    launchApp();
    TourPlayer tour(h());
    tour.play(script);
    // Stops here if the script broke off, before a partial list of stops is compared.
    ASSERT_FALSE(HasFatalFailure());

    struct Expected {
        const char* file;
        const char* scene;
        bool quitPopupOpen;
    };
    // In script order. The last three rows share one scene and differ only in the popup: closed,
    // open, closed again.
    const Expected expected[] = {
        {"01-splash.png", "SplashScreen", false},   {"02-main-menu.png", "MainScreen", false},
        {"03-loading.png", "LoadingScreen", false}, {"04-level-map.png", "LevelScreen", false},
        {"05-main-menu.png", "MainScreen", false},  {"06-quit-popup.png", "MainScreen", true},
        {"07-stayed.png", "MainScreen", false},
    };
    // Must be fatal, because the loop runs over the stops and indexes this table: an eighth stop
    // would read past its seven rows.
    ASSERT_EQ(tour.stops.size(), std::size(expected));
    for (size_t i = 0; i < tour.stops.size(); ++i) {
        EXPECT_EQ(tour.stops[i].file, expected[i].file);
        EXPECT_EQ(tour.stops[i].scene, expected[i].scene) << expected[i].file;
        EXPECT_EQ(tour.stops[i].quitPopupOpen, expected[i].quitPopupOpen) << expected[i].file;
    }
    // The popup opens and closes within the main menu, so it adds no scene, and the tour leaves it
    // without a quit request reaching the host.
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScreen", "LoadingScreen", "LevelScreen", "MainScreen"}));
    EXPECT_EQ(fakeHost.count("QuitGame"), 0);
}

}  // namespace
