// The spa's second and third pages of tools, each run on every move of the finger while it is in
// hand: the tweezers (which open the eyebrow popup), the dark-circle tool, the mask brush, the eye
// patch, the second shower, the nose strip, the steamer and the powder puff. The towel's later uses
// are the towel's own work, next to its first.
#include <cstdint>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "game/activities/spa/SpaView.h"
#include "game/activities/spa/spa_shared.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"

namespace {
constexpr const char* kDarkCircleSound = "dark circle Remove.mp3";
constexpr const char* kMaskSound = "Mask Spread.mp3";
constexpr const char* kTapeSound = "tape apply.mp3";
constexpr const char* kTapeReleaseSound = "spa_dark circle tape release.mp3";
}  // namespace

using spa::DesignRect;
using spa::FirstHit;
using spa::kPluckSound;
using spa::kPutSound;

// Tool 6: touching any stray eyebrow hair sends the tweezers home with a pinch and opens the
// eyebrow popup, where the plucking is done.
void SpaView::TouchEyebrowWithTweezers() {
    eng::Sprite* tweezers = moveTool(kTweezers);
    toolProbe->setPosition(tweezers->getPosition() + DesignPoint(85.f, 15.f));
    const eng::Rect tips = PointRect(toolProbe, 10.f);
    if (!FirstHit(eyebrowHairs, [&](eng::Sprite* hairOnFace) { return tips.intersectsRect(PointRect(hairOnFace, 10.f)); }))
        return;

    toolInHand = 0;  // the finger lifted later lets go of nothing
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(2.f));
    ParkNode(toolProbe);
    eng::audio().playEffect(kPluckSound);
    const int tool = currentTool;
    tweezers->runAction(eng::Sequence::create(
        eng::Animate::create({"spa_movetool_6_1.png", "spa_movetool_6.png"}, 0.3f),
        eng::EaseIn::create(eng::MoveTo::create(kToolReturn, toolHome), 1.f), eng::Place::create(kParkedPosition),
        Then([this, tool] {
            if (eng::Sprite* s = slot(tool)) s->setVisible(true);
        })));
    scheduleOnce([this](float) { Create_Eyebrow_Popup(); }, 0.7f, "Create_Eyebrow_Popup");
}

// Tool 8: each circle fades by 2 a move from 255 and goes once it is down to 100; the tool lets go
// only when both are gone. Each circle gets its praise.
void SpaView::FadeDarkCircles() {
    toolProbe->setPosition(moveTool(kDarkCircleTool)->getPosition() + eng::Vec2{10.f, 55.f});
    const eng::Rect probe = PointRect(toolProbe, 10.f);
    eng::Sprite* circle = FirstHit(
        darkCircles, [&](eng::Sprite* c) { return c->getBoundingBox().intersectsRect(probe) && c->getOpacity() >= 100; });
    if (!circle) return;

    circle->setOpacity(static_cast<uint8_t>(circle->getOpacity() - 2));
    PlayThrottled(this, kDarkCircleSound, kDarkCircleThrottle);
    if (circle->getOpacity() > 100) return;

    circle->setOpacity(0);
    if (darkCircles[0]->getOpacity() == 0 && darkCircles[1]->getOpacity() == 0) {
        ReleaseTool();
        EnableTool();
    }
    ToolCompleteParticle(circle->getPosition());
}

// Tool 9: the mask spreads over the face, 15 more for each face point; the brush then leaves.
void SpaView::SpreadMask() {
    eng::Sprite* brush = moveTool(kMaskBrush);
    toolProbe->setPosition(brush->getPosition() + eng::Vec2{-40.f, 80.f});
    if (!CoverFacePoint(mask1, kMaskSound, kMaskThrottle)) return;

    stepCount = 0;
    mask1->setOpacity(255);
    ReleaseTool();
    brush->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.7f),
        eng::MoveTo::create(0.5f, {DesignScaleX(705.f) + 1000.f, DesignScaleY(220.f)})));
    ToolCompleteParticle(mask1->getPosition());
    EnableTool();
    ResetFaceMarkers();
}

// Tool 10: one patch per pick-up, on whichever eye it is brought to first; the slot stays, and the
// second patch lights the second shower.
void SpaView::PlaceEyePatch() {
    eng::Sprite* patchTool = moveTool(kEyePatch);
    const eng::Rect held = PointRect(patchTool, 30.f);
    int p = -1;
    if (held.intersectsRect(DesignRect(385.f, 625.f, 60.f, 60.f)) && !eyePatches[0]->isVisible()) p = 0;
    else if (held.intersectsRect(DesignRect(590.f, 625.f, 60.f, 60.f)) && !eyePatches[1]->isVisible()) p = 1;
    if (p < 0) return;

    toolInHand = 0;
    eng::audio().playEffect(kPutSound);
    background->stopAllActions();
    background->runAction(eng::DelayTime::create(0.7f));
    eng::Sprite* patch = eyePatches[static_cast<size_t>(p)];
    patchTool->runAction(eng::Sequence::create(
        eng::Place::create(patch->getPosition()), eng::JumpBy::create(0.5f, {0.f, 0.f}, DesignScaleY(30.f), 1),
        eng::Place::create(kParkedPosition), eng::Show::create()));
    patchTool->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), Then([patch] { patch->setVisible(true); })));
    const bool second = patchCount == 1;
    ++patchCount;
    if (second) EnableTool();
}

// Tool 11: the second shower washes each patch off (it drops away and hides) and fades the mask;
// the step ends once the mask is down to 100 and no patch is left, in whichever order. The towel
// then slides onto the table.
void SpaView::WashOffMaskAndPatches() {
    const eng::Vec2 head = moveTool(kSecondShower)->getPosition();
    showerParticles->setPosition(head + eng::Vec2{-45.f, 40.f});
    streamProbe->setPosition(head + eng::Vec2{-100.f, -50.f});
    const eng::Rect stream = streamProbe->getBoundingBox();
    if (eng::Sprite* patch = FirstHit(eyePatches, [&](eng::Sprite* pt) {
            return stream.intersectsRect(pt->getBoundingBox()) && !IsBusy(pt) && pt->isVisible();
        }))
        patch->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.5f, {patch->getPositionX(), patch->getPositionY() - 1050.f}), eng::Hide::create()));

    if (!stream.intersectsRect(mask1->getBoundingBox())) return;
    if (mask1->getOpacity() >= 100) mask1->setOpacity(static_cast<uint8_t>(mask1->getOpacity() - 1));
    if (mask1->getOpacity() > 100 || eyePatches[0]->isVisible() || eyePatches[1]->isVisible()) return;

    patchCount = 0;
    mask1->setOpacity(0);
    ReleaseTool();  // no patch is left: blinking starts again
    towelState = 1;
    ToolCompleteParticle(mask2->getPosition());
    slot(kSecondShower)->setOpacity(kOpacityDimmed);
    SlideTowelOntoTable();
    ShowWaterDrops();
}

// From its waiting place off screen, 1000 to the left onto the table at design (655, 275).
void SpaView::SlideTowelOntoTable() {
    eng::Sprite* towel = moveTool(kTowel);
    towel->setPosition(TowelWaitingPlace());
    towel->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.7f), eng::MoveBy::create(0.5f, {-1000.f, 0.f})));
}

// Tool 12: brought onto the nose the strip snaps there, waits 4 s, peels off with the dust and
// slides away; then the steamer lights. The strip's end works on the strip itself, whatever tool
// the player has taken meanwhile, so that its slot always hands on to the steamer.
void SpaView::ApplyNoseStrip() {
    eng::Sprite* strip = moveTool(kNoseStrip);
    const eng::Vec2 stuck = strip->getBoundingBox().center() - eng::Vec2{0.f, 35.f};
    const eng::Rect onStrip{stuck, eng::Size{DesignScaleX(30.f), DesignScaleY(30.f)}};
    if (!onStrip.intersectsRect(DesignRect(510.f, 530.f, 60.f, 40.f))) return;

    toolInHand = 0;
    if (eng::Sprite* s = slot(currentTool)) s->setOpacity(kOpacityDimmed);
    eng::audio().playEffect(kTapeSound);
    const int tool = currentTool;
    const eng::Vec2 hitAt = strip->getPosition();
    strip->runAction(eng::Sequence::create(
        eng::Place::create(DesignPoint(510.f, 530.f)), eng::JumpBy::create(0.2f, {0.f, 0.f}, DesignScaleY(30.f), 1),
        eng::DelayTime::create(4.f),
        eng::Spawn::create(eng::Animate::create(PicturesByPattern("spa_movetool_12_%d.png", 1, 5), 0.2f),
                           Then([this] { PeelNoseStrip(); })),
        eng::DelayTime::create(1.1f), eng::MoveTo::create(0.5f, hitAt + eng::Vec2{1024.f, 0.f}), Then([this, tool] {
            PraiseTool(noseDust->getPosition(), tool);
            EnableToolAfter(tool);
        })));
}

void SpaView::PeelNoseStrip() {
    noseDust->setVisible(false);
    eng::audio().playEffect(kTapeReleaseSound);
}

// Tool 13: the steam opens the face; the eleventh face point ends the step, the face is wet again
// and the towel slides onto the table. The steamer's slot is dimmed: its step is done and the
// towel after it must not find the steamer still lit.
void SpaView::SteamFace() {
    const eng::Vec2 nozzle = moveTool(kSteamer)->getPosition();
    steamParticles->setPosition(nozzle + eng::Vec2{0.f, 45.f});
    toolProbe->setPosition(nozzle + eng::Vec2{0.f, 50.f});
    const eng::Rect probe = toolProbe->getBoundingBox();
    eng::Sprite* marker =
        FirstHit(faceMarkers, [&](eng::Sprite* m) { return m->getBoundingBox().intersectsRect(probe) && IsReady(m); });
    if (!marker) return;

    marker->setOpacity(0);
    if (stepCount++ < 10) return;

    ResetFaceMarkers();
    steamDone = 2;
    stepCount = 0;
    slot(kSteamer)->setOpacity(150);
    ReleaseTool();
    ToolCompleteParticle(mask1->getPosition());
    ShowWaterDrops();
    towelState = 1;
    SlideTowelOntoTable();
}

// Tool 15: the puff powders the face; the thirteenth face point ends the last tool, and the spa's
// final check follows.
void SpaView::PowderFace() {
    powderParticles->setPosition(touchPoint + eng::Vec2{0.f, DesignScaleY(60.f)});
    const eng::Rect puff = PointRect(moveTool(kPowderPuff), 30.f);
    eng::Sprite* marker =
        FirstHit(faceMarkers, [&](eng::Sprite* m) { return m->getBoundingBox().intersectsRect(puff) && m->isVisible(); });
    if (!marker) return;

    marker->setVisible(false);
    if (stepCount++ < 12) return;

    stepCount = 0;
    ReleaseTool();
    ToolCompleteParticle(mask1->getPosition());
    scheduleOnce([this](float) { ViewComplete(); }, kViewCompleteDelay, "ViewComplete");
}
