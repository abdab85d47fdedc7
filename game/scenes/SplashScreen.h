// The first scene: two full-screen pictures while the ad providers start, then the main screen.
// No input, no ad check, no black strip, no sound.
#pragma once

#include "game/app/scene_frame.h"

class SplashScreen : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<SplashScreen>(); }

    bool init() override;
    std::string className() const override { return "SplashScreen"; }

    // 2 s after the scene is built: waits 3 s more, then starts the ad providers.
    void setPackageName(float dt);
    // 1 s after the providers were started: on to the main screen.
    void CallMethod(float dt);

    eng::Sprite* getBackPicture() const { return backPicture; }
    eng::Sprite* getFrontPicture() const { return frontPicture; }

private:
    void StartAdProviders();

    eng::Sprite* backPicture = nullptr;
    eng::Sprite* frontPicture = nullptr;
};
