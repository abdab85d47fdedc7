/*
 * Shows two centred pictures and runs a chain of timers that ends in the main screen. Each step
 * starts the next one: init waits 2 s for setPackageName, which waits 3 s for StartAdProviders,
 * which waits 1 s for CallMethod, so the menu comes about 6 s after the scene is built. The chain
 * does not wait for the providers to report back.
 */
#include "game/scenes/SplashScreen.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/texture.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/bridge/AdNetwork.h"
#include "game/scenes/MainScreen.h"

bool SplashScreen::init() {
    const eng::Size win = eng::Director::instance().getWinSize();
    const eng::Vec2 centre{win.width / 2.f, win.height / 2.f};

    backPicture = eng::Sprite::create("SplashScreen.png");
    backPicture->setPosition(centre);
    backPicture->setScale(UniformDesignScale());
    addChild(backPicture, 0);

    frontPicture = eng::Sprite::create("SplashScreen2.png");
    frontPicture->setPosition(centre);
    frontPicture->setScale(UniformDesignScale());
    // Replaces just the vertical part of the uniform scale set above; the width keeps it.
    if (isIphone5) frontPicture->setScaleY(DesignScaleY(1.f) * 0.8f);
    addChild(frontPicture, 0);

    // The menu's pictures are decoded on a worker while the splash shows, and uploaded before the swap.
    eng::textureCache().preload(MainScreen::Pictures());
    scheduleOnce([this](float dt) { setPackageName(dt); }, 2.0f, "setPackageName");
    return true;
}

void SplashScreen::setPackageName(float) {
    runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::CallFunc::create([this] { StartAdProviders(); })}));
}

void SplashScreen::StartAdProviders() {
    AdNetwork* ads = AdNetwork::getInstance();
    ads->InitAllAdSdk();
    ads->IntloadSDKBox();
    scheduleOnce([this](float dt) { CallMethod(dt); }, 1.0f, "CallMethod");
}

void SplashScreen::CallMethod(float) { goToScene<MainScreen>(); }
