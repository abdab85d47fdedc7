// The hair-style chooser, level 5 of the map: four cards pop up one after another, a tap on one
// stores its number in which_hairstyle and opens the styling scene for it; the home button goes
// back through the loading scene to the map. The styling scene's back button returns here, so one
// visit from the map may style one hair style after another. No setting panel here.
//
// Input locks, both a delay on the background: 2 s while the cards pop up, 3.5 s after a card tap
// (the styling scene opens once, 0.6 s after the tap).
#pragma once

#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class Hair_style_selection : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<Hair_style_selection>(); }

    bool init() override;
    std::string className() const override { return "Hair_style_selection"; }

    // The home button and the cards.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    static constexpr int kCardCount = 4;
    static constexpr float kStartLock = 2.f;      // no tap is served before
    static constexpr float kCardEntryDelay = 1.f;  // then card n grows in after 0.1 x n s more
    static constexpr float kCardGrowth = 0.5f;
    static constexpr float kChoiceLock = 3.5f;    // after a card tap
    static constexpr float kTouchSide = 150.f;    // the touch rectangle, from the touch point
    static constexpr float kCardSide = 200.f;     // the card's point rectangle, from its centre

    eng::Sprite* getCard(int n) const { return n >= 1 && n <= kCardCount ? cards[n - 1] : nullptr; }
    eng::Sprite* getHomeButton() const { return homeButton; }
    eng::Sprite* getBackground() const { return background; }
    eng::ParticleSystem* getChoiceParticles() const { return choiceParticles; }

private:
    // ---- the flow, in order ----------------------------------------------------------------------
    void BuildCards();
    void CardEntry();
    bool PressHome();
    bool ChooseCard();
    void OpenStyle(int n);

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    eng::Sprite* background = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Sprite* cards[kCardCount] = {};
    eng::ParticleSystem* choiceParticles = nullptr;

    using Row = NodeRow<Hair_style_selection>;
    static const Row kLayout[];
    static const Row kParticles[];
};
