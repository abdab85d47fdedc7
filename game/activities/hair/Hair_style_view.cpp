// The styling scene's inventory and its tools: building the scene for the chosen style, the comb's
// and the spray's entries, pick-ups, strokes and returns, the back button, and the spray's finish.
// The styling steps of the four styles live in Hair_style_steps.cpp.
#include "game/activities/hair/Hair_style_view.h"

#include <algorithm>
#include <span>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kPiecePattern = "hv_hair_3_%d.png";
constexpr float kSlide = 0.4f;          // the tools sliding in and out
constexpr float kSlideEase = 0.5f;      // ease-out rate of those slides
constexpr float kReturn = 0.5f;         // a tool let go flying back to its place
constexpr float kPickUpFade = 0.2f;     // each half of the flash of a tool taken
constexpr float kPressHalf = 0.15f;
constexpr float kPointerPulse = 1.f;    // each way
// Where the comb is held: its centre this far from the finger (unscaled); the spray 60 above it.
constexpr eng::Vec2 kCombGrip{-33.f, 60.f};
constexpr float kSprayGrip = 60.f;

using View = Hair_style_view;
using Hair = Hair_style_view::Hair;

// Style 3's six pieces ("hv_hair_3_%d.png" with 7 to 12): added hidden at z 3, then placed and
// re-ordered in this order.
struct PieceRow {
    int picture;
    eng::Vec2 at;  // design
    int z;
};
constexpr PieceRow kPieces[Hair_style_view::kPieceCount] = {
    {7, {383, 448}, 3}, {8, {383, 457}, 4}, {9, {368, 461}, 3}, {10, {380, 450}, 4}, {11, {368, 458}, 2}, {12, {410, 468}, 2},
};
constexpr int kPieceAddedZ = 3;
}  // namespace

// The salon, in the order the nodes are added after the setting panel; the girl, her cut part and
// the hair layers of the style come between the hair layer and the comb.
const Hair_style_view::Row Hair_style_view::kLayout[] = {
    // slot                    picture             parent  z   where                       scale       start
    {&View::background,       "hv_bg.png",        {},      0, At(384, 512),               Uniform(),  Start().Busy(kStartLock)},
    {&View::backButton,       "Setting_next.png", {},      0, At(70, 950).LiftI5(2.6f),   Uniform(),  Start().FlippedX()},
    {&View::hairLayer,        nullptr,            {},     10, Units(0, 0),                Plain(1.f), {}},
};
// Styles 1 and 2, then styles 3 and 4.
const Hair_style_view::Row Hair_style_view::kGirlRows[2] = {
    {&View::girl,             "Hdv_Character.png", &View::hairLayer, 0, At(383.499f, 502),   Uniform(), {}},
    {&View::girl,             "hv_character.png",  &View::hairLayer, 0, At(378, 336),        Uniform(), {}},
};
const Hair_style_view::Row Hair_style_view::kCutPartRows[2] = {
    {&View::cutPart,          "HV_Char_CutPart.png",  &View::hairLayer, 0, At(380, 0).Plus(0, -108), AxisScaled(), {}},
    {&View::cutPart,          "HDV_Char_CutPart.png", &View::hairLayer, 0, At(378, 0).Plus(0, -181), AxisScaled(), {}},
};
// The tools wait 1024 right of their resting place (669, 315); the pointers are hidden until the
// comb is taken; the stars wait parked.
const Hair_style_view::Row Hair_style_view::kTools[] = {
    {&View::comb,                "hv_comb.png",                &View::hairLayer, 10, At(kToolX, kToolY).Plus(kToolAway, 0), Uniform(),    {}},
    {&View::spray,               "hv_spray.png",               &View::hairLayer, 20, At(kToolX, kToolY).Plus(kToolAway, 0), Uniform(),    {}},
    // At the spray's nozzle, in the spray's own units.
    {&View::sprayMist,           "spraying.plist",             &View::spray,      1, Units(40, 282),                       Plain(1.f),   Start().Stopped()},
    {&View::pointer,             "HS_Arrow_2.png",             &View::hairLayer, 20, At(373, 670),                         Uniform(),    Start().Anchor(0.5f, 0.85f).Hidden()},
    {&View::secondPointer,       "HS_Arrow_3.png",             &View::hairLayer, 20, At(373, 670),                         Uniform(),    Start().Anchor(0.5f, 0.85f).Hidden()},
    {&View::stars,               "effect_star.plist",          &View::hairLayer,  5, Parked(),                             AxisScaled(), Start().Stopped()},
    {&View::completionParticles, "Full_Screen_Particle.plist", {},              100, At(384, 512),                         Uniform(),    Start().Stopped()},
};

// The hair layers of each style, base first, all children of the hair layer at z 0 and scaled to the
// uniform design scale. The overlays of styles 1 and 2 start invisible (opacity 0); style 1's
// strands hang from their top-right corners, turned up to the left.
const Hair_style_view::HairRow Hair_style_view::kHairLayers[] = {
    // style  slot            picture                 parent            z  where                         scale      start
    {1, {&View::baseHair, "Hdv_Char2Hair1.png",   &View::hairLayer, 0, At(385.499f, 467),           Uniform(), {}}},
    {1, {&View::hairL2,   "Hdv_Char2Hair7.png",   &View::hairLayer, 0, At(339.499f, 875.5f),        Uniform(), Start().Anchor(1, 1).Rotation(-30).Opacity(0)}},
    {1, {&View::hairL3,   "Hdv_Char2Hair8.png",   &View::hairLayer, 0, At(364.499f, 865.5f),        Uniform(), Start().Anchor(1, 1).Rotation(-15).Opacity(0)}},
    {1, {&View::hairL4,   "Hdv_Char2Hair9.png",   &View::hairLayer, 0, At(371.999f, 847),           Uniform(), Start().Anchor(1, 1).Opacity(0)}},
    {1, {&View::hairL5,   "Hdv_Char2Hair10.png",  &View::hairLayer, 0, At(372.999f, 584.5f),        Uniform(), Start().Opacity(0)}},
    {2, {&View::baseHair, "Hdv_Char5Hair1.png",   &View::hairLayer, 0, At(381.999f, 499.5f),        Uniform(), {}}},
    {2, {&View::hairL2,   "Hdv_Char5Hair3.png",   &View::hairLayer, 0, At(346.499f, 848),           Uniform(), Start().Opacity(0)}},
    {2, {&View::hairL3,   "Hdv_Char5Hair7.png",   &View::hairLayer, 0, At(384.499f, 662.5f),        Uniform(), Start().Opacity(0)}},
    {2, {&View::hairL4,   "Hdv_Char5Hair10.png",  &View::hairLayer, 0, At(424.999f, 580.5f),        Uniform(), Start().Opacity(0)}},
    {2, {&View::hairL5,   "Hdv_Char5Hair8.png",   &View::hairLayer, 0, At(475.999f, 669),           Uniform(), Start().Opacity(0)}},
    {3, {&View::baseHair, "hv_hair_3_1.png",      &View::hairLayer, 0, At(384, 463).Plus(-10, 0),   Uniform(), {}}},
    {3, {&View::hairL2,   "hv_hair_3_2.png",      &View::hairLayer, 0, At(375, 463).Plus(10, 0),    Uniform(), {}}},
    {3, {&View::hairL3,   "hv_hair_3_13.png",     &View::hairLayer, 0, At(375, 463),                Uniform(), {}}},
    {4, {&View::baseHair, "hv_hair_4_1.png",      &View::hairLayer, 0, At(355, 470),                Uniform(), {}}},
};

eng::Sprite* Hair_style_view::getHair(Hair role) const {
    switch (role) {
        case Hair::Base: return baseHair;
        case Hair::L2: return hairL2;
        case Hair::L3: return hairL3;
        case Hair::L4: return hairL4;
        case Hair::L5: return hairL5;
    }
    return nullptr;
}

// ---- construction --------------------------------------------------------------------------------

bool Hair_style_view::init() {
    // A number the chooser never stores styles its first card rather than reading missing layers.
    style = which_hairstyle >= 1 && which_hairstyle <= kStyleCount ? which_hairstyle : 1;
    strokeThreshold = kStrokeThreshold;
    stage = 1;
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::hairStyling(), false);
    beginFrame(frame);

    BuildLayout<View>(*this, kLayout);
    BuildHair();
    BuildLayout<View>(*this, kTools);
    const eng::Vec2 rest{DesignScaleX(1.f), DesignScaleY(1.f)};
    for (eng::Sprite* arrow : {pointer, secondPointer})
        PulseForever(arrow, {rest.x, 0.95f * rest.y}, rest, kPointerPulse);
    StartCombEntry();
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

// The girl, her cut part (on every device, since launch sets isIphone5) and the style's hair.
void Hair_style_view::BuildHair() {
    const size_t look = style <= 2 ? 0 : 1;
    BuildLayout<View>(*this, std::span(&kGirlRows[look], 1));
    if (isIphone5) BuildLayout<View>(*this, std::span(&kCutPartRows[look], 1));
    for (const HairRow& r : kHairLayers)
        if (r.style == style) BuildLayout<View>(*this, std::span(&r.row, 1));
    if (style == 3) BuildStyleThreePieces();
}

void Hair_style_view::BuildStyleThreePieces() {
    const std::vector<std::string> pictures = PicturesByPattern(kPiecePattern, kPieces[0].picture, kPieces[kPieceCount - 1].picture);
    for (int n = 0; n < kPieceCount; ++n) {
        pieces[n] = eng::Sprite::create(pictures[static_cast<size_t>(n)]);
        ApplyRow(pieces[n], hairLayer, kPieceAddedZ, Units(0, 0), Uniform(), Start().Hidden());
    }
    for (int n = 0; n < kPieceCount; ++n) {
        pieces[n]->setPosition(DesignPoint(kPieces[n].at.x, kPieces[n].at.y));
        pieces[n]->setLocalZOrder(kPieces[n].z);
    }
}

// The comb slides in at once with its sound, then pulses while it waits.
void Hair_style_view::StartCombEntry() { SlideIn(comb); }

// ---- touches -------------------------------------------------------------------------------------

bool Hair_style_view::onTouchesBegan(const eng::Touch&) {
    if (IsBusy(background)) return true;
    if (!TakeComb() && !TakeSpray()) PressBack();
    return true;
}

void Hair_style_view::onTouchesMoved(const eng::Touch& touch) {
    // A move to where no finger can be would carry the tool there for good.
    if (!IsFinitePoint(touchPoint)) return;
    touchPoint.y = std::max(touchPoint.y, kMinTouchY);
    if (IsBusy(background) || !toolInHand) return;
    if (heldTool == 2) SprayStroke();
    else if (heldTool == 1) CombStroke(touch);
}

void Hair_style_view::onTouchesEnded(const eng::Touch&) {
    if (!toolInHand) return;
    if (heldTool == 1) ReleaseComb();
    else if (heldTool == 2) ReleaseSpray();
}

// ---- the comb ------------------------------------------------------------------------------------

// The comb is taken while no tool is in hand, until its work is done; it flashes and follows the
// finger, and the pointer shows where to comb.
bool Hair_style_view::TakeComb() {
    if (!HitTest(comb, touchPoint) || toolInHand || comb->getOpacity() < kCombDone || combDone) return false;
    heldTool = 1;
    eng::audio().playEffect(kButtonSound);
    pointer->setVisible(true);
    if (style == 3) PlaceStyleThreePointers();
    toolInHand = 1;
    comb->stopAllActions();
    comb->setScale(UniformDesignScale());
    comb->runAction(eng::Sequence::create(eng::FadeTo::create(kPickUpFade, kOpacityDimmed), eng::FadeTo::create(kPickUpFade, kOpacityReady)));
    comb->setPosition(touchPoint + kCombGrip);
    return true;
}

// Each move with the comb over the pointer is a stroke (the pointers hide meanwhile); the comb
// sound plays at most once per 0.48 s; 50 strokes, counted across releases, make the next step.
void Hair_style_view::CombStroke(const eng::Touch& touch) {
    comb->setPosition(touchPoint + kCombGrip);
    if (!comb->getBoundingBox().intersectsRect(pointer->getBoundingBox())) return;
    pointer->setVisible(false);
    secondPointer->setVisible(false);
    strokeCount += 1;
    PlayThrottled(this, kCombSound, kCombThrottle, &effectId);
    if (strokeCount < strokeThreshold) return;
    strokeCount = 0;
    NextStep(touch);
}

void Hair_style_view::ReleaseComb() {
    secondPointer->setVisible(false);
    pointer->setVisible(false);
    toolInHand = 0;
    ReturnToPlace(comb);
}

// ---- the spray -----------------------------------------------------------------------------------

// Once the spray has come in (at 255) it is taken: its mist starts and it is marked in use (254).
bool Hair_style_view::TakeSpray() {
    if (!HitTest(spray, touchPoint) || toolInHand || !IsReady(spray)) return false;
    sprayMist->setVisible(true);
    sprayMist->resetSystem();
    spray->setOpacity(kOpacityDone);
    heldTool = 2;
    eng::audio().playEffect(kButtonSound);
    toolInHand = 1;
    spray->stopAllActions();
    spray->setScale(UniformDesignScale());
    spray->runAction(
        eng::Sequence::create(eng::FadeTo::create(kPickUpFade, kOpacityDimmed), eng::FadeTo::create(kPickUpFade, kOpacityDone)));
    return true;
}

// The spray sound plays at most once per 0.5 s wherever the spray is; moves with it over the
// pointer count, and the hundredth finishes the hairdo.
void Hair_style_view::SprayStroke() {
    spray->setPosition(touchPoint.x, touchPoint.y + kSprayGrip);
    PlayThrottled(this, kSpraySound, kSprayThrottle, &effectId);
    if (!spray->getBoundingBox().intersectsRect(pointer->getBoundingBox())) return;
    sprayCount += 1;
    if (sprayCount != kSprayStrokes) return;
    toolInHand = 0;
    sprayCount = kSprayFinished;
    if (settingPanel) settingPanel->play_vocal();
    ToolCompleteBurst(stars, DesignPoint(375.f, 566.f));
    spray->setOpacity(kOpacityDone);
    sprayMist->setVisible(false);
    spray_exit();
}

void Hair_style_view::ReleaseSpray() {
    sprayMist->setVisible(false);
    toolInHand = 0;
    ReturnToPlace(spray);
}

void Hair_style_view::spray_come() { SlideIn(spray); }

// The spray comes back to its place, pauses, leaves to the right, and half a second later the
// activity is complete.
void Hair_style_view::spray_exit() {
    spray->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(kSlide, ToolHome()), kSlideEase), SoundStep(kToolEntrySound)),
        eng::DelayTime::create(0.3f), eng::MoveTo::create(kSlide, ToolHome() + eng::Vec2{kToolAway, 0.f}),
        eng::DelayTime::create(0.5f), Then([this] { view_done(); })));
}

// Counted once per visit from the level map, whichever styles are finished in it.
void Hair_style_view::view_done() {
    if (HairInt == 0) {
        HairInt = 1;
        LevelRateCount += 1;
    }
    completionParticles->resetSystem();
    eng::audio().playEffect(kRewardSound);
}

// ---- the back button -----------------------------------------------------------------------------

bool Hair_style_view::PressBack() {
    if (!HitTest(backButton, touchPoint)) return false;
    eng::audio().playEffect(kButtonSound);
    eng::eventDispatcher().setEnabled(false);
    unscheduleAllCallbacks();
    backButton->runAction(
        PressAnimation(kPressHalf, UniformScalePair(), {Then([] { goToScene<Hair_style_selection>(); })}));
    return true;
}

// ---- small pieces --------------------------------------------------------------------------------

eng::Vec2 Hair_style_view::ToolHome() const { return DesignPoint(kToolX, kToolY); }

// A waiting tool pulses for ever: to 1.1 x the uniform design scale in 0.4 s, back in 0.6 s.
// A tool slides in from the right with its sound, at once, then pulses while it waits.
void Hair_style_view::SlideIn(eng::Sprite* tool) {
    tool->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::EaseOut::create(eng::MoveTo::create(kSlide, tool->getPosition() - eng::Vec2{kToolAway, 0.f}), kSlideEase),
                           SoundStep(kToolEntrySound)),
        ToolPulse()));
}

// A tool let go flies back to its place, is ready again (255) and pulses.
void Hair_style_view::ReturnToPlace(eng::Sprite* tool) {
    tool->runAction(eng::Sequence::create(eng::MoveTo::create(kReturn, ToolHome()), Then([this, tool] {
                                              tool->setOpacity(kOpacityReady);
                                              toolInHand = 0;
                                          }),
                                          ToolPulse()));
}

eng::FiniteTimeAction* Hair_style_view::ToolPulse() const {
    const float u = UniformDesignScale();
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.4f, 1.1f * u), eng::ScaleTo::create(0.6f, u)));
}
