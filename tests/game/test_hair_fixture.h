// The hair tests' common ground: the chooser and the styling scene opened the way the level map
// and the chooser open them, and the comb and the spray handled as a player's finger does.
#pragma once

#include <gtest/gtest.h>

#include "engine/sprite.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace hairtest {

// Where the comb's centre is held from the finger, and the spray's (layer units).
inline constexpr eng::Vec2 kCombGrip{-33.f, 60.f};
inline constexpr eng::Vec2 kSprayGrip{0.f, 60.f};
// Strokes that make a comb step, and sprays that finish.
inline constexpr int kStrokes = Hair_style_view::kStrokeThreshold;
inline constexpr int kSprays = Hair_style_view::kSprayStrokes;
// Steps of the four styles.
inline constexpr int kStepsOfStyle[] = {0, 7, 13, 10, 3};

class HairTest : public activitytest::ActivityTest {
protected:
    // The styling scene of a style, its 1.5 s lock over when asked.
    Hair_style_view* openStyle(int style, bool pastLock = true) {
        which_hairstyle = style;
        view = launchInto<Hair_style_view>();
        EXPECT_NE(view, nullptr);
        if (view && pastLock) advanceTo(Hair_style_view::kStartLock + 0.05);
        return view;
    }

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
    // One whole comb step: the comb taken as soon as it is back, 50 strokes, the finger lifted.
    void combStep() {
        waitForComb();
        takeComb();
        strokes(kStrokes);
        lift();
    }
    // Waits until the comb rests at its place and takes a pick-up again.
    void waitForComb() {
        runUntil([&] { return view->getComb()->getOpacity() == 255 && !view->isToolInHand() &&
                              view->getComb()->getPosition() == DesignPoint(Hair_style_view::kToolX, Hair_style_view::kToolY); },
                 3.0);
    }
    // Combs the whole style; the spray has come in once it returns.
    void combToTheEnd(int style) {
        for (int i = 0; i < kStepsOfStyle[style]; ++i) combStep();
        runUntil([&] { return view->getSpray()->getPosition() == DesignPoint(Hair_style_view::kToolX, Hair_style_view::kToolY); }, 3.0);
    }
    // Sprays the hairdo to the end and waits for the completion.
    void sprayToTheEnd() {
        takeSpray();
        strokes(kSprays, kSprayGrip);
        lift();
        h().advance(2.0);
    }

    Hair_style_view* view = nullptr;
};

}  // namespace hairtest
