#include "game/app/scene_idioms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/app/globals.h"
#include "game/app/layout.h"

eng::Vec2 UniformScalePair() {
    const float u = UniformDesignScale();
    return {u, u};
}

eng::Vec2 DesignScalePair() { return {DesignScaleX(1.f), DesignScaleY(1.f)}; }

eng::Sequence* PressAnimation(float half, eng::Vec2 rest, std::vector<eng::FiniteTimeAction*> after) {
    std::vector<eng::FiniteTimeAction*> steps{eng::ScaleTo::create(half, rest.x * 0.9f, rest.y * 0.9f),
                                              eng::ScaleTo::create(half, rest.x, rest.y)};
    steps.insert(steps.end(), after.begin(), after.end());
    return eng::Sequence::create(steps);
}

eng::FiniteTimeAction* Then(std::function<void()> fn) { return eng::CallFunc::create(std::move(fn)); }

std::vector<std::string> PicturesByPattern(const char* pattern, int first, int last) {
    std::vector<std::string> pictures;
    for (int n = first; n <= last; ++n) pictures.push_back(PictureByPattern(pattern, n));
    return pictures;
}

void AddPictures(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const std::string& m : more)
        if (std::find(list.begin(), list.end(), m) == list.end()) list.push_back(m);
}

std::string PictureByPattern(const char* pattern, int n) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

std::string PictureByPattern(const char* pattern, int a, int b) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

eng::Animate* FrameAnimation(const char* pattern, int first, int last, float perPicture) {
    return eng::Animate::create(PicturesByPattern(pattern, first, last), perPicture);
}

bool HitTest(const eng::Node* node, eng::Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

namespace {
// The glow behind the more-games button: its first picture, then the loop over the others.
constexpr const char* kMoreGamesGlowPattern = "Hs_moreimg%d.png";
constexpr int kMoreGamesGlowPictures = 6;
}  // namespace

std::vector<std::string> MoreGamesButtonPictures() {
    std::vector<std::string> pictures{std::string(kMoreGamesPicture)};
    for (const std::string& glow : PicturesByPattern(kMoreGamesGlowPattern, 1, kMoreGamesGlowPictures))
        pictures.push_back(glow);
    return pictures;
}

eng::Sprite* CreateMoreGamesButton(eng::Vec2 position, eng::Sprite** animation) {
    const float u = UniformDesignScale();
    eng::Sprite* button = eng::Sprite::create(kMoreGamesPicture);
    button->setPosition(position);
    button->setScale(1.f);

    eng::Sprite* behind = eng::Sprite::create(PictureByPattern(kMoreGamesGlowPattern, 1));
    const eng::Size size = button->getContentSize();
    behind->setPosition(size.width / 2.f, size.height / 2.f);
    behind->setScale(1.02f);
    button->addChild(behind, -1);
    behind->runAction(
        eng::RepeatForever::create(FrameAnimation(kMoreGamesGlowPattern, 2, kMoreGamesGlowPictures, 1.2f)));
    if (animation) *animation = behind;

    const float pause = 1.5f + eng::random01();
    button->runAction(eng::Sequence::create(
        eng::DelayTime::create(3.7f), eng::EaseBackOut::create(eng::MoveTo::create(0.8f, position)),
        eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(pause), eng::JumpBy::create(0.5f, {0.f, 0.f}, 7.f, 2),
            eng::ScaleTo::create(0.5f, u * 0.85f), eng::ScaleTo::create(0.5f, u)))));
    return button;
}

eng::LayerColor* CreatePopupDim() {
    eng::LayerColor* dim = eng::LayerColor::create(eng::Color4B{10, 10, 10, 210});
    dim->setScale(1.5f * UniformDesignScale());
    return dim;
}

void ClosePopup(eng::Node* popupLayer, eng::Node* dimLayer) {
    if (popupLayer)
        popupLayer->runAction(eng::EaseElasticInOut::create(eng::ScaleTo::create(0.3f, 0.f), 0.3f));
    if (dimLayer) dimLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::RemoveSelf::create()));
}

void ParkNode(eng::Node* node) {
    if (node) node->setPosition(kParkedPosition);
}

bool IsParked(const eng::Node* node) { return node && node->getPosition() == kParkedPosition; }

bool IsBusy(const eng::Node* node) { return node && node->getNumberOfRunningActions() != 0; }

eng::Rect PointRect(const eng::Node* node, float size, eng::Vec2 designShift) {
    if (!node) return {};
    const eng::Vec2 corner = node->getBoundingBox().center() + DesignPoint(designShift.x, designShift.y);
    return {corner, eng::Size{DesignScaleX(size), DesignScaleY(size)}};
}

void ToolCompleteBurst(eng::ParticleSystem* emitter, eng::Vec2 at, const char* sound) {
    if (emitter) {
        // Moved before the restart so that the new burst starts at the new place.
        emitter->setPosition(at);
        emitter->resetSystem();
    }
    eng::audio().playEffect(sound ? sound : kToolCompleteSound);
}

bool IsReady(const eng::Node* node) { return node && node->getOpacity() == kOpacityReady; }

bool IsDone(const eng::Node* node) { return node && node->getOpacity() == kOpacityDone; }

int PlayThrottled(eng::Node* owner, const char* sound, float seconds, int* replacing) {
    if (!owner || IsBusy(owner)) return 0;
    owner->runAction(eng::DelayTime::create(seconds));
    if (replacing) eng::audio().stopEffect(*replacing);
    const int played = eng::audio().playEffect(sound);
    if (replacing) *replacing = played;
    return played;
}

bool IsFinitePoint(eng::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

eng::FiniteTimeAction* SoundStep(const std::string& effect) {
    return Then([effect] { eng::audio().playEffect(effect); });
}

void PulseForever(eng::Node* node, eng::Vec2 big, eng::Vec2 rest, float half) {
    if (!node) return;
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(half, big.x, big.y), eng::ScaleTo::create(half, rest.x, rest.y))));
}

void EnterAfter(eng::Node* node, float delay, const std::string& effect, eng::FiniteTimeAction* action) {
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Spawn::create(SoundStep(effect), action)));
}

void ApplyTallScreenLayout(eng::Node* sceneLayer, eng::Node* background, float backgroundScaleY) {
    if (!isIphone5) return;
    if (sceneLayer) sceneLayer->setScaleY(0.8f);
    if (background) background->setScaleY(backgroundScaleY);
}
