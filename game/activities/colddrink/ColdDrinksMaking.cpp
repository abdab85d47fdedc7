// Making the drink, station by station: the flavour choice, the next press, the opener and the cap,
// the flavour pour, the soda machine, the glass pour, the tray, the water, the freezer and the ice.
// Each step is armed by the end of the one before it (an item back at opacity 255, or a flag).
#include <cmath>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/scroll_view.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/colddrink/cold_drink_names.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"

using namespace colddrink;

namespace {
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kChosenTint{100, 150, 200};

// Where the dragged items must meet (unscaled main-layer rectangles).
const eng::Rect kOpenerDrop{{303, 653}, {20, 10}};
const eng::Rect kFlavourBottleDrop{{302, 766}, {24, 13}};
// The soda bottle has two targets: this one while isBottleFilled is false, kGlassPourDrop once the
// machine has set it. DragSodaBottle picks between them.
const eng::Rect kMachineDrop{{342, 601}, {47, 28}};
const eng::Rect kGlassPourDrop{{275, 735}, {60, 17}};
const eng::Rect kJugDrop{{177, 480}, {70, 30}};
// Likewise the tray is dropped here first, and on kIceDrop once isIceFrozen is set.
const eng::Rect kFreezerDrop{{188, 545}, {66, 50}};
const eng::Rect kIceDrop{{433, 634}, {60, 20}};

// The jug's path over each tray's six cubes (design points).
constexpr eng::Vec2 kWaterPath[3][6] = {
    {{254, 655}, {330, 626}, {285, 692}, {367, 674}, {326, 734}, {402, 709}},
    {{317, 630}, {391, 647}, {280, 671}, {356, 686}, {247, 713}, {320, 728}},
    {{235, 669}, {285, 636}, {289, 705}, {349, 656}, {349, 724}, {404, 685}},
};

float Distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// ---- shared pieces of the steps ----------------------------------------------------------------

// Takes a ready item under the finger: it follows the finger from now on.
bool ColdDrinksView::PickUp(eng::Sprite* item) {
    if (!HitTest(item, mainPoint) || !IsReady(item) || IsBusy(item)) return false;
    eng::audio().playEffect(kTapSound);
    item->setTag(1);
    return true;
}

// Returns true as soon as the item's bounding box overlaps the drop rectangle, so touching an edge
// is enough. The offset is added to the finger's position to get the node's position, and callers
// check the held tag first.
bool ColdDrinksView::FollowFinger(eng::Node* item, eng::Vec2 offset, const eng::Rect& drop) {
    item->setPosition(touchPoint + offset);
    return item->getBoundingBox().intersectsRect(drop);
}

void ColdDrinksView::Dropped(eng::Node* item) {
    item->setTag(0);
    item->setOpacity(kOpacityDone);
}

// For an item let go short of its target. Opacity stays 255, so it can be taken again once the
// glide ends. A hint of 0 means none.
void ColdDrinksView::SendBack(eng::Node* item, eng::Vec2 home, float seconds, int hint) {
    item->setTag(0);
    item->runAction(eng::Sequence::create(eng::EaseBackIn::create(eng::MoveTo::create(seconds, home)), Then([this, hint] {
        // Called after the glide because a hand path starts from the item's position at the moment
        // of the call; any earlier and the hand would start in mid-air.
        if (hint != 0) CallIndication(hint);
    })));
}

int ColdDrinksView::ScrollerTap(const eng::Touch& touch, eng::ScrollView* scroller,
                                const std::array<eng::Sprite*, 10>& items) const {
    if (!(Distance(tapStart, touchPoint) < kTapDistance) || IsBusy(background)) return 0;
    const eng::Vec2 inPanel = scroller->getParent()->convertToNodeSpace(touch.getLocation());
    if (!eng::Rect(scroller->getPosition(), scroller->getViewSize()).containsPoint(inPanel)) return 0;
    const eng::Vec2 content = scroller->convertToNodeSpace(touch.getLocation()) - scroller->getContentOffset();
    for (int i = 1; i <= 10; ++i)
        if (HitTest(items[i - 1], content) && IsReady(items[i - 1])) return i;
    return 0;
}

void ColdDrinksView::MarkChosen(const std::array<eng::Sprite*, 10>& items, int chosen) {
    for (eng::Sprite* item : items) {
        item->setOpacity(kOpacityReady);
        item->setColor(kWhite);
    }
    if (chosen < 1 || chosen > 10) return;
    items[chosen - 1]->setOpacity(kOpacityDone);
    items[chosen - 1]->setColor(kChosenTint);
}

// ---- step 1: the flavour ------------------------------------------------------------------------

// May be chosen again as often as liked until the next press; the tick and the next button follow.
// Once next is pressed the choice is made: a tap on the bottles sliding away changes nothing.
void ColdDrinksView::ChooseFlavour(const eng::Touch& touch) {
    if (nextPressCount > 0) return;
    const int i = ScrollerTap(touch, flavourScroller, flavourChoices);
    if (i == 0) return;
    eng::audio().playEffect(kTapSound);
    background->runAction(eng::DelayTime::create(1.f));
    MarkChosen(flavourChoices, i);
    eng::Sprite* chosen = flavourChoices[i - 1];
    tick->setPosition(chosen->getPositionX(), chosen->getPositionY() + 120.f);
    tick->setVisible(true);
    nextButton->setVisible(true);
    chosenFlavour = i;
    glassFill->setTexture(PictureByPattern("Soda_Glass_Flavour_%d.png", i));
    flavourBottle->setTexture(PictureByPattern("Soda_FlavourBottl_%d.png", i));
    chosen->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 0.75f)),
                                            eng::ScaleTo::create(0.3f, 0.7f)));
}

// ---- step 2: the next button ----------------------------------------------------------------------

void ColdDrinksView::PressNext() {
    if (!nextButton->getBoundingBox().containsPoint(touchPoint) || !nextButton->isVisible() ||
        !IsReady(nextButton))
        return;
    eng::audio().playEffect(kTapSound);
    nextParticles->resetSystem();
    nextButton->setOpacity(kOpacityDone);
    nextButton->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::Hide::create(),
                                                Then([this] { nextButton->setOpacity(kOpacityReady); })));
    const bool first = nextPressCount == 0;
    nextPressCount += 1;
    decorationStep += 1;
    if (first) {
        // The flavours leave; the flavour bottle grows in and the opener comes home.
        Random_Vocal();
        flavourScroller->setTouchEnabled(false);
        flavourScroller->setContentOffset({0.f, 0.f});
        eng::audio().playEffect(kPanelSound);
        flavourScroller->runAction(eng::MoveBy::create(0.5f, {1500.f, 0.f}));
        flavourPanel->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::Place::create(kParkedPosition)));
        flavourBottle->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.8f), SoundStep(kPanelSound),
            eng::TargetedAction::create(opener, eng::MoveTo::create(0.5f, openerHome)),
            eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 0.7f))));
    }
    NextDecorationStage();
}

// ---- step 3: the opener and the cap ---------------------------------------------------------------

void ColdDrinksView::TakeOpener() {
    if (!HitTest(opener, mainPoint) || !IsReady(opener)) return;
    eng::audio().playEffect(kTapSound);
    opener->setTag(1);
    opener->stopAllActions();
    opener->setScale(1.f);
    CallIndication(1);
}

void ColdDrinksView::DragOpener() {
    if (opener->getTag() != 1) return;
    if (FollowFinger(opener, {0.f, 100.f}, kOpenerDrop)) OpenerOnCap();
}

void ColdDrinksView::OpenerOnCap() {
    HideIndication();
    opener->setTag(0);
    opener->setPosition(Lowered(321, 838));
    opener->setOpacity(kOpacityDone);
    CallIndication(2);
    opener->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), Then([this] { isOpenerOnCap = true; })));
}

// A missed opener jumps straight home, without a glide, and starts pulsing again because
// TakeOpener stopped that.
void ColdDrinksView::ReleaseOpener() {
    if (opener->getTag() != 1) return;
    HideIndication();
    opener->setTag(0);
    opener->setPosition(openerHome);
    PulseForever(opener, {0.9f, 0.9f}, {1.f, 1.f}, 0.5f);
}

// The finger must land on the opener, not on the cap itself, and after isOpenerOnCap is set.
// Holding on from the drag is not enough, as this runs when a touch begins.
void ColdDrinksView::TouchCap() {
    if (!HitTest(opener, mainPoint) || !isOpenerOnCap) return;
    eng::audio().playEffect(kTapSound);
    isOpenerTouched = true;
}

// An upward swipe of more than 50 pops the cap: it flies off spinning, the soda sprays, the
// opener leaves and the two bottles take their places for the pour.
void ColdDrinksView::SwipeCap() {
    if (!isOpenerOnCap || !isOpenerTouched) return;
    if (!(Distance(tapStart, touchPoint) > kSwipeDistance) || touchPoint.y < tapStart.y) return;
    HideIndication();
    isOpenerOnCap = false;
    isOpenerTouched = false;
    eng::audio().playEffect("SodaBottol.mp3");
    bottleCap->setVisible(false);

    eng::Sprite* flyingCap = MakeSpriteNode("Soda_DhakanTrim.png");
    flyingCap->setPosition(Lowered(320, 809));
    flyingCap->setScale(0.7f);
    mainLayer->addChild(flyingCap, 10);
    flyingCap->runAction(eng::RepeatForever::create(eng::SkewBy::create(0.5f, 180.f, -240.f)));
    flyingCap->runAction(eng::Sequence::create(eng::JumpBy::create(1.f, {50.f, 0.f}, 30.f, 1),
                                               eng::MoveTo::create(1.f, DesignPoint(400, -800))));

    sodaSpray->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), Then([this] { sodaSpray->resetSystem(); })));

    opener->setTexture("Soda_Opener_2.png");
    opener->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.f), SoundStep(kPanelSound), eng::EaseBackIn::create(eng::MoveBy::create(0.5f, {-kAside, 0.f})),
        Then([this] {
            eng::audio().playEffect(kPanelSound);
            flavourBottle->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, Lowered(475, 541)),
                                                           Then([this] { CallIndication(3); }),
                                                           Then([this] { flavourBottle->setOpacity(kOpacityReady); })));
            sodaBottle->runAction(eng::MoveTo::create(0.5f, Lowered(316, 647)));
        })));
}

// ---- step 4: the flavour pour ---------------------------------------------------------------------

void ColdDrinksView::DragFlavourBottle() {
    if (flavourBottle->getTag() != 1) return;
    // The bottle is anchored at its foot, so an offset of -80 puts the finger 80 above the foot.
    if (!FollowFinger(flavourBottle, {0.f, -80.f}, kFlavourBottleDrop)) return;
    Dropped(flavourBottle);
    PourFlavour();
}

// The bottle tips over the soda bottle, which fills in 5 s; then the soda bottle steps aside for
// the soda machine while the flavour bottle leaves.
void ColdDrinksView::PourFlavour() {
    flavourBottle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.5f, Lowered(613, 879)), eng::RotateBy::create(0.5f, -90.f)), Then([this] {
            eng::audio().playEffect(kPourSound, true);
            bottleFill->setTexture(PictureByPattern("Soda_Blank_Bottol_Soda_%d.png", chosenFlavour));
            eng::ParticleSystem* stream = MakeEmitterNode(PictureByPattern("SodaParticle_%d.plist", chosenFlavour).c_str(), false);
            stream->setPosition(69.f, 398.f);
            sodaBottleFront->addChild(stream, -2);
            bottleFill->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kPourFill, 0.f, 100.f), Then([this, stream] {
                eng::audio().stopAllEffects();
                stream->stopSystem();
                Tool_Complete_Particle(sodaBottle->getPosition(), false);
                Random_Vocal();
            })));
        }),
        eng::DelayTime::create(6.f), eng::RotateBy::create(0.5f, 90.f), Then([this] {
            eng::audio().playEffect(kPanelSound);
            sodaBottle->runAction(eng::MoveTo::create(0.5f, Lowered(116, 647)));
            sodaMachine->runAction(eng::Sequence::create(eng::EaseBackIn::create(eng::MoveBy::create(0.5f, {-kAside, 0.f})),
                                                         Then([this] {
                                                             CallIndication(4);
                                                             sodaBottle->setOpacity(kOpacityReady);
                                                         })));
        }),
        eng::MoveBy::create(0.5f, {kAside, 0.f})));
}

// Does something only when the finger lifts before the drop was reached, as Dropped has already
// cleared the tag otherwise. The home point repeats the one SwipeCap moves the bottle to; the two
// must agree.
void ColdDrinksView::ReleaseFlavourBottle() {
    if (flavourBottle->getTag() != 1) return;
    SendBack(flavourBottle, Lowered(475, 541), 0.3f, 3);
}

// ---- steps 5 and 6: the soda machine and the glass pour ------------------------------------------

void ColdDrinksView::DragSodaBottle() {
    // One bottle serves two steps. isBottleFilled, set at the end of the machine step, decides
    // both the target and what the drop starts.
    if (sodaBottle->getTag() != 1) return;
    if (!FollowFinger(sodaBottle, {}, isBottleFilled ? kGlassPourDrop : kMachineDrop)) return;
    Dropped(sodaBottle);
    if (isBottleFilled) PourIntoGlass();
    else IntoSodaMachine();
}

void ColdDrinksView::IntoSodaMachine() {
    sodaBottle->setScale(0.7f);
    sodaBottle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.3f, Lowered(369, 669)), eng::ScaleTo::create(0.3f, 0.7f)), Then([this] {
            sodaMachine->setOpacity(kOpacityReady);
            CallIndication(5);
        })));
}

// The gas runs for 3 s; then the bottle comes out, the glass slides in and the machine leaves.
void ColdDrinksView::PressMachineButton() {
    const eng::Vec2 inMachine = sodaMachine->convertToNodeSpace(mainLayer->convertToWorldSpace(mainPoint));
    if (!HitTest(machineButton, inMachine) || !IsReady(sodaMachine)) return;
    eng::audio().playEffect(kTapSound);
    sodaMachine->setOpacity(kOpacityDone);
    HideIndication();
    machineButton->setTexture("Soda_Machine_Btn_On.png");
    eng::audio().playEffect("sodaGas.mp3", true);
    gasParticles->resetSystem();
    gasParticles->runAction(eng::Sequence::create(eng::DelayTime::create(kGasTime), Then([this] {
        gasParticles->stopSystem();
        eng::audio().stopAllEffects();
        machineButton->setTexture("Soda_Machine_Btn_Off.png");
        Tool_Complete_Particle(sodaMachine->getPosition(), false);
        Random_Vocal();
        sodaMachine->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.5f), Then([this] {
                eng::audio().playEffect(kPanelSound);
                sodaBottle->runAction(eng::MoveTo::create(0.5f, Lowered(490, 700)));
            }),
            eng::TargetedAction::create(glass, eng::MoveBy::create(0.5f, {kAside, 0.f})), Then([this] {
                sodaBottle->setOpacity(kOpacityReady);
                CallIndication(6);
                isBottleFilled = true;
            }),
            eng::MoveBy::create(0.5f, {kAside, 0.f})));
    })));
}

// The two home points repeat the places where PressMachineButton and PourFlavour leave the bottle,
// each with the hint for its step.
void ColdDrinksView::ReleaseSodaBottle() {
    if (sodaBottle->getTag() != 1) return;
    if (isBottleFilled) SendBack(sodaBottle, Lowered(490, 700), 0.3f, 6);
    else SendBack(sodaBottle, Lowered(116, 647), 0.3f, 4);
}

// The bottle tips over the glass, which fills in 5 s; then the glass and the bottle leave and the
// ice trays come in.
void ColdDrinksView::PourIntoGlass() {
    // Raised to the soda bottle's own level for the pour and set back to 0 before the glass
    // leaves.
    glass->setLocalZOrder(2);
    eng::ParticleSystem* stream = MakeEmitterNode(PictureByPattern("SodaParticle_%d.plist", chosenFlavour).c_str(), true);
    stream->setPosition(103.f, 352.f);
    glassFront->addChild(stream, -2);
    sodaBottle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.3f, Lowered(398, 804)), eng::RotateBy::create(0.3f, -90.f)),
        Then([this, stream] {
            // The stream was made before the bottle tipped but is started here, when the neck is
            // over the glass.
            stream->resetSystem();
            eng::audio().playEffect(kPourSound, true);
            bubbleParticles->runAction(
                eng::Sequence::create(eng::DelayTime::create(1.f), Then([this] { bubbleParticles->resetSystem(); })));
            // The outer sequence waits 5 s, the same as this fill, so the bottle straightens as
            // the glass becomes full. The two times must be changed together.
            glassFill->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kPourFill, 0.f, 100.f), Then([this, stream] {
                eng::audio().stopAllEffects();
                stream->stopSystem();
                bubbleAirParticles->resetSystem();
                Tool_Complete_Particle(glass->getPosition(), false);
                Random_Vocal();
            })));
        }),
        eng::DelayTime::create(5.f), eng::RotateBy::create(0.3f, 90.f), Then([this] {
            eng::audio().playEffect(kPanelSound);
            glass->setLocalZOrder(0);
            // The glass waits 0.5 s and slides for 0.5 s, while the bottle slides for 0.5 s and
            // waits 0.5 s. Both end a second later, and the trays then enter a cleared table.
            glass->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                                   eng::EaseBackIn::create(eng::MoveBy::create(0.5f, {-kAside, 0.f}))));
        }),
        eng::MoveBy::create(0.5f, {kAside, 0.f}), eng::DelayTime::create(0.5f), Then([this] { EnterIcePlat(); })));
}

// ---- step 7: the tray ---------------------------------------------------------------------------

void ColdDrinksView::ChooseTray() {
    int a = 0;
    for (int i = 1; i <= 3 && a == 0; ++i)
        if (HitTest(trayChoices[i - 1], mainPoint) && IsReady(trayChoices[i - 1])) a = i;
    if (a == 0) return;
    eng::audio().playEffect(kTapSound);
    Hide_Round_Indication();
    chosenPlate = a;
    for (eng::Sprite* choice : trayChoices) {
        choice->setOpacity(kOpacityDone);
        choice->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::EaseBackIn::create(eng::ScaleTo::create(0.3f, 0.f))));
    }
    EnterAfter(chosenTray(), 0.5f, kToolEntrySound, eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.f)));
    waterJug->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                              eng::EaseBackOut::create(eng::MoveTo::create(0.5f, jugHome)), Then([this] {
                                                  CallIndication(7);
                                                  waterJug->setOpacity(kOpacityReady);
                                              })));
}

// ---- step 8: the water --------------------------------------------------------------------------

void ColdDrinksView::DragWaterJug() {
    if (waterJug->getTag() != 1) return;
    if (!FollowFinger(waterJug, {}, kJugDrop)) return;
    Dropped(waterJug);
    PourWater();
}

// The jug tips and goes over the six cubes of the chosen tray, one a second, each growing while it
// waits; then it stands up, leaves to the right and the freezer comes.
void ColdDrinksView::PourWater() {
    waterJug->setRotation(-75.f);
    // The stream is a child of the jug, so +75 cancels the jug's -75 and the water still falls
    // straight down.
    waterStream->setRotation(75.f);
    waterStream->resetSystem();
    eng::audio().playEffect(kPourSound, true);
    std::vector<eng::FiniteTimeAction*> steps;
    // Each cube takes 0.5 s to reach and 0.5 s to grow, so the six take 6 s. The steps are
    // collected in a list because their targets depend on the chosen tray.
    for (int j = 0; j < 6; ++j) {
        const eng::Vec2 p = kWaterPath[chosenPlate - 1][j];
        steps.push_back(eng::MoveTo::create(0.5f, DesignPoint(p.x, p.y)));
        steps.push_back(eng::Spawn::create(
            eng::TargetedAction::create(trayCubes[chosenPlate - 1][j], eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.f))),
            eng::DelayTime::create(0.5f)));
    }
    // Added after the loop, so the sound and water stop when the sixth cube has grown.
    steps.push_back(Then([this] {
        eng::audio().stopAllEffects();
        waterStream->stopSystem();
        Tool_Complete_Particle(chosenTray()->getPosition(), false);
        Random_Vocal();
    }));
    steps.push_back(eng::DelayTime::create(0.5f));
    // Undoes the -75 set at the start, so the jug leaves upright.
    steps.push_back(eng::RotateBy::create(0.3f, 75.f));
    steps.push_back(SoundStep(kPanelSound));
    steps.push_back(eng::EaseBackIn::create(eng::MoveBy::create(0.5f, {kAside, 0.f})));
    steps.push_back(Then([this] { EnterFreezer(); }));
    waterJug->runAction(eng::Sequence::create(steps));
}

void ColdDrinksView::ReleaseWaterJug() {
    if (waterJug->getTag() != 1) return;
    // With hint 0 the jug glides back without the hand showing again.
    SendBack(waterJug, jugHome, 0.5f, 0);
}

// ---- steps 9 and 10: the freezer and the ice ----------------------------------------------------

void ColdDrinksView::DragTray() {
    // The same tray is dragged twice. isIceFrozen, set by FreezOutside, switches the target from
    // the freezer to the glass.
    eng::Sprite* tray = chosenTray();
    if (tray->getTag() != 1) return;
    if (!FollowFinger(tray, {}, isIceFrozen ? kIceDrop : kFreezerDrop)) return;
    Dropped(tray);
    if (isIceFrozen) IceIntoGlass();
    else IntoFreezer();
}

// The tray goes in and the door shuts on it; the button waits for the press.
void ColdDrinksView::IntoFreezer() {
    chosenTray()->runAction(eng::Spawn::create(eng::MoveTo::create(0.5f, DesignPoint(256, 536)), eng::ScaleTo::create(0.5f, 0.5f)));
    // The 0.5 s wait matches the tray's move, so the door does not shut before the tray is inside.
    freezerDoor->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), Then([this] {
        // Lifts the door above the tray, which stays at level 0 and would otherwise not be sure to
        // be covered.
        freezerDoor->setLocalZOrder(2);
        frost->setLocalZOrder(1);
        eng::audio().playEffect(kDoorSound);
        freezerDoor->setTexture("Soda_Freezer_Door_Close.png");
        CallIndication(10);
        isFreezerArmed = true;
    })));
}

// Ten seconds of frost on the door; then the cubes are frozen, the door opens and the freezer goes.
void ColdDrinksView::PressFreezerButton() {
    // A fixed rectangle in the main layer, good for the place where the freezer stands after
    // EnterFreezer. Before scaling it spans 469..519 by 560..606, which takes in the hint ring's
    // spot at (490, 581).
    const eng::Rect button{DesignPoint(469, 560), eng::Size{DesignScaleX(50), DesignScaleY(46)}};
    if (!isFreezerArmed || !button.containsPoint(mainPoint)) return;
    // Cleared at the first press, so another press during the freezing does not start it again.
    isFreezerArmed = false;
    eng::audio().playEffect(kTapSound);
    HideIndication();
    freezerButton->setTexture("Soda_Freezer_Btn_On.png");
    // Runs beside the frost: the mist begins after 2 s, the frost after 0.5 s, and the end of the
    // frost's sequence stops both.
    freezerMist->runAction(eng::Sequence::create(eng::DelayTime::create(2.f), Then([this] { freezerMist->resetSystem(); })));
    frost->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f), Then([] { eng::audio().playEffect("machine.mp3", true); }),
        eng::FadeTo::create(kFreezeTime, 255), Then([this] {
            // Swaps the pictures of the chosen tray's cubes; their nodes stay, and IceIntoGlass
            // hides them one by one.
            for (int j = 1; j <= 6; ++j)
                trayCubes[chosenPlate - 1][j - 1]->setTexture(PictureByPattern("Soda_Use_Plat_%d_FreezIce_%d.png", chosenPlate, j));
            frost->setOpacity(0);
            // Stops the machine's loop before the door, burst and praise sounds, which it would
            // silence too.
            eng::audio().stopAllEffects();
            freezerMist->stopSystem();
            freezerButton->setTexture("Soda_Freezer_Btn_Off.png");
            eng::audio().playEffect(kDoorSound);
            freezerDoor->setTexture("Soda_Freezer_Door_Open.png");
            Tool_Complete_Particle(chosenTray()->getPosition(), false);
            Random_Vocal();
        }),
        eng::DelayTime::create(1.f), Then([this] { FreezOutside(); })));
}

// The tray tips over the glass and the six cubes fly in one after another, each landing with a
// hop and melting away; 4 s later the decoration begins and the tray leaves.
void ColdDrinksView::IceIntoGlass() {
    eng::Sprite* tray = chosenTray();
    // The tilt jumps to 35, turns to 70 on the way to the glass and goes back to 35 before the
    // tray leaves.
    tray->setRotation(35.f);
    tray->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::RotateBy::create(0.5f, 35.f), eng::MoveTo::create(0.5f, DesignPoint(359, 823))), Then([this] {
            const std::string piece = PictureByPattern("Soda_Glass_Ice_Peace_%d.png", chosenPlate);
            // Cube j sets off after 0.5 * j seconds and flies for 0.5 s, so the sixth starts at 3
            // s and lands at 3.5 s, inside the 4 s wait before StartDecoration.
            for (int j = 1; j <= 6; ++j) {
                eng::Sprite* cube = MakeSpriteNode(piece.c_str());
                cube->setPosition(DesignPoint(387, 827));
                cube->setVisible(false);
                mainLayer->addChild(cube);
                eng::Sprite* trayCube = trayCubes[chosenPlate - 1][j - 1];
                // The ice that stays is a child of the glass, so it moves along when
                // StartDecoration shifts the glass; the flying cube belongs to the main layer and
                // is hidden on landing.
                eng::Sprite* landed = glassIce[j - 1];
                cube->runAction(eng::Sequence::create(
                    eng::DelayTime::create(0.5f * static_cast<float>(j)), Then([trayCube] {
                        trayCube->setVisible(false);
                        eng::audio().playEffect(kPanelSound);
                    }),
                    eng::Show::create(), eng::MoveTo::create(0.5f, DesignPoint(441, 467)), Then([landed, piece] {
                        // The lambda holds its own copy of the file name, because the local string
                        // is gone by the time the cube lands.
                        landed->setTexture(piece);
                        landed->setVisible(true);
                        // A jump over no distance is a hop on the spot, 30 high. The fade then
                        // takes 10 s, so the ice is still melting while decorating begins.
                        landed->runAction(eng::Sequence::create(eng::JumpBy::create(0.3f, {0.f, 0.f}, 30.f, 1),
                                                                eng::FadeTo::create(10.f, 0)));
                    }),
                    eng::Hide::create()));
            }
        }),
        eng::DelayTime::create(4.f), Then([this] { StartDecoration(); }), eng::RotateBy::create(0.5f, -35.f),
        eng::MoveBy::create(0.5f, {-kAside, 0.f})));
}

void ColdDrinksView::ReleaseTray() {
    eng::Sprite* tray = chosenTray();
    if (tray->getTag() != 1) return;
    // The two homes must match the places where FreezOutside and EnterFreezer put the tray: (184,
    // 489) at full size when frozen, (526, 395) before.
    if (isIceFrozen) SendBack(tray, DesignPoint(184, 489), 0.3f, 9);
    else SendBack(tray, DesignPoint(526, 395), 0.3f, 8);
}
