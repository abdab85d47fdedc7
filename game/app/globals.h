// The game's long-lived state: plain globals that scenes use to hand state to one another and
// to the ad bridge. They live for the whole process; only the stored keys survive it. The values
// below are those at process start; the launch hook overwrites some of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/geometry.h"

// A per-category choice of the character's look; element 0 is not used.
using LookArray = std::array<int32_t, 30>;

// ---- device and layout -----------------------------------------------------------------------
extern float Win_SizeX;               // 0; frame size read by the launch hook
extern float Win_SizeY;               // 0
extern eng::Size CurscreenSize;       // (0, 0); frame size at the very start of the launch hook
extern bool isIphone5;                // false; the launch hook sets it on every device
extern int32_t I5_Height;             // 0; 44 after launch on a portrait or square window
extern float CustomScaleX;            // 0; per-scene design factors
extern float CustomScaleY;            // 0

// ---- audio -----------------------------------------------------------------------------------
extern bool isMusicOn;                // true
extern bool isSoundOn;                // true
extern float MusicSound;              // 0.2
extern float SFXSound;                // 0.5
extern bool isBG_Sound;               // true; the setting panel's sound switch (not stored)
extern bool isBgPlay;                 // false; the main screen has started its music

// ---- navigation and progress -----------------------------------------------------------------
extern int32_t WhichLevel;            // 1
extern bool IsHomeScreen;             // false
extern bool isLoading;                // false
extern bool isPlayAreaPopupOpen;      // false
extern int32_t LevelRateCount;        // 0
extern int32_t HairInt;               // 0
extern int32_t which_hairstyle;       // 0
extern int32_t Gym_Char;              // 0
extern int32_t CookingMode;           // 0

// ---- the character's look, shared between activities -----------------------------------------
extern LookArray WhichMakeupApplyItem;  // all 0
extern LookArray DressupItemApply;      // all 0
extern eng::Vec2 TiaraPosition;         // (0, 0)
extern float TiaraScale;                // 1
extern float TiaraRotation;             // 0, degrees

// ---- advertising -----------------------------------------------------------------------------
extern int32_t SECOND_AFTER_AD;       // 60; minimum gap between two full-screen ads, seconds
extern int64_t AdDisplayTime;         // 0; seconds since the epoch
extern int64_t AdCounter;             // 0
extern int64_t OpenAdDisplayTime;     // 0
extern int64_t OpenAdCounter;         // 0
extern int32_t CountAdd;              // 0; interstitial provider rotation
extern bool isAdmobEnable;            // false
extern bool isAdmobTimerStart;        // false
extern int64_t nextAdmobSeconds;      // 0; suspension length, milliseconds
extern int64_t nextAdmobTime;         // 0; suspension end, wall clock milliseconds
extern int32_t TapBannerAds;          // 0
extern bool IsAdsPlay;                // false
extern std::string FireBaseIdString;    // empty; read by the host, never filled here
extern std::string FireBaseNameString;  // empty
extern std::string FireBaseTypeString;  // empty

// Puts every global above back to its value at process start.
void ResetGlobals();
