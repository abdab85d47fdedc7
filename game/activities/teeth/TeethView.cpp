#include "game/activities/teeth/TeethView.h"

#include <cmath>

#include "engine/action.h"
#include "engine/audio.h"
#include "game/app/eye_blink.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kRubSound = "brush_rub.mp3";
constexpr float kRaise = TeethView::kFaceRaise;
}  // namespace

// The bathroom, in the order the nodes are added after the setting panel. The girl's face pictures
// are raised by 70 (unscaled); the stands carry their brushes and tubes behind them, in their own
// units. Nodes at z 0 draw in this order, each over the ones before it.
const TeethView::Row TeethView::kLayout[] = {
    // slot                              picture                                parent                    z   where                                    scale                  start
    {&TeethView::background,            "teethview_bg.png",                    {},                        0, At(384, 512),                            Uniform(),             Start().Busy(kStartLock)},
    {&TeethView::table,                 "TeethView_TableBS.png",               {},                        2, At(384, -43),                            Uniform(),             {}},
    // The basin's and the stands' x are not scaled, only their y.
    {&TeethView::washbasin,             "teethview_washbasin.png",             {},                        2, At(0, 512).Plus(384, 0).LiftI5(-2.9f),   Uniform(),             {}},
    {&TeethView::eyeWhites,             "teethview_R_White_Part.png",          {},                        0, At(378, 567).Plus(0, kRaise),            Uniform(),             {}},
    {&TeethView::eyeballs,              "teethview_eyeball.png",               {},                        0, At(382, 565).Plus(0, kRaise),            Uniform(),             {}},
    {&TeethView::girl,                  "teethview_char.png",                  {},                        0, At(384, 512).Plus(0, kRaise),            Uniform(),             {}},
    {&TeethView::mouth,                 "teethview_charlips.png",              {},                        0, At(384, 467),                            Uniform(),             Start().Hidden()},
    {&TeethView::openEyes,              "teethview_chareyelash.png",           {},                        0, At(386, 578).Plus(0, kRaise),            Uniform(),             {}},
    {&TeethView::closedEyes,            "teethview_chareyeclose.png",          {},                        0, At(382, 580).Plus(0, kRaise),            Uniform(),             Start().Hidden()},
    {&TeethView::hair,                  "teethview_charhair.png",              {},                        0, At(390, 394).Plus(0, kRaise),            Uniform(),             {}},
    {&TeethView::teethDirt,             "teethview_charlipsdirt.png",          {},                        0, At(384, 475),                            Uniform(),             Start().Hidden()},
    {&TeethView::foamBubbles,           "toothbrushBubbles.plist",             {},                        9, At(390, 470),                            Plain(0.f),            Start().Stopped()},
    // The panels wait 768 off screen and slide in.
    {&TeethView::leftPanel,             "teethview_panel.png",                 {},                        5, At(45, 310).Plus(-768, 0).LiftI5(-2.6f), DesignByCustom(),      {}},
    {&TeethView::rightPanel,            "teethview_panel.png",                 {},                        5, At(730, 310).Plus(768, 0).LiftI5(-2.6f), DesignByCustom(),      Start().FlippedX()},
    // The stands grow in from nothing; they carry their backs, brushes and tubes behind them.
    {&TeethView::brushStand,            "teethview_brushstand.png",            {},                        5, At(0, 355).Plus(55, 0).LiftI5(-2.6f),    Plain(0.f),            {}},
    {&TeethView::brushStandBack,        "teethview_brushstand_back.png",       &TeethView::brushStand,   -1, ParentCentre(),                          Plain(1.f),            {}},
    {&TeethView::brush1,                "teethview_tooth_brush1.png",          &TeethView::brushStand,   -1, Units(135, 130),                         Plain(1.f),            {}},
    {&TeethView::brush2,                "teethview_tooth_brush2.png",          &TeethView::brushStand,   -1, Units(165, 130),                         Plain(1.f),            {}},
    {&TeethView::pasteStand,            "teethview_toothpastestand.png",       {},                        5, At(0, 355).Plus(645, 0).LiftI5(-2.6f),   Plain(0.f),            {}},
    {&TeethView::pasteStandBack,        "teethview_toothpastestand_back.png",  &TeethView::pasteStand,   -1, ParentCentre(4, 4),                      Plain(1.f),            {}},
    {&TeethView::paste1,                "teethview_tooth_paste1.png",          &TeethView::pasteStand,   -1, Units(125, 120),                         Plain(1.f),            {}},
    {&TeethView::paste2,                "teethview_tooth_paste2.png",          &TeethView::pasteStand,   -1, Units(165, 110),                         Plain(1.f),            Start().Rotation(20.f)},
    {&TeethView::movingBrush,           "teethview_movebrush1.png",            {},                       10, Parked(),                                DesignByCustom(),      {}},
    // The paste line on the brush head: a bar filling from the left, empty for now.
    {&TeethView::pasteOnBrush,          "teethview_brushpaste_1.png",          {},                       10, At(457, 455).LiftI5(-1.f),               DesignByCustom(),      Start().Bar({0.f, 0.f}, {1.f, 0.f}, 0.f)},
    {&TeethView::movingTube,            "teethview_tooth_pastemove1.png",      {},                       10, Parked(),                                DesignByCustom(),      {}},
    // Below the mouth, by the basin, pointing down.
    {&TeethView::arrow,                 "common_ArrowIndication.png",          {},                       10, At(384, 467 - 40).LiftI5(-1.f),          DesignByCustom(0.5f, 0.5f), Start().Rotation(180.f).Hidden()},
    {&TeethView::toolCompleteParticles, "ToolCompleteParticle.plist",          {},                       15, Parked(),                                DesignByCustom(),      Start().Stopped()},
    {&TeethView::fullScreenParticles,   "Full_Screen_Particle.plist",          {},                       15, At(384, 512),                            DesignByCustom(),      Start().Stopped()},
};

bool TeethView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::spaTeethBedtime(), true);
    beginFrame(frame);

    BuildLayout<TeethView>(*this, kLayout);
    scheduleOnce([this](float) { Char_EyeBlink(); }, 1.f, "Char_EyeBlink");
    PulseForever(arrow, {DesignScaleX(0.6f), 0.6f * CustomScaleY}, {DesignScaleX(0.5f), 0.5f * CustomScaleY}, 0.5f);
    StartEntry();
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

// The panels slide in from both sides, then the stands grow in on them.
void TeethView::StartEntry() {
    EnterAfter(leftPanel, 1.0f, kPanelSound, eng::MoveBy::create(0.3f, {768.f, 0.f}));
    EnterAfter(rightPanel, 1.3f, kPanelSound, eng::MoveBy::create(0.3f, {-768.f, 0.f}));
    EnterAfter(brushStand, 1.6f, kToolEntrySound,
               eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, DesignScaleX(1.f), CustomScaleY)));
    EnterAfter(pasteStand, 1.9f, kToolEntrySound,
               eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, DesignScaleX(1.f), CustomScaleY)));
}

void TeethView::Char_EyeBlink() { ::Char_EyeBlink(closedEyes, openEyes); }
void TeethView::Char_StopEyeBlink() { ::Char_StopEyeBlink(closedEyes, openEyes); }

// ---- touches -------------------------------------------------------------------------------------

bool TeethView::onTouchesBegan(const eng::Touch& touch) {
    const eng::Vec2 brushStandPoint = brushStand->convertToNodeSpace(touch.getLocation());
    const eng::Vec2 pasteStandPoint = pasteStand->convertToNodeSpace(touch.getLocation());
    if (IsBusy(background) || toolInHand == 1) return true;
    switch (brushState) {
        case 0: TakeBrush(brushStandPoint); break;
        case 1: TakeTube(pasteStandPoint); break;
        case 2: TakePreparedBrush(); break;
        default: break;
    }
    return true;
}

void TeethView::onTouchesMoved(const eng::Touch& touch) {
    // A move to where no finger can be (NaN, infinite, or beyond the float range once in the
    // layer's space) leaves the eyes and the tool where they are: it would otherwise carry the
    // tool there for good, or land it on its target through an overlap test on NaN.
    if (!IsFinitePoint(touchPoint)) return;
    // Keeps the tool in hand above the bottom of the play area.
    if (touchPoint.y < 150.f) touchPoint.y = 150.f;
    // The girl's eyes follow the finger a little (not across a move from such a place).
    const eng::Vec2 fingerMoved = touch.getLocation() - touch.getPreviousLocation();
    if (IsFinitePoint(fingerMoved)) eyeballs->setPosition(eyeballs->getPosition() + fingerMoved * kEyeFollow);
    if (toolInHand != 1) return;
    switch (brushState) {
        case 0: DragBrushToBasin(); break;
        case 1: DragTubeToBrush(); break;
        case 2: BrushTeeth(touch); break;
        default: break;
    }
}

// A tool let go before it reached its target flies back to where it was taken; a brush let go
// while brushing keeps the progress made so far.
void TeethView::onTouchesEnded(const eng::Touch&) {
    eyeballs->setPosition(EyeballsHome());
    if (toolInHand != 1) return;
    toolInHand = 0;
    background->runAction(eng::DelayTime::create(kReleaseLock));
    arrow->setVisible(false);
    switch (brushState) {
        case 0: {
            const int n = brushNumber;
            FlyBack(movingBrush, brushHome, true, [this, n] { standBrush(n)->setVisible(true); });
            break;
        }
        case 1: {
            const int n = pasteNumber;
            FlyBack(movingTube, pasteHome, true, [this, n] { standTube(n)->setVisible(true); });
            break;
        }
        case 2: {
            stopAllActions();  // the rub sound's throttle
            eng::audio().stopEffect(brushingSound);
            foamBubbles->setVisible(false);
            foamBubbles->stopSystem();
            const int n = brushNumber;
            FlyBack(movingBrush, brushHome, false,
                    [this, n] { movingBrush->setTexture(PictureByPattern("teethview_movebrush%d.png", n)); });
            // The paste is still on the brush while the teeth are far from clean.
            if (teethDirt->getOpacity() > 99) pasteOnBrush->setVisible(true);
            break;
        }
        default: break;
    }
}

// ---- step 0: choose a brush ----------------------------------------------------------------------

bool TeethView::TakeBrush(eng::Vec2 standPoint) {
    int n = 0;
    if (HitTest(brush1, standPoint) && IsReady(brush1)) n = 1;
    else if (HitTest(brush2, standPoint) && IsReady(brush2)) n = 2;
    if (n == 0) return false;

    eng::audio().playEffect(kTapSound);
    standBrush(n)->setVisible(false);
    movingBrush->setTexture(PictureByPattern("teethview_movebrush%d.png", n));
    movingBrush->setPosition(touchPoint);
    brushHome = touchPoint;
    brushNumber = n;
    toolInHand = 1;
    movingBrush->setPosition(touchPoint + DesignPoint(130.f, 5.f));
    ShowArrowAt(BelowMouth());
    return true;
}

void TeethView::DragBrushToBasin() {
    movingBrush->setPosition(touchPoint + DesignPoint(130.f, 5.f));
    if (PointRect(movingBrush, 30.f).intersectsRect(arrow->getBoundingBox())) LayBrushDown();
}

// The brush lies by the basin; the arrow moves over the paste stand.
void TeethView::LayBrushDown() {
    toolInHand = 0;
    brushState = 1;
    arrow->setVisible(false);
    movingBrush->setPosition(DesignScaleX(220.f) + 130.f, DesignScaleY(420.f) + 5.f - static_cast<float>(I5_Height));
    brush1->setOpacity(kOpacityDone);
    brush2->setOpacity(kOpacityDone);
    ToolCompleteBurst(toolCompleteParticles, arrow->getPosition());
    ShowArrowAt({DesignScaleX(700.f), DesignScaleY(505.f) - 2.6f * static_cast<float>(I5_Height)});
}

// ---- step 1: paste on the brush ------------------------------------------------------------------

bool TeethView::TakeTube(eng::Vec2 standPoint) {
    int n = 0;
    if (HitTest(paste1, standPoint) && IsReady(paste1)) n = 1;
    else if (HitTest(paste2, standPoint) && IsReady(paste2)) n = 2;
    if (n == 0) return false;

    eng::audio().playEffect(kTapSound);
    standTube(n)->setVisible(false);
    movingTube->setTexture(PictureByPattern("teethview_tooth_pastemove%d.png", n));
    movingTube->setPosition(touchPoint);
    pasteHome = touchPoint;
    pasteNumber = n;
    toolInHand = 1;
    movingTube->setPosition(touchPoint + DesignPoint(-100.f, 15.f));
    arrow->setVisible(false);
    ShowArrowAt(pasteOnBrush->getPosition() + eng::Vec2{0.f, DesignScaleY(15.f)});
    return true;
}

// The tube's nozzle (left end) is what must reach the arrow over the brush head.
void TeethView::DragTubeToBrush() {
    movingTube->setPosition(touchPoint + DesignPoint(-100.f, 15.f));
    if (PointRect(movingTube, 30.f, {-90.f, 15.f}).intersectsRect(arrow->getBoundingBox())) SqueezePaste();
}

// The tube slides along the brush head for 2 s while the paste line fills from the left, then goes
// back to its stand.
void TeethView::SqueezePaste() {
    toolInHand = 0;
    brushState = 2;
    arrow->setVisible(false);
    paste1->setOpacity(kOpacityDone);
    paste2->setOpacity(kOpacityDone);

    const float i5 = static_cast<float>(I5_Height);
    const int n = pasteNumber;
    movingTube->runAction(eng::Sequence::create(
        eng::Place::create({DesignScaleX(662.f) - 100.f, DesignScaleY(430.f) + 15.f - i5}),
        eng::MoveTo::create(kPasteFill, {DesignScaleX(723.f) - 100.f, DesignScaleY(435.f) + 15.f - i5}),
        eng::DelayTime::create(0.2f), eng::MoveTo::create(kToolReturn, pasteHome), eng::Place::create(kParkedPosition),
        Then([this, n] {
            standTube(n)->setVisible(true);
            ShowArrowAt({mouth->getPositionX() - DesignScaleX(30.f),
                         mouth->getPositionY() - DesignScaleY(20.f) - static_cast<float>(I5_Height)});
        })));

    pasteOnBrush->setTexture(PictureByPattern("teethview_brushpaste_%d.png", n));
    pasteOnBrush->setVisible(true);
    pasteOnBrush->setPercentage(0.f);
    pasteOnBrush->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kPasteFill, 0.f, 100.f),
                                                  Then([this] { PasteOnBrush(); })));
}

// The paste is on: the girl opens her mouth and shows her dirty teeth.
void TeethView::PasteOnBrush() {
    mouth->setVisible(true);
    teethDirt->setVisible(true);
    teethDirt->setOpacity(255);
    ToolCompleteBurst(toolCompleteParticles, arrow->getPosition());
}

// ---- step 2: brush the teeth ---------------------------------------------------------------------

// The laid brush is ready only once the paste line is full, and not while it is on its way back and
// into the parking place after a clean-up (the scene resets at the end of that flight).
bool TeethView::TakePreparedBrush() {
    if (IsBusy(pasteOnBrush) || IsBusy(movingBrush)) return false;
    if (!HitTest(movingBrush, touchPoint)) return false;

    eng::audio().playEffect(kTapSound);
    brushHome = movingBrush->getPosition();
    movingBrush->setTexture(PictureByPattern("teethview_movebrush%d_1.png", brushNumber));
    toolInHand = 1;
    movingBrush->setPosition(touchPoint + DesignPoint(130.f, 5.f));
    arrow->setVisible(false);
    pasteOnBrush->setVisible(false);
    ShowArrowAt({mouth->getPositionX(), mouth->getPositionY() + DesignScaleY(30.f)});
    foamBubbles->setVisible(true);
    foamBubbles->resetSystem();
    return true;
}

// Each move of the brush head over the teeth takes a little dirt off and adds a little foam; the
// rub sound plays at most once per 2.43 s (the delay on the scene layer is its throttle).
void TeethView::BrushTeeth(const eng::Touch& touch) {
    movingBrush->setPosition(touchPoint + DesignPoint(120.f, 5.f));
    if (!PointRect(movingBrush, 30.f, {120.f, 5.f}).intersectsRect(teethDirt->getBoundingBox()) ||
        teethDirt->getOpacity() == 0)
        return;

    arrow->setVisible(false);
    if (const int played = PlayThrottled(this, kRubSound, kRubThrottle)) brushingSound = played;
    // The whole part of the opacity minus 0.1: one step down.
    teethDirt->setOpacity(static_cast<uint8_t>(static_cast<float>(teethDirt->getOpacity()) - 0.1f));
    foamBubbles->setScale(foamBubbles->getScale() + kFoamGrowth);
    if (teethDirt->getOpacity() > 1) return;
    TeethClean(touch);
}

// 254 moves on the teeth make them clean: the brush is put back, and after a short pause the scene
// is ready for another brushing.
void TeethView::TeethClean(const eng::Touch& touch) {
    mouth->setVisible(false);
    teethDirt->setOpacity(0);
    ToolCompleteBurst(toolCompleteParticles, teethDirt->getPosition());
    onTouchesEnded(touch);
    movingBrush->runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::MoveTo::create(kToolReturn, brushHome),
                                                 eng::Place::create(kParkedPosition),
                                                 Then([this] { ResetForNextBrushing(); })));
}

void TeethView::ResetForNextBrushing() {
    brushState = 0;
    standBrush(brushNumber)->setVisible(true);
    for (eng::Sprite* tool : {brush1, brush2, paste1, paste2}) tool->setOpacity(kOpacityReady);
    foamBubbles->setScale(0.f);
    RewardOnce();
}

// Only the first clean-up of the scene is rewarded; the background's opacity records it.
void TeethView::RewardOnce() {
    if (!IsReady(background)) return;
    background->setOpacity(kOpacityDone);
    LevelRateCount += 1;
    fullScreenParticles->resetSystem();
    eng::audio().playEffect(kRewardSound);
    if (settingPanel) settingPanel->OpenSettingPanel();
}

// ---- small pieces --------------------------------------------------------------------------------

void TeethView::ShowArrowAt(eng::Vec2 p) {
    arrow->setPosition(p);
    arrow->setVisible(true);
}

// Below the mouth, by the basin: where the brush is laid down.
eng::Vec2 TeethView::BelowMouth() const {
    return {mouth->getPositionX(), mouth->getPositionY() - DesignScaleY(40.f) - static_cast<float>(I5_Height)};
}

eng::Vec2 TeethView::EyeballsHome() const { return DesignPoint(382.f, 565.f) + eng::Vec2{0.f, faceRaise}; }

void TeethView::FlyBack(eng::Node* tool, eng::Vec2 home, bool park, std::function<void()> then) {
    std::vector<eng::FiniteTimeAction*> steps{eng::MoveTo::create(kToolReturn, home)};
    if (park) steps.push_back(eng::Place::create(kParkedPosition));
    steps.push_back(Then(std::move(then)));
    tool->runAction(eng::Sequence::create(steps));
}
