// The spa tests' common ground: the spa opened after the real launch, a finger that remembers where
// it is, and the places the finger must go for each tool's hit area to land on what it aims at
// (the tools are held at the finger plus their grip offset and tested at a probe offset from there).
// Points are in the scene layer's space, where the scene places and tests things; the finger is
// moved to where they show on screen.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/activities/spa/SpaView.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace spatest {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLockOver = 2.85;  // the 2.8 s start lock, and the first page's slots grown in

class SpaTest : public activitytest::ActivityTest {
protected:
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
    eng::Sprite* slot(int n) const { return existing(view->getPanelSlot(n), "slot", n); }
    eng::Sprite* tool(int n) const { return existing(view->getMoveTool(n), "moving tool", n); }
    static eng::Sprite* existing(eng::Sprite* s, const char* what, int n) {
        if (!s) {
            std::fprintf(stderr, "the spa has no %s %d\n", what, n);
            std::abort();
        }
        return s;
    }

    // The finger, in the scene layer's space.
    void press(eng::Vec2 p) {
        finger = p;
        h().down(world(p));
        h().frames(1);
    }
    void slide(eng::Vec2 p) {
        finger = p;
        h().move(world(p));
        h().frames(1);
    }
    void lift() {
        h().up(world(finger));
        h().frames(1);
    }

    // Puts the finger down on tool n's slot (the middle of the slot as it shows on screen).
    void take(int n) {
        finger = view->convertToNodeSpace(h().centerOf(slot(n)));
        h().down(h().centerOf(slot(n)));
        h().frames(1);
    }
    // Lets go and waits out the release lock.
    void letGo() {
        lift();
        h().advance(SpaView::kReleaseLock + 0.05);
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
        for (eng::Sprite* m : view->getHairMarkers()) slide(combOver(m));
        letGo();
    }
    void soapAll() {
        take(SpaView::kSoap);
        for (eng::Sprite* m : view->getFaceMarkers()) slide(soapOver(m));
        letGo();
    }
    // `moves` hitting moves of the shower over the foam, a little to and fro.
    void shower(int moves, bool release = true) {
        take(SpaView::kShower);
        for (int i = 0; i < moves; ++i) slide(showerOverFace() + eng::Vec2{(i % 2) ? 6.f : -6.f, 0.f});
        if (release) letGo();
    }
    // Wipes every drop still showing; a wipe may take a neighbour first, so it goes round again.
    void towelAll() {
        for (int round = 0; round < 3; ++round)
            for (eng::Sprite* d : view->getWaterDrops())
                if (d->isVisible() && view->getToolInHand() == 1) slide(towelOver(d));
    }
    void dryWithTowelFromSlot() {
        take(SpaView::kTowel);
        towelAll();
        letGo();
    }
    void removeAllPimples() {
        take(SpaView::kPimpleTool);
        for (eng::Sprite* p : view->getPimples()) slide(pimpleToolOver(p));
        letGo();
    }
    // The whole first page, from the start lock's end to the second page shown.
    void playFirstPage() {
        combAll();
        soapAll();
        shower(160);
        dryWithTowelFromSlot();
        removeAllPimples();
        h().advance(1.0);
    }

    SpaView* view = nullptr;
    eng::Vec2 finger;
};

}  // namespace spatest
