// Teeth brushing, played headless: the bathroom's layout and entry, the blinking girl whose eyes
// follow the finger, and the cycle brush -> paste -> brushing with its releases, its progress in
// the teeth dirt's opacity and its single reward.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/action.h"
#include "engine/particles.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/eye_blink.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace {

using activitytest::ActivityTest;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLockOver = 2.25;  // the 2.2 s start lock, and the stands grown in by then
constexpr int kMovesToClean = 254;  // from opacity 255 down to 1

class Teeth : public ActivityTest {
protected:
    void open() {
        view = launchInto<TeethView>();
        ASSERT_NE(view, nullptr);
        background = sprite("teethview_bg.png");
        brushes[0] = sprite("teethview_tooth_brush1.png");
        brushes[1] = sprite("teethview_tooth_brush2.png");
        tubes[0] = sprite("teethview_tooth_paste1.png");
        tubes[1] = sprite("teethview_tooth_paste2.png");
        movingBrush = sprite("teethview_movebrush1.png");
        movingTube = sprite("teethview_tooth_pastemove1.png");
        arrow = sprite("common_ArrowIndication.png");
        mouth = sprite("teethview_charlips.png");
        dirt = sprite("teethview_charlipsdirt.png");
        eyeballs = sprite("teethview_eyeball.png");
        openEyes = sprite("teethview_chareyelash.png");
        closedEyes = sprite("teethview_chareyeclose.png");
        paste = bar("teethview_brushpaste_1.png");
        foam = emitter("toothbrushBubbles.plist");
        // Without one of them the test stops here rather than crash on it.
        ASSERT_TRUE(background && brushes[0] && brushes[1] && tubes[0] && tubes[1] && movingBrush && movingTube &&
                    arrow && mouth && dirt && eyeballs && openEyes && closedEyes && paste && foam);
    }
    void openReady() {
        open();
        advanceTo(kLockOver);
    }


    // Points of the scene layer (where the scene places and tests things) seen on screen.
    eng::Vec2 world(eng::Vec2 inLayer) const { return view->convertToWorldSpace(inLayer); }
    eng::Vec2 inLayer(eng::Vec2 onScreen) const { return view->convertToNodeSpace(onScreen); }

    // Where the finger must be for the thing in hand to meet its target, in the layer's space.
    // The brush is held at the finger + (130, 5); its test corner is its centre.
    eng::Vec2 fingerToLayBrush() const { return arrow->getPosition() - DesignPoint(130, 5); }
    // The tube is held at the finger + (-100, 15); its test corner is its centre + (-90, 15).
    eng::Vec2 fingerToSqueeze() const { return arrow->getPosition() - DesignPoint(-100, 15) - DesignPoint(-90, 15); }
    // While brushing the brush is held at the finger + (120, 5); its corner is its centre + (120, 5).
    eng::Vec2 fingerOnTeeth() const { return dirt->getPosition() - DesignPoint(120, 5) - DesignPoint(120, 5); }

    // Moves the held finger from where it is to `to` in ten steps.
    void slideTo(eng::Vec2 to) {
        const eng::Vec2 from = finger;
        for (int i = 1; i <= 10; ++i) slide(from + (to - from) * (static_cast<float>(i) / 10.f));
    }

    // Takes stand brush n (1 or 2) and drags it onto the arrow by the basin.
    void layBrushDown(int n) {
        press(h().centerOf(brushes[n - 1]));
        ASSERT_FALSE(brushes[n - 1]->isVisible()) << "brush " << n << " was not taken";
        slideTo(world(fingerToLayBrush()));
        lift();
    }
    // Takes tube n and squeezes it along the brush head; waits for the paste to be on.
    void squeezeTube(int n, bool waitForPaste = true) {
        press(h().centerOf(tubes[n - 1]));
        ASSERT_FALSE(tubes[n - 1]->isVisible()) << "tube " << n << " was not taken";
        slideTo(world(fingerToSqueeze()));
        lift();
        if (waitForPaste) h().advance(2.6);
    }
    // Puts the finger down on the prepared brush and brings its head to the teeth (one move on them).
    void takePreparedBrush() { press(h().centerOf(movingBrush)); }
    // `count` moves of the held brush with its head on the teeth, a little to and fro.
    void brushOnTeeth(int count) {
        for (int i = 0; i < count; ++i) slide(world(fingerOnTeeth() + eng::Vec2{(i % 2 == 0) ? 8.f : -8.f, 0.f}));
    }
    // One whole brushing with brush b and tube t, ending when the scene is ready for the next.
    void brushOnce(int b, int t) {
        layBrushDown(b);
        squeezeTube(t);
        takePreparedBrush();
        brushOnTeeth(kMovesToClean);
        lift();
        h().advance(1.0);
    }

    TeethView* view = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* brushes[2] = {};
    eng::Sprite* tubes[2] = {};
    eng::Sprite* movingBrush = nullptr;
    eng::Sprite* movingTube = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* mouth = nullptr;
    eng::Sprite* dirt = nullptr;
    eng::Sprite* eyeballs = nullptr;
    eng::Sprite* openEyes = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::ProgressTimer* paste = nullptr;
    eng::ParticleSystem* foam = nullptr;
};

// ---- layout and entry --------------------------------------------------------------------------

struct PlacedNode {
    const char* what;
    const char* picture;
    eng::Vec2 at;  // in the parent's space
    int z;
    bool visible;
};

TEST_F(Teeth, TheBathroomIsLaidOutWithTheFaceRaised) {
    open();
    const float raise = 70.f;  // the face's pictures stand this much higher
    const float i5 = static_cast<float>(I5_Height);
    const PlacedNode rows[] = {
        {"background", "teethview_bg.png", DesignPoint(384, 512), 0, true},
        {"table", "TeethView_TableBS.png", DesignPoint(384, -43), 2, true},
        {"washbasin", "teethview_washbasin.png", {384.f, DesignScaleY(512) - 2.9f * i5}, 2, true},
        {"eye whites", "teethview_R_White_Part.png", DesignPoint(378, 567) + eng::Vec2{0, raise}, 0, true},
        {"eyeballs", "teethview_eyeball.png", DesignPoint(382, 565) + eng::Vec2{0, raise}, 0, true},
        {"girl", "teethview_char.png", DesignPoint(384, 512) + eng::Vec2{0, raise}, 0, true},
        {"mouth", "teethview_charlips.png", DesignPoint(384, 467), 0, false},
        {"open eyes", "teethview_chareyelash.png", DesignPoint(386, 578) + eng::Vec2{0, raise}, 0, true},
        {"closed eyes", "teethview_chareyeclose.png", DesignPoint(382, 580) + eng::Vec2{0, raise}, 0, false},
        {"hair", "teethview_charhair.png", DesignPoint(390, 394) + eng::Vec2{0, raise}, 0, true},
        {"teeth dirt", "teethview_charlipsdirt.png", DesignPoint(384, 475), 0, false},
        {"brush stand", "teethview_brushstand.png", {55.f, DesignScaleY(355) - 2.6f * i5}, 5, true},
        {"brush 1", "teethview_tooth_brush1.png", {135, 130}, -1, true},
        {"brush 2", "teethview_tooth_brush2.png", {165, 130}, -1, true},
        {"paste stand", "teethview_toothpastestand.png", {645.f, DesignScaleY(355) - 2.6f * i5}, 5, true},
        {"paste 1", "teethview_tooth_paste1.png", {125, 120}, -1, true},
        {"paste 2", "teethview_tooth_paste2.png", {165, 110}, -1, true},
        {"moving brush", "teethview_movebrush1.png", kParkedPosition, 10, true},
        {"moving tube", "teethview_tooth_pastemove1.png", kParkedPosition, 10, true},
        {"arrow", "common_ArrowIndication.png", {DesignScaleX(384), DesignScaleY(467) - DesignScaleY(40) - i5}, 10, false},
    };
    for (const PlacedNode& r : rows) {
        SCOPED_TRACE(r.what);
        eng::Sprite* s = sprite(r.picture);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getPositionX(), r.at.x);
        EXPECT_FLOAT_EQ(s->getPositionY(), r.at.y);
        EXPECT_EQ(s->getLocalZOrder(), r.z);
        EXPECT_EQ(s->isVisible(), r.visible);
    }
    // The stands carry their backs, brushes and tubes behind them.
    eng::Sprite* brushStand = sprite("teethview_brushstand.png");
    eng::Sprite* pasteStand = sprite("teethview_toothpastestand.png");
    for (eng::Sprite* s : {brushes[0], brushes[1], sprite("teethview_brushstand_back.png")}) EXPECT_EQ(s->getParent(), brushStand);
    for (eng::Sprite* s : {tubes[0], tubes[1], sprite("teethview_toothpastestand_back.png")}) EXPECT_EQ(s->getParent(), pasteStand);
    const eng::Size standSize = pasteStand->getContentSize();
    EXPECT_EQ(sprite("teethview_toothpastestand_back.png")->getPosition(),
              eng::Vec2(standSize.width / 2 + 4, standSize.height / 2 + 4));
    EXPECT_FLOAT_EQ(tubes[1]->getRotation(), 20.f);
    // In the stands' own units, at their own size.
    for (eng::Sprite* s : {brushes[0], brushes[1], tubes[0], tubes[1], sprite("teethview_brushstand_back.png"),
                           sprite("teethview_toothpastestand_back.png")}) {
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.f) << s->getTextureName();
        EXPECT_FLOAT_EQ(s->getScaleY(), 1.f) << s->getTextureName();
        EXPECT_EQ(s->getLocalZOrder(), -1) << s->getTextureName();
    }
    for (eng::Sprite* s : {brushes[0], brushes[1], tubes[0], tubes[1]}) EXPECT_EQ(s->getOpacity(), 255);

    // The paste line: an empty bar filling from the left, on the brush head's place.
    EXPECT_EQ(paste->getPosition(), eng::Vec2(DesignScaleX(457), DesignScaleY(455) - i5));
    EXPECT_EQ(paste->getMidpoint(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(paste->getBarChangeRate(), eng::Vec2(1.f, 0.f));
    EXPECT_FLOAT_EQ(paste->getPercentage(), 0.f);
    EXPECT_EQ(paste->getLocalZOrder(), 10);

    // The right panel is the left one mirrored; both wait 768 off screen.
    const std::vector<eng::Node*> panels = h().findByPicture("teethview_panel.png");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FLOAT_EQ(panels[0]->getPositionX(), DesignScaleX(45) - 768.f);
    EXPECT_FLOAT_EQ(panels[1]->getPositionX(), DesignScaleX(730) + 768.f);
    EXPECT_FALSE(static_cast<eng::Sprite*>(panels[0])->isFlippedX());
    EXPECT_TRUE(static_cast<eng::Sprite*>(panels[1])->isFlippedX());

    for (eng::Node* p : panels) EXPECT_FLOAT_EQ(p->getPositionY(), DesignScaleY(310) - 2.6f * i5);

    // Scales: the panels and the things in hand DesignScaleX(1) by CustomScaleY, the stands grow
    // from nothing, the face pictures uniform; the arrow half size, pointing down.
    for (eng::Node* n : {panels[0], panels[1], static_cast<eng::Node*>(movingBrush), static_cast<eng::Node*>(movingTube),
                         static_cast<eng::Node*>(paste)}) {
        EXPECT_FLOAT_EQ(n->getScaleX(), DesignScaleX(1));
        EXPECT_FLOAT_EQ(n->getScaleY(), CustomScaleY);
    }
    for (const char* stand : {"teethview_brushstand.png", "teethview_toothpastestand.png"})
        EXPECT_FLOAT_EQ(sprite(stand)->getScaleX(), 0.f) << stand;
    EXPECT_FLOAT_EQ(sprite("teethview_char.png")->getScaleX(), UniformDesignScale());
    EXPECT_FLOAT_EQ(arrow->getScaleX(), DesignScaleX(0.5f));
    EXPECT_FLOAT_EQ(arrow->getScaleY(), 0.5f * CustomScaleY);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180.f);

    // Emitters: foam at nothing and stopped; the two bursts stopped at z 15.
    EXPECT_EQ(foam->getLocalZOrder(), 9);
    EXPECT_FLOAT_EQ(foam->getScaleX(), 0.f);
    eng::ParticleSystem* toolBurst = emitter("ToolCompleteParticle.plist");
    eng::ParticleSystem* fullScreen = emitter("Full_Screen_Particle.plist");
    ASSERT_TRUE(toolBurst && fullScreen);
    EXPECT_EQ(toolBurst->getLocalZOrder(), 15);
    EXPECT_TRUE(IsParked(toolBurst));
    EXPECT_EQ(fullScreen->getPosition(), DesignPoint(384, 512));
    h().frames(2);
    for (eng::ParticleSystem* p : {foam, toolBurst, fullScreen}) EXPECT_FALSE(p->isActive()) << p->getFileName();

    // The tall screen squeezes the layer; the setting panel sits as in bedtime.
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.34f);
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 2.6f * i5);
    EXPECT_FLOAT_EQ(panel->getNextButton()->getScaleX(), 0.f);  // only bedtime brings it out
}

TEST_F(Teeth, PanelsSlideInAndStandsGrowInOnThem) {
    open();
    const std::vector<eng::Node*> panels = h().findByPicture("teethview_panel.png");
    ASSERT_EQ(panels.size(), 2u);
    eng::Sprite* brushStand = sprite("teethview_brushstand.png");
    eng::Sprite* pasteStand = sprite("teethview_toothpastestand.png");

    advanceTo(1.0 - kFrame);
    EXPECT_EQ(timesHeard("Panel Entry.mp3"), 0);
    EXPECT_FLOAT_EQ(brushStand->getScaleX(), 0.f);
    advanceTo(1.6 + 2 * kFrame);
    EXPECT_EQ(timesHeard("Panel Entry.mp3"), 2);
    EXPECT_NEAR(firstHeard("Panel Entry.mp3"), 1.0, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(panels[0]->getPositionX(), DesignScaleX(45));
    EXPECT_FLOAT_EQ(panels[1]->getPositionX(), DesignScaleX(730));
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 1);
    EXPECT_NEAR(firstHeard("Tool Entry & Exit 1.mp3"), 1.6, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(pasteStand->getScaleX(), 0.f);
    // The brush stand's grow-in (eased back out, overshooting) ends at 1.9 s.
    advanceTo(1.9 - 2 * kFrame);
    EXPECT_NE(brushStand->getScaleX(), DesignScaleX(1));
    advanceTo(1.9 + 2 * kFrame);
    EXPECT_FLOAT_EQ(brushStand->getScaleX(), DesignScaleX(1));
    EXPECT_FLOAT_EQ(brushStand->getScaleY(), CustomScaleY);
    advanceTo(2.2 + kFrame);
    EXPECT_EQ(timesHeard("Tool Entry & Exit 1.mp3"), 2);
    for (eng::Sprite* s : {brushStand, pasteStand}) {
        EXPECT_FLOAT_EQ(s->getScaleX(), DesignScaleX(1));
        EXPECT_FLOAT_EQ(s->getScaleY(), CustomScaleY);
    }
}

// ---- the girl --------------------------------------------------------------------------------

TEST_F(Teeth, TheGirlBlinksForAThirdOfASecondEveryFiveSeconds) {
    open();
    // Sample which eyes show, every frame, for 13 s: shut exactly when the closed eyes show.
    std::vector<double> shutAt, openedAt;
    bool shut = closedEyes->isVisible();
    EXPECT_FALSE(shut);
    EXPECT_TRUE(openEyes->isVisible());
    while (sceneTime() < 13.0) {
        h().frames(1);
        EXPECT_NE(closedEyes->isVisible(), openEyes->isVisible()) << "at " << sceneTime();
        if (closedEyes->isVisible() != shut) {
            shut = closedEyes->isVisible();
            (shut ? shutAt : openedAt).push_back(sceneTime());
        }
    }
    // Blinking starts at 1 s: shut at 2.0 s for 0.3 s, then every 5.3 s.
    ASSERT_EQ(shutAt.size(), 3u);
    ASSERT_EQ(openedAt.size(), 3u);
    for (size_t i = 0; i < shutAt.size(); ++i) {
        EXPECT_NEAR(shutAt[i], 2.0 + 5.3 * static_cast<double>(i), 2 * kFrame);
        EXPECT_NEAR(openedAt[i] - shutAt[i], 0.3, 1.5 * kFrame);
    }

    // Stopping leaves the eyes shut and still.
    view->Char_StopEyeBlink();
    EXPECT_TRUE(closedEyes->isVisible());
    EXPECT_FALSE(openEyes->isVisible());
    h().advance(6.0);
    EXPECT_TRUE(closedEyes->isVisible());
    EXPECT_EQ(openEyes->getNumberOfRunningActions(), 0);
    // And starting again opens them at once.
    view->Char_EyeBlink();
    EXPECT_FALSE(closedEyes->isVisible());
    EXPECT_TRUE(openEyes->isVisible());
}

TEST(EyeBlink, NullEyesAreLeftAlone) {
    harness::Harness h;
    eng::Sprite* eyes = eng::Sprite::create();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eyes);
    eng::Director::instance().runWithScene(scene);
    Char_EyeBlink(eyes, nullptr);
    Char_StopEyeBlink(nullptr, eyes);
    EXPECT_TRUE(eyes->isVisible());
    EXPECT_EQ(eyes->getNumberOfRunningActions(), 0);
}

TEST_F(Teeth, TheEyesFollowTheFingerALittleAndComeBack) {
    openReady();
    const eng::Vec2 home = eyeballs->getPosition();
    press({400.f, 700.f});
    slide({500.f, 700.f});
    slide({500.f, 650.f});
    EXPECT_NEAR(eyeballs->getPositionX() - home.x, 0.02f * 100.f, 1e-3f);
    EXPECT_NEAR(eyeballs->getPositionY() - home.y, 0.02f * -50.f, 1e-3f);
    lift();
    EXPECT_EQ(eyeballs->getPosition(), (DesignPoint(382, 565) + eng::Vec2{0.f, 70.f}));
}

// ---- locks and order -------------------------------------------------------------------------

TEST_F(Teeth, TouchesDuringTheFirstTwoSecondsAreIgnored) {
    open();
    advanceTo(2.2 - 3 * kFrame);  // the stands are grown in, the lock still holds
    tap(brushes[0]);
    EXPECT_TRUE(brushes[0]->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);
    EXPECT_TRUE(IsParked(movingBrush));
    advanceTo(kLockOver);
    press(h().centerOf(brushes[0]));
    EXPECT_FALSE(brushes[0]->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 1);
    EXPECT_FALSE(IsParked(movingBrush));
}

TEST_F(Teeth, BrushThenPasteThenBrushing) {
    openReady();
    // At first only the brushes: tubes take no tap.
    tap(tubes[0]);
    tap(tubes[1]);
    EXPECT_TRUE(tubes[0]->isVisible() && tubes[1]->isVisible());
    EXPECT_EQ(timesHeard("Tap Button.mp3"), 0);

    // A brush taken shows the arrow below the mouth; laid on it, the brush stays by the basin.
    press(h().centerOf(brushes[1]));
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush2.png");
    EXPECT_EQ(movingBrush->getPosition(), inLayer(finger) + DesignPoint(130, 5));
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(mouth->getPositionX(), mouth->getPositionY() - DesignScaleY(40) - I5_Height));
    const eng::Vec2 burstAt = arrow->getPosition();
    slideTo(world(fingerToLayBrush()));
    const float i5 = static_cast<float>(I5_Height);
    EXPECT_EQ(movingBrush->getPosition(), eng::Vec2(DesignScaleX(220) + 130.f, DesignScaleY(420) + 5.f - i5));
    EXPECT_EQ(timesHeard("particle 1.mp3"), 1);
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), burstAt);
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(DesignScaleX(700), DesignScaleY(505) - 2.6f * i5));
    EXPECT_EQ(brushes[0]->getOpacity(), 254);
    EXPECT_EQ(brushes[1]->getOpacity(), 254);
    // Moving on does not carry the laid brush, and letting go leaves it there.
    const eng::Vec2 laid = movingBrush->getPosition();
    slideTo({100.f, 800.f});
    lift();
    h().advance(0.6);
    EXPECT_EQ(movingBrush->getPosition(), laid);
    EXPECT_TRUE(arrow->isVisible());

    // Now the brushes are dimmed and the laid brush takes no tap: only the tubes.
    const int taps = timesHeard("Tap Button.mp3");
    tap(brushes[0]);
    tap(movingBrush);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps);
    EXPECT_TRUE(brushes[0]->isVisible());
    EXPECT_EQ(movingBrush->getPosition(), laid);

    // The tube: the arrow goes over the brush head; squeezed there, the paste line fills.
    press(h().centerOf(tubes[0]));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps + 1);
    EXPECT_EQ(movingTube->getTextureName(), "teethview_tooth_pastemove1.png");
    EXPECT_EQ(arrow->getPosition(), (paste->getPosition() + eng::Vec2{0.f, DesignScaleY(15)}));
    slideTo(world(fingerToSqueeze()));
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(tubes[0]->getOpacity(), 254);
    EXPECT_EQ(tubes[1]->getOpacity(), 254);
    lift();

    // Only the laid brush now: the tubes take no tap.
    h().advance(2.6);
    const int before = timesHeard("Tap Button.mp3");
    tap(tubes[1]);
    tap(brushes[1]);
    EXPECT_EQ(timesHeard("Tap Button.mp3"), before);
    EXPECT_TRUE(tubes[1]->isVisible());
    takePreparedBrush();
    EXPECT_EQ(timesHeard("Tap Button.mp3"), before + 1);
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush2_1.png");
    EXPECT_EQ(movingBrush->getPosition(), inLayer(finger) + DesignPoint(130, 5)) << "held as when it was first taken";
    EXPECT_FALSE(paste->isVisible());
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(mouth->getPositionX(), mouth->getPositionY() + DesignScaleY(30)));
    EXPECT_TRUE(foam->isVisible());
    EXPECT_TRUE(foam->isActive());
}

TEST_F(Teeth, ThePasteLineFillsFromTheLeftInTwoSecondsWhileTheTubeSlidesAlong) {
    openReady();
    layBrushDown(1);
    h().advance(0.6);
    press(h().centerOf(tubes[1]));
    const eng::Vec2 pasteHome = inLayer(finger);
    // Slide towards the brush head; the squeeze starts on the move that reaches the arrow, and the
    // fill takes its first step in that frame.
    const eng::Vec2 from = finger;
    double squeezedAt = -1.0;
    for (int i = 1; i <= 10 && squeezedAt < 0.0; ++i) {
        slide(from + (world(fingerToSqueeze()) - from) * (static_cast<float>(i) / 10.f));
        if (tubes[1]->getOpacity() == 254) squeezedAt = sceneTime() - kFrame;
    }
    ASSERT_GE(squeezedAt, 0.0) << "the tube never reached the brush head";
    EXPECT_EQ(paste->getTextureName(), "teethview_brushpaste_2.png");
    EXPECT_TRUE(paste->isVisible());
    lift();

    const float i5 = static_cast<float>(I5_Height);
    const eng::Vec2 slideFrom{DesignScaleX(662) - 100.f, DesignScaleY(430) + 15.f - i5};
    const eng::Vec2 slideTo_{DesignScaleX(723) - 100.f, DesignScaleY(435) + 15.f - i5};
    advanceTo(squeezedAt + 1.0);
    EXPECT_NEAR(paste->getPercentage(), 50.f, 2.f);
    EXPECT_NEAR(movingTube->getPositionX(), (slideFrom.x + slideTo_.x) / 2.f, 2.f);
    EXPECT_NEAR(movingTube->getPositionY(), (slideFrom.y + slideTo_.y) / 2.f, 0.5f);
    EXPECT_FALSE(mouth->isVisible());
    EXPECT_EQ(timesHeard("particle 1.mp3"), 1);  // the brush's only

    advanceTo(squeezedAt + 2.0 + kFrame);
    EXPECT_FLOAT_EQ(paste->getPercentage(), 100.f);
    EXPECT_TRUE(mouth->isVisible());
    EXPECT_TRUE(dirt->isVisible());
    EXPECT_EQ(dirt->getOpacity(), 255);
    EXPECT_EQ(timesHeard("particle 1.mp3"), 2);
    EXPECT_FALSE(tubes[1]->isVisible());
    EXPECT_EQ(movingTube->getPosition(), slideTo_) << "the end of its slide, for the pause";

    // After a pause the tube flies back to where it was taken, is put away, and shows on its stand.
    std::vector<eng::Vec2> path;
    while (!IsParked(movingTube) && sceneTime() < squeezedAt + 3.0) {
        h().frames(1);
        path.push_back(movingTube->getPosition());
    }
    ASSERT_TRUE(IsParked(movingTube));
    ASSERT_GE(path.size(), 2u);
    const eng::Vec2 lastSeen = path[path.size() - 2];
    EXPECT_LT(lastSeen.distance(pasteHome), slideTo_.distance(pasteHome) * 0.1f);
    EXPECT_TRUE(tubes[1]->isVisible());
    EXPECT_NEAR(sceneTime() - squeezedAt, 2.0 + 0.2 + 0.35, 1.5 * kFrame);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->getPosition(), eng::Vec2(mouth->getPositionX() - DesignScaleX(30), mouth->getPositionY() - DesignScaleY(20) - i5));
}

// ---- letting go --------------------------------------------------------------------------------

TEST_F(Teeth, AReleasedBrushGoesBackToWhereItWasFirstTouched) {
    openReady();
    // Touch brush 1 near the top of its handle, not at the picture's centre.
    const eng::Rect box = h().worldBox(brushes[0]);
    press({box.midX(), box.maxY() - 10.f});
    const eng::Vec2 touched = inLayer(finger);
    slideTo({300.f, 800.f});
    const eng::Vec2 letGo = movingBrush->getPosition();
    lift();
    EXPECT_FALSE(arrow->isVisible());
    std::vector<eng::Vec2> path;
    while (!IsParked(movingBrush) && path.size() < 60) {
        h().frames(1);
        path.push_back(movingBrush->getPosition());
    }
    ASSERT_TRUE(IsParked(movingBrush));
    EXPECT_NEAR(static_cast<double>(path.size()) * kFrame, 0.35, 1.5 * kFrame);
    const eng::Vec2 lastSeen = path[path.size() - 2];
    EXPECT_LT(lastSeen.distance(touched), letGo.distance(touched) * 0.1f);
    const eng::Vec2 pictureCentre = inLayer(h().centerOf(brushes[0]));
    EXPECT_GT(lastSeen.distance(pictureCentre), (touched.distance(pictureCentre)) * 0.5f);
    EXPECT_TRUE(brushes[0]->isVisible());
    EXPECT_FALSE(arrow->isVisible());

    // The 0.5 s lock after letting go, then the brush can be taken again.
    tap(brushes[1]);
    EXPECT_TRUE(brushes[1]->isVisible());
    h().advance(0.3);
    press(h().centerOf(brushes[1]));
    EXPECT_FALSE(brushes[1]->isVisible());
}

TEST_F(Teeth, AReleasedTubeGoesBackAndTheBrushStaysLaid) {
    openReady();
    layBrushDown(2);
    h().advance(0.6);
    press(h().centerOf(tubes[0]));
    const eng::Vec2 touched = inLayer(finger);
    slideTo({200.f, 800.f});
    lift();
    h().advance(0.36);
    EXPECT_TRUE(IsParked(movingTube));
    EXPECT_TRUE(tubes[0]->isVisible());
    EXPECT_FALSE(arrow->isVisible());  // until a tube is taken again
    EXPECT_FLOAT_EQ(paste->getPercentage(), 0.f);
    h().advance(0.2);
    press(h().centerOf(tubes[1]));
    EXPECT_FALSE(tubes[1]->isVisible());
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_NE(touched, inLayer(finger));
}

// ---- brushing ------------------------------------------------------------------------------------

TEST_F(Teeth, BrushingOffTheTeethDoesNothing) {
    openReady();
    layBrushDown(1);
    squeezeTube(1);
    takePreparedBrush();
    const float foamBefore = foam->getScale();
    // Round the face, never with the head on the teeth.
    for (int i = 0; i < 40; ++i) slide(world(fingerOnTeeth() + eng::Vec2{0.f, 120.f + 3.f * static_cast<float>(i)}));
    for (int i = 0; i < 40; ++i) slide(world(fingerOnTeeth() + eng::Vec2{-110.f - 2.f * static_cast<float>(i), 0.f}));
    EXPECT_EQ(dirt->getOpacity(), 255);
    EXPECT_FLOAT_EQ(foam->getScale(), foamBefore);
    EXPECT_EQ(timesHeard("brush_rub.mp3"), 0);
    EXPECT_TRUE(arrow->isVisible());
    // On the teeth, each move takes one step off the opacity and adds 0.005 to the foam.
    brushOnTeeth(10);
    EXPECT_EQ(dirt->getOpacity(), 245);
    EXPECT_NEAR(foam->getScale(), foamBefore + 10 * 0.005f, 1e-5f);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(timesHeard("brush_rub.mp3"), 1);
}

TEST_F(Teeth, TheRubSoundPlaysAtMostOnceInTwoAndAHalfSeconds) {
    openReady();
    layBrushDown(1);
    squeezeTube(1);
    takePreparedBrush();
    brushOnTeeth(200);  // 200 frames: 3.33 s
    ASSERT_EQ(timesHeard("brush_rub.mp3"), 2);
    std::vector<double> at;
    for (const auto& e : heard)
        if (e.file == "brush_rub.mp3") at.push_back(e.t);
    EXPECT_NEAR(at[1] - at[0], 2.43, 1.5 * kFrame);
    // Letting go stops the sound that plays, and the next stroke may start one at once.
    const int lastId = heard.back().file == "brush_rub.mp3" ? heard.back().id : 0;
    lift();
    EXPECT_NE(std::find(stoppedIds.begin(), stoppedIds.end(), lastId), stoppedIds.end());
    EXPECT_FALSE(foam->isVisible());
    EXPECT_FALSE(foam->isActive());
    h().advance(0.6);
    takePreparedBrush();
    brushOnTeeth(2);
    EXPECT_EQ(timesHeard("brush_rub.mp3"), 3);
}

TEST_F(Teeth, TwoHundredFiftyFourMovesOnTheTeethCleanThem) {
    LevelRateCount = 0;
    openReady();
    layBrushDown(1);
    squeezeTube(2);
    const eng::Vec2 laid = movingBrush->getPosition();
    takePreparedBrush();
    brushOnTeeth(kMovesToClean - 1);
    EXPECT_EQ(dirt->getOpacity(), 2);
    EXPECT_TRUE(mouth->isVisible());
    const int bursts = timesHeard("particle 1.mp3");

    brushOnTeeth(1);
    EXPECT_EQ(dirt->getOpacity(), 0);
    EXPECT_FALSE(mouth->isVisible());
    EXPECT_EQ(timesHeard("particle 1.mp3"), bursts + 1);
    EXPECT_EQ(emitter("ToolCompleteParticle.plist")->getPosition(), dirt->getPosition());
    EXPECT_FALSE(foam->isVisible());
    // The brush is no longer in hand: moving on does not carry it.
    brushOnTeeth(3);
    EXPECT_NE(movingBrush->getPosition(), inLayer(finger) + DesignPoint(120, 5));
    EXPECT_EQ(dirt->getOpacity(), 0);
    lift();

    // It flies back to the basin, is put away, and the stand is ready for another brushing.
    h().advance(0.36);
    EXPECT_LT(movingBrush->getPosition().distance(laid), 1.f);
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush1.png");
    h().advance(0.45);
    EXPECT_TRUE(IsParked(movingBrush));
    EXPECT_TRUE(brushes[0]->isVisible());
    for (eng::Sprite* s : {brushes[0], brushes[1], tubes[0], tubes[1]}) EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_FLOAT_EQ(foam->getScale(), 0.f);
    // A new cycle starts with a brush: the stand brushes can be taken again.
    press(h().centerOf(brushes[1]));
    EXPECT_FALSE(brushes[1]->isVisible());
}

TEST_F(Teeth, OnlyTheFirstCleanUpIsRewarded) {
    LevelRateCount = 2;
    openReady();
    SettingPanel* panel = view->getSettingPanel();
    ASSERT_NE(panel, nullptr);
    eng::ParticleSystem* fullScreen = emitter("Full_Screen_Particle.plist");
    EXPECT_FALSE(panel->isUnfolded());

    brushOnce(1, 1);
    EXPECT_EQ(LevelRateCount, 3);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
    EXPECT_EQ(background->getOpacity(), 254);
    EXPECT_TRUE(fullScreen->isActive());
    EXPECT_TRUE(panel->isUnfolded());

    // Brushing again, with the other brush and tube: the scene resets, without a reward.
    brushOnce(2, 2);
    EXPECT_EQ(dirt->getOpacity(), 0);
    EXPECT_TRUE(IsParked(movingBrush));
    EXPECT_EQ(LevelRateCount, 3);
    EXPECT_EQ(timesHeard("particle 2.mp3"), 1);
}

// The laid brush is not ready while the paste line is still filling: a tap on it then is ignored,
// and the brushing afterwards starts from the full dirt the paste brings.
TEST_F(Teeth, TheLaidBrushTakesNoTapWhileThePasteIsGoingOn) {
    openReady();
    layBrushDown(1);
    const eng::Vec2 laid = movingBrush->getPosition();
    squeezeTube(2, false);
    h().advance(1.0);  // half filled
    ASSERT_GT(paste->getPercentage(), 0.f);
    ASSERT_LT(paste->getPercentage(), 100.f);
    const int taps = timesHeard("Tap Button.mp3");
    press(h().centerOf(movingBrush));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps);
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush1.png");
    EXPECT_TRUE(paste->isVisible());
    EXPECT_FALSE(foam->isActive());
    // Dragging the finger over the teeth carries nothing.
    brushOnTeeth(5);
    EXPECT_EQ(movingBrush->getPosition(), laid);
    lift();

    // Once the paste is on, the same tap takes the brush and every move counts from 255.
    h().advance(1.6);
    ASSERT_TRUE(mouth->isVisible());
    ASSERT_EQ(dirt->getOpacity(), 255);
    takePreparedBrush();
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps + 1);
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush1_1.png");
    brushOnTeeth(3);
    EXPECT_EQ(dirt->getOpacity(), 252);
}

// After a clean-up the brush flies back and is put away before the next brushing begins; a tap on
// it in between is ignored, so nothing is left in hand when the scene resets.
TEST_F(Teeth, TheCleanBrushTakesNoTapBeforeTheSceneIsReset) {
    openReady();
    layBrushDown(1);
    squeezeTube(1);
    takePreparedBrush();
    brushOnTeeth(kMovesToClean);
    ASSERT_EQ(dirt->getOpacity(), 0);
    lift();
    h().advance(0.55);  // the release lock is over, the brush is back by the basin, not yet put away
    ASSERT_FALSE(IsParked(movingBrush));
    const int taps = timesHeard("Tap Button.mp3");
    press(h().centerOf(movingBrush));
    EXPECT_EQ(timesHeard("Tap Button.mp3"), taps);
    EXPECT_FALSE(foam->isVisible());
    EXPECT_FALSE(arrow->isVisible());
    h().advance(0.4);
    slide({300.f, 800.f});
    EXPECT_TRUE(IsParked(movingBrush));
    lift();
    EXPECT_TRUE(IsParked(movingBrush));
    EXPECT_TRUE(brushes[0]->isVisible());
    // The next brushing starts with a stand brush, as usual.
    h().advance(0.6);
    press(h().centerOf(brushes[1]));
    EXPECT_FALSE(brushes[1]->isVisible());
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush2.png");
}

// Letting go mid-brushing keeps the progress; while the dirt is above 99 the paste is still on.
struct LetGoCase {
    const char* what;
    int moves;
    bool pasteShown;
};

void PrintTo(const LetGoCase& c, std::ostream* os) { *os << c.what; }

class TeethLetGo : public Teeth, public ::testing::WithParamInterface<LetGoCase> {};

TEST_P(TeethLetGo, ThePasteLineShowsAgainWhileTheDirtIsAbove99) {
    openReady();
    layBrushDown(1);
    squeezeTube(1);
    const eng::Vec2 laid = movingBrush->getPosition();
    takePreparedBrush();
    EXPECT_FALSE(paste->isVisible());
    brushOnTeeth(GetParam().moves);
    const uint8_t progress = dirt->getOpacity();
    EXPECT_EQ(progress, 255 - GetParam().moves);
    lift();
    EXPECT_EQ(paste->isVisible(), GetParam().pasteShown);
    EXPECT_FLOAT_EQ(paste->getPercentage(), 100.f);
    h().advance(0.36);
    // Back by the basin, with its plain picture, and the progress kept.
    EXPECT_LT(movingBrush->getPosition().distance(laid), 1.f);
    EXPECT_EQ(movingBrush->getTextureName(), "teethview_movebrush1.png");
    EXPECT_EQ(dirt->getOpacity(), progress);
    h().advance(0.2);
    takePreparedBrush();
    brushOnTeeth(1);
    EXPECT_EQ(dirt->getOpacity(), progress - 1);
}

INSTANTIATE_TEST_SUITE_P(Moves, TeethLetGo,
                         ::testing::Values(LetGoCase{"Few", 10, true}, LetGoCase{"DirtAt100", 155, true},
                                           LetGoCase{"DirtAt99", 156, false}, LetGoCase{"Many", 250, false}),
                         apptest::NameOfCase{});

TEST_F(Teeth, AFingerBelowTheBottomHoldsTheToolAt150) {
    openReady();
    press(h().centerOf(brushes[0]));
    slide({200.f, 5.f});
    EXPECT_FLOAT_EQ(movingBrush->getPositionY(), 150.f + DesignScaleY(5));
    EXPECT_FLOAT_EQ(movingBrush->getPositionX(), inLayer({200.f, 5.f}).x + DesignScaleX(130));
    // The back key does nothing.
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(sceneClass(), "TeethView");
}

}  // namespace
