// The main menu. The common frame (black strip, per-frame ad check, touch and key listeners) is
// here; the menu itself is built by BuildContent.
#pragma once

#include "game/app/scene_frame.h"

class MainScreen : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<MainScreen>(); }

    bool init() override;
    std::string className() const override { return "MainScreen"; }

    void onKeyReleased(eng::KeyCode key) override;

    // The menu's own nodes, between the frame's opening and closing steps.
    void BuildContent();
};
