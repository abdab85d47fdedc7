// The spa's two popups and its drink. The eyebrow popup shows the girl's eyebrows close up: 24
// stray hairs are plucked one at a time, the right eyebrow first, then the left with the tweezers
// mirrored. The juice popup offers six juices; the one dropped into the basket becomes a glass on
// the panel, and the glass brought to her mouth is drunk, which gives the spa's reward once.
#include <string>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "game/activities/spa/SpaView.h"
#include "game/activities/spa/spa_shared.h"
#include "game/app/eye_blink.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kShakeSound = "drink_ready_shake.mp3";
// The popups wait this far off screen, above (eyebrows) or below (juice), and slide in and out.
constexpr float kPopupAway = 5000.f;

// The hairs of the close-up eyebrows, outer end last.
constexpr Spot kLeftHairs[12] = {At(324, 613), At(308, 622), At(292, 626), At(272, 633), At(250, 639), At(227, 644),
                                  At(204, 645), At(192, 635), At(178, 627), At(161, 621), At(150, 614), At(147, 608)};
constexpr Spot kRightHairs[12] = {At(440, 610), At(452, 615), At(464, 622), At(477, 627), At(491, 630), At(507, 637),
                                   At(528, 642), At(549, 641), At(568, 642), At(587, 639), At(599, 630), At(611, 624)};
// The six juices, three in a row over three; the top row sits 2 x I5_Height higher.
constexpr Spot kJuiceChoices[6] = {At(0, 865).Plus(164, 0).LiftI5(2.f), At(0, 860).Plus(378, 0).LiftI5(2.f),
                                    At(0, 865).Plus(582, 0).LiftI5(2.f), At(162, 583), At(385, 590), At(591, 584)};
// Where the girl drinks each juice (the glass layer then sits there less (135, 410)).
constexpr eng::Vec2 kDrinkingPlaces[6] = {{450, 270}, {490, 277}, {535, 274}, {555, 278}, {470, 270}, {515, 298}};

void SlideBy(eng::Node* layer, float dy, const char* sound) {
    layer->runAction(eng::Spawn::create(SoundStep(sound), eng::EaseOut::create(eng::MoveBy::create(0.5f, {0.f, dy}), 0.4f)));
}

// A popup closes after a short wait: it slides away with its sound and leaves the scene.
void SlideAwayAndRemove(eng::Node* layer, float dy) {
    layer->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.4f),
        eng::Spawn::create(SoundStep(kPopupCloseSound), eng::EaseOut::create(eng::MoveBy::create(0.5f, {0.f, dy}), 0.4f)),
        eng::RemoveSelf::create()));
}

void LockFor(eng::Node* background, float seconds) {
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(seconds));
}
}  // namespace

using spa::kPluckSound;
using spa::kPutSound;

const SpaView::Row SpaView::kEyebrowPopupLayout[] = {
    // slot                          picture                         parent                         z   where          scale             start
    {&SpaView::eyebrowBackdrop,     "transparentblack.png",         &SpaView::eyebrowPopupLayer,   0,  At(384, 512),  Uniform(),        {}},
    {&SpaView::eyebrowBackground,   "spa_popup_eyebrow_bg1.png",    &SpaView::eyebrowPopupLayer,   0,  At(384, 512),  Uniform(),        {}},
    {&SpaView::popupOpenEyes,       "spa_popupeye_1.png",           &SpaView::eyebrowPopupLayer,   0,  At(384, 541),  Uniform(),        {}},
    {&SpaView::popupClosedEyes,     "spa_popupeye_2.png",           &SpaView::eyebrowPopupLayer,   0,  At(384, 541),  Uniform(),        Start().Hidden()},
    {&SpaView::eyebrowCloseButton,  "ClosePopupButton.png",         &SpaView::eyebrowPopupLayer,   5,  At(675, 885),  Uniform(),        {}},
    // Over the right eyebrow, pointing down at it; over the left one for the second side.
    {&SpaView::popupArrow,          "common_ArrowIndication.png",   &SpaView::eyebrowPopupLayer,   0,  At(535, 670),  Uniform(0.55f),   Start().Rotation(180.f).Hidden()},
};

const SpaView::Row SpaView::kJuicePopupLayout[] = {
    // slot                          picture                         parent                       z  where                                   scale        start
    {&SpaView::juiceBackBackground, "spa_juicebg_Back.png",         &SpaView::juicePopupLayer,   0, At(384, 490),                           Uniform(),   {}},
    {&SpaView::juiceBackground,     "spa_juicebg.png",              &SpaView::juicePopupLayer,   0, At(384, 512),                           Uniform(),   {}},
    {&SpaView::juiceCloseButton,    "ClosePopupButton.png",         &SpaView::juicePopupLayer,   2, At(0, 960).Plus(710, 0).LiftI5(2.6f),   Uniform(),   {}},
    {&SpaView::basketBack,          "spa_juice_Basket_1.png",       &SpaView::juicePopupLayer,   0, At(0, 245).Plus(384, 0).LiftI5(-2.6f),  Uniform(),   {}},
    {&SpaView::finishedJuice,       "spa_Juice_panel_1.png",        &SpaView::juicePopupLayer,   1, At(0, 285).Plus(384, 0).LiftI5(-2.6f),  Uniform(),   Start().Hidden()},
    {&SpaView::basketFront,         "spa_juice_Basket_2.png",       &SpaView::juicePopupLayer,   2, At(0, 245).Plus(384, 0).LiftI5(-2.6f),  Uniform(),   {}},
};

// ---- the eyebrow popup ---------------------------------------------------------------------------

// Drops in from above; a new popup each time, with all 24 hairs back and the right eyebrow first.
void SpaView::Create_Eyebrow_Popup() {
    eyebrowPopupLayer = eng::Layer::create();
    addChild(eyebrowPopupLayer, 50);
    eyebrowPopupLayer->setScaleY(CustomScaleY);
    eyebrowPopupLayer->setPositionY(eyebrowPopupLayer->getPositionY() + kPopupAway);
    SlideBy(eyebrowPopupLayer, -kPopupAway, kPopupOpenSound);
    eyebrowPopupOpen = 1;
    isPlayAreaPopupOpen = true;
    pluckSide = 0;
    stepCount = 0;

    BuildLayout<SpaView>(*this, kEyebrowPopupLayout);
    EyebrowPopup_Char_EyeBlink();
    PulseForever(popupArrow, DesignPoint(0.45f, 0.45f), DesignPoint(0.55f, 0.55f), 0.5f);
    std::span<eng::Sprite*> hairs(popupHairs);
    BuildSpriteArray(hairs.first(12), eyebrowPopupLayer, PicturesByPattern("spa_chareyebrow_L_%d.png", 1, 12), kLeftHairs,
                     2, Uniform(), Start().Opacity(kOpacityDone));
    BuildSpriteArray(hairs.last(12), eyebrowPopupLayer, PicturesByPattern("spa_chareyebrow_R_%d.png", 1, 12), kRightHairs,
                     2, Uniform(), Start().Opacity(kOpacityDone));
    popupHair(0, 1)->setOpacity(kOpacityReady);
    popupTweezers = eng::Sprite::create("spa_movetool_6.png");
    ApplyRow(popupTweezers, eyebrowPopupLayer, 50, At(580, 230), DesignByCustom(), {});
}

void SpaView::EyebrowPopup_Char_EyeBlink() { ::Char_EyeBlink(popupClosedEyes, popupOpenEyes); }
void SpaView::EyebrowPopup_Char_StopEyeBlink() { ::Char_StopEyeBlink(popupClosedEyes, popupOpenEyes); }

bool SpaView::EyebrowPopupTouch(const eng::Touch& touch) {
    const eng::Vec2 p = eyebrowPopupLayer->convertToNodeSpace(touch.getLocation());
    popupTouchPoint = p;
    if (HitTest(eyebrowCloseButton, p) && toolInHand != 1) {
        eng::audio().playEffect(kButtonSound);
        eyebrowCloseButton->runAction(PressAnimation(0.2f, DesignScalePair()));
        EyebrowPopupClose();
        return true;
    }
    // Once the eyebrows are done the tweezers take no tap while the popup closes.
    if (!HitTest(popupTweezers, p) || toolInHand != 0 || isToolDone(kTweezers)) return false;

    eng::audio().playEffect(kTapSound);
    popupTweezers->runAction(PressAnimation(0.2f, DesignScalePair()));
    toolInHand = 1;
    toolHome = popupTweezers->getPosition();
    if (pluckSide == 1) {
        popupTweezers->setFlippedX(true);
        popupTweezers->setPosition(p + eng::Vec2{DesignScaleX(-100.f), DesignScaleY(25.f)});
        popupArrow->setPosition(DesignPoint(295.f, 670.f));
    } else {
        popupTweezers->setPosition(p + eng::Vec2{DesignScaleX(100.f), DesignScaleY(25.f)});
    }
    popupArrow->setVisible(true);
    EyebrowPopup_Char_StopEyeBlink();
    return true;
}

// The lit hair of the side is plucked when the tweezers' tips reach it, at most one every 0.22 s
// (the girl's body picture carries that throttle); the hair falls away turning.
void SpaView::PluckEyebrows() {
    const float side = pluckSide == 1 ? -1.f : 1.f;
    popupTweezers->setPosition(popupTouchPoint + eng::Vec2{DesignScaleX(100.f * side), DesignScaleY(25.f)});
    toolProbe->setPosition(popupTweezers->getPosition() + eng::Vec2{DesignScaleX(85.f * side), DesignScaleY(15.f)});
    const eng::Rect tips = PointRect(toolProbe, 10.f);
    int k = 1;
    for (; k <= 12; ++k) {
        eng::Sprite* h = popupHair(pluckSide, k);
        if (tips.intersectsRect(PointRect(h, 10.f)) && !IsBusy(girl) && !IsBusy(h) && IsReady(h)) break;
    }
    if (k > 12) return;

    eng::Sprite* plucked = popupHair(pluckSide, k);
    eng::audio().playEffect(kPluckSound);
    popupArrow->setVisible(false);
    girl->runAction(eng::DelayTime::create(kPluckThrottle));
    popupTweezers->runAction(eng::Animate::create({"spa_movetool_6_1.png", "spa_movetool_6.png"}, 0.1f));
    ++stepCount;
    if (k < 12) popupHair(pluckSide, k + 1)->setOpacity(kOpacityReady);
    plucked->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(1.f, {0.f, -1000.f}), eng::RotateBy::create(1.f, 720.f)),
        eng::FadeTo::create(0.f, 0)));

    if (stepCount == 12) {
        pluckSide = 1;
        popupHair(1, 1)->setOpacity(kOpacityReady);
        ReleasePopupTweezers();
    } else if (stepCount == 24) {
        stepCount = 0;
        ReleasePopupTweezers();
        ToolCompleteParticle(DesignPoint(384.f, 512.f));
        EnableTool();
        for (eng::Sprite* hairOnFace : eyebrowHairs) hairOnFace->setVisible(false);
        scheduleOnce([this](float) { EyebrowPopupClose(); }, 0.7f, "EyebrowPopupClose");
    }
}

void SpaView::ReleasePopupTweezers() {
    toolInHand = 0;
    LockFor(background, 0.7f);
    ParkNode(toolProbe);
    popupTweezers->setFlippedX(false);
    popupArrow->setVisible(false);
    popupTweezers->runAction(eng::EaseIn::create(eng::MoveTo::create(kToolReturn, toolHome), 1.f));
    EyebrowPopup_Char_EyeBlink();
}

// Closed early, the tweezers' step is left to do: their slot stays lit.
void SpaView::EyebrowPopupClose() {
    if (!eyebrowPopupLayer) return;
    LockFor(background, 1.2f);
    eyebrowPopupOpen = 0;
    isPlayAreaPopupOpen = false;
    SlideAwayAndRemove(eyebrowPopupLayer, kPopupAway);
    eyebrowPopupLayer = nullptr;
    eyebrowBackdrop = eyebrowBackground = popupOpenEyes = popupClosedEyes = eyebrowCloseButton = nullptr;
    popupTweezers = popupArrow = nullptr;
    popupHairs.fill(nullptr);
}

// ---- the juice popup -----------------------------------------------------------------------------

// After the tools: the juice panel opens the juice popup; later the glass on the panel is taken.
bool SpaView::TakeJuice(eng::Vec2 panelPoint, eng::Vec2 glassPoint) {
    if (HitTest(juicePanel, panelPoint) && !IsBusy(juicePanel) && IsReady(juicePanel)) {
        eng::audio().playEffect(kTapSound);
        juicePanel->runAction(PressAnimation(0.2f, DesignScalePair()));
        LockFor(background, 1.7f);
        toolInHand = 0;
        currentTool = kJuice;
        scheduleOnce([this](float) { Create_Juice_Popup(); }, 0.4f, "Create_Juice_Popup");
        return true;
    }
    if (HitTest(glassPicture1, glassPoint) && glassState == 0) {
        TakeGlass();
        return true;
    }
    return false;
}

// Rises from below; the six juices grow in one after the other.
void SpaView::Create_Juice_Popup() {
    choiceInHand = 0;
    juicePopupLayer = eng::Layer::create();
    addChild(juicePopupLayer, 15);
    juicePopupLayer->setScaleY(CustomScaleY);
    juicePopupLayer->setPositionY(juicePopupLayer->getPositionY() - kPopupAway);
    juicePopupOpen = 1;
    isPlayAreaPopupOpen = true;
    SlideBy(juicePopupLayer, kPopupAway, kPopupOpenSound);

    BuildLayout<SpaView>(*this, kJuicePopupLayout);
    // The tall screen stretches both backgrounds.
    for (eng::Sprite* back : {juiceBackBackground, juiceBackground}) back->setScaleY(1.3f);
    BuildSpriteArray(juiceChoices, juicePopupLayer, PicturesByPattern("spa_Juice_panel_%d.png", 1, 6), kJuiceChoices, 2,
                     Plain(0.f), {});
    const float u = UniformDesignScale();
    for (int k = 1; k <= 6; ++k)
        EnterAfter(juiceChoice(k), 0.5f + static_cast<float>(k) * 0.1f, kToolEntrySound, eng::ScaleTo::create(0.2f, u, u));
}

bool SpaView::JuicePopupTouch(const eng::Touch& touch) {
    const eng::Vec2 p = juicePopupLayer->convertToNodeSpace(touch.getLocation());
    juiceTouchPoint = p;
    if (HitTest(juiceCloseButton, p)) {
        eng::audio().playEffect(kButtonSound);
        juiceCloseButton->runAction(PressAnimation(0.2f, DesignScalePair()));
        JuicePopupClose();
        return true;
    }
    for (int k = 1; k <= 6; ++k) {
        eng::Sprite* choice = juiceChoice(k);
        if (!HitTest(choice, p) || !IsReady(choice) || choiceInHand != 0) continue;
        eng::audio().playEffect(kTapSound);
        choice->runAction(PressAnimation(0.2f, DesignScalePair()));
        juiceKind = k;
        choiceInHand = 1;
        toolHome = choice->getPosition();
        choice->setPosition(p + eng::Vec2{0.f, DesignScaleY(60.f)});
        choice->setLocalZOrder(10);
        ShowArrowIndication(180.f, basketBack->getPosition() + eng::Vec2{0.f, 80.f});
        return true;
    }
    return false;
}

// The juice's lower end, a thin strip under its middle, must reach the arrow over the basket.
void SpaView::DragJuiceChoice() {
    eng::Sprite* choice = juiceChoice(juiceKind);
    choice->setPosition(juiceTouchPoint + eng::Vec2{0.f, DesignScaleY(60.f)});
    const eng::Rect box = choice->getBoundingBox();
    const eng::Rect bottom{{box.midX(), box.minY() + 10.f}, eng::Size{DesignScaleX(20.f), DesignScaleY(100.f)}};
    if (bottom.intersectsRect(hintArrow->getBoundingBox())) DropJuice(choice);
}

// The juice drops from where the arrow was into the basket, is praised, and the popup closes. The
// glass set-up runs from the scene itself: the popup, and the juice with it, are gone by then.
void SpaView::DropJuice(eng::Sprite* choice) {
    background->runAction(eng::DelayTime::create(1.5f));
    choiceInHand = 2;
    choice->setLocalZOrder(1);
    const eng::Vec2 arrowAt = hintArrow->getPosition();
    choice->runAction(eng::Sequence::create(
        eng::Place::create(arrowAt),
        eng::Spawn::create(SoundStep(kPutSound),
                           eng::MoveTo::create(0.5f, {DesignScaleX(384.f),
                                                      DesignScaleY(260.f) - 2.6f * static_cast<float>(I5_Height)})),
        Then([this] { ToolCompleteParticle(basketBack->getPosition()); }), eng::DelayTime::create(0.5f),
        Then([this] { JuicePopupClose(); })));
    scheduleOnce([this](float) { SetUpGlass(); }, kGlassSetUpDelay, "SetUpGlass");
    HideArrowIndication();
}

void SpaView::ReleaseJuiceChoice() {
    eng::Sprite* choice = juiceChoice(juiceKind);
    choiceInHand = 2;
    HideArrowIndication();
    LockFor(background, 0.5f);
    choice->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveTo::create(0.3f, toolHome), 0.4f), Then([this, choice] {
                                                choice->setLocalZOrder(2);
                                                choiceInHand = 0;
                                            })));
}

// Closed before a juice is dropped, the juice panel stays as it was and can be tapped again.
void SpaView::JuicePopupClose() {
    if (!juicePopupLayer) return;
    LockFor(background, 1.3f);
    HideArrowIndication();
    juicePopupOpen = 0;
    isPlayAreaPopupOpen = false;
    SlideAwayAndRemove(juicePopupLayer, -kPopupAway);
    juicePopupLayer = nullptr;
    juiceBackground = juiceBackBackground = juiceCloseButton = basketBack = basketFront = finishedJuice = nullptr;
    juiceChoices.fill(nullptr);
}

// ---- the drink -----------------------------------------------------------------------------------

// The chosen juice shows on the panel (see-through for now) and in the glass, and the arrow
// points down at the glass.
void SpaView::SetUpGlass() {
    juicePanel->setTexture(PictureByPattern("spa_Juice_panel_%d.png", juiceKind));
    juicePanel->setOpacity(0);
    glassLayer->setScale(1.f);
    glassPicture1->setTexture(PictureByPattern("spa_popup_juice_%d_%d.png", juiceKind, 1));
    juiceLevel->setTexture(PictureByPattern("spa_popup_juice_%d_%d.png", juiceKind, 2));
    glassPicture3->setTexture(PictureByPattern("spa_popup_juice_%d_%d.png", juiceKind, 3));
    glassPicture4->setTexture(PictureByPattern("spa_popup_juice_%d_%d.png", juiceKind, 4));
    ShowArrowIndication(180.f, {DesignScaleX(133.f), DesignScaleY(495.f) + 100.f});
}

// The glass follows the finger, its foot under it; the arrow moves to the girl's mouth.
void SpaView::TakeGlass() {
    eng::audio().playEffect(kTapSound);
    glassLayer->runAction(eng::Sequence::create(eng::FadeTo::create(0.15f, 150), eng::FadeTo::create(0.15f, 255)));
    glassLayer->setPosition(touchPoint + DesignPoint(-135.f, -410.f));
    HideArrowIndication();
    ShowArrowIndication(180.f, DesignPoint(490.f, 480.f));
    glassState = 1;
}

// At the mouth the glass settles where this juice is drunk, and the juice goes down in 2.7 s.
void SpaView::DragGlass() {
    glassLayer->setPosition(touchPoint + DesignPoint(-135.f, -410.f));
    const eng::Rect sip{touchPoint + eng::Vec2{0.f, DesignScaleY(100.f)}, eng::Size{DesignScaleX(30.f), DesignScaleY(100.f)}};
    if (!sip.intersectsRect(hintArrow->getBoundingBox())) return;

    glassState = 2;
    HideArrowIndication();
    LockFor(background, 5.f);
    const eng::Vec2 place = kDrinkingPlaces[static_cast<size_t>(juiceKind - 1)];
    glassLayer->runAction(eng::Sequence::create(
        eng::Place::create({DesignScaleX(place.x) - 135.f, DesignScaleY(place.y) - 410.f}), SoundStep(kShakeSound),
        eng::DelayTime::create(kDrinkTime), eng::EaseIn::create(eng::MoveTo::create(0.3f, {0.f, 0.f}), 0.4f),
        eng::ScaleTo::create(0.f, 0.f), Then([this] { EndOfDrink(); })));
    juiceLevel->runAction(eng::ProgressFromTo::create(kDrinkTime, 100.f, 0.f));
}

// The panel shows the juice again for another; the first drink ends the spa.
void SpaView::EndOfDrink() {
    juicePanel->setOpacity(kOpacityReady);
    juiceLevel->setPercentage(100.f);
    glassState = 0;
    if (rewardGiven != 0) return;
    rewardGiven = 1;
    eng::audio().playEffect(kRewardSound);
    if (settingPanel) settingPanel->OpenSettingPanel();
    fullScreenParticles->resetSystem();
    LevelRateCount += 1;
}

// Let go before the mouth: the glass goes back onto the panel; the arrow shows again only when
// the glass is taken again.
void SpaView::ReleaseGlass() {
    glassState = 2;
    LockFor(background, 0.5f);
    HideArrowIndication();
    glassLayer->runAction(eng::Sequence::create(eng::EaseIn::create(eng::MoveTo::create(0.3f, {0.f, 0.f}), 0.4f),
                                                Then([this] { glassState = 0; })));
}
