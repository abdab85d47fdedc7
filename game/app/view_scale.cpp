/*
 * Keeps the view's vertical scale in the stored AdScale and carries it to scenes: the running
 * scene gets there by a tagged action, a new one is set directly.
 */
#include "game/app/view_scale.h"

#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "game/app/globals.h"
#include "game/bridge/NativeBridge.h"

bool isUsableViewScale(float scale) { return std::isfinite(scale) && scale > 0.f && scale <= 1.f; }

float storedViewScale() {
    // A missing key reads as 0, which is unusable and so gives 1.
    const float s = NativeBridge::getInstance()->GetStoredFloat("AdScale");
    return isUsableViewScale(s) ? s : 1.f;
}

float viewScaleForBanner(float bannerHeight) {
    // Written as a negation so that a NaN height is caught too.
    if (!(CurscreenSize.height > 0.f)) return std::nanf("");
    return 1.f - bannerHeight / CurscreenSize.height;
}

void scaleRunningSceneToAdScale(float seconds) {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return;
    scene->stopActionByTag(kViewScaleActionTag);
    eng::Action* scale = eng::ScaleTo::create(seconds, 1.f, storedViewScale());
    scale->setTag(kViewScaleActionTag);
    scene->runAction(scale);
}

void restoreFullViewNow() {
    // Stored first, because the scaling step reads the value back from the store.
    NativeBridge::getInstance()->SetStoredFloat("AdScale", 1.f);
    scaleRunningSceneToAdScale(0.f);
}

void applyViewScaleToNewScene(eng::Scene* scene) {
    if (!scene) return;
    const float s = storedViewScale();
    if (s < 1.f) scene->setScaleY(s);
}
