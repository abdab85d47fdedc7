// The main menu: an animated title and girl, the game's only background tune, and the buttons
// play (through the loading scene to the level map), rate, share, more games and privacy policy;
// the device back key opens the quit popup.
#pragma once

#include <array>

#include "game/app/scene_frame.h"

namespace eng {
class ParticleSystem;
}

class MainScreen : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<MainScreen>(); }
    // The pictures of the menu's table; the splash decodes them ahead of the menu.
    static std::vector<std::string> Pictures();

    bool init() override;
    std::string className() const override { return "MainScreen"; }

    // Starts the tune once per process, and sets the volumes while the sound switch is on.
    void LoadBgMusic(float dt);
    bool onTouchesBegan(const eng::Touch& touch) override;
    void onKeyReleased(eng::KeyCode key) override;
    // Builds and opens the quit popup (an earlier one is removed first).
    void QuitPoupCreate();
    // The developer's page of more games.
    void OpenMoreApp(float dt);

    // The nodes of the menu, in the order they are built.
    enum class Part {
        Background,
        BackgroundSparkle,
        Character,
        Eyelash,
        ClosedEyes,
        Hair,
        Earring,
        Title,
        TitleStars,
        Play,
        Share,
        Rate,
        MoreGames,
        PlaySparkle,
        Privacy,
        Count
    };
    eng::Node* part(Part p) const { return parts[static_cast<size_t>(p)]; }
    eng::ParticleSystem* emitter(Part p) const;
    eng::Sprite* getMoreGamesAnimation() const { return moreGamesAnimation; }

    bool isQuitPopupShown() const { return isQuitPopupOpen; }
    eng::Node* getQuitPopupLayer() const { return popupLayer; }
    eng::Node* getQuitPopupDim() const { return dimLayer; }
    eng::Sprite* getQuitPopupButton(int i) const { return (i == 1 || i == 2) ? popupButtons[i - 1] : nullptr; }
    int getPressedPopupButton() const { return pressedPopupButton; }

    // The delay between two rounds of the play button's idle hop, drawn once per scene (3 or 4 s).
    float getPlayPause() const { return playPause; }

private:
    void BuildParts();
    // Entry and idle animations, one per animated node.
    void LockInput(float seconds);
    void EnterCharacter();
    void BlinkEyes();
    void EnterTitle();
    void EnterPlayButton();
    void EnterShareButton();
    void EnterRateButton();
    void SqueezeForTallScreen();

    // The menu buttons, tested in this order; the first hit acts.
    bool PlayHit() const;
    bool RateHit() const;
    bool ShareHit() const;
    bool MoreGamesHit() const;
    bool PrivacyHit() const;
    void PressPlay();
    void PressRate();
    void PressShare();
    void PressMoreGames();
    void PressPrivacy();
    // The quit popup's buttons: 1 quit, 2 stay.
    void QuitPopupTouch(const eng::Touch& touch);
    void PressQuitPopupButton(int i);
    void CloseQuitPopup();

    std::array<eng::Node*, static_cast<size_t>(Part::Count)> parts{};
    eng::Sprite* moreGamesAnimation = nullptr;
    float playPause = 3.f;

    bool isQuitPopupOpen = false;
    eng::Node* dimLayer = nullptr;
    eng::Node* popupLayer = nullptr;
    eng::Sprite* popupPicture = nullptr;
    std::array<eng::Sprite*, 2> popupButtons{};
    int pressedPopupButton = 0;

    friend struct MainScreenTables;
};
