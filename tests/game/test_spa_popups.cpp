// The spa's popups and drink, played headless: plucking the 24 stray eyebrow hairs in their order
// with the throttle and the side change, closing early and opening afresh; the juice dropped into
// the basket, the glass brought to the mouth, the single reward.
#include <cmath>
#include <string>
#include <vector>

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
    const eng::Vec2 left[12] = {{324, 613}, {308, 622}, {292, 626}, {272, 633}, {250, 639}, {227, 644},
                                {204, 645}, {192, 635}, {178, 627}, {161, 621}, {150, 614}, {147, 608}};
    const eng::Vec2 right[12] = {{440, 610}, {452, 615}, {464, 622}, {477, 627}, {491, 630}, {507, 637},
                                 {528, 642}, {549, 641}, {568, 642}, {587, 639}, {599, 630}, {611, 624}};
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(leftHair(k)->getPosition(), DesignPoint(left[k - 1].x, left[k - 1].y)) << k;
        EXPECT_EQ(rightHair(k)->getPosition(), DesignPoint(right[k - 1].x, right[k - 1].y)) << k;
        EXPECT_EQ(leftHair(k)->getTextureName(), "spa_chareyebrow_L_" + std::to_string(k) + ".png");
        EXPECT_EQ(leftHair(k)->getLocalZOrder(), 2);
    }
    EXPECT_EQ(view->getPopupTweezers()->getPosition(), DesignPoint(580, 230));
    EXPECT_FALSE(view->getPopupArrow()->isVisible());
    // The popup's nodes, their layers and places.
    struct PopupNode {
        const eng::Node* node;
        int z;
        eng::Vec2 at;
    };
    const PopupNode nodes[] = {
        {sprite("transparentblack.png"), 0, DesignPoint(384, 512)}, {sprite("spa_popup_eyebrow_bg1.png"), 0, DesignPoint(384, 512)},
        {view->getPopupOpenEyes(), 0, DesignPoint(384, 541)},       {view->getPopupClosedEyes(), 0, DesignPoint(384, 541)},
        {view->getEyebrowCloseButton(), 5, DesignPoint(675, 885)},  {view->getPopupArrow(), 0, DesignPoint(535, 670)},
        {view->getPopupTweezers(), 50, DesignPoint(580, 230)},
    };
    for (const PopupNode& n : nodes) {
        EXPECT_EQ(n.node->getParent(), view->getEyebrowPopupLayer());
        EXPECT_EQ(n.node->getLocalZOrder(), n.z);
        EXPECT_EQ(n.node->getPosition(), n.at);
    }
    EXPECT_FLOAT_EQ(view->getPopupArrow()->getRotation(), 180.f);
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
    // The tweezers taken show the arrow and shut the eyes; let go, the arrow goes and the eyes open.
    takePopupTweezers();
    EXPECT_TRUE(view->getPopupArrow()->isVisible());
    EXPECT_TRUE(view->getPopupClosedEyes()->isVisible());
    liftFinger();
    EXPECT_FALSE(view->getPopupArrow()->isVisible());
    EXPECT_FALSE(view->getPopupClosedEyes()->isVisible());
    EXPECT_TRUE(view->getPopupOpenEyes()->isVisible());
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
    // Hair 2 is not lit yet: nothing. The tweezers follow the finger at (100, 25).
    slideAt(tweezersOver(rightHair(2)));
    EXPECT_EQ(view->getStepCount(), 0);
    const eng::Vec2 inPopup = view->getEyebrowPopupLayer()->convertToNodeSpace(world(layerFinger));
    EXPECT_NEAR(view->getPopupTweezers()->getPositionX(), inPopup.x + DesignScaleX(100), 0.01f);
    EXPECT_NEAR(view->getPopupTweezers()->getPositionY(), inPopup.y + DesignScaleY(25), 0.01f);
    slideAt(tweezersOver(rightHair(1)));
    EXPECT_EQ(view->getStepCount(), 1);
    EXPECT_EQ(timesHeard("eyebrow hair pick.mp3"), 2);  // the first opened the popup
    EXPECT_FALSE(view->getPopupArrow()->isVisible());
    EXPECT_EQ(rightHair(2)->getOpacity(), 255);
    // The tweezers pinch: 0.1 s on their first picture, then back.
    h().advance(0.07);
    EXPECT_EQ(view->getPopupTweezers()->getTextureName(), "spa_movetool_6_1.png");
    // Too soon after the last pluck: refused, then taken once the 0.22 s are over.
    h().advance(0.03);
    slideAt(tweezersOver(rightHair(2)));
    EXPECT_EQ(view->getStepCount(), 1);
    EXPECT_EQ(view->getPopupTweezers()->getTextureName(), "spa_movetool_6.png");
    h().advance(0.12);
    slideAt(tweezersOver(rightHair(2)) + eng::Vec2{1, 0});
    EXPECT_EQ(view->getStepCount(), 2);
    // The plucked hair falls 1000 in 1 s turning twice, then goes.
    eng::Sprite* first = rightHair(1);
    const float startY = DesignScaleY(610);
    advanceTo(sceneTime() + 0.8);
    EXPECT_FLOAT_EQ(first->getRotation(), 720.f);
    EXPECT_NEAR(first->getPositionY(), startY - 1000.f, 1.f);
    EXPECT_FLOAT_EQ(first->getPositionX(), DesignScaleX(440)) << "straight down";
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
    // Done: the stray hairs on the girl are gone, the dark-circle tool lit, the praise in the middle.
    EXPECT_TRUE(view->isToolDone(SpaView::kTweezers));
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), DesignPoint(384, 512));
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
    const size_t soundsBefore = heard.size();
    tap(view->getJuicePanel());
    const double tapped = sceneTime() - 2 * kFrame;
    EXPECT_EQ(view->getCurrentTool(), SpaView::kJuice);
    advanceTo(tapped + 0.35);
    EXPECT_FALSE(view->isJuicePopupOpen());
    advanceTo(tapped + 0.45);
    ASSERT_TRUE(view->isJuicePopupOpen());
    EXPECT_TRUE(isPlayAreaPopupOpen);
    EXPECT_EQ(view->getJuicePopupLayer()->getLocalZOrder(), 15);
    for (eng::Sprite* c : view->getJuiceChoices()) EXPECT_FLOAT_EQ(c->getScaleX(), 0.f);
    // Juice k grows in 0.5 + k x 0.1 s after the popup opens (0.4 s after the tap), in 0.2 s.
    const double opened = tapped + 0.4;
    int wrong = 0;
    while (sceneTime() < opened + 1.5) {
        h().frames(1);
        for (int k = 1; k <= 6; ++k) {
            const double grows = opened + 0.5 + 0.1 * k;
            const float scale = view->getJuiceChoices()[static_cast<size_t>(k - 1)]->getScaleX();
            if (sceneTime() < grows - 1.5 * kFrame && scale != 0.f) ++wrong;
            if (sceneTime() > grows + 0.2 + 1.5 * kFrame && scale != UniformDesignScale()) ++wrong;
            if (sceneTime() > grows + 1.5 * kFrame && sceneTime() < grows + 0.2 - 1.5 * kFrame &&
                !(scale > 0.f && scale < UniformDesignScale()))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "frames where a juice was not as big as it should be by then";
    std::vector<double> growSounds;
    for (size_t i = soundsBefore; i < heard.size(); ++i)
        if (heard[i].file == "Tool Entry & Exit 1.mp3") growSounds.push_back(heard[i].t);
    ASSERT_EQ(growSounds.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(growSounds[k], opened + 0.5 + 0.1 * static_cast<double>(k + 1), 1.5 * kFrame) << k;
    h().advance(0.3);
    for (eng::Sprite* c : view->getJuiceChoices()) EXPECT_FLOAT_EQ(c->getScaleX(), UniformDesignScale());
    EXPECT_EQ(view->getJuiceChoices()[3]->getPosition(), DesignPoint(162, 583));

    const float i5 = static_cast<float>(I5_Height);
    struct PopupNode {
        const eng::Node* node;
        int z;
        eng::Vec2 at;
    };
    const PopupNode nodes[] = {
        {sprite("spa_juicebg_Back.png"), 0, DesignPoint(384, 490)},
        {sprite("spa_juicebg.png"), 0, DesignPoint(384, 512)},
        {view->getJuiceCloseButton(), 2, {DesignScaleX(710), DesignScaleY(960) + 2.6f * i5}},
        {view->getBasketBack(), 0, {DesignScaleX(384), DesignScaleY(245) - 2.6f * i5}},
        {sprite("spa_juice_Basket_2.png"), 2, {DesignScaleX(384), DesignScaleY(245) - 2.6f * i5}},
        {view->getJuiceChoices()[0], 2, {DesignScaleX(164), DesignScaleY(865) + 2.f * i5}},
        {view->getJuiceChoices()[1], 2, {DesignScaleX(378), DesignScaleY(860) + 2.f * i5}},
        {view->getJuiceChoices()[2], 2, {DesignScaleX(582), DesignScaleY(865) + 2.f * i5}},
        {view->getJuiceChoices()[4], 2, DesignPoint(385, 590)},
        {view->getJuiceChoices()[5], 2, DesignPoint(591, 584)},
    };
    for (const PopupNode& n : nodes) {
        EXPECT_EQ(n.node->getParent(), view->getJuicePopupLayer());
        EXPECT_EQ(n.node->getLocalZOrder(), n.z);
        EXPECT_EQ(n.node->getPosition(), n.at);
    }
    EXPECT_FLOAT_EQ(sprite("spa_juicebg.png")->getScaleY(), 1.3f);
    EXPECT_FLOAT_EQ(sprite("spa_juicebg_Back.png")->getScaleY(), 1.3f);

    eng::Sprite* choice = view->getJuiceChoices()[1];
    const eng::Vec2 home = choice->getPosition();
    pressAt(view->convertToNodeSpace(h().centerOf(choice)));
    EXPECT_EQ(view->getChoiceInHand(), 1);
    EXPECT_EQ(view->getJuiceKind(), 2);
    EXPECT_EQ(choice->getLocalZOrder(), 10);
    const eng::Vec2 touched = view->getJuicePopupLayer()->convertToNodeSpace(world(layerFinger));
    EXPECT_NEAR(choice->getPositionX(), touched.x, 0.01f);
    EXPECT_NEAR(choice->getPositionY(), touched.y + DesignScaleY(60), 0.01f);
    // It bounces: to 0.9 of its size in 0.2 s and back in 0.2 s.
    const double taken = sceneTime();  // its actions run from the next frame
    advanceTo(taken + 0.2);
    EXPECT_NEAR(choice->getScaleX(), 0.9f * DesignScaleX(1), 0.005f);
    advanceTo(taken + 0.4);
    EXPECT_NEAR(choice->getScaleX(), DesignScaleX(1), 0.005f);
    // The arrow points down into the basket.
    EXPECT_EQ(view->getHintArrow()->getPosition(), view->getBasketBack()->getPosition() + eng::Vec2(0, 80));
    EXPECT_FLOAT_EQ(view->getHintArrow()->getRotation(), 180.f);
    // It pulses: to 0.45 in 0.5 s, back to 0.55 in 0.5 s.
    const double shown = taken;
    advanceTo(shown + 0.5);
    EXPECT_NEAR(view->getHintArrow()->getScaleX(), DesignScaleX(0.45f), 0.004f);
    advanceTo(shown + 1.0);
    EXPECT_NEAR(view->getHintArrow()->getScaleX(), DesignScaleX(0.55f), 0.004f);
    slideAt(DesignPoint(600, 400));
    const eng::Vec2 from = choice->getPosition();
    liftFinger();
    const double let = sceneTime();
    EXPECT_TRUE(IsParked(view->getHintArrow()));
    // Back home in 0.3 s, easing in at rate 0.4: half the time, 0.5^0.4 of the way.
    advanceTo(let + 0.15);
    const float done = std::pow(0.5f, 0.4f);
    EXPECT_NEAR(choice->getPositionX(), from.x + (home.x - from.x) * done, 3.f);
    EXPECT_NEAR(choice->getPositionY(), from.y + (home.y - from.y) * done, 3.f);
    advanceTo(let + 0.35);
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
    // Meanwhile the close button takes no tap: the drop holds input.
    tap(view->getJuiceCloseButton());
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 0);
    advanceTo(drop + 0.95);
    EXPECT_TRUE(view->isJuicePopupOpen());
    advanceTo(drop + 1.05);
    EXPECT_FALSE(view->isJuicePopupOpen());
    EXPECT_FALSE(isPlayAreaPopupOpen);
    // The glass is set up 1.9 s after the drop.
    advanceTo(drop + 1.85);
    EXPECT_EQ(view->getJuicePanel()->getTextureName(), "spa_Juice_panel_1.png");
    EXPECT_FLOAT_EQ(view->getGlassLayer()->getScaleX(), 0.f);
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
    EXPECT_FLOAT_EQ(view->getHintArrow()->getRotation(), 180.f);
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
    const double taken = sceneTime();
    EXPECT_EQ(view->getGlassState(), 1);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), layerFinger + DesignPoint(-135, -410));
    EXPECT_EQ(view->getHintArrow()->getPosition(), DesignPoint(490, 480));
    EXPECT_FLOAT_EQ(view->getHintArrow()->getRotation(), 180.f);
    // The glass blinks: to 150 in 0.15 s, back to 255 in 0.15 s.
    advanceTo(taken + 0.15);
    EXPECT_NEAR(view->getGlassLayer()->getOpacity(), 150, 2);
    advanceTo(taken + 0.3);
    EXPECT_EQ(view->getGlassLayer()->getOpacity(), 255);
    slideAt(DesignPoint(300, 300));
    const eng::Vec2 from = view->getGlassLayer()->getPosition();
    liftFinger();
    const double let = sceneTime();
    EXPECT_TRUE(IsParked(view->getHintArrow()));
    // Back onto the panel in 0.3 s, easing in at rate 0.4.
    advanceTo(let + 0.15);
    EXPECT_NEAR(view->getGlassLayer()->getPositionX(), from.x * (1.f - std::pow(0.5f, 0.4f)), 3.f);
    EXPECT_EQ(view->getGlassState(), 2);
    advanceTo(let + 0.35);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(view->getGlassState(), 0);
    h().advance(0.2);

    // To the mouth: she drinks in 2.7 s.
    pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
    slideAt(glassAtMouth());
    const double drunk = sceneTime() - kFrame;
    EXPECT_EQ(view->getGlassState(), 2);
    h().frames(1);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(DesignScaleX(450) - 135.f, DesignScaleY(270) - 410.f));
    EXPECT_EQ(timesHeard("drink_ready_shake.mp3"), 1);
    h().advance(1.35);
    EXPECT_NEAR(view->getJuiceLevel()->getPercentage(), 50.f, 2.f);
    liftFinger();
    // 2.7 s at the mouth, then 0.3 s back to the panel, and it is gone.
    advanceTo(drunk + 2.7 - 2 * kFrame);
    EXPECT_EQ(view->getGlassLayer()->getPosition(), eng::Vec2(DesignScaleX(450) - 135.f, DesignScaleY(270) - 410.f));
    advanceTo(drunk + 2.7 + 2 * kFrame);
    EXPECT_FLOAT_EQ(view->getJuiceLevel()->getPercentage(), 0.f) << "drunk to the last drop";
    advanceTo(drunk + 2.7 + 0.3 - 2 * kFrame);
    EXPECT_FLOAT_EQ(view->getGlassLayer()->getScaleX(), 1.f);
    EXPECT_NE(view->getGlassLayer()->getPosition(), eng::Vec2(0, 0));
    advanceTo(drunk + 2.7 + 0.3 + 2 * kFrame);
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

// ---- how near the tips and the glass must come --------------------------------------------------

// The tweezers' tips (a 10 square from the probe's middle) pluck a hair whose own 10 square they meet:
// the probe's middle within 10 of the hair's on each side. Half a unit further is too far.
TEST_F(SpaPopups, TheTipsPluckAHairWithinTenOfIt) {
    openAtSecondPage();
    openEyebrowPopup();
    takePopupTweezers();
    eng::Layer* popup = view->getEyebrowPopupLayer();
    struct Reach {
        const char* what;
        eng::Vec2 tooFar, near;  // the probe's middle from the hair's
    };
    const Reach reaches[] = {{"left", {-10.5f, 0}, {-9.5f, 0}},
                             {"right", {10.5f, 0}, {9.5f, 0}},
                             {"below", {0, -10.5f}, {0, -9.5f}},
                             {"above", {0, 10.5f}, {0, 9.5f}}};
    int plucked = 0;
    for (int k = 1; k <= 4; ++k) {
        const Reach& r = reaches[k - 1];
        SCOPED_TRACE(r.what);
        const eng::Vec2 hair = rightHair(k)->getBoundingBox().center();
        // The probe sits at the finger plus (100 + 85, 25 + 15) in the popup.
        for (const eng::Vec2& off : {r.tooFar, r.near}) {
            const eng::Vec2 at = hair + off - DesignPoint(185, 40);
            h().move(popup->convertToWorldSpace(at));
            h().frames(1);
            if (off == r.tooFar) {
                EXPECT_EQ(view->getStepCount(), plucked) << "too far";
            }
        }
        EXPECT_EQ(view->getStepCount(), ++plucked) << "near enough";
        h().advance(0.25);
    }
    EXPECT_EQ(timesHeard("eyebrow hair pick.mp3"), 1 + 4);
}

// The glass reaches the mouth when a strip 30 wide and 100 high, from 100 over the finger, meets the
// arrow there. Each case puts the strip's near edge a quarter unit inside or outside one side.
struct SipCase {
    std::string what;
    int side;  // 0 left, 1 right, 2 below, 3 above the arrow
    bool inside;
};

class Sip : public SpaPopups, public ::testing::WithParamInterface<SipCase> {};

TEST_P(Sip, TheStripOverTheFingerMustReachTheMouth) {
    const SipCase& c = GetParam();
    openWithJuice();
    openJuicePopup();
    dropJuice(3);
    pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
    ASSERT_EQ(view->getGlassState(), 1);
    const eng::Rect arrow = view->getHintArrow()->getBoundingBox();
    const float d = c.inside ? 0.25f : -0.25f;
    float x0 = arrow.midX() - DesignScaleX(15), y0 = arrow.midY() - DesignScaleY(50);
    switch (c.side) {
        case 0: x0 = arrow.minX() - DesignScaleX(30) + d; break;
        case 1: x0 = arrow.maxX() - d; break;
        case 2: y0 = arrow.minY() - DesignScaleY(100) + d; break;
        case 3: y0 = arrow.maxY() - d; break;
    }
    slideAt({x0, y0 - DesignScaleY(100)});
    EXPECT_EQ(view->getGlassState(), c.inside ? 2 : 1);
    liftFinger();
}

INSTANTIATE_TEST_SUITE_P(Spa, Sip,
                         ::testing::Values(SipCase{"left_of_the_mouth", 0, false}, SipCase{"just_in_from_the_left", 0, true},
                                           SipCase{"right_of_the_mouth", 1, false}, SipCase{"just_in_from_the_right", 1, true},
                                           SipCase{"below_the_mouth", 2, false}, SipCase{"just_in_from_below", 2, true},
                                           SipCase{"above_the_mouth", 3, false}, SipCase{"just_in_from_above", 3, true}),
                         apptest::NameOfCase{});

// ---- the popups' locks ----------------------------------------------------------------------------

// Each popup step holds input for its own time on the background: a touch just before the end is
// ignored, the same touch just after is served.
enum class PopupStep { TweezersLetGo, EyebrowsClosed, JuicePanelTapped, JuiceLetGo, JuiceClosed, GlassLetGo, Drinking };
struct LockCase {
    std::string what;
    PopupStep step;
    double seconds;
};

class PopupLock : public SpaPopups, public ::testing::WithParamInterface<LockCase> {
protected:
    // Plays up to the step and does it; the lock runs from the moment returned.
    double doStep(PopupStep step) {
        switch (step) {
            case PopupStep::TweezersLetGo:
            case PopupStep::EyebrowsClosed:
                openAtSecondPage();
                openEyebrowPopup();
                if (step == PopupStep::EyebrowsClosed) {
                    tap(view->getEyebrowCloseButton());
                    return sceneTime() - 2 * kFrame;
                }
                takePopupTweezers();
                slideAt(DesignPoint(500, 300));
                liftFinger();
                return sceneTime() - kFrame;
            case PopupStep::JuicePanelTapped:
                openWithJuice();
                tap(view->getJuicePanel());
                return sceneTime() - 2 * kFrame;
            case PopupStep::JuiceLetGo:
            case PopupStep::JuiceClosed:
                openWithJuice();
                openJuicePopup();
                if (step == PopupStep::JuiceClosed) {
                    tap(view->getJuiceCloseButton());
                    return sceneTime() - 2 * kFrame;
                }
                pressAt(view->convertToNodeSpace(h().centerOf(view->getJuiceChoices()[1])));
                slideAt(DesignPoint(600, 400));
                liftFinger();
                return sceneTime() - kFrame;
            case PopupStep::GlassLetGo:
            case PopupStep::Drinking:
                openWithJuice();
                openJuicePopup();
                dropJuice(1);
                pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
                if (step == PopupStep::Drinking) {
                    slideAt(glassAtMouth());
                    const double drunk = sceneTime() - kFrame;
                    liftFinger();
                    return drunk;
                }
                slideAt(DesignPoint(300, 300));
                liftFinger();
                return sceneTime() - kFrame;
        }
        return 0;
    }
    // The touch that the step's lock holds back; true when it was served.
    bool probe(PopupStep step) {
        bool served = false;
        switch (step) {
            case PopupStep::TweezersLetGo:
                takePopupTweezers();
                served = view->getToolInHand() == 1;
                break;
            case PopupStep::EyebrowsClosed:
                take(SpaView::kTweezers);
                served = view->getToolInHand() == 1;
                break;
            case PopupStep::JuicePanelTapped:
            case PopupStep::JuiceLetGo:
                pressAt(view->convertToNodeSpace(h().centerOf(view->getJuiceChoices()[0])));
                served = view->getChoiceInHand() == 1;
                break;
            case PopupStep::JuiceClosed:
            case PopupStep::Drinking: {
                const int taps = timesHeard("Tap Button.mp3");
                pressAt(view->convertToNodeSpace(h().centerOf(view->getJuicePanel())));
                served = timesHeard("Tap Button.mp3") == taps + 1;
                break;
            }
            case PopupStep::GlassLetGo:
                pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
                served = view->getGlassState() == 1;
                break;
        }
        liftFinger();
        return served;
    }
};

TEST_P(PopupLock, HoldsInputForItsTime) {
    const LockCase& c = GetParam();
    const double from = doStep(c.step);
    if (HasFatalFailure()) return;
    advanceTo(from + c.seconds - 2 * kFrame);
    EXPECT_FALSE(probe(c.step)) << "a touch before the " << c.seconds << " s are over";
    advanceTo(from + c.seconds + 2 * kFrame);
    EXPECT_TRUE(probe(c.step)) << "the same touch once they are over";
}

INSTANTIATE_TEST_SUITE_P(Spa, PopupLock,
                         ::testing::Values(LockCase{"tweezers_let_go", PopupStep::TweezersLetGo, 0.7},
                                           LockCase{"eyebrows_closed", PopupStep::EyebrowsClosed, 1.2},
                                           LockCase{"juice_panel_tapped", PopupStep::JuicePanelTapped, 1.7},
                                           LockCase{"juice_let_go", PopupStep::JuiceLetGo, 0.5},
                                           LockCase{"juice_popup_closed", PopupStep::JuiceClosed, 1.3},
                                           LockCase{"glass_let_go", PopupStep::GlassLetGo, 0.5},
                                           LockCase{"drinking", PopupStep::Drinking, 5.0}),
                         apptest::NameOfCase{});

// ---- where a juice drops ---------------------------------------------------------------------------

// The juice drops when a strip under its middle reaches the arrow over the basket: from its centre
// x 20 wide, from 10 over its lower edge 100 high. Each case puts the strip's near edge 1 unit inside
// or outside one side of the arrow's box. (The strip cannot pass under the arrow: the finger is held
// at y 150 and over, so the juice's lower edge stays above the arrow's.)
struct DropCase {
    std::string what;
    int side;  // 0 left, 1 right, 3 above the arrow
    bool inside;
};

class JuiceDrop : public SpaPopups, public ::testing::WithParamInterface<DropCase> {};

TEST_P(JuiceDrop, TheStripUnderTheJuiceMustReachTheArrow) {
    const DropCase& c = GetParam();
    openWithJuice();
    openJuicePopup();
    eng::Sprite* choice = view->getJuiceChoices()[0];
    pressAt(view->convertToNodeSpace(h().centerOf(choice)));
    ASSERT_EQ(view->getChoiceInHand(), 1);
    h().advance(0.45);  // the bounce on taking it is over
    const eng::Rect arrow = view->getHintArrow()->getBoundingBox();
    const eng::Rect box = choice->getBoundingBox();
    const float below = choice->getPositionY() - box.minY();  // from its position to its lower edge
    const float d = c.inside ? 1.f : -1.f;
    // The strip's lower-left corner (x0, y0) for the case.
    float x0 = arrow.midX() - 10.f, y0 = arrow.midY() - 50.f;
    switch (c.side) {
        case 0: x0 = arrow.minX() - 20.f + d; break;
        case 1: x0 = arrow.maxX() - d; break;
        case 3: y0 = arrow.maxY() - d; break;
    }
    // The juice sits at the finger plus (0, 60): its centre at x0, its lower edge 10 under y0.
    const eng::Vec2 at{x0, y0 - 10.f + below};
    eng::Layer* popup = view->getJuicePopupLayer();
    h().move(popup->convertToWorldSpace(at - eng::Vec2{0.f, 60.f}));
    h().frames(1);
    EXPECT_NEAR(choice->getPositionX(), at.x, 0.01f);
    EXPECT_NEAR(choice->getPositionY(), at.y, 0.01f);
    EXPECT_EQ(view->getChoiceInHand(), c.inside ? 2 : 1);
    h().up(popup->convertToWorldSpace(at - eng::Vec2{0.f, 60.f}));
    h().frames(1);
}

INSTANTIATE_TEST_SUITE_P(Spa, JuiceDrop,
                         ::testing::Values(DropCase{"left_of_the_arrow", 0, false}, DropCase{"just_in_from_the_left", 0, true},
                                           DropCase{"right_of_the_arrow", 1, false}, DropCase{"just_in_from_the_right", 1, true},
                                           DropCase{"above_the_arrow", 3, false}, DropCase{"just_in_from_above", 3, true}),
                         apptest::NameOfCase{});

}  // namespace
