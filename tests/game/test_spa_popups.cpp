// The spa's popups and drink, played headless: plucking the 24 stray eyebrow hairs in their order
// with the throttle and the side change, closing early and opening afresh; the juice dropped into
// the basket, the glass brought to the mouth, the single reward.
#include <cmath>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/app/globals.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_spa_fixture.h"

namespace {

using spatest::kFrame;
using spatest::SpaTest;

class SpaPopups : public SpaTest {
protected:
    void openAtSecondPage() {
        openReady();
        playFirstPage();
        ASSERT_EQ(view->getPanelPage(), 1);
    }
    void openWithJuice() {
        openReady();
        playAllTools();
        ASSERT_EQ(view->getSpaComplete(), 1);
    }
    eng::Sprite* rightHair(int k) const { return view->getPopupHairs()[static_cast<size_t>(11 + k)]; }
    eng::Sprite* leftHair(int k) const { return view->getPopupHairs()[static_cast<size_t>(k - 1)]; }
    void takePopupTweezers() { pressAt(view->convertToNodeSpace(h().centerOf(view->getPopupTweezers()))); }
};

// ---- the eyebrow popup ---------------------------------------------------------------------------

TEST_F(SpaPopups, TheEyebrowPopupOpensWithItsHairsAndBlinkingEyes) {
    openAtSecondPage();
    openEyebrowPopup();
    ASSERT_TRUE(view->isEyebrowPopupOpen());
    EXPECT_EQ(view->getEyebrowPopupLayer()->getLocalZOrder(), 50);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(leftHair(k)->getOpacity(), 254) << k;
        EXPECT_EQ(rightHair(k)->getOpacity(), k == 1 ? 255 : 254) << k;
    }
    EXPECT_EQ(rightHair(1)->getTextureName(), "spa_chareyebrow_R_1.png");
    EXPECT_EQ(leftHair(12)->getPosition(), DesignPoint(147, 608));
    EXPECT_EQ(view->getPopupTweezers()->getPosition(), DesignPoint(580, 230));
    EXPECT_FALSE(view->getPopupArrow()->isVisible());
    // The popup's eyes blink like the girl's.
    bool shut = false;
    for (int i = 0; i < 6 * 60 && !shut; ++i) {
        h().frames(1);
        shut = view->getPopupClosedEyes()->isVisible();
    }
    EXPECT_TRUE(shut);
    EXPECT_NE(view->getPopupOpenEyes()->isVisible(), view->getPopupClosedEyes()->isVisible());
    // The back key does nothing, here as anywhere in the spa.
    h().releaseKey(eng::KeyCode::Back);
    h().frames(2);
    EXPECT_TRUE(view->isEyebrowPopupOpen());
    EXPECT_EQ(sceneClass(), "SpaView");
    // The setting panel takes no tap while the popup is open.
    tap(view->getSettingPanel()->getGearButton());
    h().advance(0.5);
    EXPECT_FALSE(view->getSettingPanel()->isUnfolded());
}

TEST_F(SpaPopups, OnlyTheLitHairIsPluckedAtMostOneEveryTwentyTwoHundredths) {
    openAtSecondPage();
    openEyebrowPopup();
    takePopupTweezers();
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_TRUE(view->getPopupArrow()->isVisible());
    EXPECT_EQ(view->getPopupArrow()->getPosition(), DesignPoint(535, 670));
    EXPECT_TRUE(view->getPopupClosedEyes()->isVisible());
    EXPECT_EQ(view->getPopupTweezers()->getPosition(), layerFinger + DesignPoint(100, 25));
    // Hair 2 is not lit yet: nothing.
    slideAt(tweezersOver(rightHair(2)));
    EXPECT_EQ(view->getStepCount(), 0);
    slideAt(tweezersOver(rightHair(1)));
    EXPECT_EQ(view->getStepCount(), 1);
    EXPECT_EQ(timesHeard("eyebrow hair pick.mp3"), 2);  // the first opened the popup
    EXPECT_FALSE(view->getPopupArrow()->isVisible());
    EXPECT_EQ(rightHair(2)->getOpacity(), 255);
    // Too soon after the last pluck: refused, then taken once the 0.22 s are over.
    h().advance(0.1);
    slideAt(tweezersOver(rightHair(2)));
    EXPECT_EQ(view->getStepCount(), 1);
    h().advance(0.12);
    slideAt(tweezersOver(rightHair(2)) + eng::Vec2{1, 0});
    EXPECT_EQ(view->getStepCount(), 2);
    // The plucked hair falls 1000 in 1 s turning twice, then goes.
    eng::Sprite* first = rightHair(1);
    const float startY = DesignScaleY(610);
    advanceTo(sceneTime() + 0.8);
    EXPECT_FLOAT_EQ(first->getRotation(), 720.f);
    EXPECT_NEAR(first->getPositionY(), startY - 1000.f, 1.f);
    EXPECT_EQ(first->getOpacity(), 0);
}

TEST_F(SpaPopups, AfterTheRightEyebrowTheTweezersLetGoAndComeBackMirroredForTheLeft) {
    openAtSecondPage();
    openEyebrowPopup();
    pluckSide();
    EXPECT_EQ(view->getPluckSide(), 1);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(leftHair(1)->getOpacity(), 255);
    EXPECT_FALSE(view->isToolDone(SpaView::kTweezers));
    EXPECT_EQ(view->getPopupTweezers()->getPosition(), DesignPoint(580, 230));  // back where it waits
    takePopupTweezers();
    EXPECT_TRUE(view->getPopupTweezers()->isFlippedX());
    EXPECT_EQ(view->getPopupTweezers()->getPosition(), layerFinger + DesignPoint(-100, 25));
    EXPECT_EQ(view->getPopupArrow()->getPosition(), DesignPoint(295, 670));
    EXPECT_TRUE(view->getPopupArrow()->isVisible());
    // The right side's hairs are done with; the left ones go 1 to 12 from the mirrored tips.
    slideAt(mirroredTweezersOver(leftHair(1)));
    EXPECT_EQ(view->getStepCount(), 13);
    liftFinger();
    EXPECT_FALSE(view->getPopupTweezers()->isFlippedX());
}

TEST_F(SpaPopups, TheTwentyFourthHairFinishesTheEyebrowsAndClosesThePopup) {
    openAtSecondPage();
    openEyebrowPopup();
    pluckSide();
    pluckSide();
    // Done: the stray hairs on the girl are gone, the dark-circle tool lit.
    EXPECT_TRUE(view->isToolDone(SpaView::kTweezers));
    for (eng::Sprite* h : view->getEyebrowHairs()) EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(slot(SpaView::kTweezers)->getOpacity(), 150);
    EXPECT_EQ(slot(SpaView::kDarkCircleTool)->getOpacity(), 255);
    // The popup closed 0.7 s after the last pluck (the finger's wait took 0.75 s).
    EXPECT_FALSE(view->isEyebrowPopupOpen());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    EXPECT_EQ(timesHeard("pop up Window close.mp3"), 0);
    h().advance(0.4);
    EXPECT_EQ(timesHeard("pop up Window close.mp3"), 1);
    h().advance(0.6);
    EXPECT_TRUE(h().findByPicture("spa_popup_eyebrow_bg1.png").empty());
    h().advance(0.5);
    take(SpaView::kDarkCircleTool);
    EXPECT_EQ(view->getToolInHand(), 1);
}

// The last pluck's 0.7 s lock and the 0.7 s wait before the popup closes end together; the done
// tweezers take no tap meanwhile or then, and the popup closes all the same.
TEST_F(SpaPopups, TheDoneTweezersTakeNoTapWhileThePopupCloses) {
    openAtSecondPage();
    openEyebrowPopup();
    pluckSide();
    takePopupTweezers();
    for (int k = 1; k <= 12; ++k) {
        slideAt(mirroredTweezersOver(leftHair(k)));
        if (k < 12) h().advance(0.25);
    }
    ASSERT_TRUE(view->isToolDone(SpaView::kTweezers));
    eng::Sprite* tweezers = view->getPopupTweezers();
    for (int frame = 0; frame < 42 && view->isEyebrowPopupOpen(); ++frame) {
        h().tap(h().centerOf(tweezers), 1);
        EXPECT_EQ(view->getToolInHand(), 0) << "frame " << frame;
    }
    EXPECT_FALSE(view->isEyebrowPopupOpen());
    liftFinger();
    EXPECT_EQ(view->getToolInHand(), 0);
}

TEST_F(SpaPopups, ClosedEarlyTheEyebrowsWaitAndTheTweezersOpenAFreshPopup) {
    openAtSecondPage();
    openEyebrowPopup();
    takePopupTweezers();
    for (int k = 1; k <= 3; ++k) {
        slideAt(tweezersOver(rightHair(k)));
        h().advance(0.25);
    }
    ASSERT_EQ(view->getStepCount(), 3);
    // The close button does nothing while the tweezers are in hand.
    h().tap(h().centerOf(view->getEyebrowCloseButton()), 1);
    EXPECT_TRUE(view->isEyebrowPopupOpen());
    liftFinger();
    h().advance(0.8);
    tap(view->getEyebrowCloseButton());
    EXPECT_FALSE(view->isEyebrowPopupOpen());
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    h().advance(1.3);
    EXPECT_TRUE(h().findByPicture("spa_popup_eyebrow_bg1.png").empty());
    EXPECT_EQ(slot(SpaView::kTweezers)->getOpacity(), 255);
    EXPECT_FALSE(view->isToolDone(SpaView::kTweezers));
    for (eng::Sprite* h : view->getEyebrowHairs()) EXPECT_TRUE(h->isVisible());
    // Again: all 24 hairs back, the right one first.
    openEyebrowPopup();
    ASSERT_TRUE(view->isEyebrowPopupOpen());
    EXPECT_EQ(view->getStepCount(), 0);
    EXPECT_EQ(view->getPluckSide(), 0);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(rightHair(k)->getOpacity(), k == 1 ? 255 : 254) << k;
    EXPECT_EQ(rightHair(3)->getPosition(), DesignPoint(464, 622));  // back where it was before it fell
    EXPECT_EQ(h().findByPicture("spa_popup_eyebrow_bg1.png").size(), 1u);
}

// ---- the juice popup -----------------------------------------------------------------------------

TEST_F(SpaPopups, TheJuicePanelOpensSixJuicesAndAJuiceLetGoFliesBack) {
    openWithJuice();
    tap(view->getJuicePanel());
    EXPECT_EQ(view->getCurrentTool(), SpaView::kJuice);
    h().advance(0.45);
    ASSERT_TRUE(view->isJuicePopupOpen());
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_EQ(view->getJuicePopupLayer()->getLocalZOrder(), 15);
    for (eng::Sprite* c : view->getJuiceChoices()) EXPECT_FLOAT_EQ(c->getScaleX(), 0.f);
    h().advance(1.6);
    for (eng::Sprite* c : view->getJuiceChoices()) EXPECT_FLOAT_EQ(c->getScaleX(), UniformDesignScale());
    EXPECT_EQ(view->getJuiceChoices()[3]->getPosition(), DesignPoint(162, 583));

    eng::Sprite* choice = view->getJuiceChoices()[1];
    const eng::Vec2 home = choice->getPosition();
    pressAt(view->convertToNodeSpace(h().centerOf(choice)));
    EXPECT_EQ(view->getChoiceInHand(), 1);
    EXPECT_EQ(view->getJuiceKind(), 2);
    EXPECT_EQ(choice->getLocalZOrder(), 10);
    // The arrow points down into the basket.
    EXPECT_EQ(view->getHintArrow()->getPosition(), view->getBasketBack()->getPosition() + eng::Vec2(0, 80));
    EXPECT_FLOAT_EQ(view->getHintArrow()->getRotation(), 180.f);
    slideAt(DesignPoint(600, 400));
    liftFinger();
    EXPECT_TRUE(IsParked(view->getHintArrow()));
    h().advance(0.35);
    EXPECT_EQ(choice->getPosition(), home);
    EXPECT_EQ(choice->getLocalZOrder(), 2);
    EXPECT_EQ(view->getChoiceInHand(), 0);
    EXPECT_TRUE(view->isJuicePopupOpen());
}

TEST_F(SpaPopups, AJuiceDroppedInTheBasketClosesThePopupAndBecomesAGlass) {
    openWithJuice();
    openJuicePopup();
    eng::Sprite* choice = view->getJuiceChoices()[3];
    pressAt(view->convertToNodeSpace(h().centerOf(choice)));
    const eng::Vec2 arrowAt = view->getHintArrow()->getPosition();
    const int putsBefore = timesHeard("put sound.mp3");
    slideAt(juiceOverBasket());
    const double drop = sceneTime();
    EXPECT_EQ(view->getChoiceInHand(), 2);
    EXPECT_TRUE(IsParked(view->getHintArrow()));
    liftFinger();
    // It falls from where the arrow was into the basket with its sound and praise; no tool step is
    // marked for the juice.
    // (one frame of its 0.5 s fall already run)
    EXPECT_FLOAT_EQ(choice->getPositionX(), arrowAt.x);
    EXPECT_NEAR(choice->getPositionY(), arrowAt.y, (arrowAt.y - DesignScaleY(260) + 2.6f * static_cast<float>(I5_Height)) / 30.f + 0.01f);
    advanceTo(drop + 0.55);
    EXPECT_EQ(choice->getPosition(), eng::Vec2(DesignScaleX(384), DesignScaleY(260) - 2.6f * static_cast<float>(I5_Height)));
    EXPECT_EQ(timesHeard("put sound.mp3"), putsBefore + 1);
    EXPECT_FALSE(view->isToolDone(SpaView::kJuice));
    advanceTo(drop + 1.05);
    EXPECT_FALSE(view->isJuicePopupOpen());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    advanceTo(drop + 1.95);
    EXPECT_TRUE(h().findByPicture("spa_juicebg.png").empty());
    // The glass of juice 4 on the panel, the arrow over it.
    EXPECT_EQ(view->getJuicePanel()->getTextureName(), "spa_Juice_panel_4.png");
    EXPECT_EQ(view->getJuicePanel()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(view->getGlassLayer()->getScaleX(), 1.f);
    EXPECT_EQ(view->getGlassPicture1()->getTextureName(), "spa_popup_juice_4_1.png");
    EXPECT_EQ(view->getJuiceLevel()->getTextureName(), "spa_popup_juice_4_2.png");
    EXPECT_EQ(sprite("spa_popup_juice_4_3.png")->getParent(), view->getGlassLayer());
    EXPECT_EQ(view->getHintArrow()->getPosition(), eng::Vec2(DesignScaleX(133), DesignScaleY(495) + 100.f));
    EXPECT_FALSE(view->isToolDone(SpaView::kJuice));
}

TEST_F(SpaPopups, ClosedWithoutAJuiceThePanelCanBeTappedAgain) {
    openWithJuice();
    openJuicePopup();
    tap(view->getJuiceCloseButton());
    EXPECT_FALSE(view->isJuicePopupOpen());
    h().advance(1.4);
    EXPECT_EQ(view->getJuicePanel()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->getGlassLayer()->getScaleX(), 0.f);
    openJuicePopup();
    EXPECT_TRUE(view->isJuicePopupOpen());
}

// The juice is tool 16 and stays the current tool once its popup is closed: the praise and the
// hand-on of a step must have an entry for it (the done flags run 0 to 16) and leave the slots be.
TEST_F(SpaPopups, WithTheJuiceCurrentAPraiseAndAHandOnKeepToTheJuicesOwnEntry) {
    openWithJuice();
    openJuicePopup();
    tap(view->getJuiceCloseButton());
    h().advance(1.4);
    ASSERT_EQ(view->getCurrentTool(), SpaView::kJuice);
    ASSERT_FALSE(view->isJuicePopupOpen());
    std::vector<uint8_t> slotsBefore;
    for (int t = 1; t <= SpaView::kToolCount; ++t)
        if (t != 7) slotsBefore.push_back(slot(t)->getOpacity());
    view->ToolCompleteParticle(DesignPoint(384, 512));
    view->EnableTool();
    EXPECT_TRUE(view->isToolDone(SpaView::kJuice));
    std::vector<uint8_t> slotsAfter;
    for (int t = 1; t <= SpaView::kToolCount; ++t)
        if (t != 7) slotsAfter.push_back(slot(t)->getOpacity());
    EXPECT_EQ(slotsAfter, slotsBefore);
}

// ---- the drink -----------------------------------------------------------------------------------

TEST_F(SpaPopups, TheGlassLetGoEarlyGoesBackAndTheDrinkGivesTheRewardOnce) {
    LevelRateCount = 0;
    openWithJuice();
    openJuicePopup();
    dropJuice(1);
    // Taken and let go before the mouth: back onto the panel, no arrow until taken again.
    pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
    EXPECT_EQ(view->getGlassState(), 1);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), layerFinger + DesignPoint(-135, -410));
    EXPECT_EQ(view->getHintArrow()->getPosition(), DesignPoint(490, 480));
    slideAt(DesignPoint(300, 300));
    liftFinger();
    EXPECT_TRUE(IsParked(view->getHintArrow()));
    h().advance(0.35);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(view->getGlassState(), 0);
    h().advance(0.2);

    // To the mouth: she drinks in 2.7 s.
    pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
    slideAt(glassAtMouth());
    EXPECT_EQ(view->getGlassState(), 2);
    h().frames(1);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(DesignScaleX(450) - 135.f, DesignScaleY(270) - 410.f));
    EXPECT_EQ(timesHeard("drink_ready_shake.mp3"), 1);
    h().advance(1.35);
    EXPECT_NEAR(view->getJuiceLevel()->getPercentage(), 50.f, 2.f);
    liftFinger();
    h().advance(1.7);
    // The end: the glass gone, the juice panel back, the reward.
    EXPECT_FLOAT_EQ(view->getGlassLayer()->getScaleX(), 0.f);
    EXPECT_EQ(view->getJuicePanel()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->getJuiceLevel()->getPercentage(), 100.f);
    EXPECT_EQ(view->getGlassState(), 0);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    eng::ParticleSystem* burst = emitter("Full_Screen_Particle.plist");
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isActive());
    EXPECT_TRUE(view->getSettingPanel()->isUnfolded());

    // Another juice, another drink: no second reward.
    h().advance(2.5);
    openJuicePopup();
    dropJuice(6);
    drink();
    EXPECT_EQ(view->getJuicePanel()->getTextureName(), "spa_Juice_panel_6.png");
    EXPECT_EQ(timesHeard("drink_ready_shake.mp3"), 2);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
}

// Each juice is drunk at its own place by the mouth.
TEST_F(SpaPopups, EachJuiceIsDrunkAtItsOwnPlace) {
    openWithJuice();
    const eng::Vec2 places[6] = {{450, 270}, {490, 277}, {535, 274}, {555, 278}, {470, 270}, {515, 298}};
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        openJuicePopup();
        dropJuice(k);
        pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
        slideAt(glassAtMouth());
        h().frames(1);
        const eng::Vec2 p = places[k - 1];
        EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(DesignScaleX(p.x) - 135.f, DesignScaleY(p.y) - 410.f));
        liftFinger();
        h().advance(5.1);  // the drink and its 5 s lock
    }
}

}  // namespace
