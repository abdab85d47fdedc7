/*
 * Defines the game's global variables and puts them back to their starting values, both by
 * expanding one macro list with a different row macro. Each row gives type, name and initial
 * value. A row whose type disagrees with the extern declaration in the header does not compile; an
 * extern without a row fails at link time once something uses it. The dump table in
 * globals_dump.cpp is separate and needs its own entry for a new global.
 */
#include "game/app/globals.h"

// Every global with its value at process start, once: the definitions and ResetGlobals() are
// both made from this list, so they cannot drift apart.
#define VELVETORA_GLOBALS(X)                                   \
    X(float, Win_SizeX, 0.f)                                   \
    X(float, Win_SizeY, 0.f)                                   \
    X(eng::Size, CurscreenSize, (eng::Size{0.f, 0.f}))         \
    X(bool, isIphone5, false)                                  \
    X(int32_t, I5_Height, 0)                                   \
    X(float, CustomScaleX, 0.f)                                \
    X(float, CustomScaleY, 0.f)                                \
                                                               \
    X(bool, isMusicOn, true)                                   \
    X(bool, isSoundOn, true)                                   \
    X(float, MusicSound, 0.2f)                                 \
    X(float, SFXSound, 0.5f)                                   \
    X(bool, isBG_Sound, true)                                  \
    X(bool, isBgPlay, false)                                   \
                                                               \
    X(int32_t, WhichLevel, 1)                                  \
    X(bool, IsHomeScreen, false)                               \
    X(bool, isLoading, false)                                  \
    X(bool, isPlayAreaPopupOpen, false)                        \
    X(int32_t, LevelRateCount, 0)                              \
    X(int32_t, HairInt, 0)                                     \
    X(int32_t, which_hairstyle, 0)                             \
    X(int32_t, Gym_Char, 0)                                    \
    X(int32_t, CookingMode, 0)                                 \
                                                               \
    X(LookArray, WhichMakeupApplyItem, LookArray{})            \
    X(LookArray, DressupItemApply, LookArray{})                \
    X(eng::Vec2, TiaraPosition, (eng::Vec2{0.f, 0.f}))         \
    X(float, TiaraScale, 1.f)                                  \
    X(float, TiaraRotation, 0.f)                               \
                                                               \
    X(int32_t, SECOND_AFTER_AD, 60)                            \
    X(int64_t, AdDisplayTime, 0)                               \
    X(int64_t, AdCounter, 0)                                   \
    X(int64_t, OpenAdDisplayTime, 0)                           \
    X(int64_t, OpenAdCounter, 0)                               \
    X(int32_t, CountAdd, 0)                                    \
    X(bool, isAdmobEnable, false)                              \
    X(bool, isAdmobTimerStart, false)                          \
    X(int64_t, nextAdmobSeconds, 0)                            \
    X(int64_t, nextAdmobTime, 0)                               \
    X(int32_t, TapBannerAds, 0)                                \
    X(bool, IsAdsPlay, false)                                  \
    X(std::string, FireBaseIdString, std::string())            \
    X(std::string, FireBaseNameString, std::string())          \
    X(std::string, FireBaseTypeString, std::string())

// An initial value containing a comma must sit in parentheses in the list, as (eng::Size{0.f,
// 0.f}) does; the preprocessor does not treat braces as grouping and would split it into two
// arguments.
#define VELVETORA_DEFINE_GLOBAL(type, name, initial) type name = initial;
// Variables are initialised in list order within this file, but the order relative to other files
// is not fixed, so a static initialiser elsewhere must not count on the string globals being
// constructed.
VELVETORA_GLOBALS(VELVETORA_DEFINE_GLOBAL)
#undef VELVETORA_DEFINE_GLOBAL

void ResetGlobals() {
// The type argument goes unused: the row for MusicSound becomes MusicSound = 0.2f, and assigning
// LookArray{} sets all 30 elements to 0.
#define VELVETORA_RESET_GLOBAL(type, name, initial) name = initial;
    // Assigns to the existing variables, so pointers and references to them stay valid and see the
    // starting values. Stored keys are not touched.
    VELVETORA_GLOBALS(VELVETORA_RESET_GLOBAL)
#undef VELVETORA_RESET_GLOBAL
}
