// The running scene is shrunk vertically while an AdMob banner is shown, leaving the banner a
// band at the top and bottom. The scale lives in the stored "AdScale"; these helpers apply it.
#pragma once

namespace eng {
class Scene;
}

// Finite and within (0, 1]: anything else would hide or mirror the game.
bool isUsableViewScale(float scale);
// The stored "AdScale" when it is usable, otherwise 1 (a store with nonsense under the key).
float storedViewScale();
// 1 - bannerHeight / CurscreenSize height; NaN when the screen height is not positive (such a
// scale is then ignored like any other unusable one).
float viewScaleForBanner(float bannerHeight);
// The tag of the running scene's view-scale action.
inline constexpr int kViewScaleActionTag = 0x5ca1e;
// The running scene (if any) scales to x 1, y = storedViewScale() in `seconds` (0: at once). A
// view-scale action still under way is stopped first, so that the latest scale is the one the view
// ends at (an older, slower one would otherwise finish after an immediate one).
void scaleRunningSceneToAdScale(float seconds);
// Stores "AdScale" = 1 and brings the running scene to full size at once.
void restoreFullViewNow();
// A scene that is about to start under a banner that is still shown starts at its scale.
void applyViewScaleToNewScene(eng::Scene* scene);
