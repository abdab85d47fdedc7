/*
 * Presents the game's state as data for tools: one function copies the globals as they are at the
 * call, the other gives a fixed table of stored keys and their types. Neither reads the store.
 * Both tables are written by hand, so a new global or key appears only once a row is added here.
 */
#include "game/app/globals_dump.h"

// Each call builds a new vector of copies, so a later change to a global, ResetGlobals() included,
// leaves an earlier result as it was.
std::vector<GlobalInfo> describeGlobals() {
    using P = GlobalInfo::Pair;
    // Each value lands in the variant alternative of the global's own type, so a reader must ask
    // for int64_t for AdCounter but int32_t for CountAdd. Size and Vec2 are not alternatives and
    // are flattened to a Pair. The look arrays are copied whole, element 0 included.
    return {
        {"Win_SizeX", Win_SizeX},
        {"Win_SizeY", Win_SizeY},
        {"CurscreenSize", P{CurscreenSize.width, CurscreenSize.height}},
        {"isIphone5", isIphone5},
        {"I5_Height", I5_Height},
        {"CustomScaleX", CustomScaleX},
        {"CustomScaleY", CustomScaleY},

        {"isMusicOn", isMusicOn},
        {"isSoundOn", isSoundOn},
        {"MusicSound", MusicSound},
        {"SFXSound", SFXSound},
        {"isBG_Sound", isBG_Sound},
        {"isBgPlay", isBgPlay},

        {"WhichLevel", WhichLevel},
        {"IsHomeScreen", IsHomeScreen},
        {"isLoading", isLoading},
        {"isPlayAreaPopupOpen", isPlayAreaPopupOpen},
        {"LevelRateCount", LevelRateCount},
        {"HairInt", HairInt},
        {"which_hairstyle", which_hairstyle},
        {"Gym_Char", Gym_Char},
        {"CookingMode", CookingMode},

        {"WhichMakeupApplyItem", WhichMakeupApplyItem},
        {"DressupItemApply", DressupItemApply},
        {"TiaraPosition", P{TiaraPosition.x, TiaraPosition.y}},
        {"TiaraScale", TiaraScale},
        {"TiaraRotation", TiaraRotation},

        {"SECOND_AFTER_AD", SECOND_AFTER_AD},
        {"AdDisplayTime", AdDisplayTime},
        {"AdCounter", AdCounter},
        {"OpenAdDisplayTime", OpenAdDisplayTime},
        {"OpenAdCounter", OpenAdCounter},
        {"CountAdd", CountAdd},
        {"isAdmobEnable", isAdmobEnable},
        {"isAdmobTimerStart", isAdmobTimerStart},
        {"nextAdmobSeconds", nextAdmobSeconds},
        {"nextAdmobTime", nextAdmobTime},
        {"TapBannerAds", TapBannerAds},
        {"IsAdsPlay", IsAdsPlay},
        {"FireBaseIdString", FireBaseIdString},
        {"FireBaseNameString", FireBaseNameString},
        {"FireBaseTypeString", FireBaseTypeString},
    };
}

const std::vector<StoredKeyInfo>& storedKeys() {
    using T = eng::ValueType;
    // The type is that of the stored value and can differ from the global of the same name:
    // nextAdmobTime is an int64_t in memory but a String here. Some keys, such as PrvDate, have no
    // global at all.
    static const std::vector<StoredKeyInfo> keys = {
        {"isGameLaunchFirstTime1", T::Bool},
        {"isGamePlayFirstTime", T::Bool},
        {"isGamePlayFirstTimeStart", T::Bool},
        {"isSpinEnable", T::Bool},
        {"IsRivewDone", T::Bool},
        {"PrvDate", T::Int},
        {"GameStartNewDay", T::Int},
        {"SFXSound", T::Float},
        {"MusicSound", T::Float},
        {"isMusicOn", T::Bool},
        {"isSoundOn", T::Bool},
        {"isAdmobEnable", T::Bool},
        {"nextAdmobSeconds", T::String},
        {"nextAdmobTime", T::String},
        {"SECOND_AFTER_AD", T::Int},
        {"AdCounter", T::Int},
        {"AdDisplayTime", T::Int},
        {"OpenAdCounter", T::Int},
        {"OpenAdDisplayTime", T::Int},
        {"AdScale", T::Float},
        {"IsVideoComplated", T::Bool},
    };
    return keys;
}
