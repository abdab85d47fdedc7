// The spa tests' common ground: the spa opened after the real launch, a finger that remembers where
// it is, and the places the finger must go for each tool's hit area to land on what it aims at
// (the tools are held at the finger plus their grip offset and tested at a probe offset from there).
// Points are in the scene layer's space, where the scene places and tests things; the finger is
// moved to where they show on screen.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/activities/spa/SpaView.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace spatest {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLockOver = 2.85;  // the 2.8 s start lock, and the first page's slots grown in
constexpr double kReleaseLock = 1.0;  // input waits after a tool is let go

class SpaTest : public activitytest::ActivityTest {
protected:
    // Every sound the spa played and every picture it showed, popups included, was there.
    void TearDown() override {
        for (const auto& e : heard) EXPECT_TRUE(e.found) << e.file << " is missing";
        if (view) {
            for (const eng::Node* n : h().findIf([](const eng::Node*) { return true; })) {
                const auto* s = dynamic_cast<const eng::Sprite*>(n);
                if (!s || s->getTextureName().empty()) continue;
                EXPECT_TRUE(s->getTexture() && s->getTexture()->valid()) << s->getTextureName() << " is missing";
            }
        }
    }

    void open() {
        view = launchInto<SpaView>();
        ASSERT_NE(view, nullptr);
    }
    void openReady() {
        open();
        advanceTo(kLockOver);
    }

    eng::Vec2 world(eng::Vec2 inLayer) const { return view->convertToWorldSpace(inLayer); }
    // Tool n's slot and moving picture; the tests ask only for those that exist (not 7, no moving 14).
    eng::Sprite* slot(int n) { return existing(view->getPanelSlot(n), "slot", n); }
    eng::Sprite* tool(int n) { return existing(view->getMoveTool(n), "moving tool", n); }
    eng::Sprite* existing(eng::Sprite* s, const char* what, int n) {
        if (s) return s;
        ADD_FAILURE() << "the spa has no " << what << " " << n;
        return standInSprite();
    }
    // The first sprite showing the picture, and the emitter loaded from a file. A missing one fails
    // the test with its name and gives a stand-in outside the scene, so that one missing node does
    // not crash the test and hide the rest of its results.
    eng::Sprite* sprite(const std::string& picture) {
        eng::Sprite* s = ActivityTest::sprite(picture);
        return s ? s : standInSprite();
    }
    eng::ParticleSystem* emitter(const std::string& file) {
        eng::ParticleSystem* p = ActivityTest::emitter(file);
        if (p) return p;
        if (!standInEmitter_) {
            standInEmitter_.reset(eng::ParticleSystem::createStopped("missing.plist"));
            eng::pool().adopt(standInEmitter_.get());
        }
        return standInEmitter_.get();
    }
    eng::Sprite* standInSprite() {
        if (!standInSprite_) {
            standInSprite_.reset(eng::Sprite::create());
            eng::pool().adopt(standInSprite_.get());
        }
        return standInSprite_.get();
    }

    // The finger, in the scene layer's space.
    void pressAt(eng::Vec2 p) {
        layerFinger = p;
        h().down(world(p));
        h().frames(1);
    }
    void slideAt(eng::Vec2 p) {
        layerFinger = p;
        h().move(world(p));
        h().frames(1);
    }
    void liftFinger() {
        h().up(world(layerFinger));
        h().frames(1);
    }

    // Puts the finger down on tool n's slot (the middle of the slot as it shows on screen).
    void take(int n) {
        layerFinger = view->convertToNodeSpace(h().centerOf(slot(n)));
        h().down(h().centerOf(slot(n)));
        h().frames(1);
    }
    // Lets go and waits out the release lock of 1 s.
    void letGo() {
        liftFinger();
        h().advance(kReleaseLock + 0.05);
    }
    // Turns the page with the page arrows and waits for its slots to grow in.
    void turnPage(bool next) {
        tap(next ? view->getNextPageArrow() : view->getPreviousPageArrow());
        h().advance(1.3);
    }

    // ---- where the finger goes so that a tool meets its target ----------------------------------
    // The comb's teeth are tested at the finger + (-100, 140).
    static eng::Vec2 combOver(const eng::Node* marker) { return marker->getPosition() - DesignPoint(-100, 140); }
    // The soap is tested where it is: the finger + (-15, 60).
    static eng::Vec2 soapOver(const eng::Node* marker) { return marker->getPosition() - DesignPoint(-15, 60); }
    // The shower's stream starts at the finger + (-145, 40); this puts it over the face.
    static eng::Vec2 showerOverFace() { return DesignPoint(500, 560); }
    // The towel wipes with a square up and right of its centre, which is the finger + (0, 60).
    static eng::Vec2 towelOver(const eng::Node* drop) { return drop->getPosition() - DesignPoint(10, 70); }
    // The pimple tool's tip is tested at the finger + (165, 70) by a 10 square against the
    // pimple's 5 square.
    static eng::Vec2 pimpleToolOver(const eng::Node* pimple) { return pimple->getPosition() - DesignPoint(167, 72); }

    // ---- playing the first page's tools ----------------------------------------------------------
    void combAll() {
        take(SpaView::kComb);
        for (eng::Sprite* m : view->getHairMarkers()) slideAt(combOver(m));
        letGo();
    }
    void soapAll() {
        take(SpaView::kSoap);
        for (eng::Sprite* m : view->getFaceMarkers()) slideAt(soapOver(m));
        letGo();
    }
    // `moves` hitting moves of the shower over the foam, a little to and fro.
    void shower(int moves, bool release = true) {
        take(SpaView::kShower);
        for (int i = 0; i < moves; ++i) slideAt(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
        if (release) letGo();
    }
    // Wipes every drop still showing; a wipe may take a neighbour first, so it goes round again.
    void towelAll() {
        for (int round = 0; round < 3; ++round)
            for (eng::Sprite* d : view->getWaterDrops())
                if (d->isVisible() && view->getToolInHand() == 1) slideAt(towelOver(d));
    }
    void dryWithTowelFromSlot() {
        take(SpaView::kTowel);
        towelAll();
        letGo();
    }
    void removeAllPimples() {
        take(SpaView::kPimpleTool);
        for (eng::Sprite* p : view->getPimples()) slideAt(pimpleToolOver(p));
        letGo();
    }
    // The whole first page, from the start lock's end to the second page shown.
    void playFirstPage() { playSteps(5); }

    // ---- the second and third pages ---------------------------------------------------------------
    // The tweezers' tips are tested at the finger + (185, 40), on the girl and in the popup's right
    // side; mirrored on the popup's left side, at the finger + (-185, 40).
    static eng::Vec2 tweezersOver(const eng::Node* hair) { return hair->getPosition() - DesignPoint(185, 40); }
    static eng::Vec2 mirroredTweezersOver(const eng::Node* hair) { return hair->getPosition() + DesignPoint(185, -40); }
    // The dark-circle tool's probe is the finger + (20, 115).
    static eng::Vec2 darkCircleToolOver(const eng::Node* circle) { return circle->getPosition() - eng::Vec2{20, 115}; }
    // The mask brush's bristles are the finger + (-75, 140).
    static eng::Vec2 maskBrushOver(const eng::Node* marker) { return marker->getPosition() + eng::Vec2{75, -140}; }
    // The patch, held at the finger + (0, 70), is tested by a 30 square from its centre.
    static eng::Vec2 patchOverEye(int p) { return p == 0 ? DesignPoint(395, 565) : DesignPoint(600, 565); }
    // The second shower's stream over an eye patch.
    static eng::Vec2 showerOverPatch(const eng::Node* patch) { return patch->getPosition() + DesignPoint(145, -40); }
    // The strip, held at the finger + (15, 60), is tested 35 below its centre against the nose.
    static eng::Vec2 stripOverNose() { return DesignPoint(505, 490); }
    // The steamer's probe is the finger + (0, 150).
    static eng::Vec2 steamerOver(const eng::Node* marker) { return marker->getPosition() - eng::Vec2{0, 150}; }
    // The puff, held at the finger + (0, 60), is tested by a 30 square from its centre.
    static eng::Vec2 puffOver(const eng::Node* marker) { return marker->getPosition() - DesignPoint(5, 65); }

    // Takes the tweezers to an eyebrow hair on the girl; the popup is open and in place after.
    void openEyebrowPopup() {
        take(SpaView::kTweezers);
        slideAt(tweezersOver(view->getEyebrowHairs()[5]));
        liftFinger();
        h().advance(2.05);
    }
    // Plucks the lit side's twelve hairs, one each 0.25 s (the plucks are 0.22 s apart at least).
    void pluckSide() {
        const int side = view->getPluckSide();
        pressAt(view->convertToNodeSpace(h().centerOf(view->getPopupTweezers())));
        for (int k = 1; k <= 12; ++k) {
            eng::Sprite* hair = view->getPopupHairs()[static_cast<size_t>((side == 0 ? 12 : 0) + k - 1)];
            slideAt(side == 0 ? tweezersOver(hair) : mirroredTweezersOver(hair));
            h().advance(0.25);
        }
        liftFinger();
        h().advance(0.75);
    }
    void plucking() {
        openEyebrowPopup();
        pluckSide();
        pluckSide();
        h().advance(1.5);  // the popup closes
    }
    void darkCircles() {
        take(SpaView::kDarkCircleTool);
        for (eng::Sprite* circle : view->getDarkCircles())
            for (int i = 0; i < 80 && circle->getOpacity() != 0; ++i)
                slideAt(darkCircleToolOver(circle) + eng::Vec2{(i % 2) ? 2.f : -2.f, 0.f});
        letGo();
    }
    void maskBrush() {
        take(SpaView::kMaskBrush);
        for (eng::Sprite* m : view->getFaceMarkers()) slideAt(maskBrushOver(m));
        letGo();
    }
    void eyePatches() {
        for (int p : {0, 1}) {
            take(SpaView::kEyePatch);
            slideAt(patchOverEye(p));
            liftFinger();
            h().advance(0.75);
        }
    }
    void secondShower() {
        take(SpaView::kSecondShower);
        for (eng::Sprite* patch : view->getEyePatches()) slideAt(showerOverPatch(patch));
        for (int i = 0; i < 160 && view->getToolInHand() == 1; ++i)
            slideAt(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
        letGo();
        h().advance(0.3);  // the towel is on the table
    }
    void towelFromTable() {
        pressAt(view->convertToNodeSpace(h().centerOf(tool(SpaView::kTowel))));
        towelAll();
        letGo();
    }
    void noseStrip() {
        take(SpaView::kNoseStrip);
        slideAt(stripOverNose());
        liftFinger();
        h().advance(7.0);
    }
    void steamer() {
        take(SpaView::kSteamer);
        for (size_t k = 0; k < 11; ++k) slideAt(steamerOver(view->getFaceMarkers()[k]));
        letGo();
        h().advance(0.3);
    }
    void powderPuff() {
        take(SpaView::kPowderPuff);
        for (eng::Sprite* m : view->getFaceMarkers())
            if (view->getToolInHand() == 1) slideAt(puffOver(m));
        letGo();
    }
    // Every tool, from the start lock's end to the juice on the panel.
    void playAllTools() { playSteps(15); }
    // The spa's steps 1 to `last` in their order, each from taking its tool to the next one lit.
    void playSteps(int last) {
        for (int step = 1; step <= last && step <= 15; ++step) playStep(step);
    }
    // Step `step` (1 to 15) alone, the steps before it done.
    void playStep(int step) {
        const std::function<void()> steps[15] = {
            [&] { combAll(); },         [&] { soapAll(); },      [&] { shower(160); },
            [&] { dryWithTowelFromSlot(); },
            [&] { removeAllPimples(); h().advance(1.0); },
            [&] { plucking(); },        [&] { darkCircles(); },  [&] { maskBrush(); },
            [&] { eyePatches(); },      [&] { secondShower(); },
            [&] { towelFromTable(); h().advance(1.5); },
            [&] { noseStrip(); },       [&] { steamer(); },      [&] { towelFromTable(); },
            [&] { powderPuff(); h().advance(1.0); },
        };
        if (step >= 1 && step <= 15) steps[step - 1]();
    }

    // ---- the juice -----------------------------------------------------------------------------------
    // The juice's lower end is tested under its middle: a finger here drops it on the basket's arrow.
    static eng::Vec2 juiceOverBasket() { return DesignPoint(380, 200); }
    // The glass is held with its foot a little above the finger; its sip test reaches the mouth here.
    static eng::Vec2 glassAtMouth() { return DesignPoint(480, 360); }

    void openJuicePopup() {
        tap(view->getJuicePanel());
        h().advance(2.0);
    }
    void dropJuice(int k) {
        pressAt(view->convertToNodeSpace(h().centerOf(view->getJuiceChoices()[static_cast<size_t>(k - 1)])));
        slideAt((layerFinger + juiceOverBasket()) * 0.5f);
        slideAt(juiceOverBasket());
        liftFinger();
        h().advance(2.4);  // the popup has gone, the glass is on the panel, input is back
    }
    void drink() {
        pressAt(view->convertToNodeSpace(h().centerOf(view->getGlassPicture1())));
        slideAt((layerFinger + glassAtMouth()) * 0.5f);
        slideAt(glassAtMouth());
        liftFinger();
        h().advance(3.2);
    }

    SpaView* view = nullptr;
    eng::Vec2 layerFinger;
    std::unique_ptr<eng::Sprite> standInSprite_;
    std::unique_ptr<eng::ParticleSystem> standInEmitter_;
};

}  // namespace spatest
