// The cold drink played the way a player does: a finger that presses, slides and lifts at the
// places the hints show, and one driver per station that plays it to its end. Points the scene
// works in (its main layer) are turned into screen points through the squeezed scene layer.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scroll_view.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace colddrinktest {

class ColdDrink : public activitytest::ActivityTest {
protected:
    // Every picture the scene showed was there.
    void TearDown() override {
        if (!view) return;
        for (const eng::Node* n : h().findIf([](const eng::Node*) { return true; })) {
            const auto* s = dynamic_cast<const eng::Sprite*>(n);
            if (!s || s->getTextureName().empty()) continue;
            EXPECT_TRUE(s->getTexture() && s->getTexture()->valid()) << s->getTextureName() << " is missing";
        }
    }
    static constexpr double kOpeningOver = 1.4;  // the 1.35 s opening lock

    void open() {
        LevelRateCount = 0;
        view = launchInto<ColdDrinksView>();
        attach();
    }
    // Takes the running cold-drink scene as the one played.
    void attach() {
        view = running<ColdDrinksView>();
        ASSERT_NE(view, nullptr);
        bottleBar = barIn(sprite("Soda_Blank_Bottol_2.png"));
        glassBar = barIn(glass());
        ASSERT_TRUE(bottleBar && glassBar);
    }
    void openReady() {
        open();
        advanceTo(kOpeningOver);
    }

    // ---- points ----------------------------------------------------------------------------------
    // A main-layer point on screen.
    eng::Vec2 world(eng::Vec2 inMain) const { return view->getMainLayer()->convertToWorldSpace(inMain); }
    static eng::Vec2 lowered(float x, float y) { return {DesignScaleX(x), DesignScaleY(y) - 150.f}; }
    static eng::Vec2 design(float x, float y) { return DesignPoint(x, y); }

    // ---- the finger --------------------------------------------------------------------------------
    void press(eng::Vec2 p, int id = 0) {
        finger = p;
        h().down(p, id);
        h().frames(1);
    }
    void slide(eng::Vec2 p, int id = 0) {
        finger = p;
        h().move(p, id);
        h().frames(1);
    }
    void lift(int id = 0) {
        h().up(finger, id);
        h().frames(1);
    }
    // From where the finger is to `to` in `steps` moves, one a frame.
    void slideTo(eng::Vec2 to, int steps = 12) {
        const eng::Vec2 from = finger;
        for (int i = 1; i <= steps; ++i) slide(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    void dragTo(eng::Vec2 from, eng::Vec2 to) {
        press(from);
        slideTo(to);
        lift();
    }
    void tapAt(eng::Vec2 p) { h().tap(p); }
    // Takes the item and moves the finger to `to` (on screen) in one move, so that the drop falls on
    // that move; the time of the drop.
    double dropOn(eng::Sprite* item, eng::Vec2 to) {
        press(centre(item));
        slide(to);
        const double dropped = sceneTime() - 1.0 / 60.0;
        lift();
        return dropped;
    }

    // ---- nodes -------------------------------------------------------------------------------------
    eng::Sprite* nextButton() { return sprite("Setting_next.png"); }
    // The opener shows its second picture once the cap has popped.
    eng::Sprite* opener() {
        if (auto* s = dynamic_cast<eng::Sprite*>(h().firstByPicture("Soda_Opener_1.png"))) return s;
        return sprite("Soda_Opener_2.png");
    }
    eng::Sprite* flavourBottle() { return pictureOnMain("Soda_FlavourBottl_"); }
    eng::Sprite* sodaBottle() { return sprite("Soda_Blank_Bottol_1.png"); }
    eng::Sprite* machine() { return sprite("Soda_Machine.png"); }
    eng::Sprite* glass() { return sprite("Soda_Glass_1.png"); }
    eng::Sprite* jug() { return sprite("Soda_Water_Jug.png"); }
    eng::Sprite* hand() { return view->getHand(); }
    eng::Sprite* ring() { return view->getTargetRing(); }
    eng::ProgressTimer* bottleFill() { return bottleBar ? bottleBar : standInBar(); }
    eng::ProgressTimer* glassFill() { return glassBar ? glassBar : standInBar(); }
    static eng::ProgressTimer* barIn(const eng::Node* parent) {
        if (parent)
            for (eng::Node* n : parent->getChildren())
                if (auto* b = dynamic_cast<eng::ProgressTimer*>(n)) return b;
        ADD_FAILURE() << "no bar";
        return nullptr;
    }
    // The flavour bottle: the sprite on the main layer showing a flavour bottle picture.
    eng::Sprite* pictureOnMain(const std::string& prefix) {
        for (eng::Node* n : view->getMainLayer()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getTextureName().rfind(prefix, 0) == 0) return s;
        ADD_FAILURE() << "no " << prefix << " on the main layer";
        return standInSprite();
    }
    // The first sprite showing the picture. A missing one fails the test with its name and gives a
    // stand-in outside the scene, so that one missing node does not crash the test and hide the
    // rest of its results.
    eng::Sprite* sprite(const std::string& picture) {
        eng::Sprite* s = ActivityTest::sprite(picture);
        return s ? s : standInSprite();
    }
    eng::ParticleSystem* emitter(const std::string& file) {
        eng::ParticleSystem* p = ActivityTest::emitter(file);
        return p ? p : standIn(standInEmitter_, [] { return eng::ParticleSystem::createStopped("missing.plist"); });
    }
    eng::Sprite* standInSprite() { return standIn(standInSprite_, [] { return eng::Sprite::create(); }); }
    eng::ProgressTimer* standInBar() {
        return standIn(standInBar_, [] { return eng::ProgressTimer::create(eng::Sprite::create()); });
    }
    template <class T, class Make>
    static T* standIn(std::unique_ptr<T>& held, Make make) {
        if (!held) {
            held.reset(make());
            eng::pool().adopt(held.get());
        }
        return held.get();
    }
    std::unique_ptr<eng::Sprite> standInSprite_;
    std::unique_ptr<eng::ParticleSystem> standInEmitter_;
    std::unique_ptr<eng::ProgressTimer> standInBar_;
    // The sprite's centre on screen.
    eng::Vec2 centre(const eng::Node* n) { return harness::Harness::centerOf(n); }

    // ---- stations ----------------------------------------------------------------------------------
    void chooseFlavour(int i) {
        tapAt(centre(view->getFlavourChoice(i)));
        h().advance(1.05);  // the 1 s refusal after a choice
    }
    void pressNext() {
        tapAt(centre(nextButton()));
    }
    // Next, then the opener comes home and the flavour bottle grows in.
    void leaveFlavours() {
        pressNext();
        h().advance(1.9);
    }
    // Opener to the ring on the cap, then an upward swipe on it; the bottles take their places.
    void putOpenerOnCap() {
        dragTo(centre(opener()), world(lowered(316, 802)));
        h().advance(1.05);
    }
    void swipeCapOff() {
        press(centre(opener()));
        slideTo(finger + eng::Vec2{0.f, 120.f}, 6);
        lift();
        h().advance(2.1);
    }
    // The flavour bottle, held 80 below the finger, to the hint's end over the soda bottle.
    void pourFlavour() {
        dragTo(world(flavourBottle()->getPosition() + eng::Vec2{0.f, 80.f}), world(lowered(318, 761)));
    }
    void bottleIntoMachine() { dragTo(centre(sodaBottle()), world(lowered(368, 679))); }
    void pressMachineButton() { tapAt(world(lowered(368, 886))); }
    void bottleOverGlass() { dragTo(centre(sodaBottle()), world(lowered(312, 775))); }
    void chooseTray(int a) {
        tapAt(centre(view->getTrayChoice(a)));
        h().advance(1.1);
    }
    void jugOverTray() { dragTo(centre(jug()), world(view->getTray(1)->getPosition())); }
    void trayIntoFreezer() { dragTo(centre(view->getTray(view->getChosenPlate())), world(design(246, 534))); }
    void pressFreezerButton() { tapAt(world(design(494, 583))); }
    void trayOverGlass() { dragTo(centre(view->getTray(view->getChosenPlate())), world(design(448, 644))); }

public:
    // The stations of the making, in order; playUpTo stops where the named one waits armed.
    enum class Station { Opener, FlavourPour, Machine, GlassPour, Trays, Freezer, Ice, Decoration };

protected:
    void playUpTo(Station upTo, int flavour = 3, int tray = 2) {
        chooseFlavour(flavour);
        leaveFlavours();
        if (upTo == Station::Opener) return;
        putOpenerOnCap();
        swipeCapOff();
        if (upTo == Station::FlavourPour) return;
        pourFlavour();
        h().advance(7.7);
        if (upTo == Station::Machine) return;
        bottleIntoMachine();
        h().advance(0.4);
        pressMachineButton();
        h().advance(4.1);
        if (upTo == Station::GlassPour) return;
        bottleOverGlass();
        h().advance(7.4);
        if (upTo == Station::Trays) return;
        chooseTray(tray);
        jugOverTray();
        h().advance(8.0);
        if (upTo == Station::Freezer) return;
        trayIntoFreezer();
        h().advance(0.6);
        pressFreezerButton();
        h().advance(11.9);
        if (upTo == Station::Ice) return;
        trayOverGlass();
        h().advance(8.0);
    }
    // From the start to the ice in the glass and the decoration panel in place.
    void makeDrink(int flavour = 3, int tray = 2) {
        openReady();
        playUpTo(Station::Decoration, flavour, tray);
    }

    // A decoration item tap, then the stage's next press and the panel's change.
    void chooseItem(int i) {
        tapAt(centre(view->getDecorationItem(i)));
        h().advance(1.05);
    }
    void nextStage() {
        pressNext();
        h().advance(3.5);
    }
    // Where the stickers go: inside the glass's sticker area.
    eng::Vec2 onGlass(float dx = 0.f, float dy = 0.f) { return world(eng::Vec2{330.f + dx, 515.f + dy}); }
    // Stages 1..4 with item `item` each, and stages 5 and 6 with one sticker each; the drink armed.
    void decorate(int item = 2) {
        for (int stage = 1; stage <= 4; ++stage) {
            chooseItem(item);
            nextStage();
        }
        for (int stage = 5; stage <= 6; ++stage) {
            chooseItem(item);
            tapAt(onGlass(static_cast<float>(stage - 5) * 16.f));
            h().advance(0.2);
            nextStage();
        }
    }
    eng::Vec2 drinkSpot() { return world(design(332, 905)); }

    ColdDrinksView* view = nullptr;
    eng::ProgressTimer* bottleBar = nullptr;
    eng::ProgressTimer* glassBar = nullptr;
    eng::Vec2 finger;
};

}  // namespace colddrinktest
