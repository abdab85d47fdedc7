// The behaviour idioms the menus and the activities share: the press animation of a button, frame
// animations named by a picture pattern, hit tests and point rectangles, the more-games button,
// the dimmed popups, parking nodes off screen, the busy guard, the opacities that mark a node's
// state, the throttled rub sounds, the step burst and the animations every activity runs the same
// way (the pulsing hint arrow, things sliding or growing in with a sound). The node tables the
// scenes are built from live next door in layout_rows.h; the shared effect names in sounds.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "game/app/sounds.h"

namespace eng {
class Animate;
class FiniteTimeAction;
class LayerColor;
class Node;
class ParticleSystem;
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

// ---- parking, the busy guard, state markers -----------------------------------------------------

// Parking: nodes not in use wait far off screen.
inline constexpr eng::Vec2 kParkedPosition{100000.f, 100000.f};
void ParkNode(eng::Node* node);
bool IsParked(const eng::Node* node);

// The busy guard: a node that still runs an action accepts no tap (a null node is never busy).
bool IsBusy(const eng::Node* node);

// A point rectangle of size s at a node: its lower-left corner is the centre of the node's bounding
// box (shifted by a design offset, if given), DesignScaleX(s) wide and DesignScaleY(s) high.
eng::Rect PointRect(const eng::Node* node, float size, eng::Vec2 designShift = {});

// The tool-complete burst: moves the scene's emitter (created stopped) to `at`, restarts it and
// plays `sound` once (kToolCompleteSound unless the scene has its own). A null emitter still plays
// the sound.
void ToolCompleteBurst(eng::ParticleSystem* emitter, eng::Vec2 at, const char* sound = kToolCompleteSound);

// State markers: an activity tells a tool's or a button's state by its opacity. 255 (fully shown)
// is ready to be taken, 254 (a difference no eye sees) is used up or taken, 150 is dimmed: not
// offered yet.
inline constexpr uint8_t kOpacityReady = 255;
inline constexpr uint8_t kOpacityDone = 254;
inline constexpr uint8_t kOpacityDimmed = 150;
// Whether the node is marked so (a null node is neither).
bool IsReady(const eng::Node* node);
bool IsDone(const eng::Node* node);

// The throttled rub sound: unless `owner` is busy, plays `sound` and keeps `owner` busy for `seconds`
// with a delay action, so that strokes play it at most once per `seconds`. With `replacing`, the
// effect it names is stopped first and the new one's id kept there. The new effect's id; 0 when
// the throttle still ran.
int PlayThrottled(eng::Node* owner, const char* sound, float seconds, int* replacing = nullptr);

// Whether a point lies anywhere a finger can be (no NaN, no infinity): moves to such a point would
// carry a tool there for good.
bool IsFinitePoint(eng::Vec2 p);

// ---- shared animations ---------------------------------------------------------------------------

// A step that plays an effect once.
eng::FiniteTimeAction* SoundStep(const std::string& effect);
// For ever: scale to `big` in `half` seconds, back to `rest` in `half` seconds (hint arrows, the
// ringing clock, the next button).
void PulseForever(eng::Node* node, eng::Vec2 big, eng::Vec2 rest, float half);
// After `delay`, plays `effect` while `action` runs (panels sliding in, stands growing in).
void EnterAfter(eng::Node* node, float delay, const std::string& effect, eng::FiniteTimeAction* action);
// The tall-screen layout every activity applies once its nodes are made: the scene layer's y scale
// becomes 0.8 and the background's 1.34 (the make-up scene's 1.3), so that the background still
// covers the window. The branch depends on isIphone5, which the launch hook sets on every device.
void ApplyTallScreenLayout(eng::Node* sceneLayer, eng::Node* background, float backgroundScaleY = 1.34f);
