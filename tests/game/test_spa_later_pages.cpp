// The spa's second and third pages, played headless: the tweezers that open the eyebrow popup, the
// dark circles, the mask, the eye patches, the second shower, the towel from the table, the nose
// strip, the steamer, the powder puff and the final check that brings in the juice.
#include <algorithm>

#include "engine/action.h"
#include "game/app/globals.h"
#include "tests/game/test_spa_fixture.h"

namespace {

using spatest::kFrame;
using spatest::SpaTest;

class SpaLater : public SpaTest {
protected:
    // The spa with the first page done and the second page showing.
    void openAtSecondPage() {
        openReady();
        playFirstPage();
        ASSERT_EQ(view->getPanelPage(), 1);
    }
    void openAtThirdPage() {
        openReady();
        playSteps(11);
        ASSERT_EQ(view->getPanelPage(), 2);
        ASSERT_EQ(slot(SpaView::kNoseStrip)->getOpacity(), 255);
    }
};

// ---- tweezers ------------------------------------------------------------------------------------

TEST_F(SpaLater, TweezersOnAnEyebrowHairGoHomeAndOpenThePopupLater) {
    openAtSecondPage();
    take(SpaView::kTweezers);
    // Off the eyebrows nothing happens.
    slideAt(DesignPoint(500, 300));
    EXPECT_EQ(view->getToolInHand(), 1);
    // The tips (a 10 square from the probe, the tweezers + (85, 15)) must meet a hair's 10 square:
    // half a unit beyond 10 from the outer hairs' middles they touch nothing.
    const eng::Vec2 outerRight = view->getEyebrowHairs()[4]->getBoundingBox().center();
    const eng::Vec2 outerLeft = view->getEyebrowHairs()[9]->getBoundingBox().center();
    for (const eng::Vec2& probeAt : {outerRight + eng::Vec2{10.5f, 0}, outerRight + eng::Vec2{0, 10.5f},
                                     outerRight + eng::Vec2{0, -10.5f}, outerLeft + eng::Vec2{-10.5f, 0}}) {
        slideAt(probeAt - DesignPoint(85, 15) - DesignPoint(100, 25));
        EXPECT_EQ(view->getToolInHand(), 1) << probeAt.x << ", " << probeAt.y;
    }
    EXPECT_EQ(timesHeard("eyebrow hair pick.mp3"), 0);
    slideAt(tweezersOver(view->getEyebrowHairs()[0]));
    const double hit = sceneTime();
    eng::Sprite* tweezers = tool(SpaView::kTweezers);
    const eng::Vec2 hitAt = tweezers->getPosition();
    const eng::Vec2 home = view->getToolHome();
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(timesHeard("eyebrow hair pick.mp3"), 1);
    liftFinger();
    // The pinch: 0.3 s on each of its two pictures, where the hair was touched.
    advanceTo(hit + 0.25);
    EXPECT_EQ(tweezers->getTextureName(), "spa_movetool_6_1.png");
    EXPECT_EQ(tweezers->getPosition(), hitAt);
    advanceTo(hit + 0.35);
    EXPECT_EQ(tweezers->getTextureName(), "spa_movetool_6.png");
    EXPECT_EQ(tweezers->getPosition(), hitAt);
    // Touches in the next 2 s are ignored.
    advanceTo(hit + 0.5);
    take(SpaView::kTweezers);
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    advanceTo(hit + 0.65);
    EXPECT_FALSE(view->isEyebrowPopupOpen());
    advanceTo(hit + 0.75);
    ASSERT_TRUE(view->isEyebrowPopupOpen());
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_EQ(timesHeard("pop up Window open.mp3"), 1);
    // The popup drops in from 5000 above in 0.5 s.
    EXPECT_GT(view->getEyebrowPopupLayer()->getPositionY(), 0.f);
    // After the pinch the tweezers ease home in 0.6 s (rate 1: evenly).
    advanceTo(hit + 0.6 + 0.3);
    EXPECT_NEAR(tweezers->getPositionX(), (hitAt.x + home.x) / 2.f, 4.f);
    EXPECT_NEAR(tweezers->getPositionY(), (hitAt.y + home.y) / 2.f, 4.f);
    advanceTo(hit + 1.15);
    EXPECT_FALSE(slot(SpaView::kTweezers)->isVisible());
    advanceTo(hit + 1.25);
    EXPECT_FLOAT_EQ(view->getEyebrowPopupLayer()->getPositionY(), 0.f);
    // Back into their slot, shown again.
    EXPECT_TRUE(IsParked(tweezers));
    EXPECT_TRUE(slot(SpaView::kTweezers)->isVisible());
    // The popup's tweezers wait for the 2 s to pass.
    const eng::Vec2 popupTweezers = view->convertToNodeSpace(h().centerOf(view->getPopupTweezers()));
    advanceTo(hit + 1.95);
    pressAt(popupTweezers);
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    advanceTo(hit + 2.05);
    pressAt(popupTweezers);
    EXPECT_EQ(view->getToolInHand(), 1);
}

// ---- dark circles --------------------------------------------------------------------------------

TEST_F(SpaLater, EachDarkCircleFadesByTwoAndTheToolLetsGoOnlyWhenBothAreGone) {
    openReady();
    playSteps(6);
    ASSERT_EQ(slot(SpaView::kDarkCircleTool)->getOpacity(), 255);
    take(SpaView::kDarkCircleTool);
    eng::Sprite* first = view->getDarkCircles()[0];
    eng::Sprite* second = view->getDarkCircles()[1];
    slideAt(darkCircleToolOver(first));
    EXPECT_EQ(first->getOpacity(), 253);
    EXPECT_EQ(view->getToolProbe()->getPosition(), tool(SpaView::kDarkCircleTool)->getPosition() + eng::Vec2(10, 55));
    for (int i = 0; i < 76; ++i) slideAt(darkCircleToolOver(first) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
    EXPECT_EQ(first->getOpacity(), 101);
    slideAt(darkCircleToolOver(first));
    // Down to 100 or less: gone, praised, but the tool stays in hand for the other circle.
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_TRUE(view->isToolDone(SpaView::kDarkCircleTool));
    EXPECT_EQ(slot(SpaView::kMaskBrush)->getOpacity(), 150);
    for (int i = 0; i < 78; ++i) slideAt(darkCircleToolOver(second) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
    EXPECT_EQ(second->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(SpaView::kDarkCircleTool)->getOpacity(), 150);
    EXPECT_EQ(slot(SpaView::kMaskBrush)->getOpacity(), 255);
    // One burst a circle, after the five first-page tools' and the eyebrows'.
    EXPECT_EQ(timesHeard("particle 1.mp3"), 6 + 2);
}

// The second circle first: the tool lets go only once the first is gone too.
TEST_F(SpaLater, TheDarkCirclesMayBeDoneInEitherOrder) {
    openReady();
    playSteps(6);
    take(SpaView::kDarkCircleTool);
    eng::Sprite* first = view->getDarkCircles()[0];
    eng::Sprite* second = view->getDarkCircles()[1];
    for (int i = 0; i < 80 && second->getOpacity() != 0; ++i)
        slideAt(darkCircleToolOver(second) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
    ASSERT_EQ(second->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_EQ(slot(SpaView::kMaskBrush)->getOpacity(), 150);
    for (int i = 0; i < 80 && first->getOpacity() != 0; ++i)
        slideAt(darkCircleToolOver(first) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(SpaView::kMaskBrush)->getOpacity(), 255);
}

// ---- mask, patches, second shower ----------------------------------------------------------------

TEST_F(SpaLater, TheMaskSpreadsOverSixteenPointsAndTheBrushLeaves) {
    openReady();
    playSteps(7);
    eng::Sprite* mask = sprite("spa_charmask_1.png");
    take(SpaView::kMaskBrush);
    EXPECT_TRUE(slot(SpaView::kMaskBrush)->isVisible());  // its slot stays showing
    const auto& markers = view->getFaceMarkers();
    slideAt(DesignPoint(700, 250));  // off the face: nothing
    EXPECT_EQ(mask->getOpacity(), 0);
    EXPECT_EQ(view->getToolProbe()->getPosition(), tool(SpaView::kMaskBrush)->getPosition() + eng::Vec2(-40, 80));
    EXPECT_EQ(view->getToolInHand(), 1);
    for (size_t k = 0; k < 15; ++k) slideAt(maskBrushOver(markers[k]));
    EXPECT_EQ(mask->getOpacity(), 225);
    EXPECT_EQ(timesHeard("Mask Spread.mp3"), 1);
    slideAt(maskBrushOver(markers[15]));
    EXPECT_EQ(mask->getOpacity(), 255);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(SpaView::kEyePatch)->getOpacity(), 255);
    for (eng::Sprite* m : markers) EXPECT_EQ(m->getOpacity(), 255);
    h().advance(1.3);
    EXPECT_EQ(tool(SpaView::kMaskBrush)->getPosition(), eng::Vec2(DesignScaleX(705) + 1000.f, DesignScaleY(220)));
}

TEST_F(SpaLater, EyePatchesGoOnTheirRectanglesOneATimeAndKeepTheEyesShut) {
    openReady();
    playSteps(8);
    eng::Sprite* closedEyes = sprite("spa_chareyeclose.png");
    const auto& patches = view->getEyePatches();
    // Dropped away from the eyes, the patch goes back to its slot.
    take(SpaView::kEyePatch);
    EXPECT_TRUE(closedEyes->isVisible());
    slideAt(DesignPoint(500, 300));
    liftFinger();
    EXPECT_FALSE(closedEyes->isVisible());  // no patch on: blinking starts again
    h().advance(spatest::kReleaseLock);
    EXPECT_FALSE(patches[0]->isVisible());
    // Onto the left eye: it jumps once and stays.
    take(SpaView::kEyePatch);
    slideAt(patchOverEye(0));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(timesHeard("put sound.mp3"), 1);
    h().advance(0.25);
    // In the air: one jump of 30 in 0.5 s, at its top half way.
    EXPECT_NEAR(tool(SpaView::kEyePatch)->getPositionY(), patches[0]->getPositionY() + DesignScaleY(30), 0.5f);
    EXPECT_EQ(tool(SpaView::kEyePatch)->getPositionX(), patches[0]->getPositionX());
    h().advance(0.3);
    EXPECT_TRUE(patches[0]->isVisible());
    EXPECT_TRUE(IsParked(tool(SpaView::kEyePatch)));
    EXPECT_EQ(view->getPatchCount(), 1);
    EXPECT_EQ(slot(SpaView::kSecondShower)->getOpacity(), 150);
    liftFinger();
    h().advance(0.2);
    // Taken again and let go elsewhere: with a patch on, the eyes stay shut.
    take(SpaView::kEyePatch);
    slideAt(patchOverEye(0));  // that eye has its patch
    EXPECT_EQ(view->getToolInHand(), 1);
    letGo();
    EXPECT_TRUE(closedEyes->isVisible());
    h().advance(6.0);
    EXPECT_TRUE(closedEyes->isVisible());
    // The right eye: the second shower lights.
    take(SpaView::kEyePatch);
    slideAt(patchOverEye(1));
    h().advance(0.6);
    EXPECT_TRUE(patches[1]->isVisible());
    EXPECT_EQ(view->getPatchCount(), 2);
    EXPECT_EQ(slot(SpaView::kEyePatch)->getOpacity(), 150);
    EXPECT_EQ(slot(SpaView::kSecondShower)->getOpacity(), 255);
}

TEST_F(SpaLater, TheSecondShowerWashesOffBothPatchesAndTheMaskThenTheTowelComesToTheTable) {
    openReady();
    playSteps(9);
    eng::Sprite* mask = sprite("spa_charmask_1.png");
    const auto& patches = view->getEyePatches();
    take(SpaView::kSecondShower);
    EXPECT_TRUE(isLoopPlaying("Shower.mp3"));
    // The mask first: down to 100 it waits for the patches.
    slideAt(showerOverFace());
    // The stream leans from the head at (-100, -50), its drops at (-45, 40).
    const eng::Vec2 head = tool(SpaView::kSecondShower)->getPosition();
    EXPECT_EQ(view->getStreamProbe()->getPosition(), head + eng::Vec2(-100, -50));
    EXPECT_EQ(emitter("shower_view1_particle.plist")->getPosition(), head + eng::Vec2(-45, 40));
    for (int i = 0; i < 200; ++i) slideAt(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
    // It fades by 1 a hit while at 100 or more: it stops at 99.
    EXPECT_EQ(mask->getOpacity(), 99);
    EXPECT_EQ(view->getToolInHand(), 1);
    // The patches: each drops 1050 and hides, one per move.
    slideAt(showerOverPatch(patches[1]));
    const float droppedTo = patches[1]->getPositionY();
    EXPECT_TRUE(IsBusy(patches[1]));
    EXPECT_FALSE(IsBusy(patches[0]));
    h().advance(0.55);
    EXPECT_FALSE(patches[1]->isVisible());
    EXPECT_NEAR(patches[1]->getPositionY(), droppedTo - 1050.f, 40.f);
    slideAt(showerOverPatch(patches[0]));
    EXPECT_EQ(view->getToolInHand(), 1);  // a patch still going
    h().advance(0.55);
    slideAt(showerOverFace());
    const double ended = sceneTime();
    // Both gone and the mask faded: the step ends.
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(mask->getOpacity(), 0);
    EXPECT_EQ(view->getPatchCount(), 0);
    EXPECT_EQ(view->getTowelState(), 1);
    EXPECT_EQ(slot(SpaView::kSecondShower)->getOpacity(), 150);
    for (eng::Sprite* d : view->getWaterDrops()) EXPECT_TRUE(d->isVisible());
    // The towel on the table is next: no slot is lit.
    for (int t = 1; t <= SpaView::kToolCount; ++t) {
        if (t == 7) continue;
        EXPECT_EQ(slot(t)->getOpacity(), 150) << t;
    }
    // The towel waits 0.7 s and slides in for 0.5 s; while it slides it is not taken.
    eng::Sprite* towel = tool(SpaView::kTowel);
    advanceTo(ended + 0.65);
    EXPECT_EQ(towel->getPosition(), eng::Vec2(DesignScaleX(655) + 1000.f, DesignScaleY(275)));
    advanceTo(ended + 1.17);
    ASSERT_LT(h().centerOf(towel).x, DesignScaleX(768));
    pressAt(view->convertToNodeSpace(h().centerOf(towel)));
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    advanceTo(ended + 1.25);
    EXPECT_EQ(towel->getPosition(), DesignPoint(655, 275));
    pressAt(view->convertToNodeSpace(h().centerOf(towel)));
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_EQ(view->getCurrentTool(), SpaView::kTowel);
}

// The patch goes on only within its eye's square (385, 625, 60 by 60): its 30 square half a unit
// outside any side does nothing; the other eye's square takes the other patch.
TEST_F(SpaLater, AnEyePatchGoesOnOnlyWithinItsSquare) {
    openReady();
    playSteps(8);
    take(SpaView::kEyePatch);
    eng::Sprite* patchTool = tool(SpaView::kEyePatch);
    const eng::Rect eye{DesignPoint(385, 625), eng::Size{DesignScaleX(60), DesignScaleY(60)}};
    const float s30x = DesignScaleX(30), s30y = DesignScaleY(30);
    // The patch's 30 square has its corner at the middle of the patch, which is the finger + (0, 70).
    auto fingerFor = [&](eng::Vec2 corner) {
        return corner - (patchTool->getBoundingBox().center() - patchTool->getPosition()) - DesignPoint(0, 70);
    };
    const eng::Vec2 outside[] = {{eye.minX() - s30x - 0.5f, eye.midY()},
                                 {eye.maxX() + 0.5f, eye.midY()},
                                 {eye.midX(), eye.minY() - s30y - 0.5f},
                                 {eye.midX(), eye.maxY() + 0.5f}};
    for (const eng::Vec2& corner : outside) {
        slideAt(fingerFor(corner));
        EXPECT_EQ(view->getToolInHand(), 1) << corner.x << ", " << corner.y;
    }
    slideAt(fingerFor({eye.minX() - s30x + 0.5f, eye.midY()}));
    EXPECT_EQ(view->getToolInHand(), 0) << "just inside from the left";
    liftFinger();
    h().advance(1.0);
    EXPECT_TRUE(view->getEyePatches()[0]->isVisible());
    take(SpaView::kEyePatch);
    const eng::Rect other{DesignPoint(590, 625), eng::Size{DesignScaleX(60), DesignScaleY(60)}};
    slideAt(fingerFor({other.maxX() + 0.5f, other.midY()}));
    EXPECT_EQ(view->getToolInHand(), 1);
    slideAt(fingerFor({other.maxX() - 0.5f, other.maxY() - 0.5f}));
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    h().advance(1.0);
    EXPECT_TRUE(view->getEyePatches()[1]->isVisible());
}

// With the patches washed off first, the mask fades by 1 a hit and the step ends at the hit that
// brings it to 100.
TEST_F(SpaLater, WithThePatchesOffTheShowerEndsAtAHundred) {
    openReady();
    playSteps(9);
    take(SpaView::kSecondShower);
    for (eng::Sprite* patch : view->getEyePatches()) {
        slideAt(showerOverPatch(patch));
        h().advance(0.55);
    }
    eng::Sprite* mask = sprite("spa_charmask_1.png");
    const int left = mask->getOpacity();  // the stream may have met the mask on the patches too
    ASSERT_GT(left, 200);
    for (int i = 0; i < left - 101; ++i) slideAt(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
    EXPECT_EQ(mask->getOpacity(), 101);
    EXPECT_EQ(view->getToolInHand(), 1);
    slideAt(showerOverFace());
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(mask->getOpacity(), 0);
}

TEST_F(SpaLater, TheTowelFromTheTableGoesBackThereAndItsEndTurnsToTheThirdPage) {
    openReady();
    playSteps(10);
    const eng::Vec2 table = tool(SpaView::kTowel)->getPosition();
    pressAt(view->convertToNodeSpace(h().centerOf(tool(SpaView::kTowel))));
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_EQ(view->getCurrentTool(), SpaView::kTowel);
    EXPECT_EQ(view->getToolHome(), table);
    // Let go early: back onto the table, not into the slot.
    slideAt(towelOver(view->getWaterDrops()[0]));
    letGo();
    EXPECT_EQ(tool(SpaView::kTowel)->getPosition(), table);
    EXPECT_FALSE(view->getWaterDrops()[0]->isVisible());
    pressAt(view->convertToNodeSpace(h().centerOf(tool(SpaView::kTowel))));
    towelAll();
    ASSERT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(view->getPanelPage(), 2) << "the third page at once; it shows 0.7 s later";
    h().advance(0.7 - 2 * kFrame);
    for (int t : {12, 13, 14, 15}) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
    letGo();
    EXPECT_EQ(view->getTowelState(), 2);
    EXPECT_EQ(slot(SpaView::kNoseStrip)->getOpacity(), 255);
    EXPECT_EQ(view->getPanelPage(), 2);
    h().advance(1.0);
    EXPECT_EQ(tool(SpaView::kTowel)->getPosition(), SpaView::TowelWaitingPlace());
    for (int t : {12, 13, 14, 15}) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), UniformDesignScale()) << t;
}

// ---- nose strip ----------------------------------------------------------------------------------

TEST_F(SpaLater, TheNoseStripSnapsOnWaitsPeelsOffWithTheDustAndOnlyThenLightsTheSteamer) {
    openAtThirdPage();
    eng::Sprite* dust = sprite("spa_Nose_Dust.png");
    eng::Sprite* strip = tool(SpaView::kNoseStrip);
    take(SpaView::kNoseStrip);
    EXPECT_TRUE(slot(SpaView::kNoseStrip)->isVisible());
    slideAt(stripOverNose());
    const double hit = sceneTime();
    const eng::Vec2 hitAt = strip->getPosition();
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(SpaView::kNoseStrip)->getOpacity(), 150);
    EXPECT_EQ(timesHeard("tape apply.mp3"), 1);
    liftFinger();
    advanceTo(hit + 0.25);
    EXPECT_NEAR(strip->getPositionX(), DesignScaleX(510), 0.01f);
    EXPECT_NEAR(strip->getPositionY(), DesignScaleY(530), 0.01f);
    advanceTo(hit + 4.1);
    EXPECT_TRUE(dust->isVisible());
    advanceTo(hit + 4.3);
    EXPECT_FALSE(dust->isVisible());
    EXPECT_EQ(timesHeard("spa_dark circle tape release.mp3"), 1);
    EXPECT_EQ(strip->getTextureName(), "spa_movetool_12_1.png");
    advanceTo(hit + 6.7);
    EXPECT_EQ(slot(SpaView::kSteamer)->getOpacity(), 150);
    EXPECT_FALSE(view->isToolDone(SpaView::kNoseStrip));
    advanceTo(hit + 6.9);
    EXPECT_EQ(strip->getTextureName(), "spa_movetool_12_5.png");
    EXPECT_NEAR(strip->getPositionX(), hitAt.x + 1024.f, 0.01f);
    EXPECT_NEAR(strip->getPositionY(), hitAt.y, 0.01f);
    EXPECT_EQ(slot(SpaView::kSteamer)->getOpacity(), 255);
    EXPECT_TRUE(view->isToolDone(SpaView::kNoseStrip));
}

// The strip sticks when a 30 square 35 under its middle meets the nose's (510, 530, 60 by 40): half
// a unit beyond any side it does not.
TEST_F(SpaLater, TheNoseStripSticksOnlyOnTheNose) {
    openAtThirdPage();
    take(SpaView::kNoseStrip);
    eng::Sprite* strip = tool(SpaView::kNoseStrip);
    const eng::Rect nose{DesignPoint(510, 530), eng::Size{DesignScaleX(60), DesignScaleY(40)}};
    const float sx = DesignScaleX(30), sy = DesignScaleY(30);
    // The square's corner is the strip's middle less (0, 35); the strip is the finger + (15, 60).
    auto fingerFor = [&](eng::Vec2 corner) {
        return corner + eng::Vec2{0.f, 35.f} - (strip->getBoundingBox().center() - strip->getPosition()) - DesignPoint(15, 60);
    };
    for (const eng::Vec2& corner : {eng::Vec2{nose.minX() - sx - 0.5f, nose.midY()}, eng::Vec2{nose.maxX() + 0.5f, nose.midY()},
                                    eng::Vec2{nose.midX(), nose.minY() - sy - 0.5f}, eng::Vec2{nose.midX(), nose.maxY() + 0.5f}}) {
        slideAt(fingerFor(corner));
        EXPECT_EQ(view->getToolInHand(), 1) << corner.x << ", " << corner.y;
    }
    slideAt(fingerFor({nose.maxX() - 0.5f, nose.maxY() - 0.5f}));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(timesHeard("tape apply.mp3"), 1);
}

// The towel of step 11 ended with another page than the second showing lights the strip and the
// pimple tool (its EnableTool). A pimple tool taken while the strip waits on the nose must not take
// over the strip's end: slot 13 lights all the same, and the strip's step is the one marked done.
TEST_F(SpaLater, TheNoseStripsEndLightsTheSteamerWhateverToolWasTakenMeanwhile) {
    openReady();
    playSteps(10);
    turnPage(true);
    ASSERT_EQ(view->getPanelPage(), 2);
    towelFromTable();
    ASSERT_EQ(slot(SpaView::kNoseStrip)->getOpacity(), 255);
    ASSERT_EQ(slot(SpaView::kPimpleTool)->getOpacity(), 255);
    h().advance(0.5);

    take(SpaView::kNoseStrip);
    slideAt(stripOverNose());
    liftFinger();
    const double hit = sceneTime();
    h().advance(0.3);
    turnPage(false);
    turnPage(false);
    ASSERT_EQ(view->getPanelPage(), 0);
    take(SpaView::kPimpleTool);
    ASSERT_EQ(view->getCurrentTool(), SpaView::kPimpleTool);
    letGo();
    advanceTo(hit + 7.0);
    EXPECT_EQ(slot(SpaView::kSteamer)->getOpacity(), 255);
    EXPECT_TRUE(view->isToolDone(SpaView::kNoseStrip));
    EXPECT_EQ(slot(SpaView::kTweezers)->getOpacity(), 150);
}

// ---- steamer and the towel after it --------------------------------------------------------------

TEST_F(SpaLater, TheSteamerEndsAtTheEleventhPointAndTheTowelThenLightsThePowderPuff) {
    openReady();
    playSteps(12);
    take(SpaView::kSteamer);
    EXPECT_TRUE(isLoopPlaying("spa_steam machine.mp3"));
    EXPECT_TRUE(emitter("steamSp.plist")->isActive());
    const auto& markers = view->getFaceMarkers();
    // Off the face the steam treats nothing; the steam is at the nozzle + (0, 45), its probe + (0, 50).
    slideAt(DesignPoint(700, 250));
    EXPECT_EQ(view->getStepCount(), 0);
    for (eng::Sprite* m : markers) EXPECT_EQ(m->getOpacity(), 255);
    const eng::Vec2 nozzle = tool(SpaView::kSteamer)->getPosition();
    EXPECT_EQ(emitter("steamSp.plist")->getPosition(), nozzle + eng::Vec2(0, 45));
    EXPECT_EQ(view->getToolProbe()->getPosition(), nozzle + eng::Vec2(0, 50));
    for (size_t k = 0; k < 10; ++k) slideAt(steamerOver(markers[k]));
    EXPECT_EQ(markers[9]->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 1);
    slideAt(steamerOver(markers[10]));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(view->getSteamDone(), 2);
    EXPECT_EQ(view->getTowelState(), 1);
    EXPECT_EQ(slot(SpaView::kSteamer)->getOpacity(), 150) << "its step is done";
    EXPECT_FALSE(isLoopPlaying("spa_steam machine.mp3"));
    for (eng::Sprite* m : markers) EXPECT_EQ(m->getOpacity(), 255);
    for (eng::Sprite* d : view->getWaterDrops()) EXPECT_TRUE(d->isVisible());
    h().advance(1.3);
    towelFromTable();
    EXPECT_EQ(slot(SpaView::kPowderPuff)->getOpacity(), 255);
    EXPECT_EQ(view->getTowelState(), 2);
    // The steamer is not taken again: its step would bring the towel back a third time.
    take(SpaView::kSteamer);
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    EXPECT_EQ(view->getTowelState(), 2);
}

// Back on the second page after the steamer, the towel's end must not light the finished nose
// strip again (and turn the page to it): the powder puff is next.
TEST_F(SpaLater, TheTowelAfterTheSteamerLightsThePowderPuffEvenFromTheSecondPage) {
    openReady();
    playSteps(13);
    turnPage(false);
    ASSERT_EQ(view->getPanelPage(), 1);
    towelFromTable();
    EXPECT_EQ(slot(SpaView::kPowderPuff)->getOpacity(), 255);
    EXPECT_EQ(slot(SpaView::kNoseStrip)->getOpacity(), 150);
    h().advance(1.5);
    EXPECT_EQ(view->getPanelPage(), 1);
    turnPage(true);
    take(SpaView::kPowderPuff);
    EXPECT_EQ(view->getToolInHand(), 1);
}

// ---- powder puff and the final check -------------------------------------------------------------

TEST_F(SpaLater, ThePowderPuffEndsAtTheThirteenthPointAndTheJuiceComesIn) {
    openReady();
    playSteps(14);
    take(SpaView::kPowderPuff);
    EXPECT_TRUE(isLoopPlaying("Powder sponge.mp3"));
    const auto& markers = view->getFaceMarkers();
    // The puff's 30 square from its middle must meet a marker: half a unit short of the first one
    // on either side it powders nothing. The stars follow the finger + (0, 60).
    eng::Sprite* puff = tool(SpaView::kPowderPuff);
    const eng::Rect first = markers[0]->getBoundingBox();
    const eng::Vec2 middle = puff->getBoundingBox().center() - puff->getPosition();
    for (const eng::Vec2& corner : {eng::Vec2{first.maxX() + 0.5f, first.midY()},
                                    eng::Vec2{first.minX() - DesignScaleX(30) - 0.5f, first.midY()},
                                    eng::Vec2{first.midX(), first.minY() - DesignScaleY(30) - 0.5f}}) {
        slideAt(corner - middle - DesignPoint(0, 60));
        EXPECT_TRUE(markers[0]->isVisible()) << corner.x << ", " << corner.y;
        EXPECT_EQ(view->getStepCount(), 0);
    }
    EXPECT_EQ(emitter("effect_fenbing_star.plist")->getPosition(), layerFinger + DesignPoint(0, 60));
    for (size_t k = 0; k < 12; ++k) {
        slideAt(puffOver(markers[k]));
        EXPECT_FALSE(markers[k]->isVisible()) << k;
    }
    EXPECT_EQ(view->getToolInHand(), 1);
    slideAt(puffOver(markers[12]));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_TRUE(view->isToolDone(SpaView::kPowderPuff));
    const size_t soundsBefore = heard.size();
    h().advance(0.8 - 2 * kFrame);
    EXPECT_EQ(view->getSpaComplete(), 0);
    h().advance(3 * kFrame);
    EXPECT_EQ(view->getSpaComplete(), 1);
    const std::vector<std::string> after = heardFiles(soundsBefore);
    EXPECT_EQ(std::count(after.begin(), after.end(), "Tool Entry & Exit 1.mp3"), 4);
    for (int t : {12, 13, 14, 15}) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
    h().advance(0.6);
    EXPECT_EQ(view->getNextPageArrow()->getOpacity(), 0);
    EXPECT_EQ(view->getPreviousPageArrow()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(view->getJuicePanel()->getScaleX(), DesignScaleX(1));
    EXPECT_FLOAT_EQ(view->getJuicePanel()->getScaleY(), CustomScaleY);
    // The page arrows and slots no longer react.
    tap(view->getPreviousPageArrow());
    h().advance(0.5);
    EXPECT_EQ(view->getPanelPage(), 2);
    // The check runs once: called again it does nothing more.
    const size_t soundsNow = heard.size();
    view->ViewComplete();
    h().advance(0.5);
    EXPECT_EQ(heard.size(), soundsNow);
}

// A second finger turned back to the second page while the puff was in hand: the finished panel
// takes that page's slots too, so none stays over the juice.
TEST_F(SpaLater, TheFinishedPanelTakesTheSlotsOfAPageTurnedBack) {
    openReady();
    playSteps(14);
    take(SpaView::kPowderPuff);
    h().down(h().centerOf(view->getPreviousPageArrow()), 1);
    h().frames(1);
    ASSERT_EQ(view->getPanelPage(), 1);
    h().advance(0.5);  // the second page's slots grow in
    const auto& markers = view->getFaceMarkers();
    for (size_t k = 0; k < 13 && view->getToolInHand() == 1; ++k) slideAt(puffOver(markers[k]));
    ASSERT_EQ(view->getToolInHand(), 0);
    h().advance(0.8 + 0.05);
    ASSERT_EQ(view->getSpaComplete(), 1);
    h().advance(1.5);
    for (int t = 1; t <= SpaView::kToolCount; ++t) {
        if (t == 7) continue;
        EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
        EXPECT_EQ(slot(t)->getNumberOfRunningActions(), 0) << t;
    }
    EXPECT_FLOAT_EQ(view->getJuicePanel()->getScaleX(), DesignScaleX(1));
    h().up(h().centerOf(view->getPreviousPageArrow()), 1);
    h().frames(1);
}

TEST_F(SpaLater, TheFinalCheckWantsEveryToolDone) {
    openAtSecondPage();
    view->ViewComplete();
    h().advance(1.0);
    EXPECT_EQ(view->getSpaComplete(), 0);
    EXPECT_FLOAT_EQ(view->getJuicePanel()->getScaleX(), 0.f);
    // The page arrows still work.
    turnPage(true);
    EXPECT_EQ(view->getPanelPage(), 2);
}

}  // namespace
