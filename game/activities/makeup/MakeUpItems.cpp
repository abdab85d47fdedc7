// What the player does with the make-up tools: the spray over the two dark spots (page 0), the
// eraser over the make-up of pages 2 to 5, and the items of the side panel put on and taken off.
#include <cmath>

#include "engine/action.h"
#include "engine/audio.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr int kSpray = 1;
constexpr int kEraser = 11;
constexpr int kHairTool = 2;
constexpr int kEarringTool = 8;
constexpr float kLowestFinger = 150.f;  // a held tool stays above the bottom panel

}  // namespace

// ---- picking up ----------------------------------------------------------------------------------

// The spray from its icon, or the eraser from its icon; each is held a little above the finger.
bool MakeUpView::PickUpTool(eng::Vec2 panelPoint) {
    eng::Sprite* sprayIcon = toolIcons[kSpray];
    if (HitTest(sprayIcon, panelPoint) && handState == 0 && IsReady(sprayIcon)) {
        eng::audio().playEffect(kTapSound);
        heldTool = kSpray;
        handState = 1;
        sprayIcon->setVisible(false);
        spray->setPosition(touchLocation.x, touchLocation.y + DesignScaleY(60.f));
        return true;
    }
    if (HitTest(eraserIcon, panelPoint) && handState == 0 && IsReady(eraserIcon)) {
        eng::audio().playEffect(kTapSound);
        heldTool = kEraser;
        handState = 1;
        eraserIcon->setVisible(false);
        eraser->setPosition(touchLocation.x, touchLocation.y + DesignScaleY(50.f));
        return true;
    }
    return false;
}

// ---- dragging ------------------------------------------------------------------------------------

void MakeUpView::onTouchesMoved(const eng::Touch& touch) {
    // A move to where no finger can be leaves the tool where it is.
    if (!IsFinitePoint(touchPoint)) return;
    if (touchPoint.y < kLowestFinger) touchPoint.y = kLowestFinger;
    touchLocation = touchPoint;
    if (handState != 1) return;
    if (heldTool == kEraser) MoveEraser(touch);
    else if (heldTool == kSpray) Spray(touch);
}

// The eraser wipes the make-up of the page's category: eyelashes, eyeshadow, blush or lipstick.
void MakeUpView::MoveEraser(const eng::Touch& touch) {
    eraser->setPosition(touchLocation.x + DesignScaleX(20.f), touchLocation.y + DesignScaleY(50.f));
    for (const Category& category : kCategories)
        if (category.erasePage == pageIndex) DownOpacity(this->*category.layer, category.defaultPicture, touch);
}

// One burst per 0.5 s on the first spot under the nozzle that is not cleared yet: 8 bursts take a
// spot from 255 to 95, where it is gone. After the second spot the spray goes back by itself.
void MakeUpView::Spray(const eng::Touch& touch) {
    spray->setPosition(touchLocation.x, touchLocation.y + DesignScaleY(60.f));
    sprayProbe->setPosition(spray->getPositionX() - 40.f, spray->getPositionY() + DesignScaleY(70.f));

    // The probe's box in the scene layer against the spot's in the character layer, as they are.
    const eng::Rect nozzle = sprayProbe->getBoundingBox();
    eng::Sprite* target = nullptr;
    for (eng::Sprite* spot : {darkSpot1, darkSpot2}) {
        if (nozzle.intersectsRect(spot->getBoundingBox()) && !IsBusy(spray) && spot->getOpacity() >= 100) {
            target = spot;
            break;
        }
    }
    if (!target) return;

    spray->runAction(eng::DelayTime::create(kSprayBurst));
    eng::audio().playEffect(kSpraySound);
    target->setOpacity(static_cast<uint8_t>(target->getOpacity() - 20));
    if (target->getOpacity() > 100) return;

    target->setOpacity(0);
    ShowToolCompletePar(target->getPosition(), selectedCategory);
    clearedSpots += 1;
    if (clearedSpots == 2) {
        clearedSpots = 3;
        onTouchesEnded(touch);
    }
}

// One eraser step: while wiping lipstick or eyelashes the item fades out as the second layer (the
// default look) fades in; after 155 steps the layer shows its default again (or nothing, for
// eyeshadow and blush), the stored item is forgotten and the eraser goes back.
void MakeUpView::DownOpacity(eng::Sprite* layer, const char* defaultPicture, const eng::Touch& touch) {
    // Nothing to wipe on a layer that is not shown (eyeshadow or blush just taken off).
    if (!layer || !layer->isVisible()) return;
    const eng::Rect rub{eraser->getPosition(), eng::Size{DesignScaleX(30.f), DesignScaleY(30.f)}};
    if (!rub.intersectsRect(layer->getBoundingBox()) || eraseState != 1) return;

    PlayThrottled(this, kTowelRubSound, kRubThrottle);
    if (layer->getOpacity() < 100) return;

    eng::Sprite* second = pageIndex == 5 ? secondLipstickLayer : pageIndex == 2 ? secondEyelashLayer : nullptr;
    if (second) second->setOpacity(static_cast<uint8_t>(second->getOpacity() + 1));
    layer->setOpacity(static_cast<uint8_t>(layer->getOpacity() - 1));
    if (layer->getOpacity() > 100) return;

    // Wiped.
    if (second) second->setOpacity(255);
    layer->setOpacity(0);
    ShowToolCompletePar(layer->getPosition(), selectedCategory);
    eraseState = 2;
    for (const Category& category : kCategories)
        if (category.erasePage == pageIndex) WhichMakeupApplyItem[category.entry] = 0;
    if (second) second->setOpacity(0);
    layer->setOpacity(255);
    if (pageIndex == 3 || pageIndex == 4) layer->setVisible(false);
    else if (pageIndex == 2 || pageIndex == 5) layer->setTexture(defaultPicture);
    onTouchesEnded(touch);
}

// ---- letting go ----------------------------------------------------------------------------------

void MakeUpView::onTouchesEnded(const eng::Touch& touch) {
    // Also called by the spray and the eraser with the move that finished their job.
    touchPoint = convertToNodeSpace(touch.getLocation());
    touchLocation = touchPoint;
    if (handState == 1) {
        handState = 2;
        SendToolBack();
    }
    TapSidePanelItem(touch);
}

// The tool flies down to the panel and vanishes; its icon shows again and the hand is free.
void MakeUpView::SendToolBack() {
    if (heldTool == kEraser) {
        eraser->runAction(eng::Sequence::create(eng::MoveTo::create(kToolReturn, DesignPoint(255.f, 95.f)),
                                                eng::Place::create(kParkedPosition), Then([this] {
                                                    eraserIcon->setVisible(true);
                                                    handState = 0;
                                                })));
        return;
    }
    ParkNode(sprayProbe);
    spray->runAction(eng::Sequence::create(eng::MoveTo::create(kToolReturn, DesignPoint(384.f, 127.f)),
                                           eng::Place::create(kParkedPosition), Then([this] {
                                               toolIcons[kSpray]->setVisible(true);
                                               handState = 0;
                                           })));
}

// A tap (the finger moved less than 10) inside the side panel's list: the first item under it, by
// item number, then by category. Items of the categories not shown are shrunk to nothing.
bool MakeUpView::TapSidePanelItem(const eng::Touch& touch) {
    if (!IsFinitePoint(touchLocation) || !(touchStart.distance(touchLocation) < kTapSlop)) return false;
    const eng::Rect view{scrollView->getPosition(), viewSize};
    if (!view.containsPoint(sidePanel->convertToNodeSpace(touch.getLocation()))) return false;
    const eng::Vec2 inList = scrollView->convertToNodeSpace(touch.getLocation()) - scrollView->getContentOffset();
    for (int n = 1; n <= kItemsPerCategory; ++n) {
        for (int c = 0; c < kCategoryCount; ++c) {
            if (!HitTest(sidePanelItems[c][n], inList)) continue;
            eng::audio().playEffect(kTapSound);
            PutOnTappedItem(kCategories[c], n);
            categoryDone[c] = 1;
            return true;
        }
    }
    return false;
}

// Eyelashes and lipstick go on their second layer too (which, finding the item already stored,
// takes the default look and leaves the entry at 1). The erasable categories arm the eraser. A layer
// the eraser had partly wiped shows the new item in full, its second layer unseen again.
void MakeUpView::PutOnTappedItem(const Category& category, int n) {
    const int tool = category.entry + 1;
    ApplyCharacterItem(tool, this->*category.layer, category.layerPattern, category.defaultPicture, n,
                       category.burstLift);
    if (category.second)
        ApplyCharacterItem(tool, this->*category.second, category.layerPattern, category.defaultPicture, n,
                           category.burstLift);
    (this->*category.layer)->setOpacity(255);
    if (category.second) (this->*category.second)->setOpacity(0);
    if (category.erasePage >= 0) eraseState = 1;
}

// The same item again takes it off: eyeshadow, blush, earrings and necklace disappear (entry 0),
// the others go back to their default picture (entry 1). A new item goes on with its burst and a
// praise voice.
void MakeUpView::ApplyCharacterItem(int category, eng::Sprite* layer, const char* pattern, const char* defaultPicture,
                                    int n, float yOffset) {
    const Category* row = CategoryOfTool(category);
    if (!row || !layer || n < 1 || n > kItemsPerCategory) return;
    int32_t& stored = WhichMakeupApplyItem[row->entry];
    if (stored == n) {
        if (row->offHidesLayer) {
            layer->setVisible(false);
            stored = 0;
        } else {
            layer->setTexture(defaultPicture);
            stored = 1;
        }
    } else {
        stored = n;
        if (row->offHidesLayer) layer->setVisible(true);
        layer->setTexture(PictureByPattern(pattern, n));
        ShowToolCompletePar({layer->getPositionX(), layer->getPositionY() + DesignScaleY(yOffset)}, category);
        if (settingPanel) settingPanel->play_vocal();
    }
    LockInput(kItemLock);
}

void MakeUpView::ShowToolCompletePar(eng::Vec2 position, int category) {
    if (category == kEarringTool) {
        eng::audio().playEffect(kToolCompleteSound);
        earSparkles1->resetSystem();
        earSparkles2->resetSystem();
    } else if (category == kHairTool) {
        eng::audio().playEffect(kToolCompleteSound);
        hairStars->resetSystem();
    } else {
        ToolCompleteBurst(itemCompleteBurst, position);
    }
}
