// The short scene on every way into the level map: a background and a four-picture loading
// animation. It decides once whether an interstitial is due (not on the way from the main menu,
// only online, only after more than SECOND_AFTER_AD seconds since the last closed one), shows one
// from the provider whose turn it is, and hands over to the level map after 2 s, or 4 s with an ad.
#pragma once

#include "game/app/scene_frame.h"

class LoadingScreen : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<LoadingScreen>(); }

    bool init() override;
    std::string className() const override { return "LoadingScreen"; }

    eng::Sprite* getBackground() const { return background; }
    eng::Sprite* getAnimation() const { return animation; }

    // How long each path lasts before the level map takes over.
    static constexpr float kAdPathSeconds = 4.f;
    static constexpr float kPlainPathSeconds = 2.f;

private:
    void BuildBackground();
    // The due test, in its order: not from the main menu, online, and the gap passed.
    bool IsInterstitialDue();
    void PlayAdPath();
    void PlayPlainPath();
    // The interstitial of the provider whose turn it is; the rotation moves on whatever the host does.
    void ShowInterstitial();
    void OpenLevelScreen();

    eng::Sprite* background = nullptr;
    eng::Sprite* animation = nullptr;
};
