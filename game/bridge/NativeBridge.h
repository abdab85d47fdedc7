// The game's one door to the world outside its scenes: the engine's key-value store (typed
// wrappers that flush at once), the clock and the banner suspension timer, the audio switches
// around full-screen ads, the host activity's non-ad calls, and the banner-driven view scaling.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sprite.h"

class NativeBridge : public eng::Layer {
public:
    // Made on first use and kept for the whole process (never part of a scene, never in the
    // autorelease pool).
    static NativeBridge* getInstance();

    // ---- store: every write is flushed at once; a key never written (or written with another
    // type) reads as 0, false or 0.0 ---------------------------------------------------------
    void SetStoredInt(const std::string& key, int32_t value);
    void SetStoredBool(const std::string& key, bool value);
    void SetStoredFloat(const std::string& key, float value);
    int32_t GetStoredInt(const std::string& key);
    bool GetStoredBool(const std::string& key);
    float GetStoredFloat(const std::string& key);
    // Moments in seconds since the epoch ("AdCounter" and the like): 64-bit in the game, stored as
    // an int while they fit (so every file written before reads on), as an int64 from 2038 on.
    void SetStoredTime(const std::string& key, int64_t seconds);
    int64_t GetStoredTime(const std::string& key);

    // ---- clock ----------------------------------------------------------------------------
    // Today's local date as DDMMYYYY (20 December 2026 gives 20122026).
    int32_t getDate();
    // The engine's wall clock, milliseconds since the epoch.
    int64_t getCurrentTime();

    // ---- the banner suspension timer ------------------------------------------------------
    // Starts a suspension of `hours` (0.05 gives 180000 ms) and stores its length and end.
    void startSpinTimer(float hours);
    // Ends it: both values 0, stored as "0".
    void stopSpinTimer();

    // ---- audio ----------------------------------------------------------------------------
    void SoundOff();
    // Restores each volume whose switch is on; a switch that is off leaves its volume alone.
    void SoundOn();

    // ---- host activity --------------------------------------------------------------------
    // True only when the host answers true.
    bool isInternetConnected();
    void QuitGame();
    void openShareGameLink(const std::string& link);

    // ---- view scaling for the banner ------------------------------------------------------
    // source: 1 from a loaded AdMob banner, 2 from the host's banner height report. A scale that
    // is not finite or lies outside (0, 1] is ignored after the first log line, as an unchanged
    // one is.
    void GameAdsScaleSet(float scale, int32_t source);
    // The running scene scales to x 1, y = the stored "AdScale" in 1 s.
    void resetGameAdsScale();

    std::string className() const override { return "NativeBridge"; }

private:
    NativeBridge() = default;
};

// Whole seconds since the epoch by the engine's wall clock, 64-bit: no wrap in 2038.
int64_t nowSeconds();
// nowSeconds() - seconds.
int64_t secondsBeforeNow(int64_t seconds);
