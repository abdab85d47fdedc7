// The cold drink, played headless: the scene and its waiting stations, the flavour scroller, the
// opener and its swipe, the pours with their bars, the soda machine, the tray, the water and the
// freezer, the ice, the decoration stages and stickers, and the drink with its pauses and its
// single reward.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/random.h"
#include "engine/scroll_view.h"
#include "game/app/scene_idioms.h"
#include "tests/game/test_colddrink_fixture.h"

namespace {

using colddrinktest::ColdDrink;

// The frame check multiplies this by 2.6, so the setting panel is expected at y 114.4.
constexpr float kI5 = 44.f;

// ---- the scene -----------------------------------------------------------------------------------

struct WaitingNode {
    // Passed to SCOPED_TRACE, so a failed row is reported by this text and not just by numbers
    // that could belong to several nodes.
    const char* what;
    const char* picture;
    eng::Vec2 at;  // in the parent's space
    int z;
    float scale;
    uint8_t opacity;
    bool visible;
};

TEST_F(ColdDrink, EveryStationWaitsInItsPlace) {
    open();
    const WaitingNode rows[] = {
        {"background", "Soda_Bg.png", {320, 568}, 0, 1.f, 255, true},
        {"hand", "Common_hand.png", kParkedPosition, 10, 1.f, 255, true},
        {"next button", "Setting_next.png", {705, 950}, 10, 1.f, 255, false},
        {"flower", "Soda_Flower.png", {521, 478}, 0, 1.f, 255, true},
        {"leaf 1", "Soda_Leaf_1.png", {-553, 1003}, 0, 1.f, 255, true},
        {"leaf 2", "Soda_Leaf_2.png", {-363, 1251}, 0, 1.f, 255, true},
        {"leaf 3", "Soda_Leaf_3.png", {-217, 1226}, 0, 1.f, 255, true},
        {"bottom panel", "Soda_Bottom_Panel.png", {334, 240}, 0, 1.f, 255, true},
        {"flavour panel", "Makeup_MainPanel.png", {334, 264}, 0, 1.f, 10, true},
        {"flavour choice 4", "Soda_FlavourBottl_4.png", {190 + 140 * 3, 170 + 85}, 0, 0.7f, 255, true},
        {"tick", "BagPack_Right.png", kParkedPosition, 0, 1.f, 255, false},
        {"cap", "Soda_Dhakan.png", {66, 215}, 0, 1.f, 255, true},
        {"opener", "Soda_Opener_1.png", {515 + 500, 682 - 150}, 0, 1.f, 255, true},
        {"soda bottle", "Soda_Blank_Bottol_1.png", {316 - 800, 647}, 2, 0.9f, 254, true},
        {"soda machine", "Soda_Machine.png", {367 + 800, 765 - 150}, 0, 0.8f, 254, true},
        {"machine button", "Soda_Machine_Btn_Off.png", {202, 477}, 0, 1.f, 255, true},
        {"glass", "Soda_Glass_1.png", {312 - 800, 632 - 150}, 0, 0.8f, 254, true},
        {"glass shadow", "Soda_Glass_Shadow.png", {122, 12}, -1, 1.f, 255, true},
        {"glass ice", "Soda_Glass_Ice_Peace_1.png", {83, 38}, 0, 1.f, 150, false},
        {"glass decoration 4", "Soda_Deco_UseTool_4_1.png", {124, 334}, 0, 1.f, 255, false},
        {"glass decoration 3", "Soda_Deco_UseTool_3_1.png", {122, 343}, 1, 1.f, 255, false},
        {"freezer", "Soda_Freezer.png", {300 + 800, 548}, 0, 1.f, 255, true},
        {"frost", "Soda_Close_Door_Ice.png", {250, 486}, 0, 1.f, 0, true},
        {"freezer door", "Soda_Freezer_Door_Open.png", {250 + 800, 486}, 0, 1.f, 255, true},
        {"freezer button", "Soda_Freezer_Btn_Off.png", {452, 137}, 0, 1.f, 255, true},
        {"tray choice 1", "Soda_IcePlat_1.png", {458, 539}, 0, 0.f, 254, true},
        {"tray choice 2", "Soda_IcePlat_2.png", {144, 536}, 0, 0.f, 254, true},
        {"tray choice 3", "Soda_IcePlat_3.png", {301, 411}, 0, 0.f, 254, true},
        {"tray 2", "Soda_Use_Plat_2.png", {231, 472}, 0, 0.f, 254, true},
        {"tray 3 cube 6", "Soda_Use_Plat_3_Ice_6.png", {221, 145}, 0, 0.f, 255, true},
        {"water jug", "Soda_Water_Jug.png", {508 + 800, 552}, 0, 1.f, 254, true},
        {"decoration panel", "Soda_Decoration_Panel.png", {385, 148 - 800}, 0, 1.f, 255, true},
        {"decoration item 10", "Soda_Deco_PanelTool_1_10.png", {70 + 115 * 9, 100 - 20}, 0, 1.f, 255, true},
    };
    for (const WaitingNode& r : rows) {
        SCOPED_TRACE(r.what);
        eng::Sprite* s = sprite(r.picture);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getPosition(), r.at);
        EXPECT_EQ(s->getLocalZOrder(), r.z);
        EXPECT_FLOAT_EQ(s->getScaleX(), r.scale);
        EXPECT_EQ(s->getOpacity(), r.opacity);
        EXPECT_EQ(s->isVisible(), r.visible);
    }
    // The flavours' scroller: scrolled to its far end, the finger may not move it yet.
    eng::ScrollView* flavours = view->getFlavourScroller();
    EXPECT_EQ(flavours->getViewSize(), eng::Size(900, 1.5f * 340));
    EXPECT_EQ(flavours->getContentSize(), eng::Size(1650, 340));
    EXPECT_EQ(flavours->getContentOffset(), eng::Vec2(-750, 0));
    EXPECT_FALSE(flavours->isTouchEnabled());
    EXPECT_EQ(flavours->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(flavours->getLocalZOrder(), 4);
    eng::ScrollView* decorations = view->getDecorationScroller();
    EXPECT_EQ(decorations->getPosition(), eng::Vec2(5, 0));
    EXPECT_EQ(decorations->getLocalZOrder(), 4);
    EXPECT_EQ(decorations->getContentOffset(), eng::Vec2(-617, 0));
    // Cubes, rings and emitters.
    const eng::Vec2 cubes[3][6] = {{{69, 126}, {147, 104}, {109, 170}, {183, 150}, {145, 212}, {217, 194}},
                                   {{136, 104}, {211, 122}, {101, 148}, {177, 167}, {66, 192}, {142, 211}},
                                   {{54, 126}, {103, 94}, {107, 157}, {166, 116}, {167, 181}, {221, 145}}};
    for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 6; ++j) {
            EXPECT_EQ(view->getTrayCube(k, j)->getPosition(), cubes[k - 1][j - 1]) << "tray " << k << " cube " << j;
            EXPECT_EQ(view->getTrayCube(k, j)->getParent(), view->getTray(k));
        }
    const eng::Vec2 leafAnchors[3] = {{0.f, 0.3f}, {0.f, 0.8f}, {0.f, 0.8f}};
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(sprite("Soda_Leaf_" + std::to_string(k) + ".png")->getAnchorPoint(), leafAnchors[k - 1]) << k;
    for (int i = 1; i <= 10; ++i) EXPECT_FALSE(view->getRingIndicator(i)->isVisible());
    EXPECT_EQ(emitter("SodaBubbleParticle.plist")->getPositionType(), eng::ParticlePositionType::Grouped);
    EXPECT_EQ(emitter("waterJug.plist")->getPositionType(), eng::ParticlePositionType::Grouped);
    EXPECT_EQ(emitter("tool_complete.plist")->getPosition(), kParkedPosition);
    EXPECT_EQ(emitter("Full_Screen_Particle.plist")->getPosition(), eng::Vec2(384, 512 + 500));
    EXPECT_EQ(emitter("SodaAirParticle.plist")->getPosition(), eng::Vec2(317, 650));
    struct EmitterPlace {
        const char* file;
        eng::Vec2 at;  // in its parent
        int z;
    };
    const EmitterPlace emitters[] = {
        {"sodaBGParticle.plist", {919, 854}, 0},      {"ButterflyParticle.plist", {303, 470}, 0},
        {"SodaGasParticle.plist", {51, 304}, -1},     {"SodaBubbleAirParticle.plist", {114, 230}, 0},
        {"SodaBubbleParticle.plist", {117, 34}, 0},   {"IceParticle.plist", {224, 536}, 0},
        {"waterJug.plist", {13, 174}, 30},            {"tool_complete.plist", kParkedPosition, 30},
        {"SodaAirParticle.plist", {317, 650}, 30},    {"Full_Screen_Particle.plist", {384, 512 + 500}, 30},
    };
    for (const EmitterPlace& e : emitters) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(emitter(e.file)->getPosition(), e.at);
        EXPECT_EQ(emitter(e.file)->getLocalZOrder(), e.z);
    }
    // The bottle's fill stands 3 right of the front's middle, at full size.
    eng::Sprite* front = sprite("Soda_Blank_Bottol_2.png");
    EXPECT_EQ(bottleFill()->getPosition(),
              eng::Vec2(front->getContentSize().width / 2.f + 3.f, front->getContentSize().height / 2.f));
    EXPECT_FLOAT_EQ(bottleFill()->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(bottleFill()->getScaleY(), 1.f);
    EXPECT_EQ(bottleFill()->getLocalZOrder(), -1);
    EXPECT_FALSE(emitter("SodaGasParticle.plist")->isActive());
    EXPECT_TRUE(emitter("ButterflyParticle.plist")->isActive());
    // The bars fill from the bottom, empty.
    for (eng::ProgressTimer* fill : {bottleFill(), glassFill()}) {
        EXPECT_EQ(fill->getMidpoint(), eng::Vec2(1, 0));
        EXPECT_EQ(fill->getBarChangeRate(), eng::Vec2(0, 1));
        EXPECT_FLOAT_EQ(fill->getPercentage(), 0.f);
    }
    // The frame: the panel at z 10 raised by 2.6 x I5_Height, unscaled; the layer squeezed.
    EXPECT_EQ(view->getSettingPanel()->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(view->getSettingPanel()->getPositionY(), 2.6f * kI5);
    EXPECT_FLOAT_EQ(view->getSettingPanel()->getScaleY(), 1.f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(sprite("Soda_Bg.png")->getScaleY(), 1.34f);
    // The opener waiting aside and the next button pulse: to 0.9 in 0.5 s, back to 1 in 0.5 s.
    advanceTo(0.5);
    for (eng::Node* pulsing : std::initializer_list<eng::Node*>{opener(), nextButton()}) {
        EXPECT_NEAR(pulsing->getScaleX(), 0.9f, 0.005f);
        EXPECT_NEAR(pulsing->getScaleY(), 0.9f, 0.005f);
    }
    advanceTo(1.0);
    for (eng::Node* pulsing : std::initializer_list<eng::Node*>{opener(), nextButton()}) {
        EXPECT_NEAR(pulsing->getScaleX(), 1.f, 0.005f);
        EXPECT_NEAR(pulsing->getScaleY(), 1.f, 0.005f);
    }
}

// The emitters the scene starts and stops itself run until stopped; those it restarts on an event
// are short bursts, the step burst small enough to mark one station.
TEST_F(ColdDrink, EmittersLastAsLongAsTheScenePlaysThem) {
    open();
    for (const char* endless : {"sodaBGParticle.plist", "ButterflyParticle.plist", "SodaGasParticle.plist",
                                "SodaBubbleAirParticle.plist", "SodaBubbleParticle.plist", "IceParticle.plist",
                                "waterJug.plist"}) {
        SCOPED_TRACE(endless);
        // A duration of -1 means the emitter has no end of its own, so the scene has to stop it.
        // Any positive value would cut the effect off in the middle of a pour or a freezing.
        EXPECT_EQ(emitter(endless)->getDuration(), -1.f);
    }
    for (const char* burst : {"nextBtnParticle.plist", "tool_complete.plist", "SodaAirParticle.plist",
                              "Full_Screen_Particle.plist"}) {
        SCOPED_TRACE(burst);
        EXPECT_GT(emitter(burst)->getDuration(), 0.f);
        // The upper limit matters as much as the lower one: a burst is restarted on an event, so a
        // long one would still be running well after its moment.
        EXPECT_LE(emitter(burst)->getDuration(), 2.f);
    }
    EXPECT_LE(emitter("tool_complete.plist")->getDuration(), 0.5f);
    // The flavour streams are made while pouring and stopped by the scene.
    for (int i = 1; i <= 10; ++i) {
        // A run pours one chosen flavour, so the ten files are loaded here by name instead of
        // through ten played runs. The number in the file name is the flavour's number, from 1 to
        // 10.
        eng::ParticleSystem* stream = eng::ParticleSystem::createStopped("SodaParticle_" + std::to_string(i) + ".plist");
        view->getMainLayer()->addChild(stream);
        EXPECT_TRUE(stream->isLoaded()) << i;
        EXPECT_EQ(stream->getDuration(), -1.f) << i;
    }
}

// The scene must neither change nor answer with a sound; two frames give a scene change the time
// to show.
TEST_F(ColdDrink, TheBackKeyChangesNothing) {
    openReady();
    h().releaseKey(eng::KeyCode::Back);
    h().frames(2);
    EXPECT_EQ(sceneClass(), "ColdDrinksView");
    EXPECT_TRUE(heard.empty());
}

// The garden moves by itself: the flower shakes 2 or 3 times after a pause of 2 to 4 s drawn once,
// then waits 3 s more; each leaf sways 6 degrees out in 10 s and back in 10 s after 0.1 x k s.
TEST_F(ColdDrink, TheFlowerShakesNowAndThenAndTheLeavesSway) {
    open();
    eng::Sprite* flower = sprite("Soda_Flower.png");
    std::vector<double> shakeStarts;
    std::vector<int> dips;
    float lowest = 0.f;
    bool down = false;
    float last = 0.f;
    double uprightSince = 0.0;
    while (sceneTime() < 14.0) {
        h().frames(1);
        const float r = flower->getRotation();
        // A shake begins when the flower leaves upright after more than a second of rest.
        if (std::fabs(last) < 0.01f && std::fabs(r) >= 0.01f && sceneTime() - uprightSince > 1.0) {
            shakeStarts.push_back(sceneTime());
            dips.push_back(0);
        }
        if (std::fabs(r) >= 0.01f) uprightSince = sceneTime();
        if (!down && r < -4.5f) {
            down = true;
            if (!dips.empty()) ++dips.back();
        }
        if (down && r > -0.5f) down = false;
        lowest = std::min(lowest, r);
        last = r;
    }
    ASSERT_GE(shakeStarts.size(), 2u);
    const double pause = std::round(shakeStarts[0]);
    EXPECT_TRUE(pause == 2.0 || pause == 3.0 || pause == 4.0) << shakeStarts[0];
    EXPECT_NEAR(shakeStarts[0], pause, 2.0 / 60.0);
    EXPECT_NEAR(shakeStarts[1] - shakeStarts[0], pause + 3.0, 2.0 / 60.0);
    EXPECT_NEAR(lowest, -5.f, 0.01f);
    for (size_t i = 0; i + 1 < dips.size(); ++i) EXPECT_TRUE(dips[i] == 2 || dips[i] == 3) << i << ": " << dips[i];
    EXPECT_NEAR(last, 0.f, 0.01f) << "each shake turns back to upright";

    // The leaves, from the scene's start: out by 6 degrees over 10 s, back over 10 s, then again.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        eng::Sprite* leaf = sprite("Soda_Leaf_" + std::to_string(k) + ".png");
        const double wait = 0.1 * k;
        advanceTo(14.0);
        EXPECT_NEAR(leaf->getRotation(), 6.f - 0.6f * static_cast<float>(14.0 - wait - 10.0), 0.05f);
    }
    advanceTo(20.15);
    EXPECT_NEAR(sprite("Soda_Leaf_1.png")->getRotation(), 0.f, 0.05f);
    advanceTo(20.1 + 0.1 + 5.0);
    EXPECT_NEAR(sprite("Soda_Leaf_1.png")->getRotation(), 3.f, 0.05f);

    // The pause is drawn from 2, 3 and 4 s, each of them: the scene built afresh with other seeds.
    std::vector<int> pauses;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        eng::seedAllRandom(seed);
        eng::Director::instance().replaceScene(ColdDrinksView::createScene());
        h().frames(1);
        view = running<ColdDrinksView>();
        ASSERT_NE(view, nullptr);
        eng::Sprite* f = sprite("Soda_Flower.png");
        int frames = 0;
        while (std::fabs(f->getRotation()) < 0.01f && frames < 6 * 60) {
            h().frames(1);
            ++frames;
        }
        pauses.push_back(static_cast<int>(std::lround(frames / 60.0)));
    }
    for (int p : pauses) EXPECT_TRUE(p >= 2 && p <= 4) << ::testing::PrintToString(pauses);
    for (int p : {2, 3, 4}) EXPECT_NE(std::find(pauses.begin(), pauses.end(), p), pauses.end()) << p << " never drawn";
}

TEST_F(ColdDrink, HintsOutsideTheTableAndPraiseThatOverlapsNothing) {
    openReady();
    // The valid hints run from 1 to 12, so these are the values just outside both ends and a
    // negative one. They are tried while both markers are still parked, which makes an unchanged
    // position proof that the call was ignored.
    for (int type : {0, 13, -1}) view->CallIndication(type);
    EXPECT_EQ(hand()->getPosition(), kParkedPosition);
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 0);
    EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    // The highest valid type, next to the refused 13. It uses the ring, so the hand must stay
    // parked.
    view->CallIndication(12);
    EXPECT_EQ(hand()->getPosition(), kParkedPosition);
    EXPECT_EQ(ring()->getPosition(), design(332, 905));
    view->HideIndication();
    EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    // Hiding a hint moves the ring away but leaves its action running, so a later hint needs to do
    // no more than place it.
    EXPECT_GT(ring()->getNumberOfRunningActions(), 0) << "it turns on off screen";
    view->Random_Vocal();
    view->Random_Vocal();
    // Stops the test here if a praise is missing, since the next line indexes the log of heard
    // sounds.
    ASSERT_EQ(heard.size(), 2u);
    // The second praise stops the first by its sound id, so two voices cannot talk over each
    // other.
    EXPECT_EQ(stoppedIds.back(), heard[0].id);
}

struct HintCase {
    std::string what;
    int type;
    bool ring;
    eng::Vec2 start;  // main layer
    eng::Vec2 end;    // where the hand is 1.5 s in, before it jumps back (the ring stays at its start)
    double loop = 0;  // a hand's path or swipe: seconds until it is back at its start
    float pulse = 0;  // a hand that pulses: its scale 0.5 s in (then back to 1 in 0.3 s)
};

class Hint : public ColdDrink, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hint, PlacesItsMarkerAndStartsItsMotion) {
    openReady();
    const HintCase& c = GetParam();
    view->CallIndication(c.type);
    eng::Node* marker = c.ring ? static_cast<eng::Node*>(ring()) : hand();
    eng::Node* other = c.ring ? static_cast<eng::Node*>(hand()) : ring();
    EXPECT_EQ(marker->getPosition(), c.start);
    EXPECT_EQ(other->getPosition(), kParkedPosition);
    if (c.pulse != 0) {
        h().frames(30);
        EXPECT_NEAR(marker->getScaleX(), c.pulse, 0.005f);
        h().frames(18);
        EXPECT_NEAR(marker->getScaleX(), 1.f, 0.005f);
        h().frames(41);
    } else {
        h().frames(89);  // the last frame before 1.5 s; a path jumps back at 1.5 s
    }
    const float lastStep = std::hypot(c.end.x - c.start.x, c.end.y - c.start.y) / 90.f + 0.01f;
    EXPECT_NEAR(marker->getPositionX(), c.end.x, lastStep);
    EXPECT_NEAR(marker->getPositionY(), c.end.y, lastStep);
    if (c.loop == 1.5) {
        // A path goes evenly: 89 of its 90 frames done.
        EXPECT_NEAR(marker->getPositionX(), c.start.x + (c.end.x - c.start.x) * 89.f / 90.f, 0.3f);
        EXPECT_NEAR(marker->getPositionY(), c.start.y + (c.end.y - c.start.y) * 89.f / 90.f, 0.3f);
    }
    if (c.loop == 0) return;
    // Back at the start when the loop comes round, and going the same way again.
    const double called = sceneTime() - 89.0 / 60.0;
    advanceTo(called + c.loop + 1.0 / 120.0);
    const float step = std::hypot(c.end.x - c.start.x, c.end.y - c.start.y) / static_cast<float>(c.loop * 60.0) * 1.5f + 0.01f;
    EXPECT_NEAR(marker->getPositionX(), c.start.x, step);
    EXPECT_NEAR(marker->getPositionY(), c.start.y, step);
}

// Trays stand at design (231, 472) and the jug waits at (508 + 800, 552) at this point.
INSTANTIATE_TEST_SUITE_P(
    ColdDrink, Hint,
    ::testing::Values(HintCase{"cap", 1, true, {316, 652}, {316, 652}},
                      HintCase{"swipe", 2, false, {316, 485}, {316, 485 + 100 * 89.f / 96.f}, 1.6},
                      // The flavour bottle waits at (316, 520 - 150), the soda bottle at (316 - 800, 647).
                      HintCase{"flavour_over_the_bottle", 3, false, {316, 370 + 80}, {318, 611}, 1.5},
                      HintCase{"bottle_into_the_machine", 4, false, {316 - 800, 647}, {368, 529}, 1.5},
                      HintCase{"machine_button", 5, true, {368, 736}, {368, 736}},
                      HintCase{"bottle_over_the_glass", 6, false, {316 - 800, 647}, {312, 625}, 1.5},
                      HintCase{"jug_to_the_tray", 7, false, {508 + 800, 552}, {231, 472}, 1.5},
                      HintCase{"tray_to_the_freezer", 8, false, {231, 472}, {246, 534}, 1.5},
                      HintCase{"tray_to_the_glass", 9, false, {231, 472}, {448, 644}, 1.5},
                      HintCase{"freezer_button", 10, true, {490, 581}, {490, 581}},
                      HintCase{"glass_taps", 11, false, {308, 504}, {308, 504}, 0, 0.9f},
                      HintCase{"drink_spot", 12, true, {332, 905}, {332, 905}}),
    apptest::NameOfCase{});

// ---- the flavour ---------------------------------------------------------------------------------

TEST_F(ColdDrink, NoFlavourIsChosenWhileTheBottlesGlideIn) {
    open();
    advanceTo(1.0);
    tapAt(centre(view->getFlavourChoice(2)));
    EXPECT_EQ(view->getFlavourChoice(2)->getOpacity(), 255);
    EXPECT_FALSE(nextButton()->isVisible());
    advanceTo(1.31);
    EXPECT_EQ(view->getFlavourScroller()->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_FALSE(view->getFlavourScroller()->isTouchEnabled());
    advanceTo(kOpeningOver);
    EXPECT_TRUE(view->getFlavourScroller()->isTouchEnabled());
    chooseFlavour(2);
    EXPECT_EQ(view->getChosenFlavour(), 2);
    // The first bottle is marked like any other.
    chooseFlavour(1);
    EXPECT_EQ(view->getChosenFlavour(), 1);
    EXPECT_EQ(view->getFlavourChoice(1)->getOpacity(), 254);
    EXPECT_EQ(view->getFlavourChoice(1)->getColor(), (eng::Color3B{100, 150, 200}));
    EXPECT_EQ(view->getFlavourChoice(2)->getOpacity(), 255);
}

TEST_F(ColdDrink, ATapChoosesAFlavourAndADragOnlyScrolls) {
    openReady();
    eng::Sprite* berry = view->getFlavourChoice(4);
    // A drag across the bottles scrolls them and chooses nothing.
    const eng::Vec2 start = centre(berry);
    dragTo(start, start + eng::Vec2{-200, 0});
    EXPECT_LT(view->getFlavourScroller()->getContentOffset().x, -150.f);
    EXPECT_EQ(berry->getOpacity(), 255);
    EXPECT_FALSE(nextButton()->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);

    // A tap: tinted, marked, ticked, and the next button shows.
    tapAt(centre(berry));
    EXPECT_EQ(berry->getOpacity(), 254);
    EXPECT_EQ(berry->getColor(), (eng::Color3B{100, 150, 200}));
    EXPECT_EQ(sprite("BagPack_Right.png")->getPosition(), berry->getPosition() + eng::Vec2(0, 120));
    EXPECT_TRUE(sprite("BagPack_Right.png")->isVisible());
    EXPECT_TRUE(nextButton()->isVisible());
    EXPECT_EQ(view->getChosenFlavour(), 4);
    EXPECT_EQ(glassFill()->getTextureName(), "Soda_Glass_Flavour_4.png");
    EXPECT_EQ(flavourBottle()->getTextureName(), "Soda_FlavourBottl_4.png");
    h().advance(0.3);
    EXPECT_NEAR(berry->getScaleX(), 0.75f, 0.01f);

    // For a second no other tap is taken; then the choice moves and the first is white again.
    eng::Sprite* grape = view->getFlavourChoice(5);
    tapAt(centre(grape));
    EXPECT_EQ(view->getChosenFlavour(), 4);
    h().advance(1.0);
    tapAt(centre(berry));  // the chosen one is passed over
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);
    tapAt(centre(grape));
    EXPECT_EQ(view->getChosenFlavour(), 5);
    EXPECT_EQ(berry->getOpacity(), 255);
    EXPECT_EQ(berry->getColor(), (eng::Color3B{255, 255, 255}));

}

TEST_F(ColdDrink, TheNextPressSendsTheFlavoursAwayAndBringsTheOpener) {
    openReady();
    chooseFlavour(3);
    pressNext();
    const double pressed = sceneTime() - 2.0 / 60.0;
    EXPECT_EQ(nextButton()->getOpacity(), 254);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[1].file, "Tap Button.mp3");
    EXPECT_NE(std::string("amzing.mp3 GOOD_JOB.mp3 owsome.mp3 perfect.mp3 Well_Done.mp3").find(heard[2].file), std::string::npos);
    EXPECT_EQ(heard[3].file, "Panel Entry.mp3");
    h().advance(0.55);
    EXPECT_EQ(sprite("Makeup_MainPanel.png")->getPosition(), kParkedPosition);
    EXPECT_FLOAT_EQ(view->getFlavourScroller()->getPositionX(), 1500.f);
    advanceTo(sceneTime() + 0.5);
    EXPECT_FALSE(nextButton()->isVisible());
    // The bottle grows in 0.8 + 0.5 s after the press, in 0.5 s.
    advanceTo(pressed + 1.8 - 2.0 / 60.0);
    EXPECT_NE(flavourBottle()->getScaleX(), 0.7f);
    advanceTo(pressed + 1.8 + 2.0 / 60.0);
    EXPECT_FLOAT_EQ(flavourBottle()->getScaleX(), 0.7f);
    h().advance(0.2);
    EXPECT_EQ(opener()->getPosition(), lowered(515, 682));
    EXPECT_FLOAT_EQ(flavourBottle()->getScaleX(), 0.7f);
    EXPECT_EQ(flavourBottle()->getTextureName(), "Soda_FlavourBottl_3.png");
    EXPECT_EQ(view->getDecorationStep(), 1);
}

// The choice is made with the next press: a tap on the bottles while they slide away picks nothing.
TEST_F(ColdDrink, AFlavourTapAfterTheNextPressChangesNothing) {
    openReady();
    chooseFlavour(3);
    pressNext();
    h().frames(2);
    ASSERT_GT(view->getFlavourScroller()->getNumberOfRunningActions(), 0) << "the bottles slide away";
    eng::Sprite* other = view->getFlavourChoice(5);
    // A quick tap, down and up within one frame, right on the sliding bottle.
    h().down(centre(other));
    h().up(centre(other));
    h().frames(1);
    EXPECT_EQ(view->getChosenFlavour(), 3);
    EXPECT_EQ(other->getOpacity(), 255);
    EXPECT_EQ(view->getFlavourChoice(3)->getOpacity(), 254);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 2) << "the choice and the next press only";
    EXPECT_FALSE(IsBusy(sprite("Soda_Bg.png")));
    h().advance(1.9);
    EXPECT_EQ(flavourBottle()->getTextureName(), "Soda_FlavourBottl_3.png");
    EXPECT_EQ(glassFill()->getTextureName(), "Soda_Glass_Flavour_3.png");
}

// ---- the cap -------------------------------------------------------------------------------------

TEST_F(ColdDrink, AnOpenerLetGoBeforeTheCapSnapsHome) {
    openReady();
    playUpTo(Station::Opener, 1);
    press(centre(opener()));
    EXPECT_EQ(opener()->getTag(), 1);
    EXPECT_FLOAT_EQ(opener()->getScaleX(), 1.f);
    EXPECT_EQ(ring()->getPosition(), lowered(316, 802));
    slideTo(finger + eng::Vec2{-60, 0}, 4);
    EXPECT_EQ(opener()->getPosition(), view->getMainLayer()->convertToNodeSpace(finger) + eng::Vec2(0, 100));
    lift();
    EXPECT_EQ(opener()->getPosition(), lowered(515, 682));
    EXPECT_EQ(opener()->getTag(), 0);
    EXPECT_GT(opener()->getNumberOfRunningActions(), 0) << "the pulse runs again";
    EXPECT_EQ(opener()->getOpacity(), 255);
    // The pulse: down to 0.9 in 0.5 s, back to 1 in 0.5 s.
    const double released = sceneTime() - 1.0 / 60.0;
    advanceTo(released + 0.5);
    EXPECT_NEAR(opener()->getScaleX(), 0.9f, 0.005f);
    advanceTo(released + 1.0);
    EXPECT_NEAR(opener()->getScaleX(), 1.f, 0.005f);
    EXPECT_EQ(ring()->getPosition(), kParkedPosition) << "no hint until it is taken again";
}

// A move is judged by its direction and by its length in the layer, so each case fails or passes
// for a reason of its own. The short one is 38 x 1.25 = 47.5, just under 50. The one across rises
// a mere 12.5 but is about 71 long, which is enough. The sideways one is long but goes down.
struct SwipeCase {
    std::string what;
    eng::Vec2 move;  // from the press on the opener, on screen (the layer's y is 1.25 of it)
    bool pops;
};

class CapSwipe : public ColdDrink, public ::testing::WithParamInterface<SwipeCase> {};

// The opener is first laid on the cap, where it locks at 254, and then pressed and swiped. Both
// the sound and the trimmed cap are checked, so a pop that does half its work is caught. A refused
// swipe is followed by a good one, to show that the player is not stuck.
TEST_P(CapSwipe, OnlyAnUpwardSwipeOfMoreThanFiftyPopsTheCap) {
    openReady();
    playUpTo(Station::Opener, 1);
    putOpenerOnCap();
    EXPECT_TRUE(view->getIsOpenerOnCap());
    EXPECT_EQ(opener()->getPosition(), lowered(321, 838));
    EXPECT_EQ(opener()->getOpacity(), 254);
    press(centre(opener()));
    slideTo(finger + GetParam().move, 4);
    lift();
    EXPECT_EQ(timesHeard("SodaBottol.mp3"), GetParam().pops ? 1 : 0);
    EXPECT_EQ(h().findByPicture("Soda_DhakanTrim.png").size(), GetParam().pops ? 1u : 0u);
    if (GetParam().pops) return;
    // The touch on the opener stays counted: an upward swipe anywhere now pops it.
    EXPECT_TRUE(view->getIsOpenerTouched());
    // The press is away from the opener, and the swipe of 80 on screen is 100 in the layer, well
    // over the limit.
    press(world({600, 300}));
    slideTo(finger + eng::Vec2{0, 80}, 4);
    lift();
    EXPECT_EQ(timesHeard("SodaBottol.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ColdDrink, CapSwipe,
    ::testing::Values(SwipeCase{"down", {0, -80}, false}, SwipeCase{"short", {0, 38}, false},
                      SwipeCase{"sideways_down", {80, -5}, false}, SwipeCase{"up", {0, 60}, true},
                      SwipeCase{"up_and_across", {-70, 10}, true}),
    apptest::NameOfCase{});

TEST_F(ColdDrink, ThePoppedCapFliesOffAndTheBottlesComeIn) {
    openReady();
    playUpTo(Station::Opener, 1);
    putOpenerOnCap();
    press(centre(opener()));
    slideTo(finger + eng::Vec2{0, 120}, 6);
    lift();
    const double popped = sceneTime();
    EXPECT_FALSE(flavourBottle()->getChildren().front()->isVisible());
    eng::Sprite* cap = sprite("Soda_DhakanTrim.png");
    EXPECT_EQ(cap->getPosition(), lowered(320, 809));
    EXPECT_EQ(cap->getLocalZOrder(), 10);
    EXPECT_EQ(opener()->getTextureName(), "Soda_Opener_2.png");
    // It spins: its skews turn by 180 and -240 degrees every 0.5 s.
    advanceTo(popped + 0.25);
    EXPECT_NEAR(cap->getSkewX(), 90.f, 7.f);
    EXPECT_NEAR(cap->getSkewY(), -120.f, 9.f);
    EXPECT_TRUE(emitter("SodaAirParticle.plist")->isActive());
    advanceTo(popped + 2.05);
    EXPECT_EQ(cap->getPosition(), design(400, -800));
    EXPECT_EQ(flavourBottle()->getPosition(), lowered(475, 541));
    EXPECT_EQ(flavourBottle()->getOpacity(), 255);
    EXPECT_EQ(sodaBottle()->getPosition(), lowered(316, 647));
    EXPECT_GT(hand()->getNumberOfRunningActions(), 0) << "hint 3 shows the way to the soda bottle";
}

// Dragged things stay above the counter's edge; moves to where no finger can be carry nothing.
TEST_F(ColdDrink, DragsStayAboveTheFloorAndIgnoreMovesToNowhere) {
    openReady();
    playUpTo(Station::Opener, 1);
    press(centre(opener()));
    slideTo(world({400, 40}), 4);
    // The finger goes down to y 40, but the drag treats it as 150, and the opener hangs its usual
    // 100 above that: 250.
    EXPECT_EQ(opener()->getPosition(), eng::Vec2(400, 150 + 100)) << "held at y 150 plus its offset";
    const eng::Vec2 held = opener()->getPosition();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false, so a plain lower limit would let it through into the
    // position. One bad coordinate is enough to spoil a move, which is why x and y are tried
    // apart, and infinity with both signs.
    for (eng::Vec2 nowhere : {eng::Vec2{nan, 300}, eng::Vec2{300, nan}, eng::Vec2{inf, inf}, eng::Vec2{-inf, 500}}) {
        h().move(nowhere);
        h().frames(1);
        EXPECT_EQ(opener()->getPosition(), held);
    }
    EXPECT_FALSE(view->getIsOpenerOnCap());
    // Gives a delayed snap onto the cap the time to happen, in case one of the refused moves had
    // set it off.
    h().advance(1.2);
    EXPECT_FALSE(view->getIsOpenerOnCap());
    lift();
    EXPECT_EQ(opener()->getPosition(), lowered(515, 682));
}

// ---- the pours and the machine -----------------------------------------------------------------

TEST_F(ColdDrink, TheFlavourFillsTheSodaBottleInFiveSeconds) {
    openReady();
    playUpTo(Station::FlavourPour, 5);
    // Let go short of the soda bottle: it flies back and the hand shows the way again.
    dragTo(world(flavourBottle()->getPosition() + eng::Vec2{0, 80}), world(lowered(420, 600)));
    h().advance(0.35);
    EXPECT_EQ(flavourBottle()->getPosition(), lowered(475, 541));
    EXPECT_GT(hand()->getNumberOfRunningActions(), 0);
    pourFlavour();
    const double dropped = sceneTime();
    EXPECT_EQ(flavourBottle()->getOpacity(), 254);
    advanceTo(dropped + 0.55);
    EXPECT_TRUE(isLoopPlaying("add_water.mp3"));
    EXPECT_EQ(bottleFill()->getTextureName(), "Soda_Blank_Bottol_Soda_5.png");
    EXPECT_TRUE(emitter("SodaParticle_5.plist")->isActive());
    EXPECT_EQ(emitter("SodaParticle_5.plist")->getParent(), sprite("Soda_Blank_Bottol_2.png"));
    EXPECT_EQ(emitter("SodaParticle_5.plist")->getLocalZOrder(), -2);
    EXPECT_EQ(emitter("SodaParticle_5.plist")->getPosition(), eng::Vec2(69, 398));
    advanceTo(dropped + 3.0);
    EXPECT_NEAR(bottleFill()->getPercentage(), 50.f, 2.f);
    EXPECT_EQ(timesHeard("PARTICLE1.mp3"), 0);
    advanceTo(dropped + 5.55);
    EXPECT_FLOAT_EQ(bottleFill()->getPercentage(), 100.f);
    EXPECT_EQ(timesHeard("PARTICLE1.mp3"), 1);
    EXPECT_FALSE(isLoopPlaying("add_water.mp3"));
    EXPECT_EQ(emitter("tool_complete.plist")->getPosition(), sodaBottle()->getPosition());
    // The machine comes in from the right and the bottle waits beside it.
    advanceTo(dropped + 7.6);
    EXPECT_EQ(machine()->getPosition(), lowered(367, 765));
    EXPECT_EQ(sodaBottle()->getPosition(), lowered(116, 647));
    EXPECT_EQ(sodaBottle()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(flavourBottle()->getPositionX(), DesignScaleX(613) + 800.f);
}

TEST_F(ColdDrink, TheMachineTakesNoPressBeforeTheBottleIsIn) {
    openReady();
    playUpTo(Station::Machine, 1);
    const size_t before = heard.size();
    pressMachineButton();
    EXPECT_EQ(heard.size(), before);
    EXPECT_EQ(sprite("Soda_Machine_Btn_Off.png")->getTextureName(), "Soda_Machine_Btn_Off.png");

    const double inside = dropOn(sodaBottle(), world(lowered(368, 679)));
    // It goes in for 0.3 s; then the machine's button may be pressed and the ring shows on it.
    EXPECT_FLOAT_EQ(sodaBottle()->getScaleX(), 0.7f);
    advanceTo(inside + 0.3 - 2.0 / 60.0);
    EXPECT_NE(sodaBottle()->getPosition(), lowered(369, 669));
    EXPECT_EQ(machine()->getOpacity(), 254);
    advanceTo(inside + 0.3 + 1.0 / 60.0);
    EXPECT_EQ(ring()->getPosition(), lowered(368, 886));
    h().advance(0.05);
    EXPECT_EQ(sodaBottle()->getPosition(), lowered(369, 669));
    EXPECT_FLOAT_EQ(sodaBottle()->getScaleX(), 0.7f);
    EXPECT_EQ(machine()->getOpacity(), 255);
    pressMachineButton();
    const double pressed = sceneTime();
    EXPECT_EQ(machine()->getOpacity(), 254);
    EXPECT_TRUE(isLoopPlaying("sodaGas.mp3"));
    EXPECT_TRUE(emitter("SodaGasParticle.plist")->isActive());
    pressMachineButton();  // pressed already
    EXPECT_EQ(timesHeard("sodaGas.mp3"), 1);
    advanceTo(pressed + 3.05);
    EXPECT_FALSE(isLoopPlaying("sodaGas.mp3"));
    EXPECT_FALSE(emitter("SodaGasParticle.plist")->isActive());
    EXPECT_FALSE(view->getIsBottleFilled());
    advanceTo(pressed + 3.95);
    EXPECT_FALSE(view->getIsBottleFilled());
    ASSERT_TRUE(runUntil([&] { return view->getIsBottleFilled(); }, 0.2));
    // The machine leaves only once the bottle is ready: at most a frame of its move is done.
    EXPECT_NEAR(machine()->getPositionX(), lowered(367, 765).x, 800.f / 30.f);
    advanceTo(pressed + 4.05);
    EXPECT_EQ(sodaBottle()->getPosition(), lowered(490, 700));
    EXPECT_EQ(glass()->getPosition(), lowered(312, 632));
    EXPECT_EQ(sodaBottle()->getOpacity(), 255);
    advanceTo(pressed + 4.6);
    EXPECT_EQ(machine()->getPosition(), lowered(367, 765) + eng::Vec2(800, 0));
}

TEST_F(ColdDrink, TheGlassFillsAndTheTraysPopUp) {
    openReady();
    playUpTo(Station::GlassPour, 2);
    const double dropped = dropOn(sodaBottle(), world(lowered(312, 775)));
    EXPECT_EQ(glass()->getLocalZOrder(), 2);
    // The flavour's stream comes from the glass front, behind it.
    eng::Sprite* front = sprite("Soda_Glass_2.png");
    eng::ParticleSystem* stream = nullptr;
    for (eng::Node* n : front->getChildren())
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(n)) stream = p;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getFileName(), "SodaParticle_2.plist");
    EXPECT_EQ(stream->getLocalZOrder(), -2);
    EXPECT_EQ(stream->getPosition(), eng::Vec2(103, 352));
    // The bottle tips over the glass in 0.3 s.
    advanceTo(dropped + 0.3 - 2.0 / 60.0);
    EXPECT_GT(sodaBottle()->getRotation(), -90.f);
    EXPECT_FALSE(stream->isActive());
    advanceTo(dropped + 0.3 + 1.0 / 60.0);
    EXPECT_EQ(sodaBottle()->getPosition(), lowered(398, 804));
    EXPECT_FLOAT_EQ(sodaBottle()->getRotation(), -90.f);
    EXPECT_TRUE(stream->isActive());
    advanceTo(dropped + 0.3 + 2.5);
    EXPECT_NEAR(glassFill()->getPercentage(), 50.f, 2.f);
    EXPECT_TRUE(emitter("SodaBubbleParticle.plist")->isActive());
    advanceTo(dropped + 5.35);
    EXPECT_FLOAT_EQ(glassFill()->getPercentage(), 100.f);
    EXPECT_TRUE(emitter("SodaBubbleAirParticle.plist")->isActive());
    advanceTo(dropped + 5.65);
    EXPECT_EQ(glass()->getLocalZOrder(), 0);
    // The tray choices pop up 0.1 s apart; half a second after they start, their rings come and
    // only then may one be chosen.
    ASSERT_TRUE(runUntil([&] { return timesHeard("Tool Entry & Exit 1.mp3") == 1; }, 2.0));
    const double entered = sceneTime() - 0.1;
    advanceTo(entered + 0.2 + 0.02);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 2);
    advanceTo(entered + 0.45);
    EXPECT_FLOAT_EQ(view->getTrayChoice(1)->getScaleX(), 1.f);
    const int taps = timesHeard("Tap Button.mp3");
    tapAt(centre(view->getTrayChoice(3)));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps) << "no tray is taken yet";
    EXPECT_EQ(view->getTrayChoice(3)->getOpacity(), 254);
    EXPECT_FALSE(view->getRingIndicator(3)->isVisible());
    advanceTo(entered + 0.5 + 0.02);
    const double ringsShown = entered + 0.5;
    advanceTo(dropped + 7.4);
    EXPECT_FLOAT_EQ(glass()->getPositionX(), DesignScaleX(312) - 800.f);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(view->getTrayChoice(i)->getScaleX(), 1.f);
        EXPECT_EQ(view->getTrayChoice(i)->getOpacity(), 255);
        EXPECT_TRUE(view->getRingIndicator(i)->isVisible());
        EXPECT_EQ(view->getRingIndicator(i)->getPosition(), view->getTrayChoice(i)->getPosition());
    }
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 3);
    EXPECT_FLOAT_EQ(view->getTray(3)->getScaleX(), 0.f);
    // Each ring turns once in 4.5 s, the middle one the other way.
    advanceTo(ringsShown + 2.25);
    EXPECT_NEAR(view->getRingIndicator(1)->getRotation(), 180.f, 3.f);
    EXPECT_NEAR(view->getRingIndicator(2)->getRotation(), -180.f, 3.f);
    EXPECT_NEAR(view->getRingIndicator(3)->getRotation(), 180.f, 3.f);
}

// ---- let go before the target ----------------------------------------------------------------------

enum class Held { FlavourBottle, SodaBottle, Jug, Tray };
struct ReleaseCase {
    std::string what;
    ColdDrink::Station station;  // where the item waits armed
    Held item;
    eng::Vec2 home;   // main layer
    double seconds;   // the way back
    int hint;           // shown once back (0: none)
    eng::Vec2 hintFrom; // where that hint's hand starts
    eng::Vec2 hintTo;   // and where it goes
};

// The item of a station that the finger takes.
class WithHeldItems : public ColdDrink {
protected:
    eng::Sprite* held(Held item) {
        switch (item) {
            case Held::FlavourBottle: return flavourBottle();
            case Held::SodaBottle: return sodaBottle();
            case Held::Jug: return jug();
            case Held::Tray: return view->getTray(view->getChosenPlate());
        }
        return standInSprite();
    }
};

class EarlyRelease : public WithHeldItems, public ::testing::WithParamInterface<ReleaseCase> {};

// Taken, dragged off the target and let go: the item flies back with back-in easing in its time,
// only then shows its hint again, and can be taken again.
TEST_P(EarlyRelease, TheItemFliesBackInItsTimeAndThenShowsItsHint) {
    const ReleaseCase& c = GetParam();
    openReady();
    playUpTo(c.station, 1, 2);
    if (c.item == Held::Jug) chooseTray(2);
    eng::Sprite* item = held(c.item);
    ASSERT_NE(item, nullptr);
    press(centre(item));
    ASSERT_EQ(item->getTag(), 1);
    EXPECT_EQ(hand()->getPosition(), kParkedPosition) << "the hint goes while the item is held";
    slideTo(world({600, 300}), 4);
    lift();
    const double released = sceneTime() - 1.0 / 60.0;
    EXPECT_EQ(item->getTag(), 0);
    EXPECT_EQ(item->getOpacity(), 255);
    advanceTo(released + c.seconds - 2.0 / 60.0);
    EXPECT_NE(item->getPosition(), c.home) << "still on its way";
    EXPECT_EQ(hand()->getPosition(), kParkedPosition) << "no hint before it is back";
    advanceTo(released + c.seconds + 1.0 / 60.0);
    EXPECT_EQ(item->getPosition(), c.home);
    if (c.hint == 0) {
        EXPECT_EQ(hand()->getPosition(), kParkedPosition);
        EXPECT_EQ(hand()->getNumberOfRunningActions(), 0);
        EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    } else {
        EXPECT_NEAR(hand()->getPositionX(), c.hintFrom.x, 12.f);
        EXPECT_NEAR(hand()->getPositionY(), c.hintFrom.y, 12.f);
        const double shown = sceneTime();
        advanceTo(shown + 1.5 - 2.0 / 60.0);
        EXPECT_NEAR(hand()->getPositionX(), c.hintTo.x, 12.f);
        EXPECT_NEAR(hand()->getPositionY(), c.hintTo.y, 12.f);
    }
    press(centre(item));
    EXPECT_EQ(item->getTag(), 1) << "it can be taken again";
    lift();
}

INSTANTIATE_TEST_SUITE_P(
    ColdDrink, EarlyRelease,
    ::testing::Values(
        ReleaseCase{"flavour_bottle", ColdDrink::Station::FlavourPour, Held::FlavourBottle, {475, 391}, 0.3, 3, {475, 471}, {318, 611}},
        ReleaseCase{"empty_soda_bottle", ColdDrink::Station::Machine, Held::SodaBottle, {116, 497}, 0.3, 4, {116, 497}, {368, 529}},
        ReleaseCase{"filled_soda_bottle", ColdDrink::Station::GlassPour, Held::SodaBottle, {490, 550}, 0.3, 6, {490, 550}, {312, 625}},
        ReleaseCase{"jug", ColdDrink::Station::Trays, Held::Jug, {508, 552}, 0.5, 0, {}, {}},
        ReleaseCase{"unfrozen_tray", ColdDrink::Station::Freezer, Held::Tray, {526, 395}, 0.3, 8, {526, 395}, {246, 534}},
        ReleaseCase{"frozen_tray", ColdDrink::Station::Ice, Held::Tray, {184, 489}, 0.3, 9, {184, 489}, {448, 644}}),
    apptest::NameOfCase{});

// ---- where the dragged items drop -----------------------------------------------------------------

// Each dragged item drops when its box meets its target rectangle. For each side of each rectangle
// the item's box is put half a unit short of it (still held), then half a unit over it (dropped).
enum class Edge { Left, Right, Bottom, Top };
struct DropRectCase {
    std::string what;
    ColdDrink::Station station;
    Held item;
    eng::Vec2 offset;  // the item from the finger
    eng::Rect target;  // main layer
    Edge edge;
};

class DropRectTest : public WithHeldItems, public ::testing::WithParamInterface<DropRectCase> {
protected:
    eng::Sprite* itemFor(const DropRectCase& c) {
        if (c.station == Station::Opener) return opener();
        return held(c.item);
    }
};

TEST_P(DropRectTest, TheItemDropsWhenItsBoxMeetsTheTarget) {
    const DropRectCase& c = GetParam();
    openReady();
    playUpTo(c.station, 1, 2);
    if (c.item == Held::Jug) chooseTray(2);
    eng::Sprite* item = itemFor(c);
    press(centre(item));
    ASSERT_EQ(item->getTag(), 1);
    const eng::Rect box = item->getBoundingBox();
    const eng::Vec2 low = box.origin - item->getPosition();  // the box's corner from the item
    const eng::Rect& r = c.target;
    for (float over : {-0.5f, 0.5f}) {
        SCOPED_TRACE(over);
        // The box's lower-left corner: centred on the target, one side moved to the edge.
        float x = r.midX() - box.size.width / 2.f, y = r.midY() - box.size.height / 2.f;
        switch (c.edge) {
            case Edge::Left: x = r.minX() - box.size.width + over; break;
            case Edge::Right: x = r.maxX() - over; break;
            case Edge::Bottom: y = r.minY() - box.size.height + over; break;
            case Edge::Top: y = r.maxY() - over; break;
        }
        slide(world(eng::Vec2{x, y} - low - c.offset));
        EXPECT_EQ(item->getTag(), over < 0 ? 1 : 0) << (over < 0 ? "held just short of it" : "dropped just over it");
    }
    EXPECT_EQ(item->getOpacity(), 254);
    lift();
}

namespace {
std::vector<DropRectCase> DropRectCases() {
    struct Item {
        const char* what;
        ColdDrink::Station station;
        Held item;
        eng::Vec2 offset;
        eng::Rect target;
    };
    const Item items[] = {
        {"opener", ColdDrink::Station::Opener, Held::FlavourBottle, {0, 100}, {{303, 653}, {20, 10}}},
        {"flavour_bottle", ColdDrink::Station::FlavourPour, Held::FlavourBottle, {0, -80}, {{302, 766}, {24, 13}}},
        {"empty_soda_bottle", ColdDrink::Station::Machine, Held::SodaBottle, {0, 0}, {{342, 601}, {47, 28}}},
        {"filled_soda_bottle", ColdDrink::Station::GlassPour, Held::SodaBottle, {0, 0}, {{275, 735}, {60, 17}}},
        {"jug", ColdDrink::Station::Trays, Held::Jug, {0, 0}, {{177, 480}, {70, 30}}},
        {"unfrozen_tray", ColdDrink::Station::Freezer, Held::Tray, {0, 0}, {{188, 545}, {66, 50}}},
        {"frozen_tray", ColdDrink::Station::Ice, Held::Tray, {0, 0}, {{433, 634}, {60, 20}}},
    };
    const std::pair<const char*, Edge> edges[] = {{"left", Edge::Left}, {"right", Edge::Right}, {"bottom", Edge::Bottom}, {"top", Edge::Top}};
    std::vector<DropRectCase> out;
    for (const Item& i : items)
        for (const auto& [name, edge] : edges)
            out.push_back({std::string(i.what) + "_" + name, i.station, i.item, i.offset, i.target, edge});
    return out;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(ColdDrink, DropRectTest, ::testing::ValuesIn(DropRectCases()), apptest::NameOfCase{});

// ---- the ice -------------------------------------------------------------------------------------

struct JugPathCase {
    std::string what;
    int tray;
    eng::Vec2 path[6];  // design points over the tray's six cubes
};

class JugPath : public ColdDrink, public ::testing::WithParamInterface<JugPathCase> {};

TEST_P(JugPath, TheJugFillsTheCubesOfTheChosenTrayAlongItsPath) {
    const JugPathCase& c = GetParam();
    const int tray = c.tray;
    const int other = tray == 1 ? 2 : 1;
    openReady();
    playUpTo(Station::Trays, 1);
    chooseTray(tray);
    EXPECT_EQ(view->getChosenPlate(), tray);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(view->getRingIndicator(i)->isVisible());
    EXPECT_FLOAT_EQ(view->getTray(tray)->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(view->getTray(other)->getScaleX(), 0.f);
    EXPECT_EQ(jug()->getPosition(), design(508, 552));
    EXPECT_EQ(jug()->getOpacity(), 255);
    // Hint 7: the hand sets off from the jug towards the trays.
    EXPECT_GT(hand()->getPositionX(), 450.f);
    EXPECT_GT(hand()->getPositionY(), 520.f);
    press(centre(jug()));
    slide(world(design(212, 495)));  // straight onto the tray: the drop is now
    const double dropped = sceneTime() - 1.0 / 60.0;
    lift();
    EXPECT_FLOAT_EQ(jug()->getRotation(), -75.f);
    EXPECT_FLOAT_EQ(emitter("waterJug.plist")->getRotation(), 75.f);
    EXPECT_TRUE(isLoopPlaying("add_water.mp3"));
    for (int j = 1; j <= 6; ++j) {
        SCOPED_TRACE(j);
        advanceTo(dropped + 1.0 * j - 0.5 + 0.02);
        EXPECT_EQ(jug()->getPosition(), design(c.path[j - 1].x, c.path[j - 1].y));
        advanceTo(dropped + 1.0 * j + 0.02);
        EXPECT_FLOAT_EQ(view->getTrayCube(tray, j)->getScaleX(), 1.f);
        if (j < 6) {
            EXPECT_FLOAT_EQ(view->getTrayCube(tray, j + 1)->getScaleX(), 0.f);
        }
    }
    for (int j = 1; j <= 6; ++j) EXPECT_FLOAT_EQ(view->getTrayCube(other, j)->getScaleX(), 0.f);
    EXPECT_FALSE(isLoopPlaying("add_water.mp3"));
    EXPECT_EQ(timesHeard("PARTICLE1.mp3"), 4) << "flavour, gas, glass and water";
    // The jug waits 0.5 s, stands up in 0.3 s and leaves; the freezer comes for the tray.
    advanceTo(dropped + 6 + 0.5 - 0.03);
    EXPECT_FLOAT_EQ(jug()->getRotation(), -75.f);
    advanceTo(dropped + 6 + 0.5 + 0.3 + 0.02);
    EXPECT_NEAR(jug()->getRotation(), 0.f, 0.01f);
    advanceTo(dropped + 6 + 0.5 + 0.3 + 0.5 + 0.55);
    EXPECT_EQ(sprite("Soda_Freezer.png")->getPosition(), design(300, 548));
    EXPECT_EQ(view->getTray(tray)->getPosition(), design(526, 395));
    EXPECT_FLOAT_EQ(view->getTray(tray)->getScaleX(), 0.7f);
    EXPECT_EQ(view->getTray(tray)->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(
    ColdDrink, JugPath,
    ::testing::Values(JugPathCase{"tray_1", 1, {{254, 655}, {330, 626}, {285, 692}, {367, 674}, {326, 734}, {402, 709}}},
                      JugPathCase{"tray_2", 2, {{317, 630}, {391, 647}, {280, 671}, {356, 686}, {247, 713}, {320, 728}}},
                      JugPathCase{"tray_3", 3, {{235, 669}, {285, 636}, {289, 705}, {349, 656}, {349, 724}, {404, 685}}}),
    apptest::NameOfCase{});

TEST_F(ColdDrink, TheFreezerTakesOnePressAndTenSeconds) {
    openReady();
    playUpTo(Station::Freezer, 1, 3);
    pressFreezerButton();  // not armed yet: the tray is not in
    EXPECT_EQ(timesHeard("fridge_Door.mp3"), 0);
    const double inside = dropOn(view->getTray(3), world(design(246, 534)));
    // The door shuts 0.5 s after the tray goes in.
    advanceTo(inside + 0.5 - 2.0 / 60.0);
    EXPECT_FALSE(view->getIsFreezerArmed());
    EXPECT_EQ(h().findByPicture("Soda_Freezer_Door_Close.png").size(), 0u);
    advanceTo(inside + 0.55);
    EXPECT_TRUE(view->getIsFreezerArmed());
    EXPECT_EQ(ring()->getPosition(), design(490, 581));
    EXPECT_EQ(sprite("Soda_Freezer_Door_Close.png")->getLocalZOrder(), 2);
    EXPECT_EQ(sprite("Soda_Close_Door_Ice.png")->getLocalZOrder(), 1);
    EXPECT_EQ(view->getTray(3)->getPosition(), design(256, 536));
    const size_t taps = static_cast<size_t>(timesHeard("Tap Button.mp3"));
    pressFreezerButton();
    const double pressed = sceneTime();
    pressFreezerButton();
    EXPECT_EQ(static_cast<size_t>(timesHeard("Tap Button.mp3")), taps + 1) << "one press a freezing";
    EXPECT_EQ(sprite("Soda_Freezer_Btn_On.png")->getParent(), sprite("Soda_Freezer.png"));
    advanceTo(pressed + 2.05);
    EXPECT_TRUE(emitter("IceParticle.plist")->isActive());
    EXPECT_TRUE(isLoopPlaying("machine.mp3"));
    advanceTo(pressed + 10.45);
    EXPECT_EQ(view->getTrayCube(3, 1)->getTextureName(), "Soda_Use_Plat_3_Ice_1.png");
    advanceTo(pressed + 10.55);
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(view->getTrayCube(3, j)->getTextureName(), "Soda_Use_Plat_3_FreezIce_" + std::to_string(j) + ".png");
    EXPECT_FALSE(isLoopPlaying("machine.mp3"));
    EXPECT_EQ(sprite("Soda_Close_Door_Ice.png")->getOpacity(), 0);
    EXPECT_EQ(timesHeard("fridge_Door.mp3"), 2);
    // The freezer goes 1 s after the freezing; the glass comes back in 0.3 s.
    advanceTo(pressed + 11.5 + 0.3 - 2.0 / 60.0);
    EXPECT_NE(glass()->getPosition(), design(448, 530));
    advanceTo(pressed + 11.5 + 0.3 + 3.0 / 60.0);
    EXPECT_EQ(glass()->getPosition(), design(448, 530));
    advanceTo(pressed + 11.5 + 0.55);
    EXPECT_TRUE(view->getIsIceFrozen());
    EXPECT_EQ(view->getTray(3)->getPosition(), design(184, 489));
    EXPECT_FLOAT_EQ(view->getTray(3)->getScaleX(), 1.f);
    // Hint 9: the hand from the tray towards the glass, the ring gone.
    EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    EXPECT_GT(hand()->getPositionX(), 184.f);
    EXPECT_LT(hand()->getPositionX(), 448.f);
    EXPECT_GT(hand()->getPositionY(), 489.f);
    EXPECT_EQ(glass()->getPosition(), design(448, 530));
    EXPECT_FLOAT_EQ(sprite("Soda_Freezer.png")->getPositionX(), DesignScaleX(300) - 800.f);
}

TEST_F(ColdDrink, SixCubesFlyIntoTheGlassAndTheDecorationBegins) {
    openReady();
    playUpTo(Station::Ice, 1, 1);
    const double dropped = dropOn(view->getTray(1), world(design(448, 644)));
    advanceTo(dropped + 0.55);
    EXPECT_EQ(view->getTray(1)->getPosition(), design(359, 823));
    EXPECT_FLOAT_EQ(view->getTray(1)->getRotation(), 70.f);
    EXPECT_EQ(h().findByPicture("Soda_Glass_Ice_Peace_1.png").size(), 12u) << "six in the glass, six flying";
    for (eng::Node* n : h().findByPicture("Soda_Glass_Ice_Peace_1.png"))
        if (n->getParent() == view->getMainLayer()) {
            EXPECT_FALSE(n->isVisible()) << "a flying cube shows only when it flies";
        }
    advanceTo(dropped + 0.5 + 3.0 + 0.55);
    for (int j = 1; j <= 6; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(view->getGlassIce(j)->isVisible());
        EXPECT_FALSE(view->getTrayCube(1, j)->isVisible());
    }
    EXPECT_LT(view->getGlassIce(1)->getOpacity(), 150) << "the first cube melts";
    advanceTo(dropped + 4.55);
    EXPECT_EQ(view->getDecorationStep(), 1);
    advanceTo(dropped + 4.5 + 0.5 - 2.0 / 60.0);
    EXPECT_NE(sprite("Soda_Decoration_Panel.png")->getPosition(), eng::Vec2(385, 148)) << "it takes 0.5 s";
    EXPECT_EQ(view->getDecorationScroller()->getContentOffset(), eng::Vec2(-617, 0)) << "the items glide in after 0.5 s";
    // The tray turns back in 0.5 s and leaves to the left in 0.5 s.
    advanceTo(dropped + 4.5 + 0.5 + 0.02);
    EXPECT_NEAR(view->getTray(1)->getRotation(), 35.f, 0.01f);
    EXPECT_GT(view->getTray(1)->getPositionX(), DesignScaleX(359) - 800.f / 20.f);
    advanceTo(dropped + 5.1);
    EXPECT_EQ(sprite("Soda_Decoration_Panel.png")->getPosition(), eng::Vec2(385, 148));
    EXPECT_EQ(glass()->getPosition(), design(448 - 120, 530));
    advanceTo(dropped + 4.5 + 0.5 + 0.5 - 2.0 / 60.0);
    EXPECT_GT(view->getTray(1)->getPositionX(), DesignScaleX(359) - 800.f);
    advanceTo(dropped + 4.5 + 0.5 + 0.5 + 0.02);
    EXPECT_EQ(view->getTray(1)->getPosition(), design(359, 823) - eng::Vec2(800, 0));
    // The items glide in from 0.5 s for 1 s; the finger may scroll them 1.05 s after the glide began.
    advanceTo(dropped + 4.5 + 0.5 + 1.05 - 2.0 / 60.0);
    EXPECT_FALSE(view->getDecorationScroller()->isTouchEnabled());
    advanceTo(dropped + 4.5 + 0.5 + 1.05 + 2.0 / 60.0);
    EXPECT_TRUE(view->getDecorationScroller()->isTouchEnabled());
    advanceTo(dropped + 4.5 + 0.5 + 1.0 + 1.1);
    EXPECT_EQ(view->getDecorationScroller()->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_TRUE(view->getDecorationScroller()->isTouchEnabled());
}

// ---- decoration ----------------------------------------------------------------------------------

TEST_F(ColdDrink, EachStagePutsItsItemOnTheGlass) {
    makeDrink();
    EXPECT_FALSE(nextButton()->isVisible());
    for (int stage = 1; stage <= 4; ++stage) {
        SCOPED_TRACE(stage);
        const int item = stage + 1;
        EXPECT_EQ(view->getDecorationItem(1)->getTextureName(), "Soda_Deco_PanelTool_" + std::to_string(stage) + "_1.png");
        const int voices = static_cast<int>(heard.size());
        tapAt(centre(view->getDecorationItem(item)));
        eng::Sprite* decoration = view->getGlassDecoration(stage);
        EXPECT_TRUE(decoration->isVisible());
        EXPECT_EQ(decoration->getTextureName(),
                  "Soda_Deco_UseTool_" + std::to_string(stage) + "_" + std::to_string(item) + ".png");
        if (stage == 4) {
            EXPECT_EQ(decoration->getPosition(), eng::Vec2(124, 1000));
        }
        EXPECT_EQ(view->getDecorationItem(item)->getOpacity(), 254);
        EXPECT_TRUE(nextButton()->isVisible());
        // Tap, sparkle, burst; a praise voice after every second choice.
        EXPECT_EQ(static_cast<int>(heard.size()) - voices, stage % 2 == 0 ? 4 : 3);
        // The glass squashes: (0.85, 0.8), (0.8, 0.85), then 0.8, 0.1 s each.
        const double tapped = sceneTime();  // it starts with the frame after the lift
        advanceTo(tapped + 0.1);
        EXPECT_NEAR(glass()->getScaleX(), 0.85f, 0.006f);
        EXPECT_NEAR(glass()->getScaleY(), 0.8f, 0.006f);
        advanceTo(tapped + 0.2);
        EXPECT_NEAR(glass()->getScaleX(), 0.8f, 0.006f);
        EXPECT_NEAR(glass()->getScaleY(), 0.85f, 0.006f);
        advanceTo(tapped + 0.3 + 1.0 / 60.0);
        EXPECT_NEAR(glass()->getScaleX(), 0.8f, 0.001f);
        EXPECT_NEAR(glass()->getScaleY(), 0.8f, 0.001f);
        advanceTo(tapped + 0.35);
        if (stage == 4) {
            EXPECT_EQ(decoration->getPosition(), eng::Vec2(124, 334));
        }
        h().advance(0.7);
        if (stage != 1) {
            nextStage();
        } else {
            // The panel goes down in 0.3 s, changes its items, comes back after 0.3 s in 0.5 s;
            // 0.3 s later the items glide in for 1 s, and 1.05 s after the glide's start the finger
            // may scroll.
            eng::Sprite* panel = sprite("Soda_Decoration_Panel.png");
            pressNext();
            const double pressed = sceneTime() - 2.0 / 60.0;
            advanceTo(pressed + 0.3 - 2.0 / 60.0);
            EXPECT_GT(panel->getPositionY(), 148.f - 800.f);
            EXPECT_EQ(view->getDecorationItem(1)->getTextureName(), "Soda_Deco_PanelTool_1_1.png");
            advanceTo(pressed + 0.3 + 1.0 / 60.0);
            EXPECT_EQ(panel->getPosition(), eng::Vec2(385, 148 - 800));
            EXPECT_EQ(view->getDecorationItem(1)->getTextureName(), "Soda_Deco_PanelTool_2_1.png");
            EXPECT_EQ(view->getDecorationScroller()->getContentOffset(), eng::Vec2(-617, 0));
            advanceTo(pressed + 0.6 - 2.0 / 60.0);
            EXPECT_EQ(panel->getPosition(), eng::Vec2(385, 148 - 800));
            advanceTo(pressed + 1.1 - 2.0 / 60.0);
            EXPECT_NE(panel->getPosition(), eng::Vec2(385, 148));
            advanceTo(pressed + 1.1 + 1.0 / 60.0);
            EXPECT_EQ(panel->getPosition(), eng::Vec2(385, 148));
            advanceTo(pressed + 1.4 - 2.0 / 60.0);
            EXPECT_EQ(view->getDecorationScroller()->getContentOffset(), eng::Vec2(-617, 0));
            advanceTo(pressed + 1.4 + 0.5);
            EXPECT_GT(view->getDecorationScroller()->getContentOffset().x, -617.f);
            EXPECT_LT(view->getDecorationScroller()->getContentOffset().x, 0.f);
            advanceTo(pressed + 2.45 - 2.0 / 60.0);
            EXPECT_EQ(view->getDecorationScroller()->getContentOffset(), eng::Vec2(0, 0));
            EXPECT_FALSE(view->getDecorationScroller()->isTouchEnabled());
            advanceTo(pressed + 2.5);
            EXPECT_TRUE(view->getDecorationScroller()->isTouchEnabled());
            advanceTo(pressed + 3.5);
        }
        EXPECT_FALSE(nextButton()->isVisible()) << "each stage needs a choice";
    }
    EXPECT_EQ(view->getDecorationStep(), 5);
    EXPECT_EQ(view->getDecorationItem(10)->getTextureName(), "Soda_Deco_PanelTool_5_10.png");
    EXPECT_EQ(view->getDecorationItem(3)->getOpacity(), 255);
    // The first item is marked like any other.
    chooseItem(1);
    EXPECT_EQ(view->getDecorationItem(1)->getOpacity(), 254);
    EXPECT_EQ(view->getDecorationItem(1)->getColor(), (eng::Color3B{100, 150, 200}));
}

TEST_F(ColdDrink, StickersTakeTheStageAndTheItemChosenLast) {
    makeDrink();
    for (int stage = 1; stage <= 4; ++stage) {
        chooseItem(1);
        nextStage();
    }
    // Before an item of stage 5 is chosen the glass takes no sticker.
    tapAt(onGlass());
    EXPECT_EQ(view->getStickerCount(), 0);
    tapAt(centre(view->getDecorationItem(3)));
    EXPECT_TRUE(view->getIsStickerMode());
    EXPECT_EQ(hand()->getPosition(), design(308, 504));
    h().advance(1.05);
    tapAt(onGlass(-20, 10));
    // It shows 30 over the finger and settles onto it in 1 s (two frames of it gone by).
    const eng::Vec2 under = glass()->convertToNodeSpace(onGlass(-20, 10));
    ASSERT_NE(glass()->getChildByTag(101), nullptr);
    EXPECT_NEAR(glass()->getChildByTag(101)->getPositionX(), under.x, 0.6f);
    EXPECT_NEAR(glass()->getChildByTag(101)->getPositionY(), under.y + 30.f - 0.5f, 0.6f);
    const float firstX = glass()->getChildByTag(101)->getPositionX();
    tapAt(onGlass(20, -10));
    const float placedY = glass()->getChildByTag(102)->getPositionY();
    tapAt(world({200, 300}));  // off the glass
    EXPECT_EQ(view->getStickerCount(), 2);
    EXPECT_EQ(hand()->getPosition(), kParkedPosition);
    eng::Node* first = glass()->getChildByTag(101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(first)->getTextureName(), "Soda_Deco_UseTool_5_3.png");
    EXPECT_EQ(first->getOpacity(), 180);
    h().advance(1.05);
    EXPECT_NEAR(glass()->getChildByTag(102)->getPositionY(), placedY - 30.f, 1.f) << "it settles under the finger";
    EXPECT_FLOAT_EQ(glass()->getChildByTag(101)->getPositionX(), firstX) << "straight down";

    // Into stage 6: a sticker before a new choice shows the stage-6 picture of the stage-5 item,
    // and the hand does not come again.
    nextStage();
    tapAt(onGlass(0, 20));
    EXPECT_EQ(static_cast<eng::Sprite*>(glass()->getChildByTag(103))->getTextureName(), "Soda_Deco_UseTool_6_3.png");
    chooseItem(4);
    EXPECT_EQ(hand()->getPosition(), kParkedPosition);
    tapAt(onGlass(10, 0));
    EXPECT_EQ(static_cast<eng::Sprite*>(glass()->getChildByTag(104))->getTextureName(), "Soda_Deco_UseTool_6_4.png");

    // The next press ends the decoration: no more stickers, the ring on the drink spot; the panel
    // goes down in 0.3 s.
    pressNext();
    const double pressed = sceneTime() - 2.0 / 60.0;
    advanceTo(pressed + 0.3 - 2.0 / 60.0);
    EXPECT_GT(sprite("Soda_Decoration_Panel.png")->getPositionY(), 148.f - 800.f);
    advanceTo(pressed + 0.3 + 2.0 / 60.0);
    EXPECT_EQ(sprite("Soda_Decoration_Panel.png")->getPosition(), eng::Vec2(385, 148 - 800));
    advanceTo(pressed + 3.5);
    EXPECT_EQ(sprite("Soda_Decoration_Panel.png")->getPosition(), eng::Vec2(385, 148 - 800));
    EXPECT_EQ(view->getDecorationStep(), 7);
    EXPECT_FALSE(view->getIsStickerMode());
    EXPECT_TRUE(view->getIsDrinkArmed());
    tapAt(onGlass());
    EXPECT_EQ(view->getStickerCount(), 4);
    EXPECT_FLOAT_EQ(sprite("Soda_Decoration_Panel.png")->getPositionY(), 148.f - 800.f);
}

// The glass takes stickers inside (285, 440, 90, 150) and the drink spot is (299, 894, 65, 50): taps
// half a unit outside each side do nothing, half a unit inside they count.
TEST_F(ColdDrink, TheStickerAreaAndTheDrinkSpotEndWhereTheySay) {
    makeDrink();
    for (int stage = 1; stage <= 4; ++stage) {
        chooseItem(1);
        nextStage();
    }
    chooseItem(2);
    struct Side {
        const char* what;
        eng::Vec2 outside, inside;
    };
    auto sides = [](const eng::Rect& r) {
        const float mx = r.midX(), my = r.midY();
        return std::vector<Side>{{"left", {r.minX() - 0.5f, my}, {r.minX() + 0.5f, my}},
                                 {"right", {r.maxX() + 0.5f, my}, {r.maxX() - 0.5f, my}},
                                 {"bottom", {mx, r.minY() - 0.5f}, {mx, r.minY() + 0.5f}},
                                 {"top", {mx, r.maxY() + 0.5f}, {mx, r.maxY() - 0.5f}}};
    };
    int placed = 0;
    for (const Side& side : sides({{285, 440}, {90, 150}})) {
        SCOPED_TRACE(std::string("sticker area, ") + side.what);
        tapAt(world(side.outside));
        EXPECT_EQ(view->getStickerCount(), placed);
        tapAt(world(side.inside));
        EXPECT_EQ(view->getStickerCount(), ++placed);
    }
    nextStage();
    chooseItem(2);
    nextStage();
    ASSERT_TRUE(view->getIsDrinkArmed());
    int drinks = 0;
    for (const Side& side : sides({{299, 894}, {65, 50}})) {
        SCOPED_TRACE(std::string("drink spot, ") + side.what);
        press(world(side.outside));
        EXPECT_FALSE(isLoopPlaying("drink.mp3"));
        EXPECT_EQ(timesHeard("drink.mp3"), drinks);
        lift();
        press(world(side.inside));
        EXPECT_TRUE(isLoopPlaying("drink.mp3"));
        EXPECT_EQ(timesHeard("drink.mp3"), ++drinks);
        lift();
        h().frames(1);
    }
}

// An item tap while the panel leaves for good is refused: it used to turn stickers on during the
// drink, with a stage-7 picture that does not exist.
TEST_F(ColdDrink, AnItemTapWhileThePanelLeavesIsIgnored) {
    makeDrink();
    for (int stage = 1; stage <= 5; ++stage) {
        chooseItem(1);
        if (stage == 5) tapAt(onGlass());  // a sticker, and the hand goes
        nextStage();
    }
    chooseItem(2);
    // pressNext() is used here rather than nextStage(), so that the panel is still moving when the
    // item is tapped. The ASSERT on its running actions confirms it; once the panel had gone, the
    // tap would miss the item and prove nothing.
    pressNext();
    ASSERT_EQ(view->getDecorationStep(), 7);
    ASSERT_GT(sprite("Soda_Decoration_Panel.png")->getNumberOfRunningActions(), 0);
    const int taps = timesHeard("Tap Button.mp3");
    tapAt(centre(view->getDecorationItem(4)));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps);
    EXPECT_FALSE(view->getIsStickerMode());
    EXPECT_EQ(hand()->getPosition(), kParkedPosition);
    h().advance(1.5);
    EXPECT_FALSE(nextButton()->isVisible());
    tapAt(onGlass());
    EXPECT_EQ(view->getStickerCount(), 1);
}

// ---- drinking ------------------------------------------------------------------------------------

TEST_F(ColdDrink, DrinkingPausesOnAnyLiftAndResumesWhereItStopped) {
    makeDrink();
    decorate(2);
    ASSERT_TRUE(view->getIsDrinkArmed());
    EXPECT_EQ(ring()->getPosition(), design(332, 905));
    eng::Node* sticker = glass()->getChildByTag(101);
    eng::Node* lastSticker = glass()->getChildByTag(102);
    ASSERT_NE(sticker, nullptr);
    ASSERT_NE(lastSticker, nullptr);
    ASSERT_EQ(glass()->getChildByTag(103), nullptr);
    const float lastStartY = lastSticker->getPositionY();
    press(drinkSpot());
    const double start = sceneTime();
    EXPECT_TRUE(view->getIsDrinking());
    EXPECT_TRUE(isLoopPlaying("drink.mp3"));
    EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    advanceTo(start + 4.0);
    const float left = glassFill()->getPercentage();
    EXPECT_NEAR(left, 60.f, 1.f);
    lift();
    EXPECT_FALSE(isLoopPlaying("drink.mp3"));
    EXPECT_EQ(ring()->getPosition(), design(332, 905));
    const float stickerY = sticker->getPositionY();
    const float stickerTurn = sticker->getRotation();
    const float lastY = lastSticker->getPositionY();
    const float lastTurn = lastSticker->getRotation();
    // Every sticker turned 360 degrees every 3 s and sank toward the glass's foot.
    EXPECT_NEAR(stickerTurn, 4.f / 3.f * 360.f, 8.f);
    EXPECT_NEAR(lastTurn, 4.f / 3.f * 360.f, 8.f);
    EXPECT_LT(lastY, lastStartY);
    h().advance(2.0);
    EXPECT_FLOAT_EQ(glassFill()->getPercentage(), left);
    EXPECT_FLOAT_EQ(sticker->getPositionY(), stickerY);
    EXPECT_FLOAT_EQ(sticker->getRotation(), stickerTurn);
    EXPECT_FLOAT_EQ(lastSticker->getPositionY(), lastY);
    EXPECT_FLOAT_EQ(lastSticker->getRotation(), lastTurn);
    EXPECT_EQ(LevelRateCount, 0);

    // Pressed again, the rest takes 10 s whatever is left.
    press(drinkSpot());
    const double resumed = sceneTime();
    advanceTo(resumed + 5.0);
    EXPECT_NEAR(glassFill()->getPercentage(), left / 2.f, 1.f);
    EXPECT_LT(sticker->getPositionY(), stickerY);
    advanceTo(resumed + 10.05);
    EXPECT_FLOAT_EQ(glassFill()->getPercentage(), 0.f);
    EXPECT_FALSE(view->getIsDrinkArmed());
    EXPECT_EQ(LevelRateCount, 0);
    advanceTo(resumed + 10.55);
    lift();
    // Over: no more pausing (the ring stays away), the bubbles sunk to the glass's foot and gone.
    EXPECT_FALSE(view->getIsDrinking());
    EXPECT_EQ(ring()->getPosition(), kParkedPosition);
    for (const char* bubbles : {"SodaBubbleAirParticle.plist", "SodaBubbleParticle.plist"}) {
        EXPECT_FLOAT_EQ(emitter(bubbles)->getPositionY(), 0.f) << bubbles;
        EXPECT_FLOAT_EQ(emitter(bubbles)->getScaleX(), 0.f) << bubbles;
        EXPECT_FLOAT_EQ(emitter(bubbles)->getScaleY(), 0.f) << bubbles;
    }
    EXPECT_FLOAT_EQ(emitter("SodaBubbleAirParticle.plist")->getPositionX(), 114.f);
    EXPECT_FLOAT_EQ(emitter("SodaBubbleParticle.plist")->getPositionX(), 117.f);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("cheer.mp3"), 1);
    EXPECT_TRUE(emitter("Full_Screen_Particle.plist")->isActive());
    EXPECT_TRUE(view->getSettingPanel()->isUnfolded());
    EXPECT_FALSE(nextButton()->isVisible());
    // Empty: the spot takes no more presses.
    press(drinkSpot());
    EXPECT_EQ(timesHeard("drink.mp3"), 2);
    lift();
}

// Any finger lifted pauses the drink, also one that never touched the drink spot.
TEST_F(ColdDrink, AnotherFingersLiftPausesTheDrink) {
    makeDrink();
    decorate(1);
    h().down(drinkSpot(), 0);
    h().frames(1);
    h().advance(2.0);
    ASSERT_TRUE(isLoopPlaying("drink.mp3"));
    h().tap(world({150, 300}), 1);
    EXPECT_FALSE(isLoopPlaying("drink.mp3"));
    EXPECT_EQ(ring()->getPosition(), design(332, 905));
    const float left = glassFill()->getPercentage();
    EXPECT_NEAR(left, 80.f, 1.f);
    h().advance(1.0);
    EXPECT_FLOAT_EQ(glassFill()->getPercentage(), left);
    h().up(drinkSpot(), 0);
    h().frames(1);
    EXPECT_EQ(LevelRateCount, 0);
}

// A second finger on the drink spot while the glass drains starts nothing: it used to start a
// second drain, so the end ran twice (LevelRateCount up by 2) over two drink sounds.
TEST_F(ColdDrink, ASecondFingerOnTheDrinkSpotGivesNoSecondReward) {
    makeDrink();
    decorate(1);
    // The fingers are driven by their numbers here, since two have to be down at once. The second
    // lands a little beside the first but still on the spot.
    h().down(drinkSpot(), 0);
    h().frames(1);
    h().advance(1.0);
    h().down(drinkSpot() + eng::Vec2{10, 5}, 1);
    h().frames(1);
    EXPECT_EQ(timesHeard("drink.mp3"), 1);
    // Together with the second before it this makes more than 11 s, enough for the 10 s drain and
    // the reward that follows.
    h().advance(10.0);
    EXPECT_EQ(LevelRateCount, 1);
    EXPECT_EQ(timesHeard("cheer.mp3"), 1);
    EXPECT_EQ(timesHeard("drink.mp3"), 1);
    h().up(drinkSpot(), 0);
    h().up(drinkSpot(), 1);
    // Lifting both fingers and waiting must not bring the reward again.
    h().advance(1.0);
    EXPECT_EQ(LevelRateCount, 1);
}

}  // namespace
