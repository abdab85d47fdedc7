// Faults found by long hostile runs, each shown by the case that used to break: the ad pacing past
// January 2038, an interstitial closed while the player is away, stored volumes that are no volume.
#include <cmath>
#include <limits>

#include "engine/audio.h"
#include "game/app/globals.h"
#include "game/bridge/native_callbacks.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;
using frontend::StubActivity;

void hostCalls(const std::string& name, std::vector<host::Value> args = {}) {
    NativeCallbackSink sink;
    ASSERT_TRUE(sink.deliver(name, args)) << name;
}

// 2^31 seconds after the epoch is 19 January 2038, 03:14:08 UTC: a day later.
constexpr int64_t kAfter2038Ms = (int64_t{2147483648} + 86400) * 1000;

class AfterJanuary2038 : public FrontEndTest {
protected:
    void SetUp() override {
        boot(apptest::kPhoneFrame, kAfter2038Ms);
        launch();
        IsAdsPlay = false;  // globals outlive a test within one process
        h().advance(2.0);
        fakeHost.clearCalls();
    }
    int64_t nowSeconds64() const { return nowMs() / 1000; }
    void homeFromActivity() {
        StubActivity* activity = show<StubActivity>();
        unfoldPanel(activity->settingPanel);
        h().tapNode(activity->settingPanel->getHomeButton());
        ASSERT_NE(running<LoadingScreen>(), nullptr);
    }
};

TEST_F(AfterJanuary2038, CountersKeepTheirKeysAndInterstitialsStayDue) {
    // In 32 bits "now" wrapped negative here and no interstitial was ever due again.
    const eng::KeyValueStore file = storeFile();
    EXPECT_EQ(file.getInt64("AdCounter"), nowSeconds64() - 2 - SECOND_AFTER_AD);
    EXPECT_EQ(file.getInt64("OpenAdCounter"), nowSeconds64() - 2 - SECOND_AFTER_AD);
    homeFromActivity();
    h().advance(1.1);
    EXPECT_EQ(fakeHost.count("showinterstitialAd"), 1);
    EXPECT_GT(AdDisplayTime, int64_t{2147483647});
    hostCalls("fulladCloseAnroid");
    EXPECT_EQ(storeFile().getInt64("AdCounter"), nowSeconds64());
    EXPECT_EQ(storeFile().getInt64("AdDisplayTime"), nowSeconds64());
}

TEST_F(AfterJanuary2038, AppOpenAdsFollowTheGapInBothDirections) {
    h().background();
    h().foreground();
    h().frames(1);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 1);
    hostCalls("openadCloseAnroid");
    EXPECT_EQ(storeFile().getInt64("OpenAdCounter"), nowSeconds64());
    h().background();
    h().idle(10.0);
    h().foreground();
    h().frames(1);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 1);  // within the gap
}

class PacingCounters : public FrontEndTest {};

TEST_F(PacingCounters, AreIntsUntil2038SoFilesWrittenBeforeReadBothWays) {
    launchApp();
    h().advance(1.0);
    for (const auto& e : storeFile().entries()) {
        if (e.key == "AdCounter" || e.key == "OpenAdCounter") {
            EXPECT_EQ(e.type, eng::ValueType::Int) << e.key;
        }
    }
    // An app-open ad closed a moment ago, as an earlier version of the app stored it: a 32-bit int.
    eng::store().setInt("OpenAdCounter", nowSecs());
    ASSERT_TRUE(eng::store().flush());
    fakeHost.clearCalls();
    h().background();
    h().foreground();
    h().frames(1);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
}

// ---- an interstitial closed while the app is in the background ---------------------------------

TEST_F(PacingCounters, InterstitialClosedInTheBackgroundKeepsTheGameSilentUntilItsReturn) {
    launchApp();
    h().advance(1.0);
    hostCalls("adViewWillPresentScreen", {2.f});
    h().background();
    hostCalls("fulladCloseAnroid");
    // The close report's SoundOn used to turn music and effects up while the player was away.
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    EXPECT_EQ(storeFile().getInt("AdCounter"), nowSecs());  // the gap restarts all the same
    h().idle(3.0);
    h().foreground();
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
}

// ---- stored volumes that are no volume ---------------------------------------------------------

struct VolumeCase {
    std::string what;
    const char* key;
    float stored;
};

class StoredVolume : public apptest::AppTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(StoredVolume, OutOfRangeGivesTheFirstLaunchValueWithOneLogLine) {
    const VolumeCase& c = GetParam();
    boot();
    seedStore([&](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setBool("isMusicOn", true);
        s.setBool("isSoundOn", true);
        s.setFloat("SFXSound", 0.4f);
        s.setFloat("MusicSound", 0.3f);
        s.setFloat(c.key, c.stored);
    });
    launch();
    const bool effects = std::string(c.key) == "SFXSound";
    EXPECT_FLOAT_EQ(SFXSound, effects ? 0.7f : 0.4f);
    EXPECT_FLOAT_EQ(MusicSound, effects ? 0.3f : 0.1f);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(c.key), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("not a volume"), std::string::npos) << logs[0];
    // The audio follows the sound values, never the nonsense.
    h().background();
    h().foreground();
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredVolume,
    ::testing::Values(VolumeCase{"EffectsNaN", "SFXSound", std::numeric_limits<float>::quiet_NaN()},
                      VolumeCase{"EffectsInfinite", "SFXSound", std::numeric_limits<float>::infinity()},
                      VolumeCase{"EffectsNegative", "SFXSound", -0.5f},
                      VolumeCase{"EffectsAboveOne", "SFXSound", 5.f},
                      VolumeCase{"MusicMinusInfinite", "MusicSound", -std::numeric_limits<float>::infinity()},
                      VolumeCase{"MusicNaN", "MusicSound", std::numeric_limits<float>::quiet_NaN()},
                      VolumeCase{"MusicAboveOne", "MusicSound", 1.0001f}),
    apptest::NameOfCase());

TEST_F(PacingCounters, StoredVolumesOfZeroAndOneAreKeptWithoutALogLine) {
    boot();
    seedStore([](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setFloat("SFXSound", 0.f);
        s.setFloat("MusicSound", 1.f);
    });
    launch();
    EXPECT_FLOAT_EQ(SFXSound, 0.f);
    EXPECT_FLOAT_EQ(MusicSound, 1.f);
    EXPECT_TRUE(logs.empty());
}

}  // namespace
