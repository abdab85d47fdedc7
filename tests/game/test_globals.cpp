// The game's state as tools see it: every global by name with its value, and the stored keys
// with the types they are written with.
#include <map>
#include <set>

#include "game/app/config.h"
#include "game/app/globals_dump.h"
#include "game/bridge/NativeBridge.h"
#include "game/bridge/native_callbacks.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

std::map<std::string, GlobalInfo::Value> byName() {
    std::map<std::string, GlobalInfo::Value> out;
    for (const GlobalInfo& g : describeGlobals()) {
        EXPECT_TRUE(out.emplace(g.name, g.value).second) << "twice: " << g.name;
    }
    return out;
}

// Seen as at process start: the fixture has put back what earlier tests changed.
class Globals : public apptest::FreshProcess {};

// The values at process start.
std::map<std::string, GlobalInfo::Value> documented() {
    using P = GlobalInfo::Pair;
    return {
        {"Win_SizeX", 0.f}, {"Win_SizeY", 0.f}, {"CurscreenSize", P{0.f, 0.f}}, {"isIphone5", false},
        {"I5_Height", int32_t{0}}, {"CustomScaleX", 0.f}, {"CustomScaleY", 0.f},
        {"isMusicOn", true}, {"isSoundOn", true}, {"MusicSound", 0.2f}, {"SFXSound", 0.5f},
        {"isBG_Sound", true}, {"isBgPlay", false},
        {"WhichLevel", int32_t{1}}, {"IsHomeScreen", false}, {"isLoading", false}, {"isPlayAreaPopupOpen", false},
        {"LevelRateCount", int32_t{0}}, {"HairInt", int32_t{0}}, {"which_hairstyle", int32_t{0}},
        {"Gym_Char", int32_t{0}}, {"CookingMode", int32_t{0}},
        {"WhichMakeupApplyItem", LookArray{}}, {"DressupItemApply", LookArray{}}, {"TiaraPosition", P{0.f, 0.f}},
        {"TiaraScale", 1.f}, {"TiaraRotation", 0.f},
        {"SECOND_AFTER_AD", int32_t{60}}, {"AdDisplayTime", int64_t{0}}, {"AdCounter", int64_t{0}},
        {"OpenAdDisplayTime", int64_t{0}}, {"OpenAdCounter", int64_t{0}}, {"CountAdd", int32_t{0}},
        {"isAdmobEnable", false}, {"isAdmobTimerStart", false}, {"nextAdmobSeconds", int64_t{0}},
        {"nextAdmobTime", int64_t{0}}, {"TapBannerAds", int32_t{0}}, {"IsAdsPlay", false},
        {"FireBaseIdString", std::string()}, {"FireBaseNameString", std::string()}, {"FireBaseTypeString", std::string()},
    };
}

TEST_F(Globals, StartWithTheirDocumentedValues) { EXPECT_EQ(byName(), documented()); }

// A launch and a played level change a good part of the state; the reset that fixtures use puts
// every global back, and the engine services with them.
TEST_F(AppTest, ResetToProcessStartForgetsALaunchAndAPlayedLevel) {
    bootAndLaunch();
    h().advance(7.0);
    WhichLevel = 4;
    LevelRateCount = 3;
    WhichMakeupApplyItem[5] = 2;
    FireBaseTypeString = "x";
    eng::audio().setEffectsVolume(0.3f);
    appConfig().storePageLink = "https://example.com/elsewhere";
    ASSERT_NE(byName(), documented());
    ASSERT_NE(host::activity(), nullptr);

    ResetToProcessStart();
    EXPECT_EQ(byName(), documented());
    EXPECT_EQ(appConfig().storePageLink, AppConfig().storePageLink);
    EXPECT_EQ(host::activity(), nullptr);
    EXPECT_FALSE(eng::Director::instance().hasView());
    EXPECT_EQ(eng::audio().effectsVolume(), 1.f);
    EXPECT_FALSE(eng::store().getBool("isGameLaunchFirstTime1"));
}

TEST_F(AppTest, DescriptionFollowsTheCurrentValues) {
    bootAndLaunch();
    WhichLevel = 5;
    nextAdmobTime = int64_t{1} << 42;
    FireBaseIdString = "x";
    const auto now = byName();
    EXPECT_EQ(std::get<int32_t>(now.at("WhichLevel")), 5);
    EXPECT_EQ(std::get<int64_t>(now.at("nextAdmobTime")), int64_t{1} << 42);
    EXPECT_EQ(std::get<std::string>(now.at("FireBaseIdString")), "x");
    EXPECT_EQ(std::get<int32_t>(now.at("I5_Height")), 44);
    const auto look = std::get<LookArray>(now.at("WhichMakeupApplyItem"));
    EXPECT_EQ(look[1] + look[2] + look[3] + look[6], 4);
    const auto screen = std::get<GlobalInfo::Pair>(now.at("CurscreenSize"));
    EXPECT_EQ(screen[0], apptest::kPhoneFrame.width);
    EXPECT_EQ(screen[1], apptest::kPhoneFrame.height);
    const auto tiara = std::get<GlobalInfo::Pair>(now.at("TiaraPosition"));
    EXPECT_EQ(tiara[0], 360.f);
    EXPECT_EQ(tiara[1], 963.f);
}

TEST_F(AppTest, StoreHoldsOnlyTheGamesKeysWithTheirTypes) {
    bootAndLaunch();
    // Every kind of write the library makes.
    NativeBridge::getInstance()->startSpinTimer(0.05f);
    for (const char* cb : {"fulladCloseAnroid", "openadCloseAnroid", "rewardAdShowDone"}) {
        NativeCallbackSink sink;
        ASSERT_TRUE(sink.deliver(cb, {}));
    }
    std::map<std::string, eng::ValueType> known;
    for (const StoredKeyInfo& k : storedKeys()) EXPECT_TRUE(known.emplace(k.key, k.type).second) << k.key;
    std::set<std::string> written;
    for (const eng::KeyValueStore::Entry& e : storeFile().entries()) {
        ASSERT_TRUE(known.count(e.key)) << "not a game key: " << e.key;
        EXPECT_EQ(e.type, known.at(e.key)) << e.key;
        written.insert(e.key);
    }
    // And every game key has been written by now.
    EXPECT_EQ(written.size(), known.size());
}

}  // namespace
