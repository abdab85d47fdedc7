// Decorating and drinking: six stages of decoration items (four put on the glass, two of stickers),
// the next button between stages, then the drink spot held down until the glass is empty.
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/scroll_view.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/colddrink/cold_drink_names.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

using namespace colddrink;

namespace {
constexpr int kLastStage = 6;       // stages 1..4 decorate, 5 and 6 place stickers
constexpr int kFirstStickerStage = 5;
constexpr int kStickerTagBase = 100;
const eng::Rect kStickerArea{{285, 440}, {90, 150}};
const eng::Rect kDrinkSpot{{299, 894}, {65, 50}};
}  // namespace

// After the ice: the glass steps aside and the decoration panel rises with the first stage.
void ColdDrinksView::StartDecoration() {
    Tool_Complete_Particle(glass->getPosition(), false);
    Random_Vocal();
    glass->runAction(eng::EaseBackIn::create(eng::MoveBy::create(0.5f, {-120.f, 0.f})));
    eng::audio().playEffect(kPanelSound);
    decorationStep = 1;
    decorationPanel->runAction(
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, {DesignScaleY(385.f), DesignScaleY(148.f)})));
    GlideScrollerIn(decorationScroller, 0.5f);
}

// After the next press has counted: a new stage swaps the panel's items, stage 7 ends the
// decoration and arms the drink spot.
void ColdDrinksView::NextDecorationStage() {
    if (decorationStep >= 2 && decorationStep <= kLastStage) {
        MarkChosen(decorationItems, 0);
        eng::audio().playEffect(kPanelSound);
        const int stage = decorationStep;
        decorationPanel->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.3f, {0.f, -kAside}), Then([this, stage] { changeDecorationPnlItem(stage); }),
            eng::DelayTime::create(0.3f), SoundStep(kPanelSound),
            eng::EaseBackIn::create(eng::MoveTo::create(0.5f, {DesignScaleY(385.f), DesignScaleY(148.f)})),
            Then([this] { GlideScrollerIn(decorationScroller, 0.3f); })));
    } else if (decorationStep == kLastStage + 1) {
        isStickerMode = false;
        CallIndication(12);
        isDrinkArmed = true;
        decorationPanel->runAction(eng::MoveBy::create(0.3f, {0.f, -kAside}));
    }
}

// Taken only in stages 1..6 and while the panel stands still: a tap as it leaves for good would
// otherwise turn stickers on again during the drink, with a picture of a stage that has none.
void ColdDrinksView::ChooseDecorationItem(const eng::Touch& touch) {
    if (decorationStep < 1 || decorationStep > kLastStage || IsBusy(decorationPanel)) return;
    const int i = ScrollerTap(touch, decorationScroller, decorationItems);
    if (i == 0) return;
    eng::audio().playEffect(kTapSound);
    background->runAction(eng::DelayTime::create(1.f));
    MarkChosen(decorationItems, i);
    nextButton->setVisible(true);
    chosenDecoItem = i;
    if (decorationStep >= kFirstStickerStage) {
        if (!isStickerMode) CallIndication(11);
        isStickerMode = true;
        return;
    }
    const int k = decorationStep;
    eng::Sprite* decoration = glassDecorations[k - 1];
    decoration->setTexture(PictureByPattern("Soda_Deco_UseTool_%d_%d.png", k, i));
    if (k == 4) {
        // The topping drops in from above the glass.
        decoration->setPosition(124.f, 1000.f);
        decoration->runAction(eng::MoveTo::create(0.3f, {124.f, 334.f}));
    }
    decoration->setVisible(true);
    eng::audio().playEffect(kSparkleSound);
    SquashGlass();
    Tool_Complete_Particle(glass->getPosition(), false);
    decoChoiceCount += 1;
    if (decoChoiceCount % 2 == 0) Random_Vocal();
}

// A sticker of the stage and the item chosen last, settling under the finger on the glass.
void ColdDrinksView::PlaceSticker(const eng::Touch& touch) {
    if (!isStickerMode || !kStickerArea.containsPoint(mainPoint)) return;
    eng::audio().playEffect(kSparkleSound);
    HideIndication();
    stickerCount += 1;
    const eng::Vec2 glassPoint = glass->convertToNodeSpace(touch.getLocation());
    eng::Sprite* sticker = MakeSpriteNode(PictureByPattern("Soda_Deco_UseTool_%d_%d.png", decorationStep, chosenDecoItem).c_str());
    sticker->setPosition(glassPoint + eng::Vec2{0.f, 30.f});
    glass->addChild(sticker);
    sticker->setTag(kStickerTagBase + stickerCount);
    sticker->setOpacity(180);
    sticker->runAction(eng::MoveBy::create(1.f, {0.f, -30.f}));
    SquashGlass();
}

void ColdDrinksView::SquashGlass() {
    glass->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 0.85f, 0.8f), eng::ScaleTo::create(0.1f, 0.8f, 0.85f),
                                           eng::ScaleTo::create(0.1f, 0.8f)));
}

// Held down, the glass empties over 10 s from where it stands; the stickers spin and sink and the
// bubbles sink with the drink. A second finger while it drains starts nothing: two drains would
// end the activity twice.
void ColdDrinksView::StartDrinking() {
    if (!isDrinkArmed || !kDrinkSpot.containsPoint(mainPoint) || IsBusy(glassFill)) return;
    HideIndication();
    eng::audio().playEffect("drink.mp3", true);
    isDrinking = true;
    for (int tag = kStickerTagBase + 1; tag <= kStickerTagBase + stickerCount; ++tag) {
        eng::Node* sticker = glass->getChildByTag(tag);
        if (!sticker) continue;
        sticker->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.f, 360.f)));
        sticker->runAction(eng::Spawn::create(eng::MoveTo::create(kDrinkTime, {sticker->getPositionX(), 0.f}),
                                              eng::ScaleTo::create(kDrinkTime, 0.f)));
    }
    for (eng::Node* bubbles : {static_cast<eng::Node*>(bubbleAirParticles), static_cast<eng::Node*>(bubbleParticles)})
        bubbles->runAction(eng::Spawn::create(eng::MoveTo::create(kDrinkTime, {bubbles->getPositionX(), 0.f}),
                                              eng::ScaleTo::create(kDrinkTime, 0.f)));
    glassFill->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kDrinkTime, glassFill->getPercentage(), 0.f),
                                               Then([this] {
                                                   isDrinkArmed = false;
                                                   isDrinking = false;
                                                   eng::audio().stopAllEffects();
                                                   Tool_Complete_Particle(glass->getPosition(), false);
                                                   Random_Vocal();
                                               }),
                                               eng::DelayTime::create(0.5f), Then([this] { FinishDrink(); })));
}

// Any finger lifted while drinking stops it where it is; the ring shows the spot again.
void ColdDrinksView::PauseDrinking() {
    if (!isDrinking) return;
    CallIndication(12);
    bubbleAirParticles->stopAllActions();
    bubbleParticles->stopAllActions();
    eng::audio().stopAllEffects();
    glassFill->stopAllActions();
    for (int tag = kStickerTagBase + 1; tag <= kStickerTagBase + stickerCount; ++tag)
        if (eng::Node* sticker = glass->getChildByTag(tag)) sticker->stopAllActions();
}

// The end: the cheer, the full-screen burst, one more finished activity and the setting panel.
void ColdDrinksView::FinishDrink() {
    Tool_Complete_Particle({}, true);
    LevelRateCount += 1;
    if (settingPanel) settingPanel->OpenSettingPanel();
}
