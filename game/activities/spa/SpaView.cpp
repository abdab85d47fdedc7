// The spa's scene: its node tree, the entry, the panel's pages and the protocol every tool follows
// (taken from its slot, following the finger, let go, finished, the next one lit). What each tool
// does while it is dragged lives in the tool files next door.
#include "game/activities/spa/SpaView.h"
#include "game/activities/spa/spa_shared.h"

#include <cmath>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "game/app/eye_blink.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr const char* kShowerSound = "Shower.mp3";
constexpr const char* kSteamSound = "spa_steam machine.mp3";
constexpr const char* kPowderSound = "Powder sponge.mp3";
constexpr const char* kMarkerPicture = "ClosePopupButton.png";

// The places on the girl's face that the soap, the mask brush, the steamer and the powder puff
// treat one by one; the water drops hang there too.
constexpr Spot kFacePoints[16] = {At(393, 770), At(511, 782), At(558, 736), At(456, 747), At(490, 698), At(496, 605),
                                   At(335, 562), At(402, 541), At(353, 500), At(394, 447), At(469, 392), At(548, 403),
                                   At(591, 448), At(580, 549), At(650, 551), At(620, 497)};
// Where the comb must pass: round the top of her head, then down her long hair on the left.
constexpr Spot kHairMarkers[8] = {At(277, 733), At(310, 827), At(374, 902), At(503, 943),
                                   At(612, 911), At(650, 822), At(354, 402), At(309, 337)};
constexpr Spot kPimples[4] = {At(491, 745), At(360, 537), At(628, 505), At(490, 387)};
constexpr Spot kEyebrowHairs[10] = {At(542, 678), At(556, 686), At(578, 695), At(606, 702), At(642, 694),
                                     At(437, 683), At(423, 688), At(400, 695), At(372, 700), At(336, 693)};
constexpr Spot kDarkCircles[2] = {At(398, 623), At(590, 620)};
constexpr Spot kEyePatches[2] = {At(385, 625), At(590, 625)};

// Each hair arrow hovers 50 (unscaled) over its hair marker.
constexpr std::array<Spot, 8> HairArrowPlaces() {
    std::array<Spot, 8> out{};
    for (size_t k = 0; k < out.size(); ++k) out[k] = kHairMarkers[k].Plus(0.f, 50.f);
    return out;
}
constexpr std::array<Spot, 8> kHairArrows = HairArrowPlaces();

// The water drops' drip: drop k waits d after fading in, then runs down by f in 5 s.
struct DripRow {
    float wait;
    float fall;
};
constexpr DripRow Drip(int k) {
    if (k <= 5) return {static_cast<float>(k) * 0.1f, 30.f};
    if (k <= 10) return {static_cast<float>(k) * 0.1f, 20.f};
    return {static_cast<float>(k) * 0.15f, 20.f};
}

// The pages of the panel: which slots grow in (with their place k in the row, which also sets
// the way the slot grows in mirrored), and the page arrows' opacities (-1 leaves one as it is).
struct PageSlot {
    int tool;
    int k;
};
struct PageRow {
    int previousArrow;
    int nextArrow;
    std::array<PageSlot, 5> slots;  // tool 0 ends the row
};
constexpr PageRow kPages[3] = {
    {150, -1, {{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}}},
    {255, 255, {{{6, 1}, {8, 3}, {9, 4}, {10, 5}, {11, 6}}}},
    {-1, 150, {{{12, 1}, {13, 2}, {14, 3}, {15, 4}, {0, 0}}}},
};

}  // namespace


// The tools by number: slot picture and place in the panel layer, moving picture, where the
// tool is held from the finger when taken and while dragged, and what taking it starts. Slots 12
// to 15 have an unscaled lift added to their scaled y; slot 15 lies over slot 14.
using SA = SpaView::StartAction;
const SpaView::ToolRow SpaView::kTools[kToolCount] = {
    // slot picture               slot place                moving picture         grip       dragged    start
    {"spaview_paneltool1.png",  At(133, 757),             "spa_movetool_1.png",  {-50, 70}, {-50, 70}, SA::HairArrows},
    {"spaview_paneltool2.png",  At(133, 624),             "spa_movetool_2.png",  {-15, 60}, {-15, 60}, SA::CloseEyes},
    {"spaview_paneltool3.png",  At(133, 484),             "spa_movetool_3.png",  {-45, 90}, {-45, 90}, SA::Shower},
    {"spaview_paneltool4.png",  At(133, 356),             "spa_movetool_4.png",  {0, 60},   {0, 60},   SA::CloseEyes},
    {"spaview_paneltool5.png",  At(125, 226),             "spa_movetool_5.png",  {90, 40},  {90, 40},  SA::None},
    {"spaview_paneltool6.png",  At(140, 750),             "spa_movetool_6.png",  {100, 25}, {100, 25}, SA::None},
    {nullptr,                   At(0, 0),                 nullptr,               {0, 0},    {0, 0},    SA::None},
    {"spaview_paneltool8.png",  At(133, 630),             "spa_movetool_8.png",  {10, 60},  {10, 60},  SA::None},
    {"spaview_paneltool9.png",  At(133, 480),             "spa_movetool_9.png",  {-35, 60}, {-35, 60}, SA::CloseEyes},
    {"spaview_paneltool10.png", At(133, 357),             "spa_movetool_10.png", {0, 70},   {0, 70},   SA::CloseEyes},
    {"spaview_paneltool3.png",  At(125, 230),             "spa_movetool_3.png",  {-45, 90}, {-45, 90}, SA::Shower},
    {"spaview_paneltool12.png", At(0, 680).Plus(133, 40), "spa_movetool_12.png", {15, 70},  {15, 60},  SA::None},
    {"spaview_paneltool13.png", At(0, 480).Plus(133, 30), "spa_movetool_13.png", {0, 100},  {0, 100},  SA::Steam},
    {"spaview_paneltool14.png", At(0, 255).Plus(133, 35), nullptr,               {0, 0},    {0, 0},    SA::None},
    {"spaview_paneltool15.png", At(0, 255).Plus(133, 35), "spa_movetool_15.png", {0, 60},   {0, 60},   SA::Powder},
};

// The panel: it waits 5000 to the left and slides in; the glass on it stays at scale 0 until a
// juice is made.
const SpaView::Row SpaView::kPanelLayout[] = {
    // slot                          picture                     parent                 z  where              scale             start
    {&SpaView::background,          "spa_bg.png",               {},                    0, At(384, 512),      Uniform(),        Start().Busy(kStartLock)},
    {&SpaView::panelLayer,          nullptr,                    {},                    5, Units(-5000, 0),   Plain(1.f),       {}},
    {&SpaView::panelPicture,        "spa_panel.png",            &SpaView::panelLayer,  0, At(130, 495),      DesignByCustom(), {}},
    {&SpaView::nextPageArrow,       "Sv_Next.png",              &SpaView::panelLayer,  0, At(130, 140),      Uniform(),        Start().Rotation(90.f)},
    {&SpaView::previousPageArrow,   "Sv_Next.png",              &SpaView::panelLayer,  0, At(130, 850),      Uniform(),        Start().Rotation(90.f).FlippedX().Opacity(kOpacityDimmed)},
};

// The juice panel and the glass, then the girl, in the order they are added after the slots.
const SpaView::Row SpaView::kCharacterLayout[] = {
    // slot                          picture                     parent                     z  where              scale             start
    {&SpaView::juicePanel,          "spa_Juice_panel_1.png",    &SpaView::panelLayer,      0, At(133, 495),      Plain(0.f),       {}},
    {&SpaView::glassLayer,          nullptr,                    &SpaView::panelLayer,      1, Units(0, 0),       Plain(0.f),       {}},
    {&SpaView::glassPicture1,       "spa_popup_juice_1_1.png",  &SpaView::glassLayer,      0, At(133, 495),      Uniform(),        {}},
    // The juice in the glass: a bar filling from the bottom, full.
    {&SpaView::juiceLevel,          "spa_popup_juice_1_2.png",  &SpaView::glassLayer,      0, At(133, 495),      Plain(1.f),       Start().Bar({1.f, 0.f}, {0.f, 1.f}, 100.f)},
    {&SpaView::glassPicture3,       "spa_popup_juice_1_3.png",  &SpaView::glassLayer,      1, At(133, 495),      Uniform(),        {}},
    {&SpaView::glassPicture4,       "spa_popup_juice_1_4.png",  &SpaView::glassLayer,      0, At(133, 495),      Uniform(),        {}},
    {&SpaView::characterLayer,      nullptr,                    {},                        0, Units(0, 0),       Plain(1.f),       {}},
    {&SpaView::girlBack,            "spa_char_Back.png",        &SpaView::characterLayer,  1, At(481, -282),     Uniform(),        {}},
    {&SpaView::girl,                "spa_char.png",             &SpaView::characterLayer,  1, At(487, 405),      Uniform(),        {}},
    {&SpaView::openEyes,            "spa_chareyelash.png",      &SpaView::characterLayer,  2, At(492, 633),      Uniform(),        {}},
    {&SpaView::closedEyes,          "spa_chareyeclose.png",     &SpaView::characterLayer,  3, At(490, 630),      Uniform(),        Start().Hidden()},
    {&SpaView::hair,                "spa_charhair.png",         &SpaView::characterLayer,  4, At(492, 817),      Uniform(),        {}},
    {&SpaView::backHair,            "spa_charhair_back.png",    &SpaView::characterLayer,  0, At(412, 370),      Uniform(),        {}},
    {&SpaView::dirtyHair,           "spa_charhair_dirty.png",   &SpaView::characterLayer,  4, At(490, 653),      Uniform(),        {}},
    {&SpaView::noseDust,            "spa_Nose_Dust.png",        &SpaView::characterLayer,  1, At(490, 537),      Uniform(),        {}},
    {&SpaView::faceDirt,            "spa_facedirt.png",         &SpaView::characterLayer,  1, At(490, 570),      Uniform(),        {}},
    {&SpaView::mask1,               "spa_charmask_1.png",       &SpaView::characterLayer,  3, At(522, 610),      Uniform(),        Start().Opacity(0)},
    {&SpaView::mask2,               "spa_charmask_2.png",       &SpaView::characterLayer,  3, At(493, 596),      Uniform(),        Start().Opacity(0)},
};

// The invisible probes that carry the tools' hit areas, the emitters (all parked and stopped but
// the full-screen one) and the hint arrow.
const SpaView::Row SpaView::kToolLayout[] = {
    // slot                          picture                         parent  z      where          scale                       start
    {&SpaView::toolProbe,           kMarkerPicture,                 {},     -1000, Parked(),      Uniform(0.3f),              {}},
    {&SpaView::hairParticles,       "hairBlondCutting.plist",       {},     4,     Parked(),      Plain(1.f),                 Start().Stopped()},
    {&SpaView::showerParticles,     "shower_view1_particle.plist",  {},     48,    Parked(),      Plain(1.f),                 Start().Stopped()},
    // The shower's stream: a thin bar leaning 30 degrees, under the shower head.
    {&SpaView::streamProbe,         kMarkerPicture,                 {},     -100,  Parked(),      DesignByCustom(0.1f, 1.3f), Start().Rotation(30.f)},
    {&SpaView::pimpleParticles,     "pimpleParticle.plist",         {},     50,    Parked(),      Plain(1.f),                 Start().Stopped()},
    {&SpaView::steamParticles,      "steamSp.plist",                {},     50,    Parked(),      Plain(1.f),                 Start().Stopped()},
    {&SpaView::powderParticles,     "effect_fenbing_star.plist",    {},     49,    Parked(),      Plain(1.f),                 Start().Stopped()},
    {&SpaView::toolCompleteParticles, "ToolCompleteParticle.plist", {},     100,   Parked(),      Plain(1.f),                 Start().Stopped()},
    {&SpaView::fullScreenParticles, "Full_Screen_Particle.plist",   {},     100,   At(384, 512),  Plain(1.f),                 Start().Stopped()},
    {&SpaView::hintArrow,           "common_ArrowIndication.png",   {},     60,    Parked(),      Uniform(0.55f),             {}},
};

bool SpaView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::spaTeethBedtime(), true);
    beginFrame(frame);

    BuildLayout<SpaView>(*this, kPanelLayout);
    BuildArrays();
    BuildLayout<SpaView>(*this, kToolLayout);
    // The comb shakes out orange hair.
    const eng::Color4F hairColour{234.f / 255.f, 91.f / 255.f, 18.f / 255.f, 1.f};
    hairParticles->setStartColor(hairColour);
    hairParticles->setEndColor(hairColour);
    ApplyTallScreenLayout(this, background);

    scheduleOnce([this](float) { Char_EyeBlink(); }, 1.f, "Char_EyeBlink");
    StartEntry();
    StartDrips();
    for (eng::Sprite* arrow : hairArrows)
        PulseForever(arrow, DesignPoint(0.45f, 0.45f), DesignPoint(0.55f, 0.55f), 0.5f);

    endFrame(frame);
    return true;
}

// The slots, the girl's rows of alike pictures, the markers and drops on her face, the hair
// markers with their arrows and the moving tools, between the panel and the probes.
void SpaView::BuildArrays() {
    std::vector<std::string> slotPictures, movePictures;
    std::vector<Spot> slotPlaces;
    for (const ToolRow& row : kTools) {
        slotPictures.emplace_back(row.slotPicture ? row.slotPicture : "");
        movePictures.emplace_back(row.movePicture ? row.movePicture : "");
        slotPlaces.push_back(row.slotAt);
    }
    BuildSpriteArray(panelSlots, panelLayer, slotPictures, slotPlaces, 5, Plain(0.f), Start().Opacity(kOpacityDimmed));
    slot(kComb)->setOpacity(kOpacityReady);

    BuildLayout<SpaView>(*this, kCharacterLayout);
    for (eng::Layer* layer : {panelLayer, characterLayer}) layer->setScaleY(CustomScaleY);

    BuildSpriteArray(pimples, characterLayer, "spa_charPimple.png", kPimples, 2, Uniform(), {});
    BuildSpriteArray(eyebrowHairs, characterLayer, PicturesByPattern("sv_eyebrow_%d.png", 1, 10), kEyebrowHairs, 3,
                     Uniform(), {});
    BuildSpriteArray(darkCircles, characterLayer, "spa_darkcircle_1.png", kDarkCircles, 1, Uniform(), {});
    darkCircles[1]->setFlippedX(true);
    BuildSpriteArray(eyePatches, characterLayer, "spa_movetool_10.png", kEyePatches, 4, DesignByCustom(),
                     Start().Hidden());

    for (size_t k = 0; k < facePoints.size(); ++k) facePoints[k] = kFacePoints[k].resolve(this);
    // The markers lie behind the background: never seen, only hit.
    BuildSpriteArray(faceMarkers, this, kMarkerPicture, kFacePoints, -100, Uniform(0.2f), {});
    BuildSpriteArray(waterDrops, characterLayer, "Sv_WaterDrop.png", kFacePoints, 3, Uniform(), Start().Hidden());
    BuildSpriteArray(hairMarkers, this, kMarkerPicture, kHairMarkers, -100, Uniform(0.2f), {});
    BuildSpriteArray(hairArrows, this, "common_ArrowIndication.png", kHairArrows, 40, Uniform(0.55f),
                     Start().Rotation(180.f).Hidden());

    const std::vector<Spot> parked(moveTools.size(), Parked());
    BuildSpriteArray(moveTools, this, movePictures, parked, 50, DesignByCustom(), {});
    moveTool(kMaskBrush)->setRotation(-30.f);
}

// The panel slides in after 1 s; the first page's slots grow in one after the other from 1.45 s,
// the last in place at 2.65 s, just before the start lock ends.
void SpaView::StartEntry() {
    EnterAfter(panelLayer, kPanelEntryDelay, kPanelSound, eng::MoveTo::create(0.3f, {0.f, panelLayer->getPositionY()}));
    for (const PageSlot& s : kPages[0].slots)
        GrowSlotIn(slot(s.tool), kEntryGrowDelay + static_cast<float>(s.k) * kEntryGrowStep, s.k);
}

// The drops drip for ever, unseen until a step shows them.
void SpaView::StartDrips() {
    for (size_t k = 0; k < waterDrops.size(); ++k) {
        eng::Sprite* drop = waterDrops[k];
        const DripRow drip = Drip(static_cast<int>(k) + 1);
        const eng::Vec2 point = drop->getPosition();
        drop->runAction(eng::Repeat::create(
            eng::Sequence::create(eng::FadeTo::create(0.2f, 255), eng::DelayTime::create(drip.wait),
                                  eng::MoveTo::create(5.f, point - eng::Vec2{0.f, drip.fall}),
                                  eng::FadeTo::create(0.2f, 0), eng::Place::create(point)),
            eng::kRepeatForever));
    }
}

// A slot grows in mirrored (upside down for odd k, left-right for even k), then turns the right
// way round, with its sound.
void SpaView::GrowSlotIn(eng::Sprite* slotPicture, float delay, int k) {
    if (!slotPicture) return;
    const eng::Vec2 mirrored =
        (k % 2 == 1) ? eng::Vec2{DesignScaleX(1.f), -DesignScaleY(1.f)} : eng::Vec2{-DesignScaleX(1.f), DesignScaleY(1.f)};
    const float u = UniformDesignScale();
    EnterAfter(slotPicture, delay, kToolEntrySound,
               eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, mirrored.x, mirrored.y)),
                                     eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, u, u))));
}

void SpaView::Char_EyeBlink() { ::Char_EyeBlink(closedEyes, openEyes); }
void SpaView::Char_StopEyeBlink() { ::Char_StopEyeBlink(closedEyes, openEyes); }

// ---- pages ---------------------------------------------------------------------------------------

// Each slot's grow is stopped before it shrinks to nothing: a page turned while the last one was
// still growing in would otherwise leave that page's slots on screen over this one's.
void SpaView::SideNextPrev() {
    for (eng::Sprite* s : panelSlots) {
        if (!s) continue;
        s->stopAllActions();
        s->setScale(0.f);
    }
    if (panelPage < 0) panelPage = 0;
    if (panelPage > 2) panelPage = 2;
    const PageRow& page = kPages[panelPage];
    if (page.previousArrow >= 0) previousPageArrow->setOpacity(static_cast<uint8_t>(page.previousArrow));
    if (page.nextArrow >= 0) nextPageArrow->setOpacity(static_cast<uint8_t>(page.nextArrow));
    for (const PageSlot& s : page.slots)
        if (s.tool != 0) GrowSlotIn(slot(s.tool), static_cast<float>(s.k) * kPageGrowStep, s.k);
}

// A lit page arrow leafs one page on or back.
bool SpaView::TurnPage(eng::Vec2 panelPoint) {
    int step = 0;
    eng::Sprite* arrow = nullptr;
    if (HitTest(nextPageArrow, panelPoint) && IsReady(nextPageArrow)) step = 1, arrow = nextPageArrow;
    else if (HitTest(previousPageArrow, panelPoint) && IsReady(previousPageArrow))
        step = -1, arrow = previousPageArrow;
    if (!arrow) return false;

    eng::audio().playEffect(kButtonSound);
    arrow->runAction(PressAnimation(0.15f, DesignScalePair()));
    panelPage += step;
    SideNextPrev();
    return true;
}

// ---- taking a tool -------------------------------------------------------------------------------

// While a popup is open, touches go to it alone; once the spa is complete only the juice panel and
// the glass answer.
bool SpaView::onTouchesBegan(const eng::Touch& touch) {
    const eng::Vec2 panelPoint = panelLayer->convertToNodeSpace(touch.getLocation());
    const eng::Vec2 glassPoint = glassLayer->convertToNodeSpace(touch.getLocation());
    if (IsBusy(background)) return true;
    if (eyebrowPopupOpen) {
        EyebrowPopupTouch(touch);
        return true;
    }
    if (juicePopupOpen) {
        JuicePopupTouch(touch);
        return true;
    }
    if (spaComplete == 1) {
        TakeJuice(panelPoint, glassPoint);
        return true;
    }
    if (TurnPage(panelPoint)) return true;
    if (TakeTowelFromTable()) return true;
    TakeToolFromSlot(panelPoint);
    return true;
}

// The towel lying on the table after a shower or the steamer is taken from there.
bool SpaView::TakeTowelFromTable() {
    eng::Sprite* towel = moveTool(kTowel);
    if (towelState != 1 || !HitTest(towel, touchPoint) || IsBusy(towel) || toolInHand != 0) return false;

    eng::audio().playEffect(kTapSound);
    toolInHand = 1;
    currentTool = kTowel;
    toolHome = towel->getPosition();
    towel->setPosition(touchPoint + eng::Vec2{0.f, DesignScaleY(60.f)});
    CloseEyes();
    return true;
}

// The first lit slot under the finger that is not still growing in gives its tool.
bool SpaView::TakeToolFromSlot(eng::Vec2 panelPoint) {
    if (toolInHand != 0) return false;
    for (int tool = 1; tool <= kToolCount; ++tool) {
        eng::Sprite* s = slot(tool);
        if (!isTakable(tool) || !s || !HitTest(s, panelPoint) || IsBusy(s) || !IsReady(s)) continue;

        eng::audio().playEffect(kTapSound);
        currentTool = tool;
        toolInHand = 1;
        // The mask brush, the eye patch and the nose strip leave their slot showing.
        if (tool != kMaskBrush && tool != kEyePatch && tool != kNoseStrip) s->setVisible(false);
        toolHome = s->getPosition();
        moveTool(tool)->setPosition(touchPoint + gripOffset(tool, false));
        StartTool(tool);
        return true;
    }
    return false;
}

eng::Vec2 SpaView::gripOffset(int tool, bool dragging) const {
    if (!inRange(tool)) return {};
    const ToolRow& row = kTools[index(tool)];
    const eng::Vec2 grip = dragging ? row.dragGrip : row.grip;
    return DesignPoint(grip.x, grip.y);
}

void SpaView::StartTool(int tool) {
    eng::Sprite* moving = moveTool(tool);
    switch (kTools[index(tool)].start) {
        case StartAction::None: break;
        case StartAction::HairArrows:
            for (size_t k = 0; k < hairMarkers.size(); ++k)
                if (IsReady(hairMarkers[k])) hairArrows[k]->setVisible(true);
            break;
        case StartAction::CloseEyes: CloseEyes(); break;
        case StartAction::Shower:
            showerParticles->setPosition(moving->getPosition() + eng::Vec2{-45.f, 40.f});
            showerParticles->resetSystem();
            eng::audio().playEffect(kShowerSound, true);
            CloseEyes();
            break;
        case StartAction::Steam:
            steamParticles->setPosition(moving->getPosition() + eng::Vec2{0.f, 45.f});
            steamParticles->resetSystem();
            eng::audio().playEffect(kSteamSound, true);
            CloseEyes();
            break;
        case StartAction::Powder:
            powderParticles->setPosition(touchPoint + eng::Vec2{0.f, DesignScaleY(60.f)});
            powderParticles->resetSystem();
            eng::audio().playEffect(kPowderSound, true);
            CloseEyes();
            break;
    }
}

// ---- dragging ------------------------------------------------------------------------------------

void SpaView::onTouchesMoved(const eng::Touch& touch) {
    // A move to where no finger can be leaves everything where it is.
    if (!IsFinitePoint(touchPoint)) return;
    if (touchPoint.y < kLowestToolY) touchPoint.y = kLowestToolY;
    if (eyebrowPopupOpen) {
        popupTouchPoint = eyebrowPopupLayer->convertToNodeSpace(touch.getLocation());
        if (popupTouchPoint.y < kLowestToolY) popupTouchPoint.y = kLowestToolY;
        if (toolInHand == 1 && IsFinitePoint(popupTouchPoint)) PluckEyebrows();
        return;
    }
    if (juicePopupOpen) {
        juiceTouchPoint = juicePopupLayer->convertToNodeSpace(touch.getLocation());
        if (juiceTouchPoint.y < kLowestToolY) juiceTouchPoint.y = kLowestToolY;
        if (choiceInHand == 1 && IsFinitePoint(juiceTouchPoint)) DragJuiceChoice();
        return;
    }
    if (toolInHand == 1) DragTool();
    else if (glassState == 1) DragGlass();
}

void SpaView::DragTool() {
    eng::Sprite* moving = moveTool(currentTool);
    if (!moving) return;
    moving->setPosition(touchPoint + gripOffset(currentTool, true));
    switch (currentTool) {
        case kComb: CombHair(); break;
        case kSoap: SoapFace(); break;
        case kShower: RinseFace(); break;
        case kTowel: DryFace(); break;
        case kPimpleTool: RemovePimples(); break;
        case kTweezers: TouchEyebrowWithTweezers(); break;
        case kDarkCircleTool: FadeDarkCircles(); break;
        case kMaskBrush: SpreadMask(); break;
        case kEyePatch: PlaceEyePatch(); break;
        case kSecondShower: WashOffMaskAndPatches(); break;
        case kNoseStrip: ApplyNoseStrip(); break;
        case kSteamer: SteamFace(); break;
        case kPowderPuff: PowderFace(); break;
        default: break;
    }
}

// ---- letting go ----------------------------------------------------------------------------------

void SpaView::onTouchesEnded(const eng::Touch&) {
    if (eyebrowPopupOpen) {
        if (toolInHand == 1) ReleasePopupTweezers();
        return;
    }
    if (juicePopupOpen) {
        if (choiceInHand == 1) ReleaseJuiceChoice();
        return;
    }
    ReleaseTool();
}

// The tool eases home in 0.6 s and input waits 1 s. The towel lying on the table goes back onto it;
// every other tool goes back into its slot.
void SpaView::ReleaseTool() {
    if (toolInHand != 1) {
        if (glassState == 1) ReleaseGlass();
        return;
    }
    toolInHand = 0;
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(kReleaseLock));
    StopSound();
    if (spaComplete == 1) return;

    for (eng::ParticleSystem* emitter : {showerParticles, steamParticles, powderParticles}) {
        emitter->stopSystem();
        ParkNode(emitter);
    }
    ParkNode(toolProbe);
    ParkNode(streamProbe);
    for (eng::Sprite* arrow : hairArrows) arrow->setVisible(false);
    // With eye patches on, the eyes stay shut.
    if (patchCount == 0) Char_EyeBlink();

    eng::Sprite* moving = moveTool(currentTool);
    if (!moving) return;
    eng::ActionInterval* home = eng::EaseIn::create(eng::MoveTo::create(kToolReturn, toolHome), 1.f);
    if (towelState == 1) {
        moving->runAction(home);
        return;
    }
    const int tool = currentTool;
    moving->runAction(eng::Sequence::create(home, eng::Place::create(kParkedPosition),
                                            Then([this, tool] {
                                                if (eng::Sprite* s = slot(tool)) s->setVisible(true);
                                            })));
}

void SpaView::StopSound() {
    if (IsBusy(this)) stopAllActions();
    eng::audio().stopAllEffects();
}

// ---- finishing a tool ----------------------------------------------------------------------------

void SpaView::FinishAt(eng::Vec2 at) {
    ReleaseTool();
    ToolCompleteParticle(at);
}

void SpaView::ToolCompleteParticle(eng::Vec2 position) { PraiseTool(position, currentTool); }

// The praise marks the tool done, unless the juice popup is open (the juice is no tool step).
void SpaView::PraiseTool(eng::Vec2 position, int tool) {
    if (settingPanel) settingPanel->play_vocal();
    ToolCompleteBurst(toolCompleteParticles, position);
    if (juicePopupOpen == 0 && tool >= 0 && tool <= kJuice) toolDone[static_cast<size_t>(tool)] = 1;
}

void SpaView::EnableTool() { EnableToolAfter(currentTool); }

// The tweezers' step hands on to the dark-circle tool (there is no tool 7); every other step to
// the next tool that has a slot to take.
void SpaView::EnableToolAfter(int tool) {
    if (IsReady(slot(kTweezers))) {
        slot(kTweezers)->setOpacity(kOpacityDimmed);
        slot(kDarkCircleTool)->setOpacity(kOpacityReady);
        return;
    }
    if (!isTakable(tool)) return;
    slot(tool)->setOpacity(kOpacityDimmed);
    int next = tool + 1;
    while (next <= kToolCount && !isTakable(next)) ++next;
    if (next <= kToolCount) slot(next)->setOpacity(kOpacityReady);
}

void SpaView::ShowWaterDrops() {
    for (eng::Sprite* drop : waterDrops) drop->setVisible(true);
}

void SpaView::ResetFaceMarkers() {
    for (eng::Sprite* marker : faceMarkers) marker->setOpacity(kOpacityReady);
}

// ---- the hint arrow ------------------------------------------------------------------------------

void SpaView::ShowArrowIndication(float rotation, eng::Vec2 position) {
    hintArrow->stopAllActions();
    hintArrow->setRotation(rotation);
    hintArrow->setPosition(position);
    PulseForever(hintArrow, DesignPoint(0.45f, 0.45f), DesignPoint(0.55f, 0.55f), 0.5f);
}

void SpaView::HideArrowIndication() {
    hintArrow->setRotation(0.f);
    hintArrow->stopAllActions();
    ParkNode(hintArrow);
}

// ---- the end of the tools -----------------------------------------------------------------------

// Every tool with a step of its own must be done (10 and 14 have none, 7 does not exist). Then the
// page arrows fade, the third page's slots go with their sounds and the juice grows in on the panel.
// Every other slot goes too, growing or grown: a second finger may have turned to another page
// while the powder puff was in hand, and no slot may stay over the juice.
void SpaView::ViewComplete() {
    for (int tool : {1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 15})
        if (toolDone[static_cast<size_t>(tool)] != 1) return;
    if (spaComplete == 1) return;
    spaComplete = 1;
    for (eng::Sprite* arrow : {nextPageArrow, previousPageArrow}) arrow->runAction(eng::FadeOut::create(0.5f));
    for (int tool : {12, 13, 14, 15}) {
        eng::audio().playEffect(kToolEntrySound);
        slot(tool)->setScale(0.f);
    }
    for (eng::Sprite* s : panelSlots) {
        if (!s) continue;
        s->stopAllActions();
        s->setScale(0.f);
    }
    juicePanel->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.1f),
        eng::EaseOut::create(eng::ScaleTo::create(0.3f, DesignScaleX(1.f), CustomScaleY), 0.2f)));
}
