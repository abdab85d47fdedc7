// Pieces the menus and the activities build the same way: the press animation of a button, frame
// animations named by a picture pattern, the more-games button with its animation, and the dimmed
// popups of the main screen and the level map. Parking, the busy guard, point rectangles and the
// step burst live next door in scene_idioms.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace eng {
class Animate;
class FiniteTimeAction;
class LayerColor;
class Node;
class Scene;
class Sequence;
class Sprite;
}

// (UniformDesignScale(), UniformDesignScale()): a button's resting scale "u".
eng::Vec2 UniformScalePair();
// (DesignScaleX(1), DesignScaleY(1)): the resting scale of the buttons sized per axis.
eng::Vec2 DesignScalePair();

// The press animation: squeeze to 0.9 of `rest` in `half` seconds, back to `rest` in `half`
// seconds, then the steps in `after` (a delay, the callback that acts on the press, ...).
eng::Sequence* PressAnimation(float half, eng::Vec2 rest, std::vector<eng::FiniteTimeAction*> after = {});
// A step that calls `fn`.
eng::FiniteTimeAction* Then(std::function<void()> fn);

// The pictures printf(pattern, n) for n = first .. last, e.g. ("loading_img%d.png", 1, 4).
std::vector<std::string> PicturesByPattern(const char* pattern, int first, int last);
// Adds to `list` the pictures of `more` that it does not hold yet, in their order.
void AddPictures(std::vector<std::string>& list, const std::vector<std::string>& more);
// The one picture printf(pattern, n), e.g. ("makeup_applyhair_%d.png", 3), or printf(pattern, a, b),
// e.g. ("Soda_Use_Plat_%d_Ice_%d.png", 1, 4).
std::string PictureByPattern(const char* pattern, int n);
std::string PictureByPattern(const char* pattern, int a, int b);
// A frame animation of those pictures, `perPicture` seconds each.
eng::Animate* FrameAnimation(const char* pattern, int first, int last, float perPicture);

// A hit test by bounding box: the node's box (in its parent's space) contains the point. A null
// node, and a node shrunk to nothing, is never hit.
bool HitTest(const eng::Node* node, eng::Vec2 point);

// The more-games button of the main screen and the level map: "mainscreen_moreapp.png" at
// `position` at scale 1, its frame animation "Hs_moreimg%d.png" behind it (returned through
// `animation` when asked), and its idle hop: after 3.7 s a 0.8 s back-out move to where it stands,
// then for ever a delay of 1.5 s plus a fraction of a second drawn once from the shared random
// engine, two hops of 7 in 0.5 s, a squeeze to u x 0.85 in 0.5 s and back to u in 0.5 s.
inline constexpr const char* kMoreGamesPicture = "mainscreen_moreapp.png";
eng::Sprite* CreateMoreGamesButton(eng::Vec2 position, eng::Sprite** animation = nullptr);
// Every picture that button shows, its animation's included.
std::vector<std::string> MoreGamesButtonPictures();

// The dim layer under a popup: a full-window colour layer of (10, 10, 10) at alpha 210, scaled to
// 1.5 x u so that it still covers the window under the squeezed scene layer.
eng::LayerColor* CreatePopupDim();
// Closes a popup: its layer shrinks to nothing in 0.3 s (elastic in-out, period 0.3) and the dim
// layer removes itself after 0.3 s. Either may be null.
void ClosePopup(eng::Node* popupLayer, eng::Node* dimLayer);

// A scene class's factory (its static createScene); null where a scene is not built yet.
using SceneFactory = eng::Scene* (*)();
