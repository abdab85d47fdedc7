// The hair styling scene, played headless: the salon of each style, the comb's entry and its
// strokes over the pointer, the steps of the four styles with the pictures after each, the spray's
// hundred strokes, the completion counted once per visit, the back button, and the two faults the
// scene guards against (a comb taken after its last step, a fade of style 1 outliving its step).
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/particles.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_hair_fixture.h"

namespace {

using Hair = Hair_style_view::Hair;
using hairtest::HairTest;
using hairtest::kCombGrip;
using hairtest::kSprayGrip;
using hairtest::kStepsOfStyle;
using hairtest::kStrokes;
using hairtest::must;
constexpr int kPieces = 6;  // style 3's extra pieces

constexpr double kFrame = 1.0 / 60.0;

bool dispatcherOn() { return eng::eventDispatcher().isEnabled(); }
std::string pictureOf(const eng::Sprite* s) { return s ? s->getTextureName() : "(none)"; }

// ---- the salon -----------------------------------------------------------------------------------

struct SalonCase {
    const char* what;
    int chosen;  // which_hairstyle
    int style;   // the style built
    const char* girl;
    eng::Vec2 girlAt;
    const char* cutPart;
    eng::Vec2 cutPartAt;
    const char* base;
    eng::Vec2 baseAt;
    int overlays;  // L2 .. L5 made
};
void PrintTo(const SalonCase& c, std::ostream* os) { *os << c.what; }

const SalonCase kSalons[] = {
    {"Style1", 1, 1, "Hdv_Character.png", {383.499f, 502}, "HV_Char_CutPart.png", {380, -108}, "Hdv_Char2Hair1.png", {385.499f, 467}, 4},
    {"Style2", 2, 2, "Hdv_Character.png", {383.499f, 502}, "HV_Char_CutPart.png", {380, -108}, "Hdv_Char5Hair1.png", {381.999f, 499.5f}, 4},
    {"Style3", 3, 3, "hv_character.png", {378, 336}, "HDV_Char_CutPart.png", {378, -181}, "hv_hair_3_1.png", {374, 463}, 2},
    {"Style4", 4, 4, "hv_character.png", {378, 336}, "HDV_Char_CutPart.png", {378, -181}, "hv_hair_4_1.png", {355, 470}, 0},
    // A number the chooser never stores styles its first card.
    {"NoneChosenStylesTheFirst", 0, 1, "Hdv_Character.png", {383.499f, 502}, "HV_Char_CutPart.png", {380, -108}, "Hdv_Char2Hair1.png", {385.499f, 467}, 4},
    {"FiveStylesTheFirst", 5, 1, "Hdv_Character.png", {383.499f, 502}, "HV_Char_CutPart.png", {380, -108}, "Hdv_Char2Hair1.png", {385.499f, 467}, 4},
    {"NegativeStylesTheFirst", -2, 1, "Hdv_Character.png", {383.499f, 502}, "HV_Char_CutPart.png", {380, -108}, "Hdv_Char2Hair1.png", {385.499f, 467}, 4},
};

class HairSalon : public HairTest, public ::testing::WithParamInterface<SalonCase> {};

TEST_P(HairSalon, IsLaidOutForTheStyle) {
    const SalonCase& c = GetParam();
    ASSERT_NE(openStyle(c.chosen, false), nullptr);
    EXPECT_EQ(view->getStyle(), c.style);
    eng::Sprite* girl = sprite(c.girl);
    eng::Sprite* cut = sprite(c.cutPart);
    eng::Sprite* base = view->getHair(Hair::Base);
    ASSERT_TRUE(girl && cut && base);
    EXPECT_EQ(girl->getPosition(), DesignPoint(c.girlAt.x, c.girlAt.y));
    EXPECT_EQ(cut->getPosition(), eng::Vec2(DesignScaleX(c.cutPartAt.x), c.cutPartAt.y));
    EXPECT_EQ(pictureOf(base), c.base);
    EXPECT_NEAR(base->getPositionX(), c.baseAt.x, 1e-3);
    EXPECT_NEAR(base->getPositionY(), c.baseAt.y, 1e-3);
    int overlays = 0;
    for (Hair role : {Hair::L2, Hair::L3, Hair::L4, Hair::L5}) overlays += view->getHair(role) ? 1 : 0;
    EXPECT_EQ(overlays, c.overlays);

    // The hair layer over the background at z 10 holds the girl, her cut part and the hair (z 0, in
    // this order, base first), the comb (z 10), the spray, the pointers (z 20) and the stars (z 5).
    eng::Node* hairLayer = base->getParent();
    EXPECT_EQ(hairLayer->getParent(), view);
    EXPECT_EQ(hairLayer->getLocalZOrder(), 10);
    const std::vector<eng::Node*>& order = hairLayer->getChildren();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], girl);
    EXPECT_EQ(order[1], cut);
    std::vector<eng::Node*> hairs{base};
    for (Hair role : {Hair::L2, Hair::L3, Hair::L4, Hair::L5})
        if (eng::Node* l = view->getHair(role)) hairs.push_back(l);
    ASSERT_GE(order.size(), 2 + hairs.size());
    for (size_t i = 0; i < hairs.size(); ++i) {
        EXPECT_EQ(order[2 + i], hairs[i]) << "hair layer " << i;
        EXPECT_EQ(hairs[i]->getLocalZOrder(), 0) << "hair layer " << i;
        EXPECT_FLOAT_EQ(hairs[i]->getScaleX(), UniformDesignScale()) << "hair layer " << i;
    }
    EXPECT_EQ(girl->getLocalZOrder(), 0);
    EXPECT_EQ(cut->getLocalZOrder(), 0);
    EXPECT_EQ(view->getComb()->getLocalZOrder(), 10);
    EXPECT_EQ(view->getSpray()->getLocalZOrder(), 20);
    EXPECT_EQ(view->getPointer()->getLocalZOrder(), 20);
    EXPECT_EQ(view->getSecondPointer()->getLocalZOrder(), 20);
    EXPECT_EQ(view->getStars()->getLocalZOrder(), 5);
    EXPECT_TRUE(IsParked(view->getStars()));
    // The tools wait off screen to the right; the mist sits in the spray's nozzle, stopped.
    EXPECT_EQ(view->getSpray()->getPosition(), DesignPoint(669, 315) + eng::Vec2(1024, 0));
    EXPECT_EQ(view->getSprayMist()->getParent(), view->getSpray());
    EXPECT_EQ(view->getSprayMist()->getPosition(), eng::Vec2(40, 282));
    // The pointers hidden at (373, 670), anchored near their top.
    for (eng::Sprite* p : {view->getPointer(), view->getSecondPointer()}) {
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->getPosition(), DesignPoint(373, 670));
        EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 0.85f));
    }
    EXPECT_EQ(pictureOf(view->getPointer()), "HS_Arrow_2.png");
    EXPECT_EQ(pictureOf(view->getSecondPointer()), "HS_Arrow_3.png");
    // The back button points back; the setting panel is there at scale 0, never seen or hit.
    EXPECT_TRUE(view->getBackButton()->isFlippedX());
    EXPECT_EQ(view->getBackButton()->getPosition(), eng::Vec2(DesignScaleX(70), DesignScaleY(950) + 2.6f * I5_Height));
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 2.2f * I5_Height);
    EXPECT_EQ(panel->getLocalZOrder(), 1);
    // The background over the whole design space, locking touches; the back button at z 0; the
    // completion burst over everything at the centre; the mist just over the spray's own picture.
    EXPECT_EQ(view->getBackground()->getPosition(), DesignPoint(384, 512));
    EXPECT_EQ(view->getBackground()->getParent(), view);
    EXPECT_EQ(view->getBackground()->getLocalZOrder(), 0);
    EXPECT_EQ(view->getBackButton()->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(view->getBackButton()->getScaleX(), UniformDesignScale());
    EXPECT_EQ(view->getCompletionParticles()->getPosition(), DesignPoint(384, 512));
    EXPECT_EQ(view->getCompletionParticles()->getLocalZOrder(), 100);
    EXPECT_EQ(view->getCompletionParticles()->getParent(), view);
    EXPECT_EQ(view->getSprayMist()->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(view->getSprayMist()->getScaleX(), 1.f);
    // The tall-screen squeeze.
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(view->getBackground()->getScaleY(), 1.34f);
    h().frames(2);
    for (eng::ParticleSystem* p : {view->getSprayMist(), view->getStars(), view->getCompletionParticles()})
        EXPECT_FALSE(p->isActive()) << p->getFileName();
}

INSTANTIATE_TEST_SUITE_P(Styles, HairSalon, ::testing::ValuesIn(kSalons), apptest::NameOfCase{});

TEST_F(HairTest, StyleOneStrandsHangTurnedAndInvisible) {
    openStyle(1, false);
    struct Strand {
        Hair role;
        float rotation;
    };
    for (const Strand& s : {Strand{Hair::L2, -30}, Strand{Hair::L3, -15}, Strand{Hair::L4, 0}}) {
        eng::Sprite* strand = view->getHair(s.role);
        EXPECT_EQ(strand->getAnchorPoint(), eng::Vec2(1, 1));
        EXPECT_FLOAT_EQ(strand->getRotation(), s.rotation);
        EXPECT_EQ(strand->getOpacity(), 0);
    }
    EXPECT_EQ(view->getHair(Hair::L5)->getOpacity(), 0);
}

TEST_F(HairTest, StyleThreePiecesWaitHiddenInTheirOrder) {
    openStyle(3, false);
    const eng::Vec2 at[] = {{383, 448}, {383, 457}, {368, 461}, {380, 450}, {368, 458}, {410, 468}};
    const int z[] = {3, 4, 3, 4, 2, 2};
    for (int n = 1; n <= kPieces; ++n) {
        eng::Sprite* piece = view->getPiece(n);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(pictureOf(piece), "hv_hair_3_" + std::to_string(n + 6) + ".png");
        EXPECT_FALSE(piece->isVisible());
        EXPECT_EQ(piece->getPosition(), DesignPoint(at[n - 1].x, at[n - 1].y));
        EXPECT_EQ(piece->getLocalZOrder(), z[n - 1]);
    }
    // Among equal z the later re-ordered draws over: 5 then 6 at z 2, 1 then 3 at z 3.
    const std::vector<eng::Node*>& order = view->getPiece(1)->getParent()->getChildren();
    auto rank = [&](int n) { return std::find(order.begin(), order.end(), view->getPiece(n)) - order.begin(); };
    EXPECT_LT(rank(5), rank(6));
    EXPECT_LT(rank(6), rank(1));
    EXPECT_LT(rank(1), rank(3));
    EXPECT_LT(rank(3), rank(2));
    EXPECT_LT(rank(2), rank(4));
}

// ---- the comb ------------------------------------------------------------------------------------

TEST_F(HairTest, TheCombSlidesInAtOnceAndPulses) {
    openStyle(2, false);
    eng::Sprite* comb = view->getComb();
    h().frames(1);  // the scene's first update
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 1);
    EXPECT_LT(firstHeard("Tool Entry & Exit 1.mp3"), 1.5 * kFrame);
    EXPECT_GT(comb->getPositionX(), DesignScaleX(669));
    // Its 1024 units in 0.4 s, eased out at rate 0.5: the share of the way gone is the square of the
    // share of the time, so its square root grows by 1/24 a frame.
    std::vector<double> roots;
    while (comb->getPositionX() > DesignScaleX(669) && sceneTime() < 0.6) {
        const double gone = (DesignScaleX(669) + 1024.0 - comb->getPositionX()) / 1024.0;
        if (gone > 0) roots.push_back(std::sqrt(gone));
        h().frames(1);
    }
    ASSERT_GE(roots.size(), 20u);
    for (size_t i = 1; i < roots.size(); ++i) EXPECT_NEAR(roots[i] - roots[i - 1], 1.0 / 24.0, 0.004) << i;
    advanceTo(0.4 + kFrame);
    EXPECT_EQ(comb->getPosition(), DesignPoint(669, 315));
    // The pulse: 1.1 x the uniform scale at 0.8 s, back at 1.4 s.
    advanceTo(0.8 + kFrame);
    EXPECT_NEAR(comb->getScaleX(), 1.1f * UniformDesignScale(), 0.01);
    // The pointers pulse from the start, hidden as they are: to 0.95 of their height in 1 s, back
    // in 1 s.
    advanceTo(1.0 + kFrame);
    for (eng::Sprite* p : {view->getPointer(), view->getSecondPointer()}) {
        EXPECT_NEAR(p->getScaleY(), 0.95f * DesignScaleY(1), 0.002);
        EXPECT_FLOAT_EQ(p->getScaleX(), DesignScaleX(1));
    }
    advanceTo(1.4 + kFrame);
    EXPECT_NEAR(comb->getScaleX(), UniformDesignScale(), 0.01);
    advanceTo(2.0 + kFrame);
    for (eng::Sprite* p : {view->getPointer(), view->getSecondPointer()}) EXPECT_NEAR(p->getScaleY(), DesignScaleY(1), 0.002);
}

TEST_F(HairTest, NothingIsTakenDuringTheEntryLock) {
    openStyle(1, false);
    advanceTo(1.0);
    tap(view->getComb());
    tap(view->getBackButton());
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 0);
    EXPECT_TRUE(dispatcherOn());
    advanceTo(2.0);
    EXPECT_EQ(running<Hair_style_view>(), view);
    // Once the lock is over the comb is taken.
    takeComb();
    EXPECT_TRUE(view->isToolInHand());
}

TEST_F(HairTest, TakingTheCombShowsThePointerAndTheCombFollowsTheFinger) {
    openStyle(4);
    eng::Sprite* comb = view->getComb();
    takeComb();
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 1);
    EXPECT_TRUE(view->isToolInHand());
    EXPECT_TRUE(view->getPointer()->isVisible());
    EXPECT_FLOAT_EQ(comb->getScaleX(), UniformDesignScale());
    EXPECT_EQ(comb->getPosition(), inLayer(finger) + kCombGrip);
    // It flashes: down to 150 in 0.2 s, up to 255 in 0.2 s.
    h().advance(0.2);
    EXPECT_NEAR(comb->getOpacity(), 150, 3);
    h().advance(0.2);
    EXPECT_EQ(comb->getOpacity(), 255);
    // Moves away from the pointer only carry it; the lowest it goes is y 150.
    slide(world({200, 20}));
    EXPECT_NEAR(comb->getPositionY(), 150 + kCombGrip.y, 1e-3);
    EXPECT_EQ(view->getStrokeCount(), 0);
    EXPECT_TRUE(view->getPointer()->isVisible());
    // Let go: it flies back to its place in 0.5 s and pulses again.
    lift();
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_FALSE(view->getPointer()->isVisible());
    h().advance(0.5);
    EXPECT_EQ(comb->getPosition(), DesignPoint(669, 315));
    EXPECT_EQ(comb->getNumberOfRunningActions(), 1);
}

TEST_F(HairTest, StrokesCountOnlyOverThePointerAndAcrossReleases) {
    openStyle(4);
    takeComb();
    strokes(30);
    EXPECT_EQ(view->getStrokeCount(), 30);
    EXPECT_FALSE(view->getPointer()->isVisible()) << "combing hides the pointer";
    lift();
    waitForComb();
    takeComb();
    slide(world({150, 900}));
    EXPECT_EQ(view->getStrokeCount(), 30);
    strokes(19);
    EXPECT_EQ(view->getStrokeCount(), 49);
    EXPECT_EQ(pictureOf(view->getHair(Hair::Base)), "hv_hair_4_1.png");
    strokes(1);
    EXPECT_EQ(view->getStrokeCount(), 0);
    EXPECT_EQ(pictureOf(view->getHair(Hair::Base)), "hv_hair_4_2.png");
    // The step praises and lets the comb go.
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_TRUE(view->getStars()->isActive());
    EXPECT_EQ(view->getStars()->getPosition(), DesignPoint(382, 628));
    EXPECT_EQ(timesHeard("particle 1.mp3"), 1);
    EXPECT_NE(view->getSettingPanel()->getVocalId(), 0u);
    // Further moves of the finger that held it do nothing.
    strokes(10);
    EXPECT_EQ(view->getStrokeCount(), 0);
}

TEST_F(HairTest, TheCombSoundPlaysAtMostOncePerThrottleAndStopsTheOneBefore) {
    openStyle(1);
    takeComb();
    const double start = sceneTime();
    strokes(45);  // three quarters of a second
    std::vector<double> at;
    std::vector<int> ids;
    for (const auto& e : heard)
        if (e.file == "comb.mp3") {
            at.push_back(e.t - start);
            ids.push_back(e.id);
        }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_LT(at[0], 1.5 * kFrame);
    EXPECT_NEAR(at[1] - at[0], 0.48, 1.5 * kFrame);
    // Each new comb sound stops the one before.
    EXPECT_NE(std::find(stoppedIds.begin(), stoppedIds.end(), ids[0]), stoppedIds.end());
}

// ---- the steps -----------------------------------------------------------------------------------

// A hair layer as a player sees it: its picture, opacity, place (design) and rotation.
struct LayerState {
    Hair layer;
    const char* picture;
    int opacity;
    eng::Vec2 at;
    float rotation;
};
// A change a step makes, complete `at` seconds after the step (0: at once): a layer's picture,
// opacity, place or rotation, or (style 3) a piece shown.
struct Change {
    enum class What : uint8_t { Picture, Opacity, Place, Turn, Piece } what;
    Hair layer = Hair::Base;
    double at = 0.0;
    const char* picture = nullptr;
    int value = 0;  // the opacity, or the piece shown
    eng::Vec2 place;
    float rotation = 0.f;
};
Change Picture(Hair l, const char* p, double at = 0.0) { return {Change::What::Picture, l, at, p, 0, {}, 0.f}; }
Change Opacity(Hair l, int o, double at) { return {Change::What::Opacity, l, at, nullptr, o, {}, 0.f}; }
Change Place(Hair l, float x, float y, double at = 0.0) { return {Change::What::Place, l, at, nullptr, 0, {x, y}, 0.f}; }
Change Turn(Hair l, float rotation, double at) { return {Change::What::Turn, l, at, nullptr, 0, {}, rotation}; }
Change Piece(int n) { return {Change::What::Piece, Hair::Base, 0.0, nullptr, n, {}, 0.f}; }

// Where the pointer stands right after a step (design), how it is drawn, and the blink: hidden by
// the release, shown again `blink` seconds after the step (0: it stays hidden).
struct PointerAfter {
    eng::Vec2 at;
    const char* picture;
    bool flippedX;
    bool flippedY;
    double blink;
};
struct StepAfter {
    PointerAfter pointer;
    std::vector<Change> changes;
};
struct StyleSteps {
    const char* what;
    int style;
    std::vector<LayerState> start;
    std::vector<StepAfter> steps;
};
void PrintTo(const StyleSteps& c, std::ostream* os) { *os << c.what; }

constexpr const char* kArrow1 = "Hdv_Arrow1.png";
constexpr const char* kArrow2 = "Hdv_Arrow2.png";
constexpr const char* kArrow3 = "Hdv_Arrow3.png";
constexpr const char* kArrow = "HS_Arrow_2.png";

const StyleSteps kStyleSteps[] = {
    {"Style1", 1,
     {{Hair::Base, "Hdv_Char2Hair1.png", 255, {385.499f, 467}, 0}, {Hair::L2, "Hdv_Char2Hair7.png", 0, {339.499f, 875.5f}, -30},
      {Hair::L3, "Hdv_Char2Hair8.png", 0, {364.499f, 865.5f}, -15}, {Hair::L4, "Hdv_Char2Hair9.png", 0, {371.999f, 847}, 0},
      {Hair::L5, "Hdv_Char2Hair10.png", 0, {372.999f, 584.5f}, 0}},
     {{{{323.999f, 667}, kArrow1, false, false, 0}, {Picture(Hair::Base, "Hdv_Char2Hair2.png")}},
      {{{323.999f, 667}, kArrow1, false, false, 1}, {Opacity(Hair::L2, 255, 1), Turn(Hair::L2, -5, 1)}},
      {{{323.999f, 667}, kArrow1, false, false, 1}, {Opacity(Hair::L3, 255, 1), Turn(Hair::L3, 5, 1)}},
      {{{323.999f, 667}, kArrow3, false, false, 1}, {Opacity(Hair::L4, 255, 1), Turn(Hair::L4, 5, 1)}},
      {{{323.999f, 667}, kArrow3, false, false, 1},
       {Opacity(Hair::L2, 0, 0), Opacity(Hair::L3, 0, 0), Opacity(Hair::L4, 0, 0), Opacity(Hair::L5, 255, 0.2),
        Picture(Hair::L5, "Hdv_Char2Hair11.png", 0.23), Picture(Hair::L5, "Hdv_Char2Hair12.png", 0.46),
        Picture(Hair::L5, "Hdv_Char2Hair13.png", 0.69), Picture(Hair::L5, "Hdv_Char2Hair14.png", 0.92),
        Picture(Hair::Base, "Hdv_Char2Hair3.png")}},
      {{{372.499f, 610}, kArrow2, false, false, 1}, {Opacity(Hair::L5, 0, 0.5), Picture(Hair::Base, "Hdv_Char2Hair4.png")}},
      {{{372.499f, 610}, kArrow2, false, false, 0},
       {Picture(Hair::Base, "Hdv_Char2Hair5.png"), Picture(Hair::Base, "Hdv_Char2Hair6.png", 0.5)}}}},
    {"Style2", 2,
     {{Hair::Base, "Hdv_Char5Hair1.png", 255, {381.999f, 499.5f}, 0}, {Hair::L2, "Hdv_Char5Hair3.png", 0, {346.499f, 848}, 0},
      {Hair::L3, "Hdv_Char5Hair7.png", 0, {384.499f, 662.5f}, 0}, {Hair::L4, "Hdv_Char5Hair10.png", 0, {424.999f, 580.5f}, 0},
      {Hair::L5, "Hdv_Char5Hair8.png", 0, {475.999f, 669}, 0}},
     {{{{323.999f, 667}, kArrow1, true, false, 0.3}, {Picture(Hair::Base, "Hdv_Char5Hair2.png")}},
      {{{468.999f, 667}, kArrow1, false, false, 0.4}, {Opacity(Hair::L3, 255, 0.4)}},
      {{{431.999f, 700}, kArrow2, false, false, 0.4}, {Opacity(Hair::L4, 255, 0.4)}},
      {{{432.499f, 647}, kArrow2, false, true, 0.5}, {Opacity(Hair::L5, 255, 0.4)}},
      {{{468.999f, 667}, kArrow1, true, false, 0.4},
       {Opacity(Hair::L2, 255, 0.5), Opacity(Hair::L3, 0, 0.5), Place(Hair::L3, 341.999f, 545, 0.5), Opacity(Hair::L4, 0, 0.5),
        Place(Hair::L4, 431.999f, 521.5f, 0.5), Opacity(Hair::L5, 0, 0.5), Place(Hair::L5, 457.499f, 516, 0.5)}},
      {{{468.999f, 667}, kArrow1, false, false, 0.4}, {Opacity(Hair::L3, 255, 0.4)}},
      {{{431.999f, 600}, kArrow2, false, false, 0.4}, {Opacity(Hair::L4, 255, 0.4)}},
      {{{432.499f, 600}, kArrow2, false, true, 0.5}, {Opacity(Hair::L5, 255, 0.4)}},
      {{{325.999f, 527}, kArrow1, true, false, 0.4},
       {Place(Hair::L2, 352.999f, 799.5f), Picture(Hair::L2, "Hdv_Char5Hair4.png"), Opacity(Hair::L3, 0, 0.5),
        Opacity(Hair::L4, 0, 0.5), Opacity(Hair::L5, 0, 0.5)}},
      {{{454.999f, 470.5f}, kArrow1, false, false, 0.4}, {Opacity(Hair::L3, 255, 0.4)}},
      {{{429.999f, 471}, kArrow2, false, false, 0.4}, {Opacity(Hair::L4, 255, 0.4)}},
      {{{432.499f, 471}, kArrow2, false, true, 0.5}, {Opacity(Hair::L5, 255, 0.4)}},
      {{{432.499f, 471}, kArrow2, false, true, 0},
       {Place(Hair::L2, 348.499f, 728.5f), Picture(Hair::L2, "Hdv_Char5Hair5.png"), Opacity(Hair::L3, 0, 0.3),
        Opacity(Hair::L4, 0, 0.3), Opacity(Hair::L5, 0, 0.3)}}}},
    // The pointer moves 20 left at each step from where the comb's pick-up placed it.
    {"Style3", 3,
     {{Hair::Base, "hv_hair_3_1.png", 255, {374, 463}, 0}, {Hair::L2, "hv_hair_3_2.png", 255, {385, 463}, 0},
      {Hair::L3, "hv_hair_3_13.png", 255, {375, 463}, 0}},
     {{{{454, 540}, kArrow, false, false, 0}, {Picture(Hair::Base, "hv_hair_3_3.png")}},
      {{{270, 549}, kArrow, false, false, 0}, {Picture(Hair::L2, "hv_hair_3_4.png")}},
      {{{454, 540}, kArrow, false, false, 0}, {Picture(Hair::Base, "hv_hair_3_5.png")}},
      {{{270, 549}, kArrow, false, false, 0}, {Picture(Hair::L2, "hv_hair_3_6.png")}},
      {{{261, 630}, kArrow, false, false, 0}, {Piece(1)}},
      {{{442, 589}, kArrow, false, false, 0}, {Piece(2)}},
      {{{261, 550}, kArrow, false, false, 0}, {Piece(3)}},
      {{{442, 509}, kArrow, false, false, 0}, {Piece(4)}},
      {{{271, 465}, kArrow, false, false, 0}, {Piece(5)}},
      {{{442, 424}, kArrow, false, false, 0}, {Piece(6)}}}},
    // The pointer from its first place (373, 670): 20 left, then 10 more.
    {"Style4", 4,
     {{Hair::Base, "hv_hair_4_1.png", 255, {355, 470}, 0}},
     {{{{353, 670}, kArrow, false, false, 0}, {Picture(Hair::Base, "hv_hair_4_2.png")}},
      {{{343, 670}, kArrow, false, false, 0}, {Picture(Hair::Base, "hv_hair_4_3.png")}},
      {{{343, 670}, kArrow, false, false, 0}, {Picture(Hair::Base, "hv_hair_4_4.png")}}}},
};

class HairSteps : public HairTest, public ::testing::WithParamInterface<StyleSteps> {
protected:
    void expectLayer(const LayerState& s) {
        eng::Sprite* layer = hair(s.layer);
        const int n = static_cast<int>(s.layer);
        EXPECT_EQ(pictureOf(layer), s.picture) << "layer " << n;
        EXPECT_EQ(layer->getOpacity(), s.opacity) << "layer " << n;
        EXPECT_NEAR(layer->getPositionX(), DesignScaleX(s.at.x), 1e-3) << "layer " << n;
        EXPECT_NEAR(layer->getPositionY(), DesignScaleY(s.at.y), 1e-3) << "layer " << n;
        EXPECT_NEAR(layer->getRotation(), s.rotation, 1e-3) << "layer " << n;
    }
    // Whether the change is complete now.
    bool complete(const Change& c) {
        if (c.what == Change::What::Piece) return piece(c.value)->isVisible();
        eng::Sprite* layer = hair(c.layer);
        switch (c.what) {
            case Change::What::Picture: return pictureOf(layer) == c.picture;
            case Change::What::Opacity: return layer->getOpacity() == c.value;
            case Change::What::Place:
                return std::abs(layer->getPositionX() - DesignScaleX(c.place.x)) < 1e-3f &&
                       std::abs(layer->getPositionY() - DesignScaleY(c.place.y)) < 1e-3f;
            case Change::What::Turn: return std::abs(layer->getRotation() - c.rotation) < 1e-3f;
            case Change::What::Piece: break;
        }
        return false;
    }
    static void apply(const Change& c, std::vector<LayerState>& state, std::vector<bool>& pieces) {
        if (c.what == Change::What::Piece) {
            pieces[static_cast<size_t>(c.value)] = true;
            return;
        }
        for (LayerState& s : state) {
            if (s.layer != c.layer) continue;
            if (c.what == Change::What::Picture) s.picture = c.picture;
            if (c.what == Change::What::Opacity) s.opacity = c.value;
            if (c.what == Change::What::Place) s.at = c.place;
            if (c.what == Change::What::Turn) s.rotation = c.rotation;
        }
    }
};

// Every 50 strokes make one step. After each, the pointer stands where the style's table says,
// with its picture and flips, hidden until its blink; each change of the hair is complete at its
// time and not before; then every layer shows what the steps so far made of it. Only the last
// step sends the comb away and brings the spray in.
TEST_P(HairSteps, EachStepChangesTheHairAndTheLastBringsTheSpray) {
    const StyleSteps& c = GetParam();
    openStyle(c.style);
    std::vector<LayerState> state = c.start;
    std::vector<bool> pieces(kPieces + 1, false);
    for (const LayerState& s : state) expectLayer(s);
    const int steps = kStepsOfStyle[c.style];
    ASSERT_EQ(static_cast<int>(c.steps.size()), steps);
    eng::Sprite* pointer = view->getPointer();
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const StepAfter& row = c.steps[static_cast<size_t>(step - 1)];
        EXPECT_GT(view->getSpray()->getPositionX(), DesignScaleX(669) + 1000) << "the spray waits off screen";
        combStep();
        EXPECT_EQ(timesHeard("particle 1.mp3"), step + (c.style == 3 && step == steps ? 1 : 0));
        EXPECT_EQ(view->getStars()->getPosition(), DesignPoint(382, 628));
        EXPECT_NEAR(pointer->getPositionX(), DesignScaleX(row.pointer.at.x), 1e-3);
        EXPECT_NEAR(pointer->getPositionY(), DesignScaleY(row.pointer.at.y), 1e-3);
        EXPECT_EQ(pictureOf(pointer), row.pointer.picture);
        EXPECT_EQ(pointer->isFlippedX(), row.pointer.flippedX);
        EXPECT_EQ(pointer->isFlippedY(), row.pointer.flippedY);
        EXPECT_FALSE(pointer->isVisible()) << "the release hides the pointer";
        EXPECT_FALSE(view->getSecondPointer()->isVisible()) << "and the second pointer";

        // The moments to look: two frames before and after each change's time and the blink's.
        struct Look {
            double t;
            const Change* change;  // null: the pointer's blink
            bool after;
        };
        std::vector<Look> looks;
        double last = 1.0;
        for (const Change& ch : row.changes) {
            if (ch.at > 0) looks.push_back({ch.at - 2 * kFrame, &ch, false});
            looks.push_back({ch.at + 2 * kFrame, &ch, true});
            last = std::max(last, ch.at);
        }
        if (row.pointer.blink > 0) {
            looks.push_back({row.pointer.blink - 2 * kFrame, nullptr, false});
            looks.push_back({row.pointer.blink + 2 * kFrame, nullptr, true});
            last = std::max(last, row.pointer.blink);
        }
        std::stable_sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.t < b.t; });
        for (const Look& l : looks) {
            advanceTo(stepAt + l.t);
            if (!l.change) {
                EXPECT_EQ(pointer->isVisible(), l.after) << "the blink of " << row.pointer.blink << " s, at " << l.t;
                continue;
            }
            EXPECT_EQ(complete(*l.change), l.after)
                << "layer " << static_cast<int>(l.change->layer) << " change due at " << l.change->at << " s, at " << l.t;
        }
        for (const Change& ch : row.changes) apply(ch, state, pieces);
        advanceTo(stepAt + last + 2 * kFrame);
        EXPECT_EQ(pointer->isVisible(), row.pointer.blink > 0);
        EXPECT_FALSE(view->getSecondPointer()->isVisible());
        for (const LayerState& s : state) expectLayer(s);
        if (c.style == 3) {
            for (int n = 1; n <= kPieces; ++n) EXPECT_EQ(piece(n)->isVisible(), pieces[static_cast<size_t>(n)]) << "piece " << n;
            EXPECT_EQ(view->getSubStep(), step);
        }
        advanceTo(stepAt + 1.3);
    }
    // The comb has left; the spray came in and pulses at the comb's place.
    h().advance(0.2);
    EXPECT_TRUE(view->isCombDone());
    // Style 1 let the comb go first: its return set it back to 255 on the way off screen.
    EXPECT_EQ(view->getComb()->getOpacity(), c.style == 1 ? 255 : 100);
    EXPECT_GT(view->getComb()->getPositionX(), 768.f + 60.f);
    EXPECT_EQ(view->getSpray()->getPosition(), DesignPoint(669, 315));
    EXPECT_EQ(view->getSpray()->getNumberOfRunningActions(), 1);
    // The comb takes no more strokes.
    tap(view->getComb());
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_EQ(view->getStage(), c.style == 1 ? 8 : c.style == 2 ? 14 : c.style == 3 ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Styles, HairSteps, ::testing::ValuesIn(kStyleSteps), apptest::NameOfCase{});

TEST_F(HairTest, ThePointerBlinksBackAfterTheReleaseWhereTheStepSaysSo) {
    openStyle(1);
    eng::Sprite* pointer = view->getPointer();
    combStep();  // step 1: no blink, the pointer stays hidden
    h().advance(1.2);
    EXPECT_FALSE(pointer->isVisible());
    EXPECT_EQ(pointer->getPosition(), DesignPoint(323.999f, 667));
    EXPECT_EQ(pictureOf(pointer), "Hdv_Arrow1.png");
    combStep();  // step 2: shown again 1 s later
    h().advance(0.9);
    EXPECT_FALSE(pointer->isVisible());
    h().advance(0.15);
    EXPECT_TRUE(pointer->isVisible());
}

// Where style 3's pointers stand when the comb is taken, by the sub-step (design): the pointer, the
// comb's target, and the second pointer, each shown or not; from the fifth step the pointer is
// squashed to half its height and no longer pulses.
struct StyleThreePickUp {
    eng::Vec2 pointerAt;
    bool pointerShown;
    eng::Vec2 secondAt;
    bool secondShown;
};

TEST_F(HairTest, StyleThreePlacesThePointersWhenTheCombIsTaken) {
    openStyle(3);
    eng::Sprite* pointer = view->getPointer();
    eng::Sprite* second = view->getSecondPointer();
    const StyleThreePickUp rows[] = {
        {{474, 540}, true, {373, 670}, false},  {{290, 549}, true, {373, 670}, false},
        {{474, 540}, true, {373, 670}, false},  {{290, 549}, true, {373, 670}, false},
        {{281, 630}, false, {281, 580}, true},  {{462, 589}, false, {462, 589}, true},
        {{281, 550}, true, {281, 550}, false},  {{462, 509}, true, {462, 509}, false},
        {{291, 465}, true, {291, 470}, false},  {{462, 424}, true, {462, 429}, false},
    };
    for (int sub = 0; sub < 10; ++sub) {
        SCOPED_TRACE("sub-step " + std::to_string(sub));
        const StyleThreePickUp& r = rows[sub];
        waitForComb();
        ASSERT_EQ(view->getSubStep(), sub);
        takeComb();
        EXPECT_NEAR(pointer->getPositionX(), DesignScaleX(r.pointerAt.x), 1e-3);
        EXPECT_NEAR(pointer->getPositionY(), DesignScaleY(r.pointerAt.y), 1e-3);
        EXPECT_EQ(pointer->isVisible(), r.pointerShown);
        EXPECT_NEAR(second->getPositionX(), DesignScaleX(r.secondAt.x), 1e-3);
        EXPECT_NEAR(second->getPositionY(), DesignScaleY(r.secondAt.y), 1e-3);
        EXPECT_EQ(second->isVisible(), r.secondShown);
        if (sub >= 4) {
            EXPECT_FLOAT_EQ(pointer->getScaleY(), 0.5f);
            EXPECT_EQ(pointer->getNumberOfRunningActions(), 0);
        } else {
            EXPECT_EQ(pointer->getNumberOfRunningActions(), 1) << "it pulses";
        }
        strokes(kStrokes);
        lift();
    }
    // The last step: the stars over the pieces, then again at the usual place; the spray's target is
    // the pointer, back at full height over the hair, once the comb has gone (1 s).
    EXPECT_EQ(timesHeard("particle 1.mp3"), 11);
    h().advance(0.9);
    EXPECT_FLOAT_EQ(pointer->getScaleY(), 0.5f);
    h().advance(0.2);
    EXPECT_EQ(pointer->getPosition(), DesignPoint(368, 564));
    EXPECT_FLOAT_EQ(pointer->getScaleY(), UniformDesignScale());
}

// ---- the spray -----------------------------------------------------------------------------------

TEST_F(HairTest, TheSprayIsOffScreenUntilTheCombIsDone) {
    openStyle(4);
    combStep();
    combStep();
    // Its resting place holds the comb; the spray waits 1024 to the right.
    EXPECT_GT(view->getSpray()->getPositionX(), 1600);
    waitForComb();
    takeComb();
    EXPECT_EQ(view->getSpray()->getOpacity(), 255);
    strokes(kStrokes);
    lift();
    // The comb goes to its place and off (1 s); the spray comes in within 0.4 s.
    h().advance(0.9);
    EXPECT_GT(view->getSpray()->getPositionX(), 1600);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 1);
    h().advance(0.6);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 2);
    EXPECT_EQ(view->getSpray()->getPosition(), DesignPoint(669, 315));
}

TEST_F(HairTest, HundredSpraysOverThePointerFinishTheHairdo) {
    LevelRateCount = 3;
    HairInt = 0;
    openStyle(4);
    combToTheEnd(4);
    eng::Sprite* spray = view->getSpray();
    takeSpray();
    EXPECT_TRUE(view->isToolInHand());
    EXPECT_EQ(spray->getOpacity(), 254);
    EXPECT_TRUE(view->getSprayMist()->isVisible());
    EXPECT_TRUE(view->getSprayMist()->isActive());
    strokes(60, kSprayGrip);
    EXPECT_EQ(view->getSprayCount(), 60);
    EXPECT_EQ(spray->getPosition(), inLayer(finger) + kSprayGrip);
    // Let go: it flies back and is ready again at 255; the count stays.
    lift();
    EXPECT_FALSE(view->getSprayMist()->isVisible());
    h().advance(0.55);
    EXPECT_EQ(spray->getOpacity(), 255);
    EXPECT_EQ(spray->getPosition(), DesignPoint(669, 315));
    takeSpray();
    slide(world({150, 900}));
    EXPECT_EQ(view->getSprayCount(), 60) << "sprays away from the pointer do not count";
    strokes(39, kSprayGrip);
    EXPECT_EQ(timesHeard("particle 1.mp3"), 3);
    strokes(1, kSprayGrip);
    const double done = sceneTime();
    // The hundredth: praise, stars over the hair, the spray leaves.
    EXPECT_EQ(view->getSprayCount(), 300);
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_FALSE(view->getSprayMist()->isVisible());
    EXPECT_EQ(spray->getOpacity(), 254);
    EXPECT_EQ(timesHeard("particle 1.mp3"), 4);
    EXPECT_EQ(view->getStars()->getPosition(), DesignPoint(375, 566));
    strokes(5, kSprayGrip);
    EXPECT_EQ(view->getSprayCount(), 300);
    lift();
    // To its place (0.4 s), a pause, off to the right (0.4 s), and half a second later the reward.
    h().advance(0.45);
    EXPECT_EQ(spray->getPosition(), DesignPoint(669, 315));
    EXPECT_EQ(timesHeard("particle 2.mp3"), 0);
    runUntil([&] { return timesHeard("particle 2.mp3") > 0; }, 2.0);
    EXPECT_NEAR(firstHeard("particle 2.mp3") - done, 1.6, 3 * kFrame);
    EXPECT_EQ(spray->getPosition(), DesignPoint(669, 315) + eng::Vec2(1024, 0));
    EXPECT_TRUE(view->getCompletionParticles()->isActive());
    EXPECT_EQ(HairInt, 1);
    EXPECT_EQ(LevelRateCount, 4);
    // It cannot be taken again, and the setting panel stays hidden.
    tap(spray);
    EXPECT_FALSE(view->isToolInHand());
    EXPECT_FLOAT_EQ(view->getSettingPanel()->getScaleX(), 0.f);
}

TEST_F(HairTest, TheSpraySoundPlaysWhereverTheSprayIsOncePerHalfSecond) {
    openStyle(4);
    combToTheEnd(4);
    takeSpray();
    const double start = sceneTime();
    for (int i = 0; i < 70; ++i) slide(world({150.f + static_cast<float>(i % 2) * 4.f, 900}));
    std::vector<double> at;
    for (const auto& e : heard)
        if (e.file == "spray single.mp3") at.push_back(e.t - start);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_LT(at[0], 1.5 * kFrame);
    // The throttle's delay runs out in the frame after its half second at the latest.
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 0.5);
        EXPECT_LE(at[i] - at[i - 1], 0.5 + 2.5 * kFrame);
    }
    EXPECT_EQ(view->getSprayCount(), 0);
}

// Finishing styles again in the same visit from the level map counts nothing more; a new visit
// (the level map sets HairInt to 0) counts again.
TEST_F(HairTest, TheCompletionCountsOncePerVisitFromTheLevelMap) {
    LevelRateCount = 0;
    HairInt = 0;
    openStyle(4);
    combToTheEnd(4);
    sprayToTheEnd();
    EXPECT_EQ(LevelRateCount, 1);
    eng::Director::instance().replaceScene(Hair_style_view::createScene());
    h().frames(1);
    view = running<Hair_style_view>();
    ASSERT_NE(view, nullptr);
    h().advance(1.6);
    combToTheEnd(4);
    sprayToTheEnd();
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 2);
    HairInt = 0;
    eng::Director::instance().replaceScene(Hair_style_view::createScene());
    h().frames(1);
    view = running<Hair_style_view>();
    h().advance(1.6);
    combToTheEnd(4);
    sprayToTheEnd();
    EXPECT_EQ(LevelRateCount, 2);
}

// ---- the back button -----------------------------------------------------------------------------

TEST_F(HairTest, BackPulsesAndOpensANewChooser) {
    openStyle(2);
    takeComb();
    strokes(10);
    lift();
    tap(view->getBackButton());
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 2);
    EXPECT_FALSE(dispatcherOn());
    EXPECT_FALSE(view->isScheduled("ChackAd"));
    h().advance(0.15);
    EXPECT_NEAR(view->getBackButton()->getScaleX(), 0.9f * UniformDesignScale(), 0.02);
    h().advance(0.1);
    EXPECT_EQ(sceneClass(), "Hair_style_view");
    h().advance(0.1);
    EXPECT_EQ(sceneClass(), "Hair_style_selection");
    EXPECT_TRUE(dispatcherOn());
    EXPECT_EQ(which_hairstyle, 2);
}

TEST_F(HairTest, TheBackKeyDoesNothing) {
    openStyle(1);
    h().releaseKey(eng::KeyCode::Back);
    h().advance(1.0);
    EXPECT_EQ(running<Hair_style_view>(), view);
    EXPECT_TRUE(dispatcherOn());
}

// Moves to where no finger can be leave the comb where it was; it goes on working afterwards.
TEST_F(HairTest, MovesToNonsensePlacesNeitherLoseTheCombNorCount) {
    openStyle(4);
    takeComb();
    strokes(10);
    const eng::Vec2 held = view->getComb()->getPosition();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (eng::Vec2 p : {eng::Vec2{nan, nan}, eng::Vec2{nan, 500}, eng::Vec2{inf, inf}, eng::Vec2{-inf, 300}}) {
        h().move(p);
        h().frames(1);
    }
    EXPECT_EQ(view->getComb()->getPosition(), held);
    EXPECT_EQ(view->getStrokeCount(), 10);
    // Let go there: it flies back to its place (not from nowhere to nowhere).
    h().up({nan, nan});
    h().frames(1);
    h().advance(0.6);
    EXPECT_EQ(view->getComb()->getPosition(), DesignPoint(669, 315));
    takeComb();
    strokes(kStrokes - 10);
    EXPECT_EQ(pictureOf(view->getHair(Hair::Base)), "hv_hair_4_2.png");
}

// ---- the faults guarded against ------------------------------------------------------------------

// The comb still shows for half a second after the last step (on its way to its place, at opacity
// 100). Taken then, it would cancel the spray's coming and run a step past the end of the table.
TEST_F(HairTest, AfterTheLastStepTheCombTakesNoPickUp) {
    for (int style : {1, 4}) {
        SCOPED_TRACE("style " + std::to_string(style));
        openStyle(style);
        for (int i = 1; i < kStepsOfStyle[style]; ++i) combStep();
        combStep();
        EXPECT_TRUE(view->isCombDone());
        EXPECT_EQ(view->getComb()->getOpacity(), 100);
        const int stage = view->getStage();
        h().advance(0.2);
        const int popsBefore = timesHeard("bubble pop.mp3");
        ASSERT_TRUE(h().worldBox(view->getComb()).intersectsRect({{0, 0}, {768, 1024}})) << "the comb is on screen";
        tap(view->getComb());
        EXPECT_FALSE(view->isToolInHand());
        EXPECT_EQ(timesHeard("bubble pop.mp3"), popsBefore);
        h().advance(1.3);
        EXPECT_EQ(view->getSpray()->getPosition(), DesignPoint(669, 315));
        EXPECT_EQ(view->getStage(), stage);
    }
}

// In style 1 the fifth step comes while the fourth's strand may still fade in: that fade must not
// bring the strand back over the tied hair.
TEST_F(HairTest, StyleOneFifthStepStopsTheFourthsFade) {
    openStyle(1);
    for (int i = 0; i < 3; ++i) combStep();
    h().advance(1.1);
    combStep();
    eng::Sprite* strand = view->getHair(Hair::L4);
    EXPECT_GT(strand->getNumberOfRunningActions(), 0) << "the fourth step's fade runs";
    // Taken again on its way back, 50 strokes in one frame: the fifth step at once.
    takeComb();
    ASSERT_TRUE(view->isToolInHand());
    for (int i = 0; i < kStrokes; ++i) h().move(fingerOnPointer(kCombGrip) + eng::Vec2{static_cast<float>(i % 2), 0});
    h().frames(1);
    ASSERT_EQ(view->getStage(), 6);
    EXPECT_EQ(strand->getOpacity(), 0);
    h().advance(1.5);
    EXPECT_EQ(strand->getOpacity(), 0);
    EXPECT_EQ(view->getHair(Hair::L5)->getOpacity(), 255);
}

}  // namespace
