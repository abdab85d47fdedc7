// Bedtime, level 1 of the map: the girl sleeps under her blanket; an alarm clock slides in, ticks
// one full turn of its hand and rings; a tap on the ringing clock wakes her, a tap on the arrow over
// the blanket folds it away, and the setting panel's next button leads on to teeth brushing.
//
// Two state markers live in opacities that look alike on screen (254 against 255):
//   alarm clock  254 ringing and waiting for the tap, 255 not ringing;
//   blanket      255 the girl is awake and the blanket may be folded, 254 not yet or folded already.
#pragma once

#include <string>

#include "game/app/layout_rows.h"
#include "game/app/scene_frame.h"

class SettingPanel;

class SleepingView : public GameLayer {
public:
    static eng::Scene* createScene() { return makeScene<SleepingView>(); }

    bool init() override;
    std::string className() const override { return "SleepingView"; }

    // All of the scene's play; moves and ends only update the touch point.
    bool onTouchesBegan(const eng::Touch& touch) override;
    // The back key does nothing here.
    void onKeyReleased(eng::KeyCode) override {}

    // One tick of the alarm clock, every 0.04 s once the clock has arrived.
    void UpdateClockTime(float dt);

    SettingPanel* getSettingPanel() const { return settingPanel; }

    // Timing of the scene, in seconds.
    static constexpr float kStartLock = 5.5f;        // no touch is served before
    static constexpr float kClockEntryDelay = 2.f;   // the clock waits off screen
    static constexpr float kClockSlide = 0.5f;       // its slide in and out
    static constexpr float kClockSlideEase = 0.7f;   // ease-out rate of the slides
    static constexpr float kClockTick = 0.04f;
    static constexpr float kHandStartAngle = 70.f;
    static constexpr float kHandRingAngle = 430.f;   // one full turn from the start
    static constexpr float kRingingFrame = 0.1f;     // the ringing clock's two pictures
    static constexpr float kRingPulseHalf = 0.7f;    // the clock parts' pulse, each way
    static constexpr float kDoneDelay = 0.5f;        // from the fold to the burst and the next button
    static constexpr float kClockAway = 768.f;       // the clock layer's x while off screen

private:
    // ---- the flow, in order ----------------------------------------------------------------------
    void StartClockEntry();
    void StartTicking();
    void RingAlarm();
    bool WakeUpTap(eng::Vec2 clockPoint);
    bool BlanketTap();
    void FinishBedtime();

    // ---- nodes (owned by the node tree) ----------------------------------------------------------
    SettingPanel* settingPanel = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* bed = nullptr;
    eng::Sprite* girl = nullptr;
    eng::Sprite* closedEyes = nullptr;
    eng::Sprite* openEyes = nullptr;
    eng::Sprite* hair1 = nullptr;
    eng::Sprite* hair2 = nullptr;
    eng::ProgressTimer* blanket = nullptr;
    eng::ProgressTimer* foldedBlanket = nullptr;
    eng::ParticleSystem* sleepParticles = nullptr;
    eng::ParticleSystem* completionParticles = nullptr;
    eng::Layer* clockLayer = nullptr;
    eng::Sprite* alarmClock = nullptr;
    eng::Sprite* clockRing = nullptr;
    eng::Sprite* hand1 = nullptr;
    eng::Sprite* hand2 = nullptr;
    eng::Sprite* arrow = nullptr;

    // The turning hand's angle, raised by 1 each tick.
    float handAngle = kHandStartAngle;

    using Row = NodeRow<SleepingView>;
    static const Row kLayout[];
};
