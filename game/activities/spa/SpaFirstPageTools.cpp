// The spa's first page of tools, each run on every move of the finger while it is in hand: the
// comb, the soap, the shower head, the towel and the pimple tool. A move whose tests find nothing
// changes nothing but where the tool and its hit area are.
#include <cstdint>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "game/activities/spa/SpaView.h"
#include "game/activities/spa/spa_shared.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"

namespace {
constexpr const char* kSoapSound = "soap rub.mp3";
constexpr const char* kPimpleSound = "pimple remove.mp3";
}  // namespace

using spa::FirstHit;

// Tool 1: the comb's teeth pass the hair markers; each one combed fades the dirty hair a little
// more (by 5, 10, 15 ... so it stands at 250, 240, 225, 205, 180, 150, 115), the eighth takes it off.
void SpaView::CombHair() {
    const eng::Vec2 teeth = touchPoint + eng::Vec2{-DesignScaleX(100.f), DesignScaleY(140.f)};
    toolProbe->setPosition(teeth);
    hairParticles->setPosition(teeth);
    const eng::Rect probe = toolProbe->getBoundingBox();
    size_t k = 0;
    while (k < hairMarkers.size() &&
           !(hairMarkers[k]->getBoundingBox().intersectsRect(probe) && IsReady(hairMarkers[k])))
        ++k;
    if (k == hairMarkers.size()) return;

    hairMarkers[k]->setOpacity(kOpacityDone);
    hairArrows[k]->setVisible(false);
    if (PlayThrottled(this, kCombSound, kCombThrottle)) hairParticles->resetSystem();
    ++stepCount;
    dirtyHair->setOpacity(static_cast<uint8_t>(dirtyHair->getOpacity() - 5 * stepCount));
    if (stepCount < 8) return;

    stepCount = 0;
    dirtyHair->setOpacity(0);
    FinishAt(hair->getPosition());
    EnableTool();
}

// Tool 2: the soap foams up over the face, 15 more for each face point it touches.
void SpaView::SoapFace() {
    toolProbe->setPosition(moveTool(kSoap)->getPosition());
    if (!CoverFacePoint(mask2, kSoapSound, kSoapThrottle)) return;

    stepCount = 0;
    mask2->setOpacity(255);
    FinishAt(mask2->getPosition());
    EnableTool();
    ResetFaceMarkers();
}

// The soap and the mask brush: the first untouched face point under the probe is marked touched
// and `cover` grows 15 more opaque (the whole part of its opacity plus 15.9375), with the rub sound
// on its throttle. True at the sixteenth point.
bool SpaView::CoverFacePoint(eng::Sprite* cover, const char* sound, float throttle) {
    const eng::Rect probe = toolProbe->getBoundingBox();
    eng::Sprite* marker =
        FirstHit(faceMarkers, [&](eng::Sprite* m) { return m->getBoundingBox().intersectsRect(probe) && IsReady(m); });
    if (!marker) return false;

    marker->setOpacity(kOpacityDone);
    cover->setOpacity(static_cast<uint8_t>(static_cast<float>(cover->getOpacity()) + 15.9375f));
    ++stepCount;
    PlayThrottled(this, sound, throttle);
    return stepCount >= 16;
}

// Tool 3: the stream rinses foam and face dirt together, one step a move, until the foam is down
// to 100 (155 moves); then the face is clean and wet.
void SpaView::RinseFace() {
    const eng::Vec2 head = moveTool(kShower)->getPosition();
    showerParticles->setPosition(head + eng::Vec2{-45.f, 40.f});
    streamProbe->setPosition(head + eng::Vec2{-100.f, -50.f});
    if (!streamProbe->getBoundingBox().intersectsRect(mask2->getBoundingBox()) || mask2->getOpacity() < 100) return;

    mask2->setOpacity(static_cast<uint8_t>(mask2->getOpacity() - 1));
    faceDirt->setOpacity(static_cast<uint8_t>(faceDirt->getOpacity() - 1));
    if (mask2->getOpacity() > 100) return;

    mask2->setOpacity(0);
    faceDirt->setOpacity(0);
    FinishAt(mask2->getPosition());
    EnableTool();
    ShowWaterDrops();
}

// Tool 4: the towel wipes the water drops one by one; the sixteenth dries the face. The towel's
// first use ends here; it comes back to the table after the second shower and the steamer.
void SpaView::DryFace() {
    const eng::Rect towel = PointRect(moveTool(kTowel), 50.f);
    eng::Sprite* drop =
        FirstHit(waterDrops, [&](eng::Sprite* d) { return d->getBoundingBox().intersectsRect(towel) && d->isVisible(); });
    if (!drop) return;

    drop->setVisible(false);
    PlayThrottled(this, kTowelRubSound, kTowelThrottle);
    ++stepCount;
    if (stepCount < 16) return;

    stepCount = 0;
    FinishAt(mask1->getPosition());
    SendTowelAway();
    if (towelState == 0) {
        EnableTool();
        return;
    }
    TowelUseOver();
}

// Tool 5: the tool's tip takes each pimple off with its particles. The last one turns the panel to
// its second page, whichever page is showing at that moment, so that the spa always goes on.
void SpaView::RemovePimples() {
    toolProbe->setPosition(moveTool(kPimpleTool)->getPosition() + DesignPoint(75.f, 30.f));
    const eng::Rect tip = PointRect(toolProbe, 10.f);
    eng::Sprite* pimple =
        FirstHit(pimples, [&](eng::Sprite* p) { return tip.intersectsRect(PointRect(p, 5.f)) && IsReady(p); });
    if (!pimple) return;

    pimpleParticles->setPosition(pimple->getPosition());
    pimpleParticles->resetSystem();
    eng::audio().playEffect(kPimpleSound);
    pimple->setOpacity(0);
    ++stepCount;
    if (stepCount < 4) return;

    stepCount = 0;
    ReleaseTool();
    eng::audio().playEffect(kPimpleSound);
    ToolCompleteParticle(mask1->getPosition());
    EnableTool();
    panelPage = 1;
    scheduleOnce([this](float) { SideNextPrev(); }, kPageTurnDelay, "SideNextPrev");
}

// After a use the towel waits a moment, then slides off to the right, where it waits for its next
// use.
void SpaView::SendTowelAway() {
    moveTool(kTowel)->runAction(eng::Sequence::create(eng::DelayTime::create(0.7f),
                                                      eng::MoveTo::create(0.5f, TowelWaitingPlace())));
}

eng::Vec2 SpaView::TowelWaitingPlace() { return {DesignScaleX(655.f) + 1000.f, DesignScaleY(275.f)}; }

// The towel's second and third uses (after the second shower and after the steamer) hand on by
// what is done: the steamer's step done means the powder puff is next. That is asked first, so a
// player back on the second page after the steamer does not light the finished nose strip again.
void SpaView::TowelUseOver() {
    towelState = 2;
    if (steamDone == 2) {
        EnableTool();
        slot(kPowderPuff)->setOpacity(kOpacityReady);
        return;
    }
    if (panelPage == 1) {
        slot(kNoseStrip)->setOpacity(kOpacityReady);
        panelPage = 2;
        scheduleOnce([this](float) { SideNextPrev(); }, kPageTurnDelay, "SideNextPrev");
        return;
    }
    slot(kNoseStrip)->setOpacity(kOpacityReady);
    EnableTool();
}
