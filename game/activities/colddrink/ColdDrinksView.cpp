// The cold drink's scene: its node tree, the opening glide of the flavours, the garden's idle
// motion, the hints, the praise voice, the step burst, the station changes and the order in which
// the touch callbacks run their checks (the checks themselves are in ColdDrinksMaking.cpp and
// ColdDrinksDecoration.cpp).
#include "game/activities/colddrink/ColdDrinksView.h"

#include <cmath>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "game/activities/colddrink/cold_drink_names.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

using namespace colddrink;

namespace {
// "Lowered design (x, y)": the design point less the scene's vertical offset.
constexpr Spot LoweredAt(float x, float y) {
    return At(x, y).Plus(0.f, -static_cast<float>(ColdDrinksView::kVerticalOffset));
}
// The tag of the n-th flavour or decoration choice (n from 1) and of a flavour's cap.
constexpr int ChoiceTag(int n) { return 2000 + n; }
}  // namespace

const eng::Vec2 ColdDrinksView::kTrayIcePoints[3][6] = {
    {{69, 126}, {147, 104}, {109, 170}, {183, 150}, {145, 212}, {217, 194}},
    {{136, 104}, {211, 122}, {101, 148}, {177, 167}, {66, 192}, {142, 211}},
    {{54, 126}, {103, 94}, {107, 157}, {166, 116}, {167, 181}, {221, 145}},
};

// ---- the node tree, in the order it is made --------------------------------------------------
// Rows that repeat (the rings, leaves, flavour choices, glass ice and decorations, trays and their
// cubes, decoration items) are made by the loops between these tables.

const ColdDrinksView::Row ColdDrinksView::kBackdropRows[] = {
    // slot                              picture              parent                     z  where              scale       start
    {&ColdDrinksView::mainLayer,         nullptr,             {},                        0, Units(0, 0),       Plain(1.f), {}},
    {&ColdDrinksView::background,        "Soda_Bg.png",       &ColdDrinksView::mainLayer, 0, At(320, 568),     Plain(1.f), {}},
};

const ColdDrinksView::Row ColdDrinksView::kHintAndGardenRows[] = {
    {&ColdDrinksView::hand,              "Common_hand.png",          &ColdDrinksView::mainLayer,  10, Parked(),        Plain(1.f), {}},
    {&ColdDrinksView::targetRing,        "RoundIndication.png",      &ColdDrinksView::mainLayer,  10, Parked(),        Plain(1.f), {}},
    {&ColdDrinksView::nextButton,        "Setting_next.png",         {},                          10, At(705, 950),    Plain(1.f), Start().Hidden()},
    {&ColdDrinksView::nextParticles,     "nextBtnParticle.plist",    &ColdDrinksView::nextButton,  0, ParentCentre(),  Plain(1.f), Start().Stopped()},
    {&ColdDrinksView::gardenParticles,   "sodaBGParticle.plist",     &ColdDrinksView::mainLayer,   0, At(919, 854),    Uniform(),  {}},
    {&ColdDrinksView::flower,            "Soda_Flower.png",          &ColdDrinksView::mainLayer,   0, At(521, 478),    Plain(1.f), Start().Anchor(0.8f, 0.f)},
    {&ColdDrinksView::butterflies,       "ButterflyParticle.plist",  &ColdDrinksView::mainLayer,   0, At(303, 470),    Uniform(),  {}},
};

const ColdDrinksView::Row ColdDrinksView::kFlavourPanelRows[] = {
    {&ColdDrinksView::bottomPanel,       "Soda_Bottom_Panel.png",    &ColdDrinksView::mainLayer,     0, At(334, 240),    Plain(1.f), {}},
    {&ColdDrinksView::flavourPanel,      "Makeup_MainPanel.png",     {},                             0, AtByY(334, 264), Plain(1.f), Start().Opacity(10)},
    // Scrolled to its far end; the opening glide brings the bottles in.
    {&ColdDrinksView::flavourScroller,   nullptr,                    &ColdDrinksView::flavourPanel,  4, Units(0, 0),     Plain(1.f),
     Start().Anchor(0.f, 0.f).HorizontalScroller(900.f, 1.5f, 1650.f, 1.f, {-750.f, 0.f})},
};

const ColdDrinksView::Row ColdDrinksView::kStationRows[] = {
    {&ColdDrinksView::tick,              "BagPack_Right.png",             &ColdDrinksView::flavourScroller, 0, Parked(),                         Plain(1.f),   Start().Hidden()},
    // Cap opening and the flavour pour.
    {&ColdDrinksView::flavourBottle,     "Soda_FlavourBottl_1.png",       &ColdDrinksView::mainLayer,       0, LoweredAt(316, 520),              Plain(0.f),   Start().Anchor(0.5f, 0.f).Opacity(kOpacityDone)},
    {&ColdDrinksView::bottleCap,         "Soda_Dhakan.png",               &ColdDrinksView::flavourBottle,   0, Units(66, 215),                   Plain(1.f),   {}},
    {&ColdDrinksView::opener,            "Soda_Opener_1.png",             &ColdDrinksView::mainLayer,       0, LoweredAt(515, 682).Plus(500, 0), Plain(1.f),   Start().Anchor(0.5f, 1.f)},
    // The soda bottle waits on the left, not lowered.
    {&ColdDrinksView::sodaBottle,        "Soda_Blank_Bottol_1.png",       &ColdDrinksView::mainLayer,       2, At(316, 647).Plus(-kAside, 0),    Plain(0.9f),  Start().Opacity(kOpacityDone)},
    {&ColdDrinksView::sodaBottleFront,   "Soda_Blank_Bottol_2.png",       &ColdDrinksView::sodaBottle,      0, ParentCentre(),                   Plain(1.f),   {}},
    {&ColdDrinksView::bottleFill,        "Soda_Blank_Bottol_Soda_1.png",  &ColdDrinksView::sodaBottleFront, -1, ParentCentre(3, 0),              Plain(1.f),   Start().Bar({1.f, 0.f}, {0.f, 1.f}, 0.f)},
    {&ColdDrinksView::gasParticles,      "SodaGasParticle.plist",         &ColdDrinksView::sodaBottleFront, -1, At(51, 304),                     Uniform(),    Start().Stopped()},
    // The soda machine waits on the right.
    {&ColdDrinksView::sodaMachine,       "Soda_Machine.png",              &ColdDrinksView::mainLayer,       0, LoweredAt(367, 765).Plus(kAside, 0), Plain(0.8f), Start().Opacity(kOpacityDone)},
    {&ColdDrinksView::machineButton,     "Soda_Machine_Btn_Off.png",      &ColdDrinksView::sodaMachine,     0, At(0, 477).Plus(202, 0),          Plain(1.f),   {}},
    // The glass waits on the left.
    {&ColdDrinksView::glass,             "Soda_Glass_1.png",              &ColdDrinksView::mainLayer,       0, LoweredAt(312, 632).Plus(-kAside, 0), Plain(0.8f), Start().Opacity(kOpacityDone)},
    {&ColdDrinksView::glassShadow,       "Soda_Glass_Shadow.png",         &ColdDrinksView::glass,          -1, Units(122, 12),                   Plain(1.f),   {}},
    {&ColdDrinksView::glassFill,         "Soda_Glass_Flavour_1.png",      &ColdDrinksView::glass,           0, ParentCentre(),                   Plain(1.f),   Start().Bar({1.f, 0.f}, {0.f, 1.f}, 0.f)},
    {&ColdDrinksView::bubbleAirParticles, "SodaBubbleAirParticle.plist",  &ColdDrinksView::glass,           0, Units(114, 230),                  Plain(1.f),   Start().Stopped()},
};

const ColdDrinksView::Row ColdDrinksView::kBubbleRows[] = {
    {&ColdDrinksView::bubbleParticles,   "SodaBubbleParticle.plist",      &ColdDrinksView::glass,           0, Units(117, 34),                   Plain(1.f),   Start().Stopped().Grouped()},
};

const ColdDrinksView::Row ColdDrinksView::kGlassFrontAndFreezerRows[] = {
    {&ColdDrinksView::glassFront,        "Soda_Glass_2.png",              &ColdDrinksView::glass,           0, ParentCentre(),                   Plain(1.f),   {}},
    // The freezer and its door wait on the right; the frost shows only while freezing.
    {&ColdDrinksView::freezer,           "Soda_Freezer.png",              &ColdDrinksView::mainLayer,       0, At(300, 548).Plus(kAside, 0),     Plain(1.f),   {}},
    {&ColdDrinksView::freezerMist,       "IceParticle.plist",             &ColdDrinksView::mainLayer,       0, At(224, 536),                     Plain(1.f),   Start().Stopped()},
    {&ColdDrinksView::frost,             "Soda_Close_Door_Ice.png",       &ColdDrinksView::mainLayer,       0, At(250, 486),                     Plain(1.f),   Start().Opacity(0)},
    {&ColdDrinksView::freezerDoor,       "Soda_Freezer_Door_Open.png",    &ColdDrinksView::mainLayer,       0, At(250, 486).Plus(kAside, 0),     Plain(1.f),   {}},
    {&ColdDrinksView::freezerButton,     "Soda_Freezer_Btn_Off.png",      &ColdDrinksView::freezer,         0, At(452, 0).Plus(0, 137),          Plain(1.f),   {}},
};

const ColdDrinksView::Row ColdDrinksView::kJugAndDecorationPanelRows[] = {
    {&ColdDrinksView::waterJug,          "Soda_Water_Jug.png",            &ColdDrinksView::mainLayer,       0, At(508, 552).Plus(kAside, 0),     Plain(1.f),   Start().Opacity(kOpacityDone)},
    {&ColdDrinksView::waterStream,       "waterJug.plist",                &ColdDrinksView::waterJug,       30, Units(13, 174),                   Plain(1.f),   Start().Stopped().Grouped()},
    // The decoration panel waits below the window.
    {&ColdDrinksView::decorationPanel,   "Soda_Decoration_Panel.png",     {},                               0, AtByY(385, 148).Plus(0, -kAside), Plain(1.f),   {}},
    {&ColdDrinksView::decorationScroller, nullptr,                        &ColdDrinksView::decorationPanel, 4, Units(5, 0),                      Plain(1.f),
     Start().Anchor(0.f, 0.f).HorizontalScroller(583.f, 1.f, 1200.f, 1.f, {-617.f, 0.f})},
};

const ColdDrinksView::Row ColdDrinksView::kEffectRows[] = {
    {&ColdDrinksView::stepParticles,     "tool_complete.plist",           &ColdDrinksView::mainLayer,      30, Parked(),                         Uniform(),    Start().Stopped()},
    {&ColdDrinksView::celebrationParticles, "Full_Screen_Particle.plist", &ColdDrinksView::mainLayer,      30, ParentCentre(0, 500),             Uniform(),    Start().Stopped()},
    {&ColdDrinksView::sodaSpray,         "SodaAirParticle.plist",         &ColdDrinksView::mainLayer,      30, LoweredAt(317, 800),              Plain(1.f),   Start().Stopped()},
};

namespace {
struct LeafRow {
    eng::Vec2 at;  // design
    eng::Vec2 anchor;
};
constexpr LeafRow kLeaves[3] = {{{-553, 1003}, {0.f, 0.3f}}, {{-363, 1251}, {0.f, 0.8f}}, {{-217, 1226}, {0.f, 0.8f}}};

constexpr eng::Vec2 kGlassIcePoints[6] = {{83, 38}, {151, 36}, {111, 45}, {133, 41}, {90, 44}, {135, 46}};
// Glass decorations 1..3 over the drink, 4 behind the front at the rim.
struct GlassDecorationRow {
    eng::Vec2 at;
    int z;
};
constexpr GlassDecorationRow kGlassDecorations[4] = {{{122, 72}, 1}, {{122, 195}, 1}, {{122, 343}, 1}, {{124, 334}, 0}};
constexpr eng::Vec2 kTrayChoicePoints[3] = {{458, 539}, {144, 536}, {301, 411}};
constexpr eng::Vec2 kTrayPoint{231, 472};

eng::Sprite* AddSprite(const std::string& picture, eng::Node* parent, int z, const Spot& where, const ScaleRule& scale,
                       const Start& start = {}) {
    eng::Sprite* s = MakeSpriteNode(picture.c_str());
    ApplyRow(s, parent, z, where, scale, start);
    return s;
}
}  // namespace

bool ColdDrinksView::init() {
    settingPanel = SettingPanel::create();
    const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::coldDrinks(), false);
    beginFrame(frame);

    chosenFlavour = 1;
    chosenPlate = 1;
    verticalOffset = kVerticalOffset;
    openerHome = Lowered(515.f, 682.f);
    jugHome = DesignPoint(508.f, 552.f);

    BuildLayout<ColdDrinksView>(*this, kBackdropRows);
    for (eng::Sprite*& ring : ringIndicators)
        ring = AddSprite(kRingPicture, mainLayer, 10, Units(0, 0), Uniform(), Start().Hidden());
    BuildLayout<ColdDrinksView>(*this, kHintAndGardenRows);
    for (int k = 0; k < 3; ++k)
        leaves[k] = AddSprite(PictureByPattern("Soda_Leaf_%d.png", k + 1), mainLayer, 0, At(kLeaves[k].at.x, kLeaves[k].at.y),
                              Plain(1.f), Start().Anchor(kLeaves[k].anchor.x, kLeaves[k].anchor.y));
    BuildLayout<ColdDrinksView>(*this, kFlavourPanelRows);
    eng::Node* flavourContent = flavourScroller->getContainer();
    const float contentHeight = flavourScroller->getContentSize().height;
    for (int i = 1; i <= 10; ++i) {
        eng::Sprite* choice = AddSprite(PictureByPattern("Soda_FlavourBottl_%d.png", i), flavourContent, 0,
                                        Units(190.f + 140.f * static_cast<float>(i - 1), contentHeight / 2.f + 85.f),
                                        Plain(0.7f), Start().Anchor(0.5f, 0.f));
        choice->setTag(ChoiceTag(i));
        flavourChoices[i - 1] = choice;
        choiceCaps[i - 1] = AddSprite(kCapPicture, choice, 0, ParentCentre(), Plain(1.f));
        choiceCaps[i - 1]->setTag(ChoiceTag(i));
    }
    BuildLayout<ColdDrinksView>(*this, kStationRows);
    for (int j = 0; j < 6; ++j)
        glassIce[j] = AddSprite("Soda_Glass_Ice_Peace_1.png", glass, 0, Units(kGlassIcePoints[j].x, kGlassIcePoints[j].y),
                                Plain(1.f), Start().Hidden().Opacity(150));
    BuildLayout<ColdDrinksView>(*this, kBubbleRows);
    for (int k = 0; k < 4; ++k)
        glassDecorations[k] = AddSprite(PictureByPattern("Soda_Deco_UseTool_%d_1.png", k + 1), glass, kGlassDecorations[k].z,
                                        Units(kGlassDecorations[k].at.x, kGlassDecorations[k].at.y), Plain(1.f),
                                        Start().Hidden());
    BuildLayout<ColdDrinksView>(*this, kGlassFrontAndFreezerRows);
    for (int i = 0; i < 3; ++i)
        trayChoices[i] = AddSprite(PictureByPattern("Soda_IcePlat_%d.png", i + 1), mainLayer, 0,
                                   At(kTrayChoicePoints[i].x, kTrayChoicePoints[i].y), Plain(0.f), Start().Opacity(kOpacityDone));
    for (int k = 0; k < 3; ++k) {
        trays[k] = AddSprite(PictureByPattern("Soda_Use_Plat_%d.png", k + 1), mainLayer, 0, At(kTrayPoint.x, kTrayPoint.y),
                             Plain(0.f), Start().Opacity(kOpacityDone));
        for (int j = 0; j < 6; ++j)
            trayCubes[k][j] = AddSprite(PictureByPattern("Soda_Use_Plat_%d_Ice_%d.png", k + 1, j + 1), trays[k], 0,
                                        At(kTrayIcePoints[k][j].x, kTrayIcePoints[k][j].y), Plain(0.f));
    }
    BuildLayout<ColdDrinksView>(*this, kJugAndDecorationPanelRows);
    eng::Node* decorationContent = decorationScroller->getContainer();
    const float decorationHeight = decorationScroller->getContentSize().height;
    for (int i = 1; i <= 10; ++i) {
        decorationItems[i - 1] = AddSprite(PictureByPattern("Soda_Deco_PanelTool_1_%d.png", i), decorationContent, 0,
                                           Units(70.f + 115.f * static_cast<float>(i - 1), decorationHeight / 2.f - 20.f),
                                           Plain(1.f));
        decorationItems[i - 1]->setTag(ChoiceTag(i));
    }
    BuildLayout<ColdDrinksView>(*this, kEffectRows);

    targetRing->runAction(eng::RepeatForever::create(eng::RotateBy::create(3.f, 360.f)));
    PulseForever(nextButton, {0.9f, 0.9f}, {1.f, 1.f}, 0.5f);
    PulseForever(opener, {0.9f, 0.9f}, {1.f, 1.f}, 0.5f);
    StartIdleAnimations();
    StartOpeningAnimation();
    ApplyTallScreenLayout(this, background);

    endFrame(frame);
    return true;
}

eng::Vec2 ColdDrinksView::Lowered(float x, float y) const {
    return {DesignScaleX(x), DesignScaleY(y) - static_cast<float>(verticalOffset)};
}

// The flower shakes now and then (its pause drawn once, the number of shakes each time); the
// leaves sway to and fro, each a little later than the one before.
void ColdDrinksView::StartIdleAnimations() {
    const int pause = eng::randomInt(2, 4);
    flower->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(static_cast<float>(pause)), Then([this] {
            const int shakes = eng::randomInt(2, 3);
            flower->runAction(eng::Repeat::create(
                eng::Sequence::create(eng::RotateBy::create(0.1f, -5.f), eng::RotateBy::create(0.1f, 5.f)),
                static_cast<unsigned>(shakes)));
        }),
        eng::DelayTime::create(3.f))));
    for (int k = 1; k <= 3; ++k)
        leaves[k - 1]->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(k)), eng::RotateBy::create(10.f, 6.f),
                                  eng::RotateBy::create(10.f, -6.f))));
}

// The bottles glide in from the scroller's far end; the background is busy meanwhile, so no tap
// chooses a flavour before the finger may scroll.
void ColdDrinksView::StartOpeningAnimation() { GlideScrollerIn(flavourScroller, kOpeningDelay); }

void ColdDrinksView::GlideScrollerIn(eng::ScrollView* scroller, float wait) {
    background->runAction(eng::Sequence::create(
        eng::DelayTime::create(wait), Then([scroller] { scroller->setContentOffsetInDuration({0.f, 0.f}, kScrollerGlide); }),
        eng::DelayTime::create(kScrollerSettle), Then([scroller] { scroller->setTouchEnabled(true); })));
}

// ---- hints -------------------------------------------------------------------------------------

namespace {
// The hints, by type 1..12: the target ring on a spot to tap or drop on, or the hand playing a
// gesture. Hand paths start at a node's position (read when the hint is called) and go to a point
// or to another node in 1.5 s, then jump back, for ever.
enum class HintMarker : uint8_t { Ring, HandPath, HandSwipe, HandPulse };
enum class HintNode : uint8_t { None, FlavourBottle, SodaBottle, WaterJug, ChosenTray, FirstTray };
struct HintRow {
    HintMarker marker;
    HintNode from;                 // a path's start (None: the point below)
    eng::Vec2 point;               // the ring's spot, the hand's place, or a path's end
    bool lowered;                  // the point is a lowered design point, else a design point
    HintNode to = HintNode::None;  // a path that ends on a node instead
    float above = 0.f;             // a path that starts this far above its node (unscaled)
};
constexpr HintRow kHints[12] = {
    {HintMarker::Ring, HintNode::None, {316, 802}, true},                                  // opener to the cap
    {HintMarker::HandSwipe, HintNode::None, {316, 635}, true},                             // swipe up on the opener
    {HintMarker::HandPath, HintNode::FlavourBottle, {318, 761}, true, HintNode::None, 80},  // flavour over the bottle
    {HintMarker::HandPath, HintNode::SodaBottle, {368, 679}, true},                        // bottle into the machine
    {HintMarker::Ring, HintNode::None, {368, 886}, true},                                  // the machine's button
    {HintMarker::HandPath, HintNode::SodaBottle, {312, 775}, true},                        // bottle over the glass
    {HintMarker::HandPath, HintNode::WaterJug, {}, false, HintNode::FirstTray},            // jug over the tray
    {HintMarker::HandPath, HintNode::ChosenTray, {246, 534}, false},                       // tray into the freezer
    {HintMarker::HandPath, HintNode::ChosenTray, {448, 644}, false},                       // tray over the glass
    {HintMarker::Ring, HintNode::None, {490, 581}, false},                                 // the freezer's button
    {HintMarker::HandPulse, HintNode::None, {308, 504}, false},                            // tap the glass
    {HintMarker::Ring, HintNode::None, {332, 905}, false},                                 // hold the drink spot
};
}  // namespace

void ColdDrinksView::CallIndication(int type) {
    if (type < 1 || type > 12) return;
    const HintRow& row = kHints[type - 1];
    auto nodeAt = [this](HintNode n) -> eng::Vec2 {
        switch (n) {
            case HintNode::FlavourBottle: return flavourBottle->getPosition();
            case HintNode::SodaBottle: return sodaBottle->getPosition();
            case HintNode::WaterJug: return waterJug->getPosition();
            case HintNode::ChosenTray: return chosenTray()->getPosition();
            case HintNode::FirstTray: return trays[0]->getPosition();
            case HintNode::None: break;
        }
        return {};
    };
    const eng::Vec2 point = row.lowered ? Lowered(row.point.x, row.point.y) : DesignPoint(row.point.x, row.point.y);
    switch (row.marker) {
        case HintMarker::Ring: targetRing->setPosition(point); break;
        case HintMarker::HandSwipe:
            hand->setPosition(point);
            hand->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::MoveBy::create(1.6f, {0.f, 100.f}), eng::MoveBy::create(0.f, {0.f, -100.f}))));
            break;
        case HintMarker::HandPulse:
            hand->setPosition(point);
            hand->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.3f, 1.f))));
            break;
        case HintMarker::HandPath: {
            const eng::Vec2 from = nodeAt(row.from) + eng::Vec2{0.f, row.above};
            const eng::Vec2 to = row.to == HintNode::None ? point : nodeAt(row.to);
            hand->setPosition(from);
            hand->runAction(eng::RepeatForever::create(eng::Sequence::create(eng::MoveTo::create(1.5f, to), eng::Place::create(from))));
            break;
        }
    }
}

void ColdDrinksView::HideIndication() {
    ParkNode(targetRing);
    ParkNode(hand);
    hand->stopAllActions();
}

void ColdDrinksView::Hide_Round_Indication() {
    for (eng::Sprite* ring : ringIndicators) {
        ring->stopAllActions();
        ring->setVisible(false);
    }
}

// ---- praise and bursts ---------------------------------------------------------------------------

void ColdDrinksView::Random_Vocal() {
    static constexpr const char* kVoices[5] = {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "perfect.mp3", "Well_Done.mp3"};
    const int r = eng::randomInt(1, 5);
    eng::audio().stopEffect(static_cast<int>(lastPraiseEffect));
    lastPraiseEffect = static_cast<unsigned>(eng::audio().playEffect(kVoices[r - 1]));
}

void ColdDrinksView::Tool_Complete_Particle(eng::Vec2 position, bool celebrate) {
    if (!celebrate) {
        ToolCompleteBurst(stepParticles, position, kStepBurstSound);
        return;
    }
    eng::audio().playEffect(kCheerSound);
    celebrationParticles->resetSystem();
}

// ---- station changes -----------------------------------------------------------------------------

// The three tray choices pop up one after another; half a second later each gets its turning ring.
void ColdDrinksView::EnterIcePlat() {
    for (int i = 1; i <= 3; ++i)
        trayChoices[i - 1]->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(i)),
                                                            SoundStep(kToolEntrySound),
                                                            eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.f))));
    background->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), Then([this] {
        for (int i = 1; i <= 3; ++i) {
            trayChoices[i - 1]->setOpacity(kOpacityReady);
            eng::Sprite* ring = ringIndicators[i - 1];
            ring->setPosition(trayChoices[i - 1]->getPosition());
            ring->setVisible(true);
            ring->runAction(eng::RepeatForever::create(eng::RotateBy::create(4.5f, i == 2 ? -360.f : 360.f)));
        }
    })));
}

// The filled tray waits small on the right while the freezer swings in.
void ColdDrinksView::EnterFreezer() {
    eng::audio().playEffect(kPanelSound);
    chosenTray()->runAction(eng::Spawn::create(eng::ScaleTo::create(0.3f, 0.7f), eng::MoveTo::create(0.3f, DesignPoint(526, 395))));
    freezerDoor->runAction(eng::EaseBackOut::create(eng::MoveBy::create(0.5f, {-kAside, 0.f})));
    freezer->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::MoveBy::create(0.5f, {-kAside, 0.f})), Then([this] {
        chosenTray()->setOpacity(kOpacityReady);
        CallIndication(8);
    })));
}

// The freezer leaves; the frozen tray comes out to the left and the glass comes back on the right.
void ColdDrinksView::FreezOutside() {
    eng::audio().playEffect(kPanelSound);
    freezer->runAction(eng::MoveBy::create(0.5f, {-kAside, 0.f}));
    freezerDoor->runAction(eng::MoveBy::create(0.5f, {-kAside, 0.f}));
    isIceFrozen = true;
    eng::Sprite* tray = chosenTray();
    tray->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.f)), eng::MoveTo::create(0.3f, DesignPoint(184, 489))),
        Then([this] { CallIndication(9); }), Then([tray] { tray->setOpacity(kOpacityReady); })));
    glass->runAction(eng::EaseBackIn::create(eng::MoveTo::create(0.3f, DesignPoint(448, 530))));
}

void ColdDrinksView::changeDecorationPnlItem(int category) {
    const float width = decorationScroller->getContentSize().width - decorationScroller->getViewSize().width;
    decorationScroller->setContentOffset({-width, 0.f});
    decorationScroller->setTouchEnabled(false);
    for (int i = 1; i <= 10; ++i) decorationItems[i - 1]->setTexture(PictureByPattern("Soda_Deco_PanelTool_%d_%d.png", category, i));
}

// ---- touches: the order of the checks ------------------------------------------------------------
// Every check runs on its own; one touch may satisfy more than one.

bool ColdDrinksView::onTouchesBegan(const eng::Touch& touch) {
    mainPoint = mainLayer->convertToNodeSpace(touch.getLocation());
    tapStart = touchPoint;
    PressNext();
    TakeOpener();
    TouchCap();
    if (PickUp(flavourBottle)) HideIndication();
    if (PickUp(sodaBottle)) HideIndication();
    PressMachineButton();
    ChooseTray();
    if (PickUp(waterJug)) HideIndication();
    if (PickUp(chosenTray())) HideIndication();
    PressFreezerButton();
    PlaceSticker(touch);
    StartDrinking();
    return true;
}

void ColdDrinksView::onTouchesMoved(const eng::Touch&) {
    // A move to where no finger can be (NaN, infinite) carries nothing there.
    if (!std::isfinite(touchPoint.x) || !std::isfinite(touchPoint.y)) return;
    if (touchPoint.y <= kDragFloor) touchPoint.y = kDragFloor;
    mainPoint = touchPoint;
    DragOpener();
    DragFlavourBottle();
    DragSodaBottle();
    DragWaterJug();
    DragTray();
}

void ColdDrinksView::onTouchesEnded(const eng::Touch& touch) {
    mainPoint = mainLayer->convertToNodeSpace(touch.getLocation());
    ChooseFlavour(touch);
    ReleaseOpener();
    SwipeCap();
    ReleaseFlavourBottle();
    ReleaseSodaBottle();
    ReleaseWaterJug();
    ReleaseTray();
    ChooseDecorationItem(touch);
    PauseDrinking();
}
