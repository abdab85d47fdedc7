// The gym, level 4 of the map: the girl exercises while the player taps the two run buttons at the
// bottom in turn, left first. Each accepted tap adds 2 % to the progress bar (at most one step per
// 0.3 s); the first tap starts a 60 count that ticks every 0.8 s. Reaching 90 % before the count
// runs out wins, otherwise the attempt is lost, and a popup offers home, replay or next -- or, after
// the third exercise, rating.
//
// Three exercises, chosen by Gym_Char: 0 the treadmill (the machine's bottom, belt and top around
// the girl), 1 and 2 one animated picture each. Next after a win moves on to the following one.
//
// The run buttons take a tap while their opacity is 255 and refuse it at 254 (the turn marker).
#pragma once

#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class GymGirlRunningView : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<GymGirlRunningView>(); }

    bool init() override;
    std::string className() const override { return "GymGirlRunningView"; }

    // The run buttons while playing, the popup's buttons once the attempt is over.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // ---- the flow, in order (scheduled callbacks and action steps) -------------------------------
    void setStartingArrow();
    void CommonMethod();
    void GirlRunning();
    void StopRunning();
    void StartScoreTimer();
    void CheckView();
    void Create_Popup();

    SettingPanel* getSettingPanel() const { return settingPanel; }

    // Timing and scoring of the scene.
    static constexpr float kStartLock = 2.f;         // no tap is served before
    static constexpr float kArrowAt = 1.9f;          // the first hint arrow shows
    static constexpr float kSlide = 0.3f;            // each part sliding in
    static constexpr float kTapStep = 2.f;           // percent per accepted tap
    static constexpr float kStepTime = 0.3f;         // the bar's move, during which taps add nothing
    static constexpr int kArrowTaps = 4;             // the hint arrows go after this many taps
    static constexpr float kRestAfter = 1.05f;       // the girl stops this long after the last tap
    static constexpr float kTick = 0.8f;             // one count of the countdown
    static constexpr int kCountFrom = 60;
    static constexpr float kWinAt = 90.f;            // percent
    static constexpr float kGirlFrame = 0.13f;
    static constexpr float kBeltFrame = 0.2f;
    static constexpr float kStandFrame = 0.1f;
    static constexpr float kPopupRaise = 1936.f;     // the popup waits this far above its place
    static constexpr float kPopupSlide = 0.5f;
    static constexpr float kResultLock = 0.6f;       // no tap right after the result
    static constexpr float kRateLock = 0.5f;         // nor right after the rate button

    // What the attempt has come to (runResult).
    static constexpr int kPlaying = 0;
    static constexpr int kWon = 1;
    static constexpr int kLost = 2;

private:
    // ---- the flow, in order ----------------------------------------------------------------------
    void StartOpening();
    void RunButtonTap();
    void PopupTap();
    void ShowStanding();
    void PressHome();
    void PressRate();
    void PressNextOrReplay();

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* machineBottom = nullptr;
    eng::Sprite* belt = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* machineTop = nullptr;
    eng::Sprite* leftButton = nullptr;
    eng::Sprite* rightButton = nullptr;
    eng::Sprite* scorePanel = nullptr;
    eng::Label* countdownLabel = nullptr;
    eng::Sprite* progressBack = nullptr;
    eng::ProgressTimer* progressBar = nullptr;
    eng::Sprite* exerciseIcon = nullptr;
    eng::Sprite* leftArrow = nullptr;
    eng::Sprite* rightArrow = nullptr;
    eng::ParticleSystem* celebration = nullptr;
    // The result popup (Create_Popup).
    eng::Layer* popupLayer = nullptr;
    eng::Sprite* popupDim = nullptr;
    eng::Sprite* popupBackground = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Sprite* rateButton = nullptr;
    eng::Sprite* resultTitle = nullptr;
    eng::Sprite* tryAgainLabel = nullptr;
    eng::Sprite* nextButton = nullptr;  // next after a win, replay after a loss

    // ---- state -----------------------------------------------------------------------------------
    int isRunning = 0;          // 1 while taps keep coming
    bool isTimerStarted = false;
    unsigned int tickEffect = 0;  // the id of the last "timer_1.mp3"
    int countdown = kCountFrom;
    int tapCount = 0;
    int runResult = kPlaying;
    eng::Vec2 popupPoint;       // the touch in the popup layer's space, once the popup is up

public:
    using Row = NodeRow<GymGirlRunningView>;
    // Which exercises a row of the inventory belongs to.
    // Unknown: a Gym_Char outside 0 to 2, which no exercise draws.
    enum class For : uint8_t { Every, Treadmill, Exercise1, Exercise2, Unknown };
    struct ExerciseRow {
        For exercise;
        Row row;
    };

private:
    static const ExerciseRow kLayout[];
    static const Row kPopupRows[];
    static const Row kWonRows[];
    static const Row kLostRows[];
};
