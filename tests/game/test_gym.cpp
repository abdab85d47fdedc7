// The gym, played headless: the three exercises' layouts, the opening, taps in turn and the bar's
// steps, the hint arrows, the count and its ticks, the running girl and her rest, the win at 90 %
// and the loss at 0 with their popups, and the popup's home, next, replay and rate.
#include <algorithm>
#include <ostream>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/label.h"
#include "engine/links.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;
using View = GymGirlRunningView;

constexpr double kFrame = 1.0 / 60.0;
// The gym's times: no tap for 2 s after the start, the bar's 0.3 s move a step, the 0.6 s without
// taps after the result, the popup's 0.5 s slide, one count every 0.8 s.
constexpr double kOpeningLock = 2.0;
constexpr double kStepTime = 0.3;
constexpr double kResultLock = 0.6;
constexpr double kPopupSlide = 0.5;
constexpr double kTick = 0.8;
constexpr const char* kSlideSound = "Tool Entry & Exit 1.mp3";
constexpr const char* kTickSound = "timer_1.mp3";

const char* StandingPicture(int exercise) {
    switch (exercise) {
        case 0: return "GymGirlAnim1.png";
        case 1: return "GymGirlAnim2_1.png";
        default: return "GymGirlAnim3_1.png";
    }
}

// A node a test cannot go on without: missing, the test fails with its name (an exception gtest
// reports) instead of crashing the whole run.
template <class T>
T* must(T* node, const std::string& what) {
    if (!node) throw std::runtime_error("the gym has no " + what);
    return node;
}

class Gym : public ActivityTest {
protected:
    // Left by an earlier test in the same process.
    Gym() {
        LevelRateCount = 0;
        isPlayAreaPopupOpen = false;
    }

    void open(int exercise = 0) {
        Gym_Char = exercise;
        view = launchInto<View>();
        ASSERT_NE(view, nullptr);
        const auto buttons = h().findByPicture("GymRunButton1.png");
        const auto arrows = h().findByPicture("common_ArrowIndication.png");
        ASSERT_EQ(buttons.size(), 2u);
        ASSERT_EQ(arrows.size(), 2u);
        left = static_cast<eng::Sprite*>(buttons[0]);
        right = static_cast<eng::Sprite*>(buttons[1]);
        leftArrow = static_cast<eng::Sprite*>(arrows[0]);
        rightArrow = static_cast<eng::Sprite*>(arrows[1]);
        background = sprite("GymBg.png");
        girl = sprite(StandingPicture(exercise));
        progress = bar("pa_prog_fill.png");
        scorePanel = sprite("GymScorePanel.png");
        ASSERT_TRUE(background && girl && progress && scorePanel);
        for (eng::Node* n : scorePanel->getChildren())
            if (n->kind() == eng::NodeKind::Label) label = static_cast<eng::Label*>(n);
        ASSERT_NE(label, nullptr);
    }

    // Past the opening's 2 s lock.
    void ready() { advanceTo(kOpeningLock + kFrame); }
    // The button whose turn it is.
    eng::Sprite* inTurn() const { return left->getOpacity() == 255 ? left : right; }
    eng::Sprite* outOfTurn() const { return left->getOpacity() == 255 ? right : left; }
    // One accepted tap and the bar's 0.3 s move after it.
    void step() {
        tap(inTurn());
        h().advance(kStepTime);
    }
    // Steps until the result popup comes (false if it never does within 60 steps), then waits out the
    // popup's slide and the lock after the result.
    bool win() {
        for (int i = 0; i < 60 && !popupUp(); ++i) step();
        if (!popupUp()) return false;
        h().advance(kResultLock + kFrame);
        return true;
    }
    bool popupUp() { return h().firstByPicture("p3_teethpuzzle_bg.png") != nullptr; }
    // A part of the result popup the test needs.
    eng::Sprite* popupPart(const char* picture) { return must(popupNode(picture), std::string("popup part ") + picture); }
    // A node of the result popup (the setting panel has a home button of the same picture).
    eng::Sprite* popupNode(const char* picture) {
        eng::Node* back = h().firstByPicture("p3_teethpuzzle_bg.png");
        if (!back) return nullptr;
        return dynamic_cast<eng::Sprite*>(h().firstByPicture(picture, back->getParent()));
    }
    // Whether the sprite's picture was found.
    static bool pictureFound(const eng::Sprite* s) { return s && s->getTexture() && s->getTexture()->valid(); }
    // The pictures the girl shows over `seconds`.
    std::set<std::string> girlPicturesOver(double seconds) {
        std::set<std::string> seen;
        const double end = sceneTime() + seconds;
        while (sceneTime() < end) {
            h().frames(1);
            seen.insert(girl->getTextureName());
            EXPECT_TRUE(pictureFound(girl)) << girl->getTextureName();
        }
        return seen;
    }

    View* view = nullptr;
    eng::Sprite* left = nullptr;
    eng::Sprite* right = nullptr;
    eng::Sprite* leftArrow = nullptr;
    eng::Sprite* rightArrow = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* scorePanel = nullptr;
    eng::ProgressTimer* progress = nullptr;
    eng::Label* label = nullptr;
};

// ---- the way in ----------------------------------------------------------------------------------

TEST_F(Gym, LevelFourOfTheMapOpensTheTreadmill) {
    Gym_Char = 2;  // left by an earlier visit; the map starts the exercises afresh
    LevelScreen* map = launchInto<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Gym_Char, 0);
    h().advance(2.1);  // the map's own input lock
    tap(map->getLevelPicture(4));
    EXPECT_EQ(WhichLevel, 4);
    h().advance(0.55);
    EXPECT_EQ(sceneClass(), "GymGirlRunningView");
    EXPECT_NE(h().firstByPicture("GymMachineTop.png"), nullptr);
}

// ---- layout --------------------------------------------------------------------------------------

struct ExerciseCase {
    std::string what;
    int exercise;
    const char* girl;
    float girlLift;  // unscaled, over design y 522
    const char* icon;
    bool treadmill;
};

class GymExercises : public Gym, public ::testing::WithParamInterface<ExerciseCase> {};

TEST_P(GymExercises, TheGymIsLaidOutForTheExercise) {
    const ExerciseCase& c = GetParam();
    open(c.exercise);
    const float i5 = static_cast<float>(I5_Height);

    // The treadmill's parts only on the treadmill, its top drawn over the girl.
    for (const char* part : {"GymMachineBottom.png", "GymMachinMove1.png", "GymMachineTop.png"})
        EXPECT_EQ(h().firstByPicture(part) != nullptr, c.treadmill) << part;
    EXPECT_EQ(girl->getTextureName(), c.girl);
    EXPECT_EQ(girl->getPosition(), eng::Vec2(DesignScaleX(384), DesignScaleY(522) + c.girlLift - 2.6f * i5));
    EXPECT_EQ(girl->getScaleX(), DesignScaleX(1));
    EXPECT_EQ(girl->getScaleY(), DesignScaleY(1));
    if (c.treadmill) {
        const auto& kids = view->getChildren();
        auto at = [&](const char* p) { return std::find(kids.begin(), kids.end(), h().firstByPicture(p)) - kids.begin(); };
        EXPECT_LT(at("GymMachineBottom.png"), at("GymMachinMove1.png"));
        EXPECT_LT(at("GymMachinMove1.png"), at(c.girl));
        EXPECT_LT(at(c.girl), at("GymMachineTop.png"));
        EXPECT_FLOAT_EQ(must(sprite("GymMachinMove1.png"), "GymMachinMove1.png")->getScaleX(), 1.02f * UniformDesignScale());
        EXPECT_EQ(must(sprite("GymMachinMove1.png"), "GymMachinMove1.png")->getPosition(), eng::Vec2(DesignScaleX(384), DesignScaleY(185) - 2.6f * i5));
        eng::Sprite* bottom = must(sprite("GymMachineBottom.png"), "machine bottom");
        EXPECT_EQ(bottom->getPosition(), eng::Vec2(DesignScaleX(384), DesignScaleY(190) - 2.6f * i5));
        EXPECT_FLOAT_EQ(bottom->getScaleX(), UniformDesignScale());
        eng::Sprite* top = must(sprite("GymMachineTop.png"), "machine top");
        EXPECT_EQ(top->getPosition(), eng::Vec2(DesignScaleX(384), DesignScaleY(295) - 2.6f * i5));
        EXPECT_FLOAT_EQ(top->getScaleX(), DesignScaleX(1));
        EXPECT_FLOAT_EQ(top->getScaleY(), DesignScaleY(1));
    }
    // All of the gym but the progress (z 10) and the celebration (z 30) at z 0, drawn in their order.
    for (const char* p : {"GymBg.png", "GymMachineBottom.png", "GymMachinMove1.png", "GymMachineTop.png", "GymScorePanel.png"})
        if (eng::Node* n = h().firstByPicture(p)) {
            EXPECT_EQ(n->getLocalZOrder(), 0) << p;
        }
    for (const eng::Node* n : {static_cast<const eng::Node*>(girl), static_cast<const eng::Node*>(left),
                               static_cast<const eng::Node*>(right), static_cast<const eng::Node*>(leftArrow),
                               static_cast<const eng::Node*>(rightArrow)})
        EXPECT_EQ(n->getLocalZOrder(), 0);

    // The progress: its back waits 700 to the right; the bar in it is empty, growing from the
    // left; the exercise's icon at (242, 22) of the back.
    eng::Sprite* back = sprite("pa_prog_back.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getLocalZOrder(), 10);
    EXPECT_EQ(back->getPosition(), eng::Vec2(DesignScaleX(600) + 700, DesignScaleY(940) + 2.6f * i5));
    EXPECT_EQ(progress->getParent(), back);
    EXPECT_EQ(progress->getMidpoint(), eng::Vec2(0, 1));
    EXPECT_EQ(progress->getBarChangeRate(), eng::Vec2(1, 0));
    EXPECT_FLOAT_EQ(progress->getPercentage(), 0.f);
    eng::Sprite* icon = sprite(c.icon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), back);
    EXPECT_EQ(icon->getPosition(), eng::Vec2(242, 22));
    EXPECT_FLOAT_EQ(icon->getScaleX(), 1.f) << "unscaled";
    EXPECT_EQ(icon->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(progress->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(back->getScaleX(), DesignScaleX(1));
    EXPECT_FLOAT_EQ(back->getScaleY(), DesignScaleY(1));

    // The count: "60" in the panel's centre, bold red with a black shadow, not shown yet.
    EXPECT_EQ(label->getString(), "60");
    EXPECT_EQ(label->getFontFile(), "fonts/arial.ttf");
    EXPECT_FLOAT_EQ(label->getFontSize(), 50.f);
    EXPECT_TRUE(label->isBold());
    EXPECT_EQ(label->getTextColor(), (eng::Color4B{187, 37, 53, 255}));
    EXPECT_TRUE(label->hasShadow());
    EXPECT_EQ(label->getShadowColor(), (eng::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(label->getShadowOffset(), eng::Vec2(2, -2));
    EXPECT_EQ(label->getOpacity(), 0);
    const eng::Size panel = scorePanel->getContentSize();
    EXPECT_EQ(label->getPosition(), eng::Vec2(panel.width / 2, panel.height / 2));

    // The buttons and the score panel wait off screen; the left button's turn comes first.
    EXPECT_EQ(left->getPosition(), eng::Vec2(DesignScaleX(110) - 700, DesignScaleY(185) + 40 - 1.6f * i5));
    EXPECT_EQ(right->getPosition(), eng::Vec2(DesignScaleX(655) + 700, DesignScaleY(185) + 40 - 1.6f * i5));
    EXPECT_EQ(left->getOpacity(), 255);
    EXPECT_EQ(right->getOpacity(), 254);
    EXPECT_EQ(scorePanel->getPosition(), eng::Vec2(DesignScaleX(693) + 500, DesignScaleY(785) + 2.6f * i5));

    // The arrows, pointing down over the buttons' places on screen, hidden and hopping.
    EXPECT_EQ(leftArrow->getPosition(), eng::Vec2(DesignScaleX(110), DesignScaleY(285) + 40 - 1.6f * i5));
    EXPECT_EQ(rightArrow->getPosition(), eng::Vec2(DesignScaleX(655), DesignScaleY(285) + 40 - 1.6f * i5));
    for (eng::Sprite* a : {leftArrow, rightArrow}) {
        EXPECT_FLOAT_EQ(a->getRotation(), 180.f);
        EXPECT_FALSE(a->isVisible());
        EXPECT_EQ(a->getNumberOfRunningActions(), 1);
    }

    // The celebration waits stopped over everything; the panel at z 5, raised; the squeeze.
    eng::ParticleSystem* confetti = emitter("Full_Screen_Particle.plist");
    ASSERT_NE(confetti, nullptr);
    EXPECT_EQ(confetti->getLocalZOrder(), 30);
    EXPECT_FALSE(confetti->isActive());
    SettingPanel* settings = view->getSettingPanel();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(settings->getPositionY(), 2.6f * i5);
    EXPECT_FLOAT_EQ(settings->getScaleY(), 1.f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.34f);

    // The back key changes nothing.
    h().releaseKey(eng::KeyCode::Back);
    h().frames(1);
    EXPECT_EQ(sceneClass(), "GymGirlRunningView");
}

INSTANTIATE_TEST_SUITE_P(
    ThreeExercises, GymExercises,
    ::testing::Values(ExerciseCase{"Treadmill", 0, "GymGirlAnim1.png", 0, "pa_prog_tool1.png", true},
                      ExerciseCase{"Second", 1, "GymGirlAnim2_1.png", 30, "pa_prog_tool2.png", false},
                      ExerciseCase{"Third", 2, "GymGirlAnim3_1.png", 60, "pa_prog_tool3.png", false}),
    apptest::NameOfCase{});

// ---- the opening ---------------------------------------------------------------------------------

TEST_F(Gym, TheOpeningSlidesThePartsInAndLocksTapsForTwoSeconds) {
    open();
    const float i5 = static_cast<float>(I5_Height);
    // Each part slides in 0.3 s with its sound: the buttons at 1.0 and 1.3 s, the panel at 1.6 s,
    // the progress at 1.9 s, when the count fades in and the first arrow shows.
    struct Slide {
        const eng::Node* part;
        double start;
        eng::Vec2 to;
    };
    const Slide slides[] = {
        {left, 1.0, {DesignScaleX(110), DesignScaleY(185) + 40 - 1.6f * i5}},
        {right, 1.3, {DesignScaleX(655), DesignScaleY(185) + 40 - 1.6f * i5}},
        {scorePanel, 1.6, {DesignScaleX(693), DesignScaleY(785) + 2.6f * i5}},
        {must(sprite("pa_prog_back.png"), "pa_prog_back.png"), 1.9, {DesignScaleX(600), DesignScaleY(940) + 2.6f * i5}},
    };
    for (const Slide& sl : slides) {
        SCOPED_TRACE(sl.start);
        advanceTo(sl.start + 0.3 - 2 * kFrame);
        EXPECT_NE(sl.part->getPosition(), sl.to);
        advanceTo(sl.start + 0.3 + 2 * kFrame);
        EXPECT_EQ(sl.part->getPosition(), sl.to);
    }
    advanceTo(2.3);
    std::vector<double> sounds;
    for (const auto& e : heard)
        if (e.file == kSlideSound) sounds.push_back(e.t);
    ASSERT_EQ(sounds.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(sounds[i], slides[i].start, 1.5 * kFrame) << i;
    EXPECT_EQ(label->getOpacity(), 255);
}

TEST_F(Gym, TheCountFadesInAndTheFirstArrowShowsAtOnePointNine) {
    open();
    advanceTo(1.9 - 2 * kFrame);
    EXPECT_FALSE(leftArrow->isVisible());
    EXPECT_EQ(label->getOpacity(), 0);
    advanceTo(1.9 + 2 * kFrame);
    EXPECT_TRUE(leftArrow->isVisible());
    EXPECT_FALSE(rightArrow->isVisible());
    advanceTo(2.05);
    EXPECT_GT(label->getOpacity(), 0);
    EXPECT_LT(label->getOpacity(), 255);
    // The fade takes 0.3 s.
    advanceTo(2.2 - 2 * kFrame);
    EXPECT_LT(label->getOpacity(), 255);
    advanceTo(2.2 + 2 * kFrame);
    EXPECT_EQ(label->getOpacity(), 255);
    // The arrows hop 10 up and back once a second from the start: at the top at 2.5 s, down at 3 s.
    const float home = DesignScaleY(285) + 40 - 1.6f * static_cast<float>(I5_Height);
    advanceTo(2.5);
    for (eng::Sprite* a : {leftArrow, rightArrow}) EXPECT_NEAR(a->getPositionY(), home + 10, 0.2);
    advanceTo(3.0);
    for (eng::Sprite* a : {leftArrow, rightArrow}) EXPECT_NEAR(a->getPositionY(), home, 0.7);
}

TEST_F(Gym, TapsBeforeTheLockEndsDoNothing) {
    open();
    advanceTo(1.95);  // the left button is on screen, the lock still holds
    tap(left);
    h().advance(0.5);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_EQ(left->getOpacity(), 255);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 0.f);
    EXPECT_FALSE(view->isScheduled("StartScoreTimer"));
    // Once it ends, the same tap counts.
    tap(left);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);
    EXPECT_TRUE(view->isScheduled("StartScoreTimer"));
}

// ---- taps in turn and the bar --------------------------------------------------------------------

TEST_F(Gym, TheButtonsTakeTapsInTurnLeftFirst) {
    open();
    ready();
    // The right button refuses the first tap.
    tap(right);
    h().advance(0.4);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 0.f);

    // Left takes it and hands the turn (and the arrow) to the right; it bounces to 0.9 of its scale
    // in 0.2 s.
    tap(left);
    EXPECT_LT(left->getScaleX(), DesignScaleX(1));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);
    EXPECT_EQ(left->getOpacity(), 254);
    EXPECT_EQ(right->getOpacity(), 255);
    EXPECT_FALSE(leftArrow->isVisible());
    EXPECT_TRUE(rightArrow->isVisible());
    h().advance(0.2 - 2 * kFrame);
    EXPECT_NEAR(left->getScaleX(), 0.9f * DesignScaleX(1), 0.01f);
    EXPECT_NEAR(left->getScaleY(), 0.9f * DesignScaleY(1), 0.01f);
    h().advance(0.2 + 2 * kFrame);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 2.f);
    // The bounce: back at the axis scale after 0.4 s.
    EXPECT_FLOAT_EQ(left->getScaleX(), DesignScaleX(1));

    // Left again is refused.
    tap(left);
    h().advance(0.4);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 2.f);

    // Right takes it, and the turn goes back.
    tap(right);
    h().advance(0.4);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 2);
    EXPECT_EQ(left->getOpacity(), 255);
    EXPECT_EQ(right->getOpacity(), 254);
    EXPECT_TRUE(leftArrow->isVisible());
    EXPECT_FALSE(rightArrow->isVisible());
    EXPECT_FLOAT_EQ(progress->getPercentage(), 4.f);
}

TEST_F(Gym, TheBarStepsTwoPercentAndTapsWhileItMovesAddNothing) {
    open();
    ready();
    tap(left);
    h().advance(0.15);
    EXPECT_GT(progress->getPercentage(), 0.f);
    EXPECT_LT(progress->getPercentage(), 2.f);
    tap(right);  // accepted (the sound, the turn) while the bar still moves: no step
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 2);
    EXPECT_EQ(right->getOpacity(), 254);
    h().advance(0.4);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 2.f);
    // An idle bar takes the next step from where it stands.
    tap(left);
    h().advance(0.4);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 4.f);
}

TEST_F(Gym, TheArrowsAreParkedAtTheFourthTap) {
    open();
    ready();
    const eng::Vec2 leftHome = leftArrow->getPosition();
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(rightArrow->getNumberOfRunningActions(), 1);  // still hopping
    EXPECT_NEAR(leftArrow->getPositionX(), leftHome.x, 0.01f);
    step();
    for (eng::Sprite* a : {leftArrow, rightArrow}) {
        EXPECT_EQ(a->getPosition(), eng::Vec2(100000, 100000));
        EXPECT_EQ(a->getNumberOfRunningActions(), 0);
    }
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(leftArrow->getPosition(), eng::Vec2(100000, 100000));
    EXPECT_EQ(rightArrow->getPosition(), eng::Vec2(100000, 100000));
}

// ---- the count -----------------------------------------------------------------------------------

TEST_F(Gym, TheCountTicksEveryEightTenthsFromTheFirstTapAndRestingDoesNotPauseIt) {
    open();
    ready();
    h().advance(3.0);  // no tap yet: no count
    EXPECT_EQ(label->getString(), "60");
    EXPECT_EQ(timesHeard(kTickSound), 0);

    tap(left);
    const double first = sceneTime();
    advanceTo(first + 0.8 - 2 * kFrame);
    EXPECT_EQ(label->getString(), "60");
    advanceTo(first + 0.8 + kFrame);
    EXPECT_EQ(label->getString(), "59");
    EXPECT_EQ(timesHeard(kTickSound), 1);

    // No more taps: the girl rests, the count goes on, each tick stopping the one before.
    advanceTo(first + 8.0 + kFrame);
    EXPECT_EQ(label->getString(), "50");
    std::vector<int> tickIds;
    for (const auto& e : heard)
        if (e.file == kTickSound) tickIds.push_back(e.id);
    ASSERT_EQ(tickIds.size(), 10u);
    for (size_t i = 0; i + 1 < tickIds.size(); ++i)
        EXPECT_NE(std::find(stoppedIds.begin(), stoppedIds.end(), tickIds[i]), stoppedIds.end()) << i;
}

// The count at 0 loses, also while the girl still runs (taps came till a moment before): she stops
// at once and stands. The lost popup shows no rate button and counts nothing, in the third exercise
// too. Home pressed before the count's last tick silences it with every other schedule.
struct LossCase {
    std::string what;
    int exercise;
    bool homeBeforeTheLastTick;
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.what; }

class GymLosses : public Gym, public ::testing::WithParamInterface<LossCase> {};

TEST_P(GymLosses, TheCountAtZeroLosesWithTheLostPopupAndStopsTheGirl) {
    const LossCase& c = GetParam();
    open(c.exercise);
    ready();
    step();
    const double first = sceneTime() - kStepTime - 2 * kFrame;
    // Taps again from 40 s on, two a second: she is running when the count ends.
    for (double t = 40.0; t < 47.7; t += 0.5) {
        advanceTo(first + t);
        tap(inTurn());
    }
    // 60 ticks of 0.8 s: "0" at 48 s, and the check loses in that frame.
    advanceTo(first + 48.0 - 0.3);
    EXPECT_GT(girlPicturesOver(0.2).size(), 1u) << "she runs";
    EXPECT_FLOAT_EQ(progress->getPercentage(), 34.f);
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(label->getString(), "1");
    advanceTo(first + 48.0 + 2 * kFrame);
    EXPECT_EQ(label->getString(), "0");
    ASSERT_TRUE(popupUp());
    for (const char* p : {"Leve_Failed.png", "Try_Again.png", "Setting_reply.png", "SettingItem2.png",
                          "transparentblack.png", "p3_teethpuzzle_bg.png"})
        EXPECT_TRUE(pictureFound(popupNode(p))) << p;
    EXPECT_EQ(popupNode("Level_Complete.png"), nullptr);
    EXPECT_EQ(popupNode("Setting_next.png"), nullptr);
    EXPECT_FLOAT_EQ(popupPart("Setting_rateus.png")->getScaleX(), 0.f) << "no rate after a loss";
    EXPECT_FLOAT_EQ(popupPart("Setting_reply.png")->getScaleX(), DesignScaleX(1));
    EXPECT_EQ(popupPart("Setting_reply.png")->getPosition(), DesignPoint(475, 384));
    EXPECT_EQ(popupPart("Leve_Failed.png")->getPosition(), eng::Vec2(384, DesignScaleY(630)));
    EXPECT_EQ(popupPart("Try_Again.png")->getPosition(), eng::Vec2(384, DesignScaleY(485)));
    EXPECT_EQ(LevelRateCount, 0);
    for (const char* p : {"Leve_Failed.png", "Try_Again.png", "Setting_reply.png", "Setting_rateus.png"})
        EXPECT_EQ(popupPart(p)->getLocalZOrder(), 0) << p;
    EXPECT_FALSE(must(emitter("Full_Screen_Particle.plist"), "Full_Screen_Particle.plist")->isActive());
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_FALSE(view->isScheduled("CheckView"));
    // She stands from the loss on, although her last tap was half a second ago.
    EXPECT_EQ(girl->getTextureName(), StandingPicture(c.exercise));
    EXPECT_EQ(girlPicturesOver(kResultLock), (std::set<std::string>{StandingPicture(c.exercise)}));

    const int ticks = timesHeard(kTickSound);
    EXPECT_TRUE(view->isScheduled("StartScoreTimer"));
    if (c.homeBeforeTheLastTick) {
        // Home as soon as the popup takes taps: every schedule ends, the last tick never comes.
        tap(popupPart("SettingItem2.png"));
        EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
        EXPECT_FALSE(view->isScheduled("StartScoreTimer"));
        EXPECT_FALSE(view->isScheduled("ChackAd"));
        h().advance(0.35);  // past the tick's time, within the button's bounce
        EXPECT_EQ(timesHeard(kTickSound), ticks);
        h().advance(0.1);
        EXPECT_EQ(sceneClass(), "LoadingScreen");
        return;
    }
    // The count's last tick still comes, shows "0", ticks once more and stops the count.
    h().advance(0.25);
    EXPECT_EQ(timesHeard(kTickSound), ticks + 1);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_FALSE(view->isScheduled("StartScoreTimer"));
    EXPECT_EQ(girlPicturesOver(2.0), (std::set<std::string>{StandingPicture(c.exercise)}));
    EXPECT_EQ(timesHeard(kTickSound), ticks + 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 0);
    EXPECT_EQ(must(sprite("GymRunButton1.png"), "GymRunButton1.png")->getParent(), view);
}

INSTANTIATE_TEST_SUITE_P(Exercises, GymLosses,
                         ::testing::Values(LossCase{"TreadmillWaitingForTheLastTick", 0, false},
                                           LossCase{"ThirdExerciseLeftAtOnce", 2, true}),
                         apptest::NameOfCase{});

// Reaching 90 % in the very frame the count reaches 0 is a win: the check looks at the bar first.
TEST_F(Gym, NinetyPercentInTheFrameTheCountEndsIsAWin) {
    open();
    ready();
    // A finger down for one frame on a button; the step's frames, counted from that frame.
    auto press = [&](eng::Sprite* b) {
        h().down(h().centerOf(b));
        h().frames(1);
        h().up(h().centerOf(b));
    };
    press(inTurn());
    int barFrames = 1;
    while (progress->getPercentage() < 2.f && barFrames < 60) {
        h().frames(1);
        ++barFrames;
    }
    for (int i = 1; i < 44; ++i) step();
    ASSERT_FLOAT_EQ(progress->getPercentage(), 88.f);
    // The 59th tick shows "1"; the 60th comes 0.8 s (48 frames) later. The 45th step is started so
    // that it ends in that frame.
    ASSERT_TRUE(runUntil([&] { return label->getString() == "1"; }, 48.0));
    const int tickFrames = static_cast<int>(std::lround(kTick * 60.0));
    h().frames(tickFrames - barFrames);
    press(inTurn());
    h().frames(barFrames - 2);
    EXPECT_EQ(label->getString(), "1");
    EXPECT_LT(progress->getPercentage(), 90.f);
    EXPECT_FALSE(popupUp());
    h().frames(1);
    EXPECT_EQ(label->getString(), "0");
    EXPECT_FLOAT_EQ(progress->getPercentage(), 90.f);
    ASSERT_TRUE(popupUp());
    EXPECT_NE(popupNode("Level_Complete.png"), nullptr);
    EXPECT_EQ(popupNode("Leve_Failed.png"), nullptr);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_TRUE(must(emitter("Full_Screen_Particle.plist"), "Full_Screen_Particle.plist")->isActive());
}

// ---- winning -------------------------------------------------------------------------------------

TEST_F(Gym, NinetyPercentWinsWithTheCelebrationAndTheWonPopup) {
    open();
    ready();
    for (int i = 0; i < 44; ++i) step();
    EXPECT_FLOAT_EQ(progress->getPercentage(), 88.f);
    EXPECT_FALSE(popupUp());
    const size_t stopsBefore = stopAllTimes.size();
    step();  // the 45th step: the check wins as the bar passes 90
    ASSERT_TRUE(popupUp());
    EXPECT_GE(progress->getPercentage(), 90.f);
    EXPECT_EQ(stopAllTimes.size(), stopsBefore + 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_EQ(timesHeard("pop up Window open.mp3"), 1);
    EXPECT_TRUE(must(emitter("Full_Screen_Particle.plist"), "Full_Screen_Particle.plist")->isActive());
    EXPECT_FALSE(leftArrow->isVisible());
    EXPECT_FALSE(rightArrow->isVisible());
    EXPECT_FALSE(view->isScheduled("StartScoreTimer"));
    EXPECT_FALSE(view->isScheduled("CheckView"));
    for (const char* p : {"Level_Complete.png", "Setting_next.png", "Setting_rateus.png"})
        EXPECT_TRUE(pictureFound(popupNode(p))) << p;
    EXPECT_EQ(popupNode("Leve_Failed.png"), nullptr);
    EXPECT_TRUE(isPlayAreaPopupOpen);
    // The girl stands, and stays standing although her last tap was a moment ago.
    h().advance(0.3);
    EXPECT_EQ(girlPicturesOver(1.5), (std::set<std::string>{"GymGirlAnim1.png"}));
    // The count stopped where it was.
    const std::string count = label->getString();
    h().advance(2.0);
    EXPECT_EQ(label->getString(), count);
    // Taps on the buttons count no more.
    tap(inTurn());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 45);
}

TEST_F(Gym, ThePopupSlidesInThenShowsItsDimAndLocksTapsBriefly) {
    open();
    ready();
    for (int i = 0; i < 60 && !popupUp(); ++i) step();
    ASSERT_TRUE(popupUp());
    eng::Sprite* dim = popupNode("transparentblack.png");
    eng::Sprite* home = popupNode("SettingItem2.png");
    ASSERT_TRUE(dim && home);
    eng::Node* popup = dim->getParent();
    EXPECT_EQ(popup->getLocalZOrder(), 20);
    EXPECT_FLOAT_EQ(popup->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(popup->getScaleY(), 1.f);
    // Its parts at z 0, drawn in the order they were added: the dim, the back, home, rate, then the
    // won parts.
    const std::vector<eng::Node*>& parts = popup->getChildren();
    ASSERT_EQ(parts.size(), 6u);
    const char* order[] = {"transparentblack.png", "p3_teethpuzzle_bg.png", "SettingItem2.png", "Setting_rateus.png",
                           "Level_Complete.png", "Setting_next.png"};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i], popupNode(order[i])) << order[i];
        EXPECT_EQ(parts[i]->getLocalZOrder(), 0) << order[i];
    }
    EXPECT_FALSE(dim->isVisible());
    // From 1936 above its place down to it in 0.5 s, evenly: as high as the frames it still needs.
    const float high = popup->getPositionY();
    int framesLeft = 0;
    while (popup->getPositionY() > 0.f && framesLeft < 60) {
        h().frames(1);
        ++framesLeft;
    }
    EXPECT_NEAR(high, 1936.0 * framesLeft / (kPopupSlide * 60.0), 1936.0 / 30.0 + 1.0);
    EXPECT_GT(framesLeft, 10);
    EXPECT_EQ(popup->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(popupPart("Setting_rateus.png")->getScaleX(), 0.f);
    EXPECT_EQ(home->getPosition(), DesignPoint(285, 384));
    EXPECT_EQ(popupPart("Setting_next.png")->getPosition(), DesignPoint(475, 384));
    EXPECT_EQ(popupPart("Level_Complete.png")->getPosition(), eng::Vec2(384, DesignScaleY(630)));
    h().frames(1);
    EXPECT_EQ(popup->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(dim->isVisible());
    // Still within the 0.6 s after the result: home does nothing.
    EXPECT_TRUE(IsBusy(background));
    tap(home);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 0);
    h().advance(0.2);
    tap(home);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
}

TEST_F(Gym, NextMovesOnToTheFollowingExerciseAndLocksInputTillThen) {
    open(0);
    ready();
    ASSERT_TRUE(win());
    tap(popupPart("Setting_next.png"));
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    EXPECT_FALSE(eng::eventDispatcher().isEnabled());
    EXPECT_FALSE(view->isScheduled("ChackAd"));
    EXPECT_EQ(Gym_Char, 0);
    h().advance(0.45);
    EXPECT_EQ(Gym_Char, 1);
    EXPECT_FALSE(isPlayAreaPopupOpen);
    ASSERT_EQ(sceneClass(), "GymGirlRunningView");
    EXPECT_TRUE(eng::eventDispatcher().isEnabled());
    EXPECT_NE(h().firstByPicture("GymGirlAnim2_1.png"), nullptr);
    EXPECT_EQ(h().firstByPicture("GymMachineTop.png"), nullptr);
    EXPECT_EQ(LevelRateCount, 0);
}

TEST_F(Gym, ReplayTriesTheSameExerciseAgain) {
    open(1);
    ready();
    step();
    h().advance(48.0);
    ASSERT_TRUE(popupUp());
    h().advance(kResultLock);
    tap(popupPart("Setting_reply.png"));
    h().advance(0.45);
    EXPECT_EQ(Gym_Char, 1);
    ASSERT_EQ(sceneClass(), "GymGirlRunningView");
    EXPECT_NE(h().firstByPicture("GymGirlAnim2_1.png"), nullptr);
    EXPECT_FALSE(popupUp());
}

TEST_F(Gym, HomeLeadsThroughTheLoadingSceneToTheMap) {
    open();
    ready();
    ASSERT_TRUE(win());
    tap(popupPart("SettingItem2.png"));
    EXPECT_FALSE(eng::eventDispatcher().isEnabled());
    h().advance(0.45);
    EXPECT_EQ(sceneClass(), "LoadingScreen");
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_TRUE(runUntil([&] { return sceneClass() == "LevelScreen"; }, 5.0));
}

TEST_F(Gym, TheThirdWinOffersRatingAndCountsAsAFinishedActivity) {
    LevelRateCount = 1;
    open(2);
    ready();
    ASSERT_TRUE(win());
    EXPECT_EQ(LevelRateCount, 2);
    eng::Sprite* next = popupNode("Setting_next.png");
    eng::Sprite* rate = popupNode("Setting_rateus.png");
    ASSERT_TRUE(next && rate);
    EXPECT_FLOAT_EQ(next->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(rate->getScaleX(), DesignScaleX(1));
    EXPECT_FLOAT_EQ(rate->getScaleY(), DesignScaleY(1));
    EXPECT_EQ(rate->getPosition(), DesignPoint(475, 384));

    // Rate opens the store page after its bounce and leaves the popup; taps wait 0.5 s.
    eng::clearOpenedLinks();
    tap(rate);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    EXPECT_TRUE(IsBusy(background));
    h().advance(0.45);
    EXPECT_EQ(eng::openedLinks(), (std::vector<std::string>{appConfig().storePageLink}));
    EXPECT_EQ(sceneClass(), "GymGirlRunningView");
    EXPECT_TRUE(popupUp());
    EXPECT_TRUE(eng::eventDispatcher().isEnabled());
    // The shrunk next button cannot be hit where the rate button stands.
    h().advance(0.2);
    tap(rate);
    h().advance(0.5);
    EXPECT_EQ(Gym_Char, 2);
    EXPECT_EQ(sceneClass(), "GymGirlRunningView");
    EXPECT_EQ(eng::openedLinks().size(), 2u);
}

TEST_F(Gym, OnlyTheThirdExerciseCountsTowardRating) {
    for (int exercise : {0, 1}) {
        SCOPED_TRACE(exercise);
        LevelRateCount = 0;
        open(exercise);
        ready();
        ASSERT_TRUE(win());
        EXPECT_EQ(LevelRateCount, 0);
        EXPECT_FLOAT_EQ(popupPart("Setting_rateus.png")->getScaleX(), 0.f);
        EXPECT_GT(popupPart("Setting_next.png")->getScaleX(), 0.f);
    }
}

// ---- the running girl ----------------------------------------------------------------------------

TEST_F(Gym, TheGirlRunsWhileTapsComeAndStandsAfterTheLast) {
    open(0);
    ready();
    eng::Sprite* belt = must(sprite("GymMachinMove1.png"), "belt");
    std::set<std::string> beltSeen;
    std::set<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        tap(inTurn());
        for (int f = 0; f < 18; ++f) {
            h().frames(1);
            seen.insert(girl->getTextureName());
            beltSeen.insert(belt->getTextureName());
            ASSERT_TRUE(pictureFound(girl) && pictureFound(belt));
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"GymGirlAnim2.png", "GymGirlAnim3.png", "GymGirlAnim4.png", "GymGirlAnim5.png"}));
    EXPECT_EQ(beltSeen, (std::set<std::string>{"GymMachinMove1.png", "GymMachinMove2.png"}));
    // 1.05 s after the last tap she stops at the end of her round, and stands.
    h().advance(1.05 + 0.55);
    EXPECT_EQ(girlPicturesOver(1.0), (std::set<std::string>{"GymGirlAnim1.png"}));
    EXPECT_EQ(girl->getNumberOfRunningActions(), 0);
    // The next tap sets her running again; each round of four 0.13 s pictures turns the belt twice
    // (0.8 s), so the belt stops 0.8 - 0.52 s after she stands at the end of her last round.
    tap(inTurn());
    EXPECT_TRUE(girlPicturesOver(0.6).count("GymGirlAnim3.png"));
    ASSERT_TRUE(runUntil([&] { return girl->getTextureName() == "GymGirlAnim1.png"; }, 2.0));
    const double stood = sceneTime();
    advanceTo(stood + 0.28 - 3 * kFrame);
    EXPECT_GT(belt->getNumberOfRunningActions(), 0);
    advanceTo(stood + 0.28 + 3 * kFrame);
    EXPECT_EQ(belt->getNumberOfRunningActions(), 0);
    EXPECT_EQ(belt->getTextureName(), "GymMachinMove1.png");
}

TEST_F(Gym, TheOtherExercisesSwingOutAndBack) {
    struct Swing {
        int exercise;
        std::vector<std::string> round;
    };
    const Swing swings[] = {
        {1, {"GymGirlAnim2_2.png", "GymGirlAnim2_3.png", "GymGirlAnim2_4.png", "GymGirlAnim2_5.png", "GymGirlAnim2_4.png",
             "GymGirlAnim2_3.png", "GymGirlAnim2_2.png", "GymGirlAnim2_1.png"}},
        {2, {"GymGirlAnim3_2.png", "GymGirlAnim3_3.png", "GymGirlAnim3_4.png", "GymGirlAnim3_5.png", "GymGirlAnim3_4.png",
             "GymGirlAnim3_3.png", "GymGirlAnim3_2.png", "GymGirlAnim3_1.png"}},
    };
    for (const Swing& sw : swings) {
        SCOPED_TRACE(sw.exercise);
        open(sw.exercise);
        ready();
        tap(inTurn());
        std::vector<std::string> order;
        std::vector<double> changedAt;
        for (int f = 0; f < 8 * 8; ++f) {
            h().frames(1);
            if (order.empty() || order.back() != girl->getTextureName()) {
                order.push_back(girl->getTextureName());
                changedAt.push_back(sceneTime());
            }
            ASSERT_TRUE(pictureFound(girl)) << girl->getTextureName();
        }
        // One picture every 0.13 s (the first came with the tap, before the first look).
        for (size_t i = 2; i < changedAt.size(); ++i)
            EXPECT_NEAR(changedAt[i] - changedAt[1], 0.13 * static_cast<double>(i - 1), 1.5 * kFrame) << i;
        ASSERT_GE(order.size(), sw.round.size());
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8), sw.round);
    }
}

// A tap in the 0.1 s of the standing pose found the girl busy and left her standing for as long as
// the taps went on; the pose's end now starts her running again.
TEST_F(Gym, ATapDuringTheStandingPoseStillSetsHerRunning) {
    open(0);
    ready();
    tap(inTurn());
    // Wait for her rest: the standing picture, still being shown (its 0.1 s).
    ASSERT_TRUE(runUntil([&] { return girl->getTextureName() == "GymGirlAnim1.png" && IsBusy(girl); }, 3.0));
    tap(inTurn());
    // Taps keep coming in turn; she must be running, not standing.
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        tap(inTurn());
        for (int f = 0; f < 18; ++f) {
            h().frames(1);
            seen.insert(girl->getTextureName());
        }
    }
    EXPECT_TRUE(seen.count("GymGirlAnim3.png")) << ::testing::PrintToString(seen);
    EXPECT_TRUE(seen.count("GymGirlAnim5.png"));
}

// ---- odd input -----------------------------------------------------------------------------------

TEST_F(Gym, AnExerciseTheGymDoesNotKnowStillPlaysWithoutAGirl) {
    for (int exercise : {3, -1, 7}) {
        SCOPED_TRACE(exercise);
        Gym_Char = exercise;
        view = must(launchInto<View>(), "scene");
        EXPECT_EQ(h().firstByPicture("GymMachineTop.png"), nullptr);
        ASSERT_EQ(h().findByPicture("GymRunButton1.png").size(), 2u);
        left = static_cast<eng::Sprite*>(h().findByPicture("GymRunButton1.png").at(0));
        right = static_cast<eng::Sprite*>(h().findByPicture("GymRunButton1.png").at(1));
        progress = must(bar("pa_prog_fill.png"), "bar");
        ready();
        for (int i = 0; i < 4; ++i) step();
        EXPECT_FLOAT_EQ(progress->getPercentage(), 8.f);
        h().advance(2.0);
        EXPECT_EQ(sceneClass(), "GymGirlRunningView");
        // On to the win and its popup, with no girl to stand.
        ASSERT_TRUE(win());
        EXPECT_NE(popupNode("Level_Complete.png"), nullptr);
    }
}

TEST_F(Gym, TapsOffTheButtonsAndOffThePopupDoNothing) {
    open();
    ready();
    h().tap({384, 600});
    h().tap({-50, 2000});
    h().frames(2);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    ASSERT_TRUE(win());
    h().tap({384, 600});  // the popup's title
    h().tap({475, 800});
    h().advance(0.5);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 0);
    EXPECT_TRUE(eng::eventDispatcher().isEnabled());
    EXPECT_EQ(sceneClass(), "GymGirlRunningView");
}

}  // namespace
