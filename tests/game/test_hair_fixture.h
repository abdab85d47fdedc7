// The hair tests' common ground: the chooser and the styling scene opened the way the level map
// and the chooser open them, and the comb and the spray handled as a player's finger does.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/sprite.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace hairtest {

// Where the comb's centre is held from the finger, and the spray's (layer units).
inline constexpr eng::Vec2 kCombGrip{-33.f, 60.f};
inline constexpr eng::Vec2 kSprayGrip{0.f, 60.f};
// Strokes that make a comb step, and sprays that finish.
inline constexpr int kStrokes = 50;
inline constexpr int kSprays = 100;
// No touch is served for this long after the scene starts.
inline constexpr double kEntryLock = 1.5;
// The tools' resting place (design).
inline constexpr eng::Vec2 kToolHome{669.f, 315.f};
// Steps of the four styles.
inline constexpr int kStepsOfStyle[] = {0, 7, 13, 10, 3};

// A node a test cannot go on without: missing, the test fails with its name (an exception gtest
// reports) instead of crashing the whole run.
template <class T>
T* must(T* node, const std::string& what) {
    if (!node) throw std::runtime_error("the scene has no " + what);
    return node;
}

class HairTest : public activitytest::ActivityTest {
protected:
    // The styling scene of a style, its 1.5 s lock over when asked. Without the scene or one of the
    // nodes every test handles, the test fails here with a message.
    Hair_style_view* openStyle(int style, bool pastLock = true) {
        which_hairstyle = style;
        view = must(launchInto<Hair_style_view>(), "styling scene");
        for (eng::Node* n : {static_cast<eng::Node*>(view->getComb()), static_cast<eng::Node*>(view->getSpray()),
                             static_cast<eng::Node*>(view->getPointer()), static_cast<eng::Node*>(view->getSecondPointer()),
                             static_cast<eng::Node*>(view->getBackground()), static_cast<eng::Node*>(view->getBackButton()),
                             static_cast<eng::Node*>(view->getHair(Hair_style_view::Hair::Base)),
                             static_cast<eng::Node*>(view->getSprayMist()), static_cast<eng::Node*>(view->getStars()),
                             static_cast<eng::Node*>(view->getCompletionParticles()),
                             static_cast<eng::Node*>(view->getSettingPanel())})
            must(n, "node the styling scene is played with");
        if (pastLock) advanceTo(kEntryLock + 0.05);
        return view;
    }
    // A hair layer or a style-3 piece the test needs.
    eng::Sprite* hair(Hair_style_view::Hair role) const {
        return must(view->getHair(role), "hair layer " + std::to_string(static_cast<int>(role)));
    }
    eng::Sprite* piece(int n) const { return must(view->getPiece(n), "piece " + std::to_string(n)); }

    // Points of the scene layer (the hair layer has the same space) on screen, and back.
    eng::Vec2 world(eng::Vec2 inLayer) const { return view->convertToWorldSpace(inLayer); }
    eng::Vec2 inLayer(eng::Vec2 onScreen) const { return view->convertToNodeSpace(onScreen); }
    // The centre of the pointer's box: where strokes count, whether it shows or not.
    eng::Vec2 pointerCentre() const { return view->getPointer()->getBoundingBox().center(); }
    // Where the finger holds the tool over the pointer's centre.
    eng::Vec2 fingerOnPointer(eng::Vec2 grip) const { return world(pointerCentre() - grip); }

    // Takes the comb (or the spray) where it stands.
    void takeComb() { press(h().centerOf(view->getComb())); }
    void takeSpray() { press(h().centerOf(view->getSpray())); }
    // `count` moves of the held tool over the pointer, a little to and fro, one a frame (the pointer
    // is found again at each move: a step may move it).
    void strokes(int count, eng::Vec2 grip = kCombGrip) {
        for (int i = 0; i < count; ++i)
            slide(fingerOnPointer(grip) + eng::Vec2{(i % 2 == 0) ? 3.f : -3.f, 0.f});
    }
    // One whole comb step: the comb taken as soon as it is back, 50 strokes (the step comes with
    // the last, at `stepAt`), the finger lifted.
    void combStep() {
        waitForComb();
        takeComb();
        strokes(kStrokes);
        stepAt = sceneTime();
        lift();
    }
    // Waits until the comb rests at its place and takes a pick-up again.
    void waitForComb() {
        runUntil([&] { return view->getComb()->getOpacity() == 255 && !view->isToolInHand() &&
                              view->getComb()->getPosition() == DesignPoint(kToolHome.x, kToolHome.y); },
                 3.0);
    }
    // Combs the whole style; the spray has come in once it returns.
    void combToTheEnd(int style) {
        for (int i = 0; i < kStepsOfStyle[style]; ++i) combStep();
        runUntil([&] { return view->getSpray()->getPosition() == DesignPoint(kToolHome.x, kToolHome.y); }, 3.0);
    }
    // Sprays the hairdo to the end and waits for the completion.
    void sprayToTheEnd() {
        takeSpray();
        strokes(kSprays, kSprayGrip);
        lift();
        h().advance(2.0);
    }

    Hair_style_view* view = nullptr;
    double stepAt = 0.0;  // when combStep's step came (scene time)
};

}  // namespace hairtest
