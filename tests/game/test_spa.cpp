// The spa, played headless: its layout and entry, the panel's pages, the protocol every tool follows
// (taken from a lit slot, following the finger, let go, finished, the next one lit) and the first
// page's tools: comb, soap, shower, towel and pimple tool.
#include <algorithm>
#include <string>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/app/globals.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_spa_fixture.h"

namespace {

using spatest::kFrame;
using spatest::kLockOver;
using spatest::kReleaseLock;
using spatest::SpaTest;

class Spa : public SpaTest {};

constexpr int kFirstPage[] = {1, 2, 3, 4, 5};
constexpr int kSecondPage[] = {6, 8, 9, 10, 11};
constexpr int kThirdPage[] = {12, 13, 14, 15};

// ---- layout and entry --------------------------------------------------------------------------

struct PlacedNode {
    const char* what;
    const char* picture;
    eng::Vec2 at;  // in the parent's space
    int z;
    bool visible;
    uint8_t opacity;
};

TEST_F(Spa, TheGirlAndThePanelAreLaidOut) {
    open();
    const PlacedNode rows[] = {
        {"background", "spa_bg.png", DesignPoint(384, 512), 0, true, 255},
        {"panel picture", "spa_panel.png", DesignPoint(130, 495), 0, true, 255},
        {"girl back", "spa_char_Back.png", DesignPoint(481, -282), 1, true, 255},
        {"girl", "spa_char.png", DesignPoint(487, 405), 1, true, 255},
        {"open eyes", "spa_chareyelash.png", DesignPoint(492, 633), 2, true, 255},
        {"closed eyes", "spa_chareyeclose.png", DesignPoint(490, 630), 3, false, 255},
        {"hair", "spa_charhair.png", DesignPoint(492, 817), 4, true, 255},
        {"back hair", "spa_charhair_back.png", DesignPoint(412, 370), 0, true, 255},
        {"dirty hair", "spa_charhair_dirty.png", DesignPoint(490, 653), 4, true, 255},
        {"nose dust", "spa_Nose_Dust.png", DesignPoint(490, 537), 1, true, 255},
        {"face dirt", "spa_facedirt.png", DesignPoint(490, 570), 1, true, 255},
        {"mask 1", "spa_charmask_1.png", DesignPoint(522, 610), 3, true, 0},
        {"soap foam", "spa_charmask_2.png", DesignPoint(493, 596), 3, true, 0},
        {"eyebrow hair 1", "sv_eyebrow_1.png", DesignPoint(542, 678), 3, true, 255},
        {"eyebrow hair 10", "sv_eyebrow_10.png", DesignPoint(336, 693), 3, true, 255},
        {"juice panel", "spa_Juice_panel_1.png", DesignPoint(133, 495), 0, true, 255},
    };
    for (const PlacedNode& r : rows) {
        SCOPED_TRACE(r.what);
        eng::Sprite* s = sprite(r.picture);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getPosition(), r.at);
        EXPECT_EQ(s->getLocalZOrder(), r.z);
        EXPECT_EQ(s->isVisible(), r.visible);
        EXPECT_EQ(s->getOpacity(), r.opacity);
    }
    EXPECT_EQ(h().findByPicture("spa_charPimple.png").size(), 4u);
    EXPECT_EQ(h().findByPicture("spa_darkcircle_1.png").size(), 2u);
    // Two eye patches on the girl and the patch tool itself.
    EXPECT_EQ(h().findByPicture("spa_movetool_10.png").size(), 3u);
    // Face markers, hair markers, the probe and the stream.
    EXPECT_EQ(h().findByPicture("ClosePopupButton.png").size(), 16u + 8u + 2u);
    EXPECT_EQ(h().findByPicture("Sv_WaterDrop.png").size(), 16u);

    // The slots: all at nothing, dimmed but the comb's; slot 11 shows the shower again, no slot 7.
    EXPECT_EQ(view->getPanelSlot(7), nullptr);
    EXPECT_EQ(slot(11)->getTextureName(), "spaview_paneltool3.png");
    for (int t = 1; t <= SpaView::kToolCount; ++t) {
        if (t == 7) continue;
        SCOPED_TRACE(t);
        EXPECT_EQ(slot(t)->getParent(), view->getPanelLayer());
        EXPECT_EQ(slot(t)->getLocalZOrder(), 5);
        EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f);
        EXPECT_EQ(slot(t)->getOpacity(), t == 1 ? 255 : 150);
    }
    // The slot table.
    const std::pair<int, eng::Vec2> slotPlaces[] = {
        {1, DesignPoint(133, 757)}, {2, DesignPoint(133, 624)}, {3, DesignPoint(133, 484)}, {4, DesignPoint(133, 356)},
        {5, DesignPoint(125, 226)}, {6, DesignPoint(140, 750)}, {8, DesignPoint(133, 630)}, {9, DesignPoint(133, 480)},
        {10, DesignPoint(133, 357)}, {11, DesignPoint(125, 230)},
        {12, {133.f, DesignScaleY(680) + 40.f}}, {13, {133.f, DesignScaleY(480) + 30.f}},
        {14, {133.f, DesignScaleY(255) + 35.f}}, {15, {133.f, DesignScaleY(255) + 35.f}},
    };
    for (const auto& [t, at] : slotPlaces) EXPECT_EQ(slot(t)->getPosition(), at) << "slot " << t;
    // The girl's rows of alike pictures.
    const eng::Vec2 hairMarkers[8] = {{277, 733}, {310, 827}, {374, 902}, {503, 943}, {612, 911}, {650, 822}, {354, 402}, {309, 337}};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(view->getHairMarkers()[k]->getPosition(), DesignPoint(hairMarkers[k].x, hairMarkers[k].y)) << k;
    const eng::Vec2 pimples[4] = {{491, 745}, {360, 537}, {628, 505}, {490, 387}};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(view->getPimples()[k]->getPosition(), DesignPoint(pimples[k].x, pimples[k].y)) << k;
    const eng::Vec2 eyebrows[10] = {{542, 678}, {556, 686}, {578, 695}, {606, 702}, {642, 694},
                                    {437, 683}, {423, 688}, {400, 695}, {372, 700}, {336, 693}};
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(view->getEyebrowHairs()[k]->getPosition(), DesignPoint(eyebrows[k].x, eyebrows[k].y)) << k;
    EXPECT_EQ(view->getDarkCircles()[0]->getPosition(), DesignPoint(398, 623));
    EXPECT_EQ(view->getDarkCircles()[1]->getPosition(), DesignPoint(590, 620));
    EXPECT_TRUE(view->getDarkCircles()[1]->isFlippedX());
    EXPECT_EQ(view->getEyePatches()[0]->getPosition(), DesignPoint(385, 625));
    EXPECT_EQ(view->getEyePatches()[1]->getPosition(), DesignPoint(590, 625));
    const eng::Vec2 facePoints[16] = {{393, 770}, {511, 782}, {558, 736}, {456, 747}, {490, 698}, {496, 605},
                                      {335, 562}, {402, 541}, {353, 500}, {394, 447}, {469, 392}, {548, 403},
                                      {591, 448}, {580, 549}, {650, 551}, {620, 497}};
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(view->getFacePoint(k), DesignPoint(facePoints[k - 1].x, facePoints[k - 1].y)) << k;
    // The emitters' layers, and the full-screen one in the middle.
    const std::pair<const char*, int> emitterZ[] = {
        {"hairBlondCutting.plist", 4}, {"shower_view1_particle.plist", 48}, {"pimpleParticle.plist", 50},
        {"steamSp.plist", 50},         {"effect_fenbing_star.plist", 49},   {"ToolCompleteParticle.plist", 100},
        {"Full_Screen_Particle.plist", 100}};
    for (const auto& [file, z] : emitterZ) {
        EXPECT_EQ(emitter(file)->getLocalZOrder(), z) << file;
        EXPECT_FLOAT_EQ(emitter(file)->getScaleX(), 1.f) << file;
    }
    EXPECT_EQ(emitter("Full_Screen_Particle.plist")->getPosition(), DesignPoint(384, 512));
    EXPECT_EQ(view->getHintArrow()->getLocalZOrder(), 60);
    // The moving tools wait parked; there is none for 7 and 14.
    for (int t : {7, 14}) EXPECT_EQ(view->getMoveTool(t), nullptr) << t;
    for (int t : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15}) {
        EXPECT_TRUE(IsParked(tool(t))) << t;
        EXPECT_EQ(tool(t)->getLocalZOrder(), 50) << t;
    }
    EXPECT_EQ(tool(11)->getTextureName(), "spa_movetool_3.png");
    EXPECT_FLOAT_EQ(tool(9)->getRotation(), -30.f);

    // The face points carry the markers (behind everything) and the drops (hidden).
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(view->getFaceMarkers()[k - 1]->getPosition(), view->getFacePoint(k));
        EXPECT_EQ(view->getFaceMarkers()[k - 1]->getLocalZOrder(), -100);
        EXPECT_EQ(view->getWaterDrops()[k - 1]->getPosition(), view->getFacePoint(k));
        EXPECT_FALSE(view->getWaterDrops()[k - 1]->isVisible());
    }
    EXPECT_EQ(view->getFacePoint(1), DesignPoint(393, 770));
    EXPECT_EQ(view->getFacePoint(16), DesignPoint(620, 497));
    // Each hair arrow hangs 50 over its marker, pointing down, hidden.
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(view->getHairArrows()[k]->getPosition(), view->getHairMarkers()[k]->getPosition() + eng::Vec2(0, 50));
        EXPECT_FLOAT_EQ(view->getHairArrows()[k]->getRotation(), 180.f);
        EXPECT_FALSE(view->getHairArrows()[k]->isVisible());
    }
    // The stream leans 30 degrees; the previous-page arrow is dimmed and mirrored.
    EXPECT_FLOAT_EQ(view->getStreamProbe()->getRotation(), 30.f);
    EXPECT_EQ(view->getPreviousPageArrow()->getOpacity(), 150);
    EXPECT_TRUE(view->getPreviousPageArrow()->isFlippedX());
    EXPECT_EQ(view->getNextPageArrow()->getOpacity(), 255);
    // The emitters start stopped; the hair shakes out orange.
    h().frames(2);
    for (const char* file : {"hairBlondCutting.plist", "shower_view1_particle.plist", "pimpleParticle.plist", "steamSp.plist",
                             "effect_fenbing_star.plist", "ToolCompleteParticle.plist", "Full_Screen_Particle.plist"})
        EXPECT_FALSE(emitter(file)->isActive()) << file;
    EXPECT_EQ(emitter("hairBlondCutting.plist")->getDefinition().startColor, (eng::Color4F{234.f / 255, 91.f / 255, 18.f / 255, 1.f}));
    // The tall screen squeezes the scene layer.
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(view->getBackground()->getScaleY(), 1.34f);
}

TEST_F(Spa, ThePanelSlidesInAndTheFirstPageGrowsInUnderTheStartLock) {
    open();
    eng::Layer* panel = view->getPanelLayer();
    EXPECT_FLOAT_EQ(panel->getPositionX(), -5000.f);
    // A tap on the comb's slot place during the lock does nothing.
    advanceTo(2.7);
    EXPECT_GT(slot(1)->getScaleX(), 0.f);
    tap(slot(1));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_TRUE(slot(1)->isVisible());

    EXPECT_NEAR(firstHeard("Panel Entry.mp3"), 1.0, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 0.f);
    // The five slots' sounds at 1.3 + 0.15 k s, each grown to its size 0.6 s later.
    std::vector<double> slotSounds;
    for (const auto& e : heard)
        if (e.file == "Tool Entry & Exit 1.mp3") slotSounds.push_back(e.t);
    ASSERT_EQ(slotSounds.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(slotSounds[k], 1.3 + 0.15 * static_cast<double>(k + 1), 1.5 * kFrame);
    for (int t : kFirstPage) {
        EXPECT_FLOAT_EQ(slot(t)->getScaleX(), UniformDesignScale()) << t;
        EXPECT_FLOAT_EQ(slot(t)->getScaleY(), UniformDesignScale()) << t;
    }
    for (int t : kSecondPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;

    // Once the lock is over the lit comb can be taken.
    advanceTo(kLockOver);
    take(SpaView::kComb);
    EXPECT_EQ(view->getToolInHand(), 1);
    EXPECT_EQ(view->getCurrentTool(), SpaView::kComb);
}

TEST_F(Spa, TheGirlBlinksAndTheDropsDripWhileHidden) {
    open();
    eng::Sprite* closedEyes = sprite("spa_chareyeclose.png");
    advanceTo(2.0 - 2 * kFrame);
    EXPECT_FALSE(closedEyes->isVisible());
    advanceTo(2.0 + 2 * kFrame);
    EXPECT_TRUE(closedEyes->isVisible());
    // Drop 1 falls 30 in 5 s after a 0.2 s fade and a 0.1 s wait; drop 6 falls 20.
    eng::Sprite* drop1 = view->getWaterDrops()[0];
    eng::Sprite* drop6 = view->getWaterDrops()[5];
    advanceTo(0.2 + 0.1 + 5.0 + kFrame);
    EXPECT_NEAR(drop1->getPositionY(), view->getFacePoint(1).y - 30.f, 0.05f);
    advanceTo(0.2 + 0.6 + 5.0 + kFrame);
    EXPECT_NEAR(drop6->getPositionY(), view->getFacePoint(6).y - 20.f, 0.05f);
    EXPECT_FALSE(drop1->isVisible());
    // Drop 11 waits 11 x 0.15 s and falls 20.
    eng::Sprite* drop11 = view->getWaterDrops()[10];
    advanceTo(0.2 + 11 * 0.15 + 5.0 + kFrame);
    EXPECT_NEAR(drop11->getPositionY(), view->getFacePoint(11).y - 20.f, 0.05f);
}

// ---- pages -------------------------------------------------------------------------------------

TEST_F(Spa, PageArrowsLeafThroughThePagesWithTheLitToolStayingLit) {
    openReady();
    // Back from the first page is dimmed: nothing happens.
    tap(view->getPreviousPageArrow());
    h().advance(1.0);
    EXPECT_EQ(view->getPanelPage(), 0);
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 0);

    struct Turn {
        bool next;
        int page;
        std::vector<int> shown;
        std::vector<int> k;  // each shown slot's place in the row: it grows in k x 0.11 s later
        uint8_t previous, nextArrow;
    };
    const Turn turns[] = {
        {true, 1, {6, 8, 9, 10, 11}, {1, 3, 4, 5, 6}, 255, 255},
        {true, 2, {12, 13, 14, 15}, {1, 2, 3, 4}, 255, 150},
        {false, 1, {6, 8, 9, 10, 11}, {1, 3, 4, 5, 6}, 255, 255},
        {false, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 150, 255},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.page);
        const size_t soundsBefore = heard.size();
        tap(turn.next ? view->getNextPageArrow() : view->getPreviousPageArrow());
        const double tapped = sceneTime() - 2 * kFrame;
        // Each slot grows in 0.3 s mirrored (upside down for odd k, left-right for even k), then
        // 0.3 s to its size.
        int wrong = 0;
        while (sceneTime() < tapped + 1.3) {
            h().frames(1);
            const double t = sceneTime() - tapped;
            for (size_t i = 0; i < turn.shown.size(); ++i) {
                const double grows = 0.11 * turn.k[i];
                eng::Sprite* sl = slot(turn.shown[i]);
                if (t < grows - 1.5 * kFrame && sl->getScaleX() != 0.f) ++wrong;
                if (t > grows + 0.05 && t < grows + 0.25) {
                    const bool upsideDown = turn.k[i] % 2 == 1;
                    if (upsideDown ? !(sl->getScaleY() < 0.f && sl->getScaleX() > 0.f)
                                   : !(sl->getScaleX() < 0.f && sl->getScaleY() > 0.f))
                        ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "frames where a slot was not growing in as it should";
        std::vector<double> sounds;
        for (size_t i = soundsBefore; i < heard.size(); ++i)
            if (heard[i].file == "Tool Entry & Exit 1.mp3") sounds.push_back(heard[i].t - tapped);
        ASSERT_EQ(sounds.size(), turn.k.size());
        // (heard on the frame the delay ends, which may be the next one after it)
        for (size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_GE(sounds[i], 0.11 * turn.k[i] - 0.5 * kFrame) << i;
            EXPECT_LE(sounds[i], 0.11 * turn.k[i] + 2 * kFrame + 1e-6) << i;
        }
        EXPECT_EQ(view->getPanelPage(), turn.page);
        for (int t = 1; t <= SpaView::kToolCount; ++t) {
            if (t == 7) continue;
            const bool shown = std::find(turn.shown.begin(), turn.shown.end(), t) != turn.shown.end();
            EXPECT_FLOAT_EQ(slot(t)->getScaleX(), shown ? UniformDesignScale() : 0.f) << "slot " << t;
        }
        EXPECT_EQ(view->getPreviousPageArrow()->getOpacity(), turn.previous);
        EXPECT_EQ(view->getNextPageArrow()->getOpacity(), turn.nextArrow);
    }
    EXPECT_EQ(timesHeard("bubble pop.mp3"), 4);
}

TEST_F(Spa, OnAnotherPageEverySlotIsDimmedAndNoneCanBeTaken) {
    openReady();
    turnPage(true);
    for (int t : kSecondPage) {
        EXPECT_EQ(slot(t)->getOpacity(), 150) << t;
        tap(slot(t));
        EXPECT_EQ(view->getToolInHand(), 0) << t;
    }
    turnPage(true);
    // On from the last page is dimmed: nothing happens.
    turnPage(true);
    EXPECT_EQ(view->getPanelPage(), 2);
    // Slot 14 shows under slot 15 but never reacts, and 15 is dimmed.
    tap(slot(14));
    EXPECT_EQ(view->getToolInHand(), 0);
    // A dimmed slot of the first page refuses a tap too.
    turnPage(false);
    turnPage(false);
    tap(slot(2));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_TRUE(slot(2)->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
}

// Next and at once back: the second page's slots, still growing in, must not stay over the first's.
TEST_F(Spa, APageTurnedBackWhileTheLastStillGrewInShowsOnlyItsOwnSlots) {
    openReady();
    tap(view->getNextPageArrow());
    h().advance(0.3);  // slot 6 is growing, slot 8 about to
    tap(view->getPreviousPageArrow());
    // The comb's slot grows in again 0.11 s later for 0.6 s; a slot still growing is not taken.
    h().advance(0.4);
    ASSERT_TRUE(IsBusy(slot(1)));
    tap(slot(1));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_TRUE(slot(1)->isVisible());
    h().advance(1.1);
    EXPECT_EQ(view->getPanelPage(), 0);
    for (int t : kSecondPage) {
        EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
        EXPECT_EQ(slot(t)->getNumberOfRunningActions(), 0) << t;
    }
    for (int t : kFirstPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), UniformDesignScale()) << t;
    take(SpaView::kComb);
    EXPECT_EQ(view->getToolInHand(), 1) << "grown in, it is taken";
}

// ---- taking and letting go ---------------------------------------------------------------------

TEST_F(Spa, AReleasedToolEasesBackToItsSlotAndInputWaitsASecond) {
    openReady();
    take(SpaView::kComb);
    const eng::Vec2 takenAt = layerFinger;
    EXPECT_EQ(tool(1)->getPosition(), takenAt + DesignPoint(-50, 70));
    EXPECT_FALSE(slot(1)->isVisible());
    EXPECT_EQ(view->getToolHome(), slot(1)->getPosition());
    // Only the arrows of hair still to comb show; the comb follows the finger, not below y 150.
    for (eng::Sprite* a : view->getHairArrows()) EXPECT_TRUE(a->isVisible());
    slideAt(DesignPoint(600, 100));
    EXPECT_EQ(tool(1)->getPosition(), DesignPoint(600, 150) + DesignPoint(-50, 70));
    liftFinger();
    for (eng::Sprite* a : view->getHairArrows()) EXPECT_FALSE(a->isVisible());

    // A second touch within the second after is ignored.
    h().advance(0.5);
    take(SpaView::kComb);
    EXPECT_EQ(view->getToolInHand(), 0);
    liftFinger();
    h().advance(0.2);
    EXPECT_NE(tool(1)->getPosition(), slot(1)->getPosition());
    EXPECT_TRUE(IsParked(tool(1)));
    EXPECT_TRUE(slot(1)->isVisible());
    // And afterwards the comb can be taken again.
    h().advance(0.4);
    take(SpaView::kComb);
    EXPECT_EQ(view->getToolInHand(), 1);
}

TEST_F(Spa, TheToolGoesHomeInSixTenthsOfASecondEasingIn) {
    openReady();
    take(SpaView::kSoap);
    EXPECT_EQ(slot(1)->getOpacity(), 255);  // the soap's slot is dimmed: nothing was taken
    EXPECT_EQ(view->getToolInHand(), 0);
    take(SpaView::kComb);
    slideAt(DesignPoint(600, 500));
    const eng::Vec2 from = tool(1)->getPosition();
    liftFinger();
    h().advance(0.3);
    // An ease-in of rate 1 is linear: half way at half time.
    const eng::Vec2 home = view->getToolHome();
    EXPECT_NEAR(tool(1)->getPositionX(), from.x + (home.x - from.x) * 0.5f, 3.f);
    h().advance(0.3);
    EXPECT_TRUE(IsParked(tool(1)));
}

// ---- the comb ----------------------------------------------------------------------------------

TEST_F(Spa, TheCombCountsEachHairMarkerOnceAndFadesTheDirtyHair) {
    openReady();
    eng::Sprite* dirty = sprite("spa_charhair_dirty.png");
    take(SpaView::kComb);
    const auto& markers = view->getHairMarkers();
    const int expected[] = {250, 240, 225, 205, 180, 150, 115};
    for (size_t k = 0; k < 7; ++k) {
        slideAt(combOver(markers[k]));
        slideAt(combOver(markers[k]) + eng::Vec2{2, 0});  // the same marker again counts nothing
        EXPECT_EQ(dirty->getOpacity(), expected[k]) << k;
        EXPECT_EQ(markers[k]->getOpacity(), 254);
        EXPECT_FALSE(view->getHairArrows()[k]->isVisible());
        EXPECT_TRUE(view->getHairArrows()[k + 1]->isVisible());
    }
    EXPECT_EQ(view->getStepCount(), 7);
    EXPECT_EQ(view->getToolInHand(), 1);
    slideAt(combOver(markers[7]));
    // The eighth: the hair is clean, the comb lets go, praise, and the soap lights.
    EXPECT_EQ(dirty->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(view->getStepCount(), 0);
    EXPECT_TRUE(view->isToolDone(1));
    EXPECT_EQ(slot(1)->getOpacity(), 150);
    EXPECT_EQ(slot(2)->getOpacity(), 255);
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), sprite("spa_charhair.png")->getPosition());
    EXPECT_EQ(timesHeard("particle 1.mp3"), 1);
    EXPECT_NE(view->getSettingPanel()->getVocalId(), 0);
}

TEST_F(Spa, TheCombSoundsAtMostEveryHalfSecondWhileEveryHitCounts) {
    openReady();
    take(SpaView::kComb);
    const auto& markers = view->getHairMarkers();
    // Five markers in five frames: one sound, one shake of hair, five counted.
    for (size_t k = 0; k < 5; ++k) slideAt(combOver(markers[k]));
    EXPECT_EQ(timesHeard("comb.mp3"), 1);
    EXPECT_EQ(view->getStepCount(), 5);
    EXPECT_TRUE(emitter("hairBlondCutting.plist")->isActive());
    EXPECT_GT(emitter("hairBlondCutting.plist")->getElapsed(), 3.5 * kFrame) << "shaken out once, not at every hit";
    h().advance(0.48);
    slideAt(combOver(markers[5]));
    EXPECT_EQ(timesHeard("comb.mp3"), 2);
    // Letting go stops the sound and its throttle: the next comb sounds at once.
    letGo();
    EXPECT_FALSE(IsBusy(view));
    take(SpaView::kComb);
    // Taken again, only the arrows of the hair still to comb show.
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(view->getHairArrows()[k]->isVisible(), k >= 6) << k;
    slideAt(combOver(markers[6]));
    EXPECT_EQ(timesHeard("comb.mp3"), 3);
    // Progress was kept across the release.
    EXPECT_EQ(view->getStepCount(), 7);
}

// ---- the soap ----------------------------------------------------------------------------------

TEST_F(Spa, TheSoapFoamsUpInStepsOfFifteenToFullAtTheSixteenthPoint) {
    openReady();
    combAll();
    eng::Sprite* foam = sprite("spa_charmask_2.png");
    eng::Sprite* closedEyes = sprite("spa_chareyeclose.png");
    take(SpaView::kSoap);
    EXPECT_TRUE(closedEyes->isVisible());  // the eyes shut against the soap
    const auto& markers = view->getFaceMarkers();
    // Off the face it foams nothing.
    slideAt(DesignPoint(700, 250));
    EXPECT_EQ(foam->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 1);
    for (size_t k = 0; k < 15; ++k) {
        slideAt(soapOver(markers[k]));
        slideAt(soapOver(markers[k]) + eng::Vec2{1, 0});  // the same point again counts nothing
        EXPECT_EQ(foam->getOpacity(), 15 * (k + 1)) << k;
        EXPECT_EQ(view->getStepCount(), static_cast<int>(k) + 1);
    }
    EXPECT_EQ(timesHeard("soap rub.mp3"), 1);
    slideAt(soapOver(markers[15]));
    EXPECT_EQ(foam->getOpacity(), 255);
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(3)->getOpacity(), 255);
    EXPECT_EQ(slot(2)->getOpacity(), 150);
    // The markers are back for the tools to come; blinking starts again.
    for (eng::Sprite* m : markers) EXPECT_EQ(m->getOpacity(), 255);
    EXPECT_FALSE(closedEyes->isVisible());
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), foam->getPosition());
}

// ---- the shower --------------------------------------------------------------------------------

TEST_F(Spa, TheShowerRinsesFoamAndDirtTogetherAndLeavesTheFaceWet) {
    openReady();
    playSteps(2);
    eng::Sprite* foam = sprite("spa_charmask_2.png");
    eng::Sprite* dirt = sprite("spa_facedirt.png");
    take(SpaView::kShower);
    EXPECT_TRUE(isLoopPlaying("Shower.mp3"));
    EXPECT_TRUE(emitter("shower_view1_particle.plist")->isActive());
    // The stream off the face does nothing. It leans from the head at (-100, -50), the drops at
    // (-45, 40).
    slideAt(DesignPoint(760, 900));
    EXPECT_EQ(foam->getOpacity(), 255);
    const eng::Vec2 head = tool(SpaView::kShower)->getPosition();
    EXPECT_EQ(view->getStreamProbe()->getPosition(), head + eng::Vec2(-100, -50));
    EXPECT_EQ(emitter("shower_view1_particle.plist")->getPosition(), head + eng::Vec2(-45, 40));
    for (int i = 0; i < 100; ++i) slideAt(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
    EXPECT_EQ(foam->getOpacity(), 155);
    EXPECT_EQ(dirt->getOpacity(), 155);
    // Let go half way: the loop stops, the progress stays.
    letGo();
    EXPECT_FALSE(isLoopPlaying("Shower.mp3"));
    EXPECT_TRUE(IsParked(view->getStreamProbe()));
    EXPECT_FALSE(emitter("shower_view1_particle.plist")->isActive());
    EXPECT_EQ(foam->getOpacity(), 155);
    shower(54, false);
    EXPECT_EQ(foam->getOpacity(), 101);
    EXPECT_EQ(view->getToolInHand(), 1);
    for (eng::Sprite* d : view->getWaterDrops()) EXPECT_FALSE(d->isVisible());
    slideAt(showerOverFace());
    // 155 hitting moves in all: foam and dirt gone, the drops show, the towel lights.
    EXPECT_EQ(foam->getOpacity(), 0);
    EXPECT_EQ(dirt->getOpacity(), 0);
    EXPECT_EQ(view->getToolInHand(), 0);
    for (eng::Sprite* d : view->getWaterDrops()) EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(slot(4)->getOpacity(), 255);
    EXPECT_TRUE(view->isToolDone(3));
}

// ---- the towel ---------------------------------------------------------------------------------

TEST_F(Spa, TheTowelWipesTheSixteenDropsAndSlidesAway) {
    openReady();
    playSteps(3);
    take(SpaView::kTowel);
    const auto& drops = view->getWaterDrops();
    // The towel wipes with a 50 square from its middle: half a unit short of drop 1, to its left or
    // under it, it wipes nothing.
    eng::Sprite* towel = tool(SpaView::kTowel);
    const eng::Vec2 middle = towel->getBoundingBox().center() - towel->getPosition();
    const eng::Rect drop1 = drops[0]->getBoundingBox();
    for (const eng::Vec2& corner : {eng::Vec2{drop1.minX() - DesignScaleX(50) - 0.5f, drop1.midY() - DesignScaleY(25)},
                                    eng::Vec2{drop1.midX() - DesignScaleX(25), drop1.minY() - DesignScaleY(50) - 0.5f}}) {
        slideAt(corner - middle - DesignPoint(0, 60));
        EXPECT_TRUE(drops[0]->isVisible());
        EXPECT_EQ(view->getStepCount(), 0);
    }
    for (size_t k = 0; k < 15; ++k) {
        if (!drops[k]->isVisible()) continue;
        slideAt(towelOver(drops[k]));
        EXPECT_FALSE(drops[k]->isVisible()) << k;
    }
    EXPECT_GE(timesHeard("towel rub.mp3"), 1);
    EXPECT_EQ(view->getStepCount(), 15);
    slideAt(towelOver(drops[15]));
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(slot(5)->getOpacity(), 255);
    EXPECT_EQ(slot(4)->getOpacity(), 150);
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), sprite("spa_charmask_1.png")->getPosition());
    // It waits off screen to the right, where the later showers bring it back from.
    h().advance(1.3);
    EXPECT_EQ(tool(4)->getPosition(), SpaView::TowelWaitingPlace());
    EXPECT_EQ(view->getTowelState(), 0);
}

TEST_F(Spa, TheTowelsRubSoundsAtMostEveryEightyHundredthsOfASecond) {
    openReady();
    playSteps(3);
    take(SpaView::kTowel);
    const auto& drops = view->getWaterDrops();
    // Six drops in six frames: one sound.
    for (size_t k = 0; k < 6; ++k) slideAt(towelOver(drops[k]));
    EXPECT_EQ(timesHeard("towel rub.mp3"), 1);
    h().advance(0.79);
    slideAt(towelOver(drops[6]));
    EXPECT_EQ(timesHeard("towel rub.mp3"), 2);
}

// ---- the pimple tool ---------------------------------------------------------------------------

TEST_F(Spa, ThePimpleToolTakesFourPimplesAndTurnsToTheSecondPage) {
    openReady();
    playSteps(4);
    take(SpaView::kPimpleTool);
    const auto& pimples = view->getPimples();
    eng::ParticleSystem* burst = emitter("pimpleParticle.plist");
    // The tip's 10 square (from the probe's middle, the tool + (75, 30)) must meet the pimple's 5
    // square: the probe half a unit beyond 5 right of or above the pimple's middle takes nothing.
    const eng::Vec2 pimple1 = pimples[0]->getBoundingBox().center();
    for (const eng::Vec2& off : {eng::Vec2{DesignScaleX(5) + 0.5f, 0}, eng::Vec2{0, DesignScaleY(5) + 0.5f},
                                 eng::Vec2{-DesignScaleX(10) - 0.5f, 0}}) {
        slideAt(pimple1 + off - DesignPoint(75, 30) - DesignPoint(90, 40));
        EXPECT_NEAR(view->getToolProbe()->getPositionX(), pimple1.x + off.x, 0.01f);
        EXPECT_NEAR(view->getToolProbe()->getPositionY(), pimple1.y + off.y, 0.01f);
        EXPECT_EQ(pimples[0]->getOpacity(), 255);
    }
    for (size_t k = 0; k < 3; ++k) {
        slideAt(pimpleToolOver(pimples[k]));
        EXPECT_EQ(pimples[k]->getOpacity(), 0) << k;
        EXPECT_EQ(burst->getPosition(), pimples[k]->getPosition());
        // A second pass over it does nothing.
        slideAt(pimpleToolOver(pimples[k]) + eng::Vec2{1, 1});
        EXPECT_EQ(view->getStepCount(), static_cast<int>(k) + 1);
    }
    EXPECT_EQ(timesHeard("pimple remove.mp3"), 3);
    slideAt(pimpleToolOver(pimples[3]));
    EXPECT_EQ(timesHeard("pimple remove.mp3"), 5);  // the last one, then once more at the end
    EXPECT_EQ(view->getToolInHand(), 0);
    EXPECT_EQ(view->getPanelPage(), 1);
    EXPECT_EQ(slot(5)->getOpacity(), 150);
    EXPECT_EQ(slot(6)->getOpacity(), 255);
    // The page turns 0.7 s later.
    h().advance(0.7 - 2 * kFrame);
    EXPECT_FLOAT_EQ(slot(6)->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(slot(1)->getScaleX(), UniformDesignScale());
    h().advance(1.5);
    for (int t : kSecondPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), UniformDesignScale()) << t;
    for (int t : kFirstPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
    for (int t : {1, 2, 3, 4, 5}) EXPECT_TRUE(view->isToolDone(t)) << t;
    // The tweezers can be taken now.
    take(SpaView::kTweezers);
    EXPECT_EQ(view->getToolInHand(), 1);
}

// Other fingers turn the page on to the third while the pimple tool is in hand (they stay down: a
// finger lifted would let go of the tool): the last pimple still lights the tweezers and shows the
// second page, or the spa could not go on.
TEST_F(Spa, TheLastPimpleTurnsToTheSecondPageWhicheverPageIsShowing) {
    openReady();
    playSteps(4);
    take(SpaView::kPimpleTool);
    const auto& pimples = view->getPimples();
    for (size_t k = 0; k < 3; ++k) slideAt(pimpleToolOver(pimples[k]));
    for (int otherFinger : {1, 2}) {
        h().down(h().centerOf(view->getNextPageArrow()), otherFinger);
        h().advance(0.5);
    }
    ASSERT_EQ(view->getPanelPage(), 2);
    slideAt(pimpleToolOver(pimples[3]));
    EXPECT_EQ(slot(6)->getOpacity(), 255);
    EXPECT_EQ(view->getPanelPage(), 1);
    h().advance(2.0);
    for (int t : kSecondPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), UniformDesignScale()) << t;
    for (int t : kThirdPage) EXPECT_FLOAT_EQ(slot(t)->getScaleX(), 0.f) << t;
    liftFinger();
    for (int otherFinger : {1, 2}) h().up(h().centerOf(view->getNextPageArrow()), otherFinger);
    h().advance(1.1);
    take(SpaView::kTweezers);
    EXPECT_EQ(view->getToolInHand(), 1);
}

// ---- the rubbing sounds' throttles -----------------------------------------------------------------

// A rubbing sound plays at a hit only when the last one's time is over; the hits count meanwhile.
struct ThrottleCase {
    std::string what;
    int stepsBefore;
    int tool;
    const char* sound;
    double seconds;
};

class RubSound : public Spa, public ::testing::WithParamInterface<ThrottleCase> {
protected:
    // The tool's i-th hitting move.
    void hit(int tool, size_t i) {
        switch (tool) {
            case SpaView::kComb: slideAt(combOver(view->getHairMarkers()[i])); break;
            case SpaView::kSoap: slideAt(soapOver(view->getFaceMarkers()[i])); break;
            case SpaView::kTowel: slideAt(towelOver(view->getWaterDrops()[i])); break;
            case SpaView::kDarkCircleTool:
                slideAt(darkCircleToolOver(view->getDarkCircles()[0]) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
                break;
            case SpaView::kMaskBrush: slideAt(maskBrushOver(view->getFaceMarkers()[i])); break;
            default: break;
        }
    }
};

TEST_P(RubSound, PlaysAtMostOnceInItsTime) {
    const ThrottleCase& c = GetParam();
    openReady();
    playSteps(c.stepsBefore);
    take(c.tool);
    hit(c.tool, 0);
    const double first = sceneTime();
    ASSERT_EQ(timesHeard(c.sound), 1) << "the first hit sounds";
    advanceTo(first + c.seconds - 2 * kFrame);
    hit(c.tool, 1);
    EXPECT_EQ(timesHeard(c.sound), 1) << "too soon";
    advanceTo(first + c.seconds + 2 * kFrame);
    hit(c.tool, 2);
    EXPECT_EQ(timesHeard(c.sound), 2) << "its time is over";
    EXPECT_EQ(view->getToolInHand(), 1);
}

INSTANTIATE_TEST_SUITE_P(Spa, RubSound,
                         ::testing::Values(ThrottleCase{"comb", 0, SpaView::kComb, "comb.mp3", 0.48},
                                           ThrottleCase{"soap", 1, SpaView::kSoap, "soap rub.mp3", 1.28},
                                           ThrottleCase{"towel", 3, SpaView::kTowel, "towel rub.mp3", 0.79},
                                           ThrottleCase{"dark_circle_tool", 6, SpaView::kDarkCircleTool, "dark circle Remove.mp3", 0.74},
                                           ThrottleCase{"mask_brush", 7, SpaView::kMaskBrush, "Mask Spread.mp3", 1.1}),
                         apptest::NameOfCase{});

// ---- the step order ------------------------------------------------------------------------------

// Each step's tool taken and let go once before the step is played: where it is held from the
// finger when taken and while dragged, whether its slot stays showing and whether the eyes shut.
// After each step of the order: the slots that are lit (every other one dimmed), the page shown, the
// towel's state and the step that is marked done.
TEST_F(Spa, EveryStepHandsOnToTheNextInTheStepOrder) {
    struct After {
        int step;
        int tool;
        eng::Vec2 grip, drag;  // design units from the finger
        bool slotStays, shutsEyes;
        std::vector<int> lit;
        int page;
        int towel;
        int done;  // the tool whose step is marked done (0: none of its own)
    };
    const After order[] = {
        {1, 1, {-50, 70}, {-50, 70}, false, false, {2}, 0, 0, 1},
        {2, 2, {-15, 60}, {-15, 60}, false, true, {3}, 0, 0, 2},
        {3, 3, {-45, 90}, {-45, 90}, false, true, {4}, 0, 0, 3},
        {4, 4, {0, 60}, {0, 60}, false, true, {5}, 0, 0, 4},
        {5, 5, {90, 40}, {90, 40}, false, false, {6}, 1, 0, 5},
        {6, 6, {100, 25}, {100, 25}, false, false, {8}, 1, 0, 6},
        {7, 8, {10, 60}, {10, 60}, false, false, {9}, 1, 0, 8},
        {8, 9, {-35, 60}, {-35, 60}, true, true, {10}, 1, 0, 9},
        {9, 10, {0, 70}, {0, 70}, true, true, {11}, 1, 0, 0},
        {10, 11, {-45, 90}, {-45, 90}, false, true, {}, 1, 1, 11},
        {11, 4, {0, 60}, {0, 60}, false, true, {12}, 2, 2, 4},  // from the table
        {12, 12, {15, 70}, {15, 60}, true, false, {13}, 2, 2, 12},
        {13, 13, {0, 100}, {0, 100}, false, true, {}, 2, 1, 13},
        {14, 4, {0, 60}, {0, 60}, false, true, {5, 15}, 2, 2, 4},  // from the table
        {15, 15, {0, 60}, {0, 60}, false, true, {5, 15}, 2, 2, 15},
    };
    openReady();
    for (const After& a : order) {
        SCOPED_TRACE(a.step);
        const bool fromTable = a.step == 11 || a.step == 14;
        if (fromTable) pressAt(view->convertToNodeSpace(h().centerOf(tool(SpaView::kTowel))));
        else take(a.tool);
        ASSERT_EQ(view->getToolInHand(), 1);
        ASSERT_EQ(view->getCurrentTool(), a.tool);
        EXPECT_EQ(tool(a.tool)->getPosition(), layerFinger + DesignPoint(a.grip.x, a.grip.y));
        if (!fromTable) {
            EXPECT_EQ(slot(a.tool)->isVisible(), a.slotStays);
        }
        if (a.shutsEyes) {
            EXPECT_TRUE(sprite("spa_chareyeclose.png")->isVisible());
            EXPECT_FALSE(sprite("spa_chareyelash.png")->isVisible());
        }
        slideAt(DesignPoint(700, 200));
        EXPECT_EQ(tool(a.tool)->getPosition(), DesignPoint(700, 200) + DesignPoint(a.drag.x, a.drag.y));
        liftFinger();
        h().advance(kReleaseLock + 0.05);
        playStep(a.step);
        for (int t = 1; t <= SpaView::kToolCount; ++t) {
            if (t == 7) continue;
            const bool lit = std::find(a.lit.begin(), a.lit.end(), t) != a.lit.end();
            EXPECT_EQ(slot(t)->getOpacity(), lit ? 255 : 150) << "slot " << t;
        }
        EXPECT_EQ(view->getPanelPage(), a.page);
        EXPECT_EQ(view->getTowelState(), a.towel);
        EXPECT_EQ(view->getToolInHand(), 0);
        EXPECT_EQ(view->getStepCount(), 0);
        if (a.done != 0) {
            EXPECT_TRUE(view->isToolDone(a.done));
        }
    }
    EXPECT_EQ(view->getSteamDone(), 2);
    EXPECT_EQ(view->getSpaComplete(), 1);
}

// ---- moves from nowhere --------------------------------------------------------------------------

TEST_F(Spa, AMoveToNowhereLeavesTheToolWhereItWas) {
    openReady();
    take(SpaView::kComb);
    slideAt(DesignPoint(500, 500));
    const eng::Vec2 at = tool(1)->getPosition();
    h().move({std::nanf(""), 400.f});
    h().frames(1);
    EXPECT_EQ(tool(1)->getPosition(), at);
    EXPECT_EQ(view->getStepCount(), 0);
}

}  // namespace
