// The dress-up's camera: the photo of the girl without the panels and buttons, its file, and the
// framed preview with its close and done buttons.
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "game/activities/dressup/DressupView.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/log.h"
#include "game/app/scene_idioms.h"
#include "game/app/view_scale.h"
#include "game/scenes/SettingPanel.h"

namespace {
constexpr float kPressHalf = 0.15f;
constexpr float kGrowIn = 1.f;          // the preview growing in
constexpr float kButtonsAfter = 1.f;    // the close and done buttons appear
constexpr float kBackdropAfter = 0.8f;  // the dim behind the preview appears

// The resting scale of the camera and the preview's buttons.
eng::Vec2 ButtonScale() { return {DesignScaleX(1.f), CustomScaleY}; }

// While a banner is shown the running scene is shrunk to the stored "AdScale"; the photo is taken
// at full size and the shrink put back afterwards.
void RestoreBannerScale(eng::Scene* scene) {
    const float scale = storedViewScale();
    if (scene && scale < 1.f) scene->setScaleY(scale);
}
}  // namespace

bool DressupView::CameraTap() {
    if (!HitTest(cameraButton, touchPoint) || IsBusy(cameraButton)) return false;
    eng::audio().playEffect(kButtonSound);
    cameraButton->runAction(PressAnimation(kPressHalf, ButtonScale(),
                                           {Then([this] { CaptureScreenShot(); }), eng::DelayTime::create(0.1f),
                                            Then([this] { ShowSaveImage(); })}));
    return true;
}

void DressupView::CaptureScreenShot() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (scene) scene->setScaleY(1.f);
    eng::textureCache().clear();

    // One capture at a time: each would otherwise stay in the scene (3 MB, drawn every frame).
    if (capture) capture->removeFromParent();
    capture = eng::RenderTexture::create(static_cast<int>(DesignScaleX(kDesignWidth)),
                                         static_cast<int>(DesignScaleY(kDesignHeight)));
    if (!capture) {
        gameLog(formatLine("DressupView: no photo, a render texture of %.0f x %.0f cannot be made",
                           DesignScaleX(kDesignWidth), DesignScaleY(kDesignHeight)));
        RestoreBannerScale(scene);
        return;
    }
    capture->setPosition(DesignPoint(384.f, 512.f));
    addChild(capture, 7);
    capture->setVisible(false);

    // The tall-screen photo squeezes the girl a little, as the window does not.
    if (isIphone5) characterLayer->setScaleX(0.9f);
    SetPhotoNodesShown(false);
    if (capture->begin(eng::Color4B{0, 0, 0, 0})) {
        capture->drawNode(this);
        capture->end();  // the picture is complete here
    }
    RestoreBannerScale(scene);
    SetPhotoNodesShown(true);
    capture->saveToFile(kPhotoFile);  // a file that cannot be written is not reported
    characterLayer->setScaleX(1.f);
}

// What the photo leaves out.
void DressupView::SetPhotoNodesShown(bool shown) {
    for (eng::Node* n : {static_cast<eng::Node*>(settingPanel), static_cast<eng::Node*>(cameraButton),
                         static_cast<eng::Node*>(adjustmentLayer), static_cast<eng::Node*>(leftPanelLayer),
                         static_cast<eng::Node*>(itemPanelLayer)})
        if (n) n->setVisible(shown);
}

void DressupView::ShowSaveImage() {
    if (!capture) return;
    isPlayAreaPopupOpen = true;
    previewSetPopupFlag = true;

    capture->setVisible(true);
    capture->setScale(0.f);
    capture->runAction(eng::ScaleTo::create(kGrowIn, 0.7f * DesignScaleX(1.f), 0.65f * DesignScaleY(1.f)));
    for (eng::Sprite* frame : {frameBack, frameFront})
        frame->runAction(eng::ScaleTo::create(kGrowIn, DesignScaleX(1.f), DesignScaleY(1.f)));
    for (eng::Sprite* button : {closeButton, doneButton})
        button->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonsAfter), eng::Show::create()));
    backdrop->runAction(eng::Sequence::create(eng::DelayTime::create(kBackdropAfter), eng::Show::create()));
}

// Close and done act the same, once they have appeared.
bool DressupView::PopupTap() {
    for (eng::Sprite* button : {closeButton, doneButton}) {
        if (!HitTest(button, touchPoint) || IsBusy(button) || !button->isVisible()) continue;
        eng::audio().playEffect(kTapSound);
        button->runAction(PressAnimation(kPressHalf, ButtonScale(), {Then([this] { ClosePreview(); })}));
        return true;
    }
    return false;
}

// The capture stays in the scene, cleared, until the next photo replaces it.
void DressupView::ClosePreview() {
    isPlayAreaPopupOpen = false;
    previewSetPopupFlag = false;
    frameBack->setScale(0.f);
    frameFront->setScale(0.f);
    for (eng::Sprite* n : {closeButton, doneButton, backdrop}) n->setVisible(false);
    if (capture) capture->clear(eng::Color4B{0, 0, 0, 0});
}

void DressupView::onExit() {
    if (previewSetPopupFlag) isPlayAreaPopupOpen = false;
    previewSetPopupFlag = false;
    GameLayer::onExit();
}
