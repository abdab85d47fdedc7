#include "game/app/globals.h"

float Win_SizeX = 0.f;
float Win_SizeY = 0.f;
eng::Size CurscreenSize{0.f, 0.f};
bool isIphone5 = false;
int32_t I5_Height = 0;
float CustomScaleX = 0.f;
float CustomScaleY = 0.f;

bool isMusicOn = true;
bool isSoundOn = true;
float MusicSound = 0.2f;
float SFXSound = 0.5f;
bool isBG_Sound = true;
bool isBgPlay = false;

int32_t WhichLevel = 1;
bool IsHomeScreen = false;
bool isLoading = false;
bool isPlayAreaPopupOpen = false;
int32_t LevelRateCount = 0;
int32_t HairInt = 0;
int32_t which_hairstyle = 0;
int32_t Gym_Char = 0;
int32_t CookingMode = 0;

LookArray WhichMakeupApplyItem{};
LookArray DressupItemApply{};
eng::Vec2 TiaraPosition{0.f, 0.f};
float TiaraScale = 1.f;
float TiaraRotation = 0.f;

int32_t SECOND_AFTER_AD = 60;
int64_t AdDisplayTime = 0;
int64_t AdCounter = 0;
int64_t OpenAdDisplayTime = 0;
int64_t OpenAdCounter = 0;
int32_t CountAdd = 0;
bool isAdmobEnable = false;
bool isAdmobTimerStart = false;
int64_t nextAdmobSeconds = 0;
int64_t nextAdmobTime = 0;
int32_t TapBannerAds = 0;
bool IsAdsPlay = false;
std::string FireBaseIdString;
std::string FireBaseNameString;
std::string FireBaseTypeString;
