#include "game/scenes/LoadingScreen.h"

#include <iterator>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/bridge/AdNetwork.h"
#include "game/bridge/NativeBridge.h"
#include "game/scenes/LevelScreen.h"

namespace {

// The interstitial providers in turn, by CountAdd before the ad: AdMob, AppLovin, Unity Ads.
using ShowInterstitialAd = void (AdNetwork::*)();
constexpr ShowInterstitialAd kInterstitialRotation[] = {
    &AdNetwork::showAdMobFullAd,
    &AdNetwork::DisplayAppLovinFullAd,
    &AdNetwork::showUnityFullAd,
};
constexpr int kProviders = static_cast<int>(std::size(kInterstitialRotation));

// The two loading animations: the first picture and the pattern of the four frames.
struct LoadingAnimation {
    const char* firstPicture;
    const char* pattern;
};
constexpr LoadingAnimation kAdAnimation{"loading_img11.png", "loading_img1%d.png"};
constexpr LoadingAnimation kPlainAnimation{"loading_img1.png", "loading_img%d.png"};
constexpr float kSecondsPerPicture = 0.5f;
constexpr unsigned kAnimationRuns = 20;

}  // namespace

bool LoadingScreen::init() {
    const SceneFrame frame = SceneFrame::passive();
    beginFrame(frame);

    isLoading = true;
    // The map's pictures are decoded on a worker while this scene plays, and uploaded before the swap.
    eng::textureCache().preload(LevelScreen::Pictures());
    BuildBackground();

    AdDisplayTime = nowSeconds();
    AdCounter = NativeBridge::getInstance()->GetStoredTime("AdCounter");
    if (IsInterstitialDue()) PlayAdPath();
    else PlayPlainPath();

    endFrame(frame);
    return true;
}

void LoadingScreen::BuildBackground() {
    const eng::Size win = eng::Director::instance().getWinSize();
    background = eng::Sprite::create("LoadingBG.png");
    background->setPosition(win.width / 2.f, win.height / 2.f);
    background->setScale(DesignScaleX(1.f), DesignScaleY(1.f));
    addChild(background, 0);
    // The tall-screen squeeze of the layer, which the background's own stretch makes up for.
    setScaleY(0.8f);
    background->setScaleY(1.34f);
}

bool LoadingScreen::IsInterstitialDue() {
    if (IsHomeScreen) return false;
    if (!NativeBridge::getInstance()->isInternetConnected()) return false;
    return AdDisplayTime - AdCounter > SECOND_AFTER_AD;
}

namespace {
eng::Sprite* startAnimation(eng::Node* layer, const LoadingAnimation& a) {
    eng::Sprite* sprite = eng::Sprite::create(a.firstPicture);
    sprite->setPosition(DesignPoint(384.f, 90.f));
    sprite->setScale(DesignScaleX(1.f), DesignScaleY(1.f));
    layer->addChild(sprite, 0);
    sprite->runAction(eng::Repeat::create(FrameAnimation(a.pattern, 1, 4, kSecondsPerPicture), kAnimationRuns));
    return sprite;
}
}  // namespace

void LoadingScreen::PlayAdPath() {
    animation = startAnimation(this, kAdAnimation);
    background->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), Then([this] { ShowInterstitial(); }),
                                                eng::DelayTime::create(kAdPathSeconds - 1.f),
                                                Then([this] { OpenLevelScreen(); })));
}

void LoadingScreen::PlayPlainPath() {
    IsHomeScreen = false;
    animation = startAnimation(this, kPlainAnimation);
    background->runAction(eng::Sequence::create(eng::DelayTime::create(kPlainPathSeconds),
                                                Then([this] { OpenLevelScreen(); })));
}

void LoadingScreen::ShowInterstitial() {
    IsAdsPlay = true;
    // CountAdd is only ever 0, 1 or 2; anything else counts as AdMob's turn.
    const int turn = (CountAdd >= 0 && CountAdd < kProviders) ? CountAdd : 0;
    CountAdd = (turn + 1) % kProviders;
    (AdNetwork::getInstance()->*kInterstitialRotation[turn])();
}

void LoadingScreen::OpenLevelScreen() {
    IsHomeScreen = false;
    goToScene<LevelScreen>();
}
