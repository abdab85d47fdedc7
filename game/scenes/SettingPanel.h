// The small panel every activity scene (but the hair-style chooser) carries in its top-left corner:
// a gear that unfolds home and the sound switch to its right, a next button in the top-right
// corner that stays hidden until the scene enables it, and the praise voice the activities play
// when a step is done.
//
// An activity makes it and hands it to its frame:
//     settingPanel = SettingPanel::create();
//     const SceneFrame frame = SceneFrame::activity(settingPanel, PanelPlacement::spaTeethBedtime(), true);
//     beginFrame(frame);
#pragma once

#include <span>

#include "game/app/scene_frame.h"
#include "game/app/scene_idioms.h"

class SettingPanel : public GameLayer {
public:
    // The panel with its init run (null if init failed), not yet added anywhere.
    static SettingPanel* create() { return createLayer<SettingPanel>(); }

    bool init() override;
    std::string className() const override { return "SettingPanel"; }

    // Unfolds home and the sound switch beside the gear, whatever the panel's state.
    void OpenSettingPanel();
    // Folds them back under the gear.
    void CloseSettingPanel();
    // Brings out the next button, pulsing (the end of bedtime).
    void EnableNextButton();
    // One praise voice, drawn from the C-library-style random source; stops the previous one.
    void play_vocal();

    bool onTouchesBegan(const eng::Touch& touch) override;

    // The voice play_vocal chooses with the next draws of eng::crand().
    static const char* ChoosePraiseVoice();

    // A praise voice that is tried in turn: it takes a fresh draw of eng::crand() and is chosen
    // when that draw passes its test.
    struct PraiseVoice {
        const char* file;
        int divisor;
        bool whenDivisible;  // chosen when the draw is (or, if false, is not) a multiple of divisor
    };
    // The first of `voices` whose draw passes, else `last`. Scenes with voices of their own (the
    // dress-up) choose them the same way.
    static const char* ChoosePraiseVoice(std::span<const PraiseVoice> voices, const char* last);
    // The scene the next button leads to; while it is null the next button is no hit.
    static SceneFactory nextScene();

    // The gear's opacity tells the panel's state.
    static constexpr uint8_t kFolded = 255;
    static constexpr uint8_t kUnfolded = 254;
    // The input locks: after the scene is built, and after each tap.
    static constexpr float kStartLock = 1.5f;
    static constexpr float kTapLock = 1.2f;

    eng::Sprite* getGearButton() const { return gearButton; }
    eng::Sprite* getHomeButton() const { return homeButton; }
    eng::Sprite* getSoundButton() const { return soundButton; }
    eng::Sprite* getNextButton() const { return nextButton; }
    eng::Sprite* getHolder() const { return holder; }
    bool isUnfolded() const { return gearButton && gearButton->getOpacity() == kUnfolded; }
    unsigned getVocalId() const { return vocalId; }

private:
    void BuildItems();
    void LockInput(float seconds);
    void Press(eng::Sprite* button);
    void PressGear();
    void PressHome();
    void PressSoundSwitch();
    void PressNext();

    eng::Sprite* gearButton = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Sprite* soundButton = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Sprite* holder = nullptr;
    unsigned vocalId = 0;
};
