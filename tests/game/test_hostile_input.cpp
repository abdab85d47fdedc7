// The scenes under a hostile player and a restless phone: touches at nonsense places (NaN,
// infinite, huge, negative, the window's edges), taps on two buttons in one frame and taps within
// the locks, second fingers while a tool is held, ends without begins and moves after ends, the
// back key during popups and exits, and the app sent away and back in the middle of an exit, an ad
// or a drag. Each gets a clear outcome: one scene at the end, nothing left locked, no tool lost or
// doubled, no looping sound left behind, and the shared flags as the scene left them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/links.h"
#include "engine/progress.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Where no finger can be, or where one only just can: none of these lies on anything that acts.
struct BadPoint {
    const char* what;
    eng::Vec2 p;
};
const BadPoint kNonsense[] = {
    {"NaN", {kNaN, kNaN}},
    {"NaN x", {kNaN, 500.f}},
    {"NaN y", {400.f, kNaN}},
    {"+inf", {kInf, kInf}},
    {"-inf", {-kInf, -kInf}},
    {"huge", {3.0e38f, 3.0e38f}},
    {"huge negative", {-3.0e38f, -3.0e38f}},
    {"below left", {-50.f, -50.f}},
    {"origin", {0.f, 0.f}},
    {"top right corner", {768.f, 1024.f}},
    {"far right", {5000.f, 512.f}},
};

bool finite(eng::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

class Hostile : public ActivityTest {
protected:
    static bool dispatcherOn() { return eng::eventDispatcher().isEnabled(); }

    // Several touches delivered in the same frame: all downs, then all ups.
    void tapTogether(const std::vector<eng::Vec2>& points) {
        for (size_t i = 0; i < points.size(); ++i) h().down(points[i], static_cast<int>(i));
        h().frames(1);
        for (size_t i = 0; i < points.size(); ++i) h().up(points[i], static_cast<int>(i));
        h().frames(1);
    }
    // Away and back: no frames while away, but time goes on.
    void awayAndBack(double seconds) {
        h().background();
        h().idle(seconds);
        h().foreground();
        h().frames(1);
    }
    // The scene's layer, which the test cannot go on without.
    template <class T>
    static T* require(T* p) {
        if (!p) {
            std::fprintf(stderr, "the scene is not running\n");
            std::abort();
        }
        return p;
    }
    template <class T>
    T* openAndWait(double seconds) {
        T* layer = require(launchInto<T>());
        h().advance(seconds);
        return layer;
    }
    // Rings the alarm of a fresh bedtime, wakes the girl and waits for the clock to have left.
    SleepingView* bedtimeAwake() {
        SleepingView* view = require(launchInto<SleepingView>());
        clock = sprite("sleepview_alamclock.png");
        EXPECT_TRUE(runUntil([&] { return timesHeard("alarm sound.mp3") > 0; }, 18.0));
        tap(clock);
        EXPECT_EQ(clock->getOpacity(), 255) << "the wake-up tap did not count";
        h().advance(0.6);
        return view;
    }
    // Bedtime done: the blanket folded and the next button out.
    SleepingView* bedtimeDone() {
        SleepingView* view = bedtimeAwake();
        tap(sprite("common_ArrowIndication.png"));
        h().advance(2.0);
        return view;
    }

    eng::Sprite* clock = nullptr;
};

// ---- nonsense touches --------------------------------------------------------------------------

// Every scene that takes taps, brought to a state where a tap in the right place would act.
enum class Where { MainMenu, QuitPopup, LevelMap, RatePopup, PanelUnfolded, BedtimeRinging, BedtimeAwake };
struct TapCase {
    const char* what;
    Where where;
};
std::ostream& operator<<(std::ostream& os, const TapCase& c) { return os << c.what; }
class NonsenseTaps : public Hostile, public ::testing::WithParamInterface<TapCase> {
protected:
    void reach(Where w) {
        switch (w) {
            case Where::MainMenu: openAndWait<MainScreen>(2.1); break;
            case Where::QuitPopup:
                openAndWait<MainScreen>(2.1);
                h().releaseKey(eng::KeyCode::Back);
                h().advance(0.5);
                ASSERT_TRUE(require(running<MainScreen>())->isQuitPopupShown());
                break;
            case Where::LevelMap: openAndWait<LevelScreen>(2.1); break;
            case Where::RatePopup:
                LevelRateCount = 3;
                openAndWait<LevelScreen>(2.1);
                ASSERT_TRUE(require(running<LevelScreen>())->isRatePopupShown());
                break;
            case Where::PanelUnfolded: {
                TeethView* v = openAndWait<TeethView>(2.3);
                tap(v->getSettingPanel()->getGearButton());
                h().advance(1.3);
                ASSERT_TRUE(v->getSettingPanel()->isUnfolded());
                break;
            }
            case Where::BedtimeRinging:
                launchInto<SleepingView>();
                clock = sprite("sleepview_alamclock.png");
                ASSERT_TRUE(runUntil([&] { return timesHeard("alarm sound.mp3") > 0; }, 18.0));
                break;
            case Where::BedtimeAwake: bedtimeAwake(); break;
        }
    }
};

// Taps where no finger can be, or at the very edges: no sound, no scene, no lock, no flag changed,
// and the scene still takes a real tap afterwards.
TEST_P(NonsenseTaps, DoNothing) {
    reach(GetParam().where);
    const std::string scene = sceneClass();
    const bool popup = isPlayAreaPopupOpen;
    for (const BadPoint& b : kNonsense) {
        SCOPED_TRACE(b.what);
        const size_t sounds = heard.size();
        const size_t swaps = scenesSeen.size();
        const size_t calls = fakeHost.calls().size();
        const size_t links = eng::openedLinks().size();
        h().tap(b.p);
        h().advance(1.5);
        EXPECT_EQ(heard.size(), sounds);
        EXPECT_EQ(scenesSeen.size(), swaps);
        EXPECT_EQ(sceneClass(), scene);
        EXPECT_TRUE(dispatcherOn());
        EXPECT_EQ(isPlayAreaPopupOpen, popup);
        EXPECT_EQ(fakeHost.calls().size(), calls);
        EXPECT_EQ(eng::openedLinks().size(), links);
        if (TeethView* t = running<TeethView>()) {
            EXPECT_TRUE(t->getSettingPanel()->isUnfolded());
        }
        if (MainScreen* m = running<MainScreen>()) {
            EXPECT_EQ(m->getPressedPopupButton(), 0);
        }
        if (running<SleepingView>()) {
            EXPECT_TRUE(bar("sleepview_char_chadar.png")->isVisible());
            if (GetParam().where == Where::BedtimeRinging) {
                EXPECT_EQ(clock->getOpacity(), 254);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, NonsenseTaps,
                         ::testing::Values(TapCase{"MainMenu", Where::MainMenu}, TapCase{"QuitPopup", Where::QuitPopup},
                                           TapCase{"LevelMap", Where::LevelMap}, TapCase{"RatePopup", Where::RatePopup},
                                           TapCase{"PanelUnfolded", Where::PanelUnfolded},
                                           TapCase{"BedtimeRinging", Where::BedtimeRinging},
                                           TapCase{"BedtimeAwake", Where::BedtimeAwake}),
                         apptest::NameOfCase());

// ---- teeth brushing: the tool in hand ----------------------------------------------------------

class TeethHands : public Hostile {
protected:
    void open() {
        view = openAndWait<TeethView>(2.3);
        brushes[0] = sprite("teethview_tooth_brush1.png");
        brushes[1] = sprite("teethview_tooth_brush2.png");
        tubes[0] = sprite("teethview_tooth_paste1.png");
        tubes[1] = sprite("teethview_tooth_paste2.png");
        movingBrush = sprite("teethview_movebrush1.png");
        movingTube = sprite("teethview_tooth_pastemove1.png");
        arrow = sprite("common_ArrowIndication.png");
        dirt = sprite("teethview_charlipsdirt.png");
        eyeballs = sprite("teethview_eyeball.png");
    }
    eng::Vec2 world(eng::Vec2 inLayer) const { return view->convertToWorldSpace(inLayer); }
    // Where the finger lays the brush, squeezes the tube, or brushes (the scene's hold offsets).
    eng::Vec2 toLayBrush() const { return world(arrow->getPosition() - DesignPoint(130, 5)); }
    eng::Vec2 toSqueeze() const { return world(arrow->getPosition() - DesignPoint(-100, 15) - DesignPoint(-90, 15)); }
    eng::Vec2 onTeeth() const { return world(dirt->getPosition() - DesignPoint(120, 5) - DesignPoint(120, 5)); }
    void drag(eng::Vec2 from, eng::Vec2 to, int id = 0) {
        h().down(from, id);
        h().frames(1);
        for (int i = 1; i <= 10; ++i) {
            h().move(from + (to - from) * (static_cast<float>(i) / 10.f), id);
            h().frames(1);
        }
        h().up(to, id);
        h().frames(1);
    }
    // Brings the scene to brushing step `step` (0 brush, 1 tube, 2 brushing) with nothing in hand.
    void reachStep(int step) {
        if (step >= 1) {
            drag(h().centerOf(brushes[0]), toLayBrush());
            ASSERT_EQ(brushes[0]->getOpacity(), 254) << "the brush was not laid down";
        }
        if (step >= 2) {
            drag(h().centerOf(tubes[0]), toSqueeze());
            ASSERT_EQ(tubes[0]->getOpacity(), 254) << "the paste was not squeezed";
            h().advance(2.7);
        }
        h().advance(0.6);
    }
    // The thing the finger takes at each step, and whether it was taken.
    eng::Vec2 grip(int step) {
        return harness::Harness::centerOf(step == 0 ? brushes[0] : step == 1 ? tubes[0] : movingBrush);
    }
    bool taken(int step) const {
        return step == 0 ? !brushes[0]->isVisible()
                         : step == 1 ? !tubes[0]->isVisible() : movingBrush->getTextureName() == "teethview_movebrush1_1.png";
    }
    // The scene ready to serve the step again: the stand tools back, the moving ones where they rest.
    void expectSettled(int step, eng::Vec2 brushRest) {
        // Brush 1 stays off its stand while it lies by the basin.
        EXPECT_EQ(brushes[0]->isVisible(), step == 0);
        EXPECT_TRUE(brushes[1]->isVisible());
        EXPECT_TRUE(tubes[0]->isVisible() && tubes[1]->isVisible());
        EXPECT_TRUE(IsParked(movingTube));
        if (step == 2) {
            EXPECT_EQ(movingBrush->getPosition(), brushRest);
            EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush1.png");
        } else if (step == 0) {
            EXPECT_TRUE(IsParked(movingBrush));
        }
        EXPECT_TRUE(finite(eyeballs->getPosition()));
        EXPECT_FALSE(isLoopPlaying("brush_rub.mp3"));
    }

    TeethView* view = nullptr;
    eng::Sprite* brushes[2] = {};
    eng::Sprite* tubes[2] = {};
    eng::Sprite* movingBrush = nullptr;
    eng::Sprite* movingTube = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* dirt = nullptr;
    eng::Sprite* eyeballs = nullptr;
};

// While a tool is held, moves to nonsense places neither finish the step nor lose the tool: it
// does not land on its target, the teeth keep their dirt, and once let go it goes back where it
// came from and can be taken again.
TEST_F(TeethHands, MovesToNonsensePlacesNeitherFinishAStepNorLoseTheTool) {
    open();
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step > 0) reachStep(step);
        else h().advance(0.6);
        const eng::Vec2 brushRest = movingBrush->getPosition();
        for (const BadPoint& b : kNonsense) {
            SCOPED_TRACE(b.what);
            const uint8_t dirtBefore = dirt->getOpacity();
            const eng::Vec2 from = grip(step);
            h().down(from);
            h().frames(1);
            ASSERT_TRUE(taken(step)) << "the tool was not taken";
            h().move(b.p);
            h().frames(1);
            h().move(from);  // and back, so the finger's last move is a real one
            h().frames(1);
            EXPECT_TRUE(finite(eyeballs->getPosition()));
            EXPECT_EQ(brushes[0]->getOpacity(), step == 0 ? 255 : 254);
            EXPECT_EQ(tubes[0]->getOpacity(), step == 2 ? 254 : 255);
            EXPECT_EQ(dirt->getOpacity(), dirtBefore);
            h().move(b.p);
            h().frames(1);
            h().up(b.p);
            h().frames(1);
            h().advance(0.6);
            expectSettled(step, brushRest);
        }
    }
}

// A second finger while the first holds a tool: its end puts the tool back once, the first
// finger's later moves and end (and ends and moves of fingers never put down) change nothing, and
// the tool can be taken again: never lost, never doubled.
TEST_F(TeethHands, ASecondFingerNeverLosesOrDoublesTheTool) {
    open();
    const eng::Vec2 from = h().centerOf(brushes[0]);
    h().down(from, 0);
    h().frames(1);
    ASSERT_FALSE(brushes[0]->isVisible());
    h().down(h().centerOf(brushes[1]), 1);  // the other brush cannot be taken meanwhile
    h().frames(1);
    EXPECT_TRUE(brushes[1]->isVisible());
    h().up(h().centerOf(brushes[1]), 1);
    h().frames(1);
    h().up({400.f, 400.f}, 7);    // an end without a begin
    h().move({400.f, 400.f}, 1);  // a move after its end
    h().frames(1);
    h().move(toLayBrush(), 0);  // the first finger reaches the basin, but holds nothing now
    h().frames(1);
    h().up(toLayBrush(), 0);
    h().frames(1);
    h().advance(0.6);
    EXPECT_EQ(brushes[0]->getOpacity(), 255) << "the brush was laid by a finger that held nothing";
    EXPECT_TRUE(brushes[0]->isVisible() && brushes[1]->isVisible());
    EXPECT_TRUE(IsParked(movingBrush));
    // And the brush is there to be taken and laid as usual.
    drag(h().centerOf(brushes[0]), toLayBrush());
    EXPECT_EQ(brushes[0]->getOpacity(), 254);
    EXPECT_FALSE(brushes[0]->isVisible());
    EXPECT_FALSE(IsParked(movingBrush));
}

// ---- leaving a scene under pressure --------------------------------------------------------------

// A scene left on a tap, hammered meanwhile: the same tap again, a second button in the same
// frame, the back key, and the app sent away and back in the middle of the exit. Exactly the one
// scene asked for comes next, the exit's sound plays once, and the scene after it takes input.
enum class Exit { MenuPlay, MapLevel, MapHome, PanelHome, PanelNext };
struct ExitCase {
    const char* what;
    Exit exit;
    bool awayMidExit;
};
std::ostream& operator<<(std::ostream& os, const ExitCase& c) { return os << c.what; }

class ExitUnderPressure : public Hostile, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitUnderPressure, LeadsToOneSceneWithInputOn) {
    const ExitCase& c = GetParam();
    std::vector<eng::Vec2> hits;  // the exit's tap first, then the rival tap of the same frame
    std::string target, sound;
    size_t sceneChanges = 1;
    switch (c.exit) {
        case Exit::MenuPlay: {
            MainScreen* m = openAndWait<MainScreen>(2.1);
            hits = {h().centerOf(m->part(MainScreen::Part::Play)), h().centerOf(m->part(MainScreen::Part::Rate))};
            target = "LevelScreen", sound = "particle 1.mp3", sceneChanges = 2;  // through the loading scene
            break;
        }
        case Exit::MapLevel:
        case Exit::MapHome: {
            LevelScreen* l = openAndWait<LevelScreen>(2.1);
            const eng::Vec2 level = h().centerOf(l->getLevelPicture(1));
            const eng::Vec2 home = h().centerOf(l->getHomeButton());
            hits = c.exit == Exit::MapLevel ? std::vector<eng::Vec2>{level, home} : std::vector<eng::Vec2>{home, level};
            target = c.exit == Exit::MapLevel ? "SleepingView" : "MainScreen";
            sound = c.exit == Exit::MapLevel ? "particle 1.mp3" : "bubble pop.mp3";
            break;
        }
        case Exit::PanelHome:
        case Exit::PanelNext: {
            SleepingView* v = bedtimeDone();
            SettingPanel* panel = v->getSettingPanel();
            tap(panel->getGearButton());
            h().advance(1.3);
            const eng::Vec2 home = h().centerOf(panel->getHomeButton());
            const eng::Vec2 next = h().centerOf(panel->getNextButton());
            hits = c.exit == Exit::PanelHome ? std::vector<eng::Vec2>{home, next} : std::vector<eng::Vec2>{next, home};
            target = c.exit == Exit::PanelHome ? "LevelScreen" : "TeethView";
            sceneChanges = c.exit == Exit::PanelHome ? 2 : 1;
            sound = "bubble pop.mp3";
            break;
        }
    }
    const size_t swaps = scenesSeen.size();
    const int soundsBefore = timesHeard(sound);
    tapTogether(hits);
    // The same tap again at once, and the back key, while the exit runs.
    h().tap(hits[0]);
    h().releaseKey(eng::KeyCode::Back);
    if (c.awayMidExit) awayAndBack(30.0);
    h().tap(hits[1]);
    h().advance(6.0);

    EXPECT_EQ(sceneClass(), target);
    ASSERT_EQ(scenesSeen.size(), swaps + sceneChanges) << "scenes seen: " << ::testing::PrintToString(scenesSeen);
    EXPECT_EQ(scenesSeen.back(), target);
    // The panel's home sounds twice by design (the press, then again after stopping all effects).
    const int expectedSounds = c.exit == Exit::PanelHome ? 2 : 1;
    EXPECT_EQ(timesHeard(sound) - soundsBefore, expectedSounds);
    EXPECT_TRUE(dispatcherOn());
    EXPECT_FALSE(isLoading);
    EXPECT_FALSE(isPlayAreaPopupOpen);
    if (target == "SleepingView") {
        EXPECT_EQ(WhichLevel, 1);
        EXPECT_TRUE(isLoopPlaying("clock-ticking.mp3"));  // bedtime's own clock, 6 s in
    } else {
        // Nothing of bedtime's loops follows the player out of it.
        EXPECT_FALSE(isLoopPlaying("clock-ticking.mp3"));
        EXPECT_FALSE(isLoopPlaying("alarm sound.mp3"));
    }
    if (target == "MainScreen") {
        EXPECT_TRUE(IsHomeScreen);
        EXPECT_FALSE(require(running<MainScreen>())->isQuitPopupShown());
    } else {
        EXPECT_FALSE(IsHomeScreen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, ExitUnderPressure,
    ::testing::Values(ExitCase{"MenuPlay", Exit::MenuPlay, false}, ExitCase{"MenuPlayAway", Exit::MenuPlay, true},
                      ExitCase{"MapLevel", Exit::MapLevel, false}, ExitCase{"MapLevelAway", Exit::MapLevel, true},
                      ExitCase{"MapHome", Exit::MapHome, false}, ExitCase{"MapHomeAway", Exit::MapHome, true},
                      ExitCase{"PanelHome", Exit::PanelHome, false}, ExitCase{"PanelHomeAway", Exit::PanelHome, true},
                      ExitCase{"PanelNext", Exit::PanelNext, false}, ExitCase{"PanelNextAway", Exit::PanelNext, true}),
    apptest::NameOfCase());

}  // namespace
