// Ad pacing and the banner: app-open ads on return to the foreground, the interstitial close,
// the banner's view scaling with its log lines, and the AdMob suspension after three taps.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "engine/action.h"
#include "game/app/globals.h"
#include "game/app/view_scale.h"
#include "game/bridge/AdNetwork.h"
#include "game/bridge/NativeBridge.h"
#include "game/bridge/native_callbacks.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

// Delivers a native callback the way a host does.
void hostCalls(const std::string& name, std::vector<host::Value> args = {}) {
    NativeCallbackSink sink;
    ASSERT_TRUE(sink.deliver(name, args)) << name;
}

float sceneScaleY() { return eng::Director::instance().getRunningScene()->getScaleY(); }

// ---- app-open ads on return to the foreground ------------------------------------------------

class ForegroundTest : public AppTest {
protected:
    void SetUp() override {
        bootAndLaunch();
        h().advance(0.5);
        fakeHost.clearCalls();
    }
    void backAndForth(double awaySeconds) {
        h().background();
        h().idle(awaySeconds);
        h().foreground();
        h().frames(1);
    }
};

TEST_F(ForegroundTest, FirstReturnAfterLaunchShowsAnAppOpenAd) {
    backAndForth(1.0);
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{"NetworkisConnected", "showAdIfAvailable"}));
    EXPECT_EQ(OpenAdDisplayTime, nowSecs());
    EXPECT_EQ(OpenAdCounter, storeFile().getInt("OpenAdCounter"));
}

TEST_F(ForegroundTest, NoAppOpenAdWithinTheGapAfterTheLastOne) {
    hostCalls("openadCloseAnroid");
    EXPECT_EQ(storeFile().getInt("OpenAdCounter"), nowSecs());
    EXPECT_EQ(storeFile().getInt("OpenAdDisplayTime"), nowSecs());
    backAndForth(30.0);
    EXPECT_EQ(fakeHost.count("NetworkisConnected"), 1);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    // Exactly the gap is not enough; one second more is.
    backAndForth(30.0 - 1.0 / 60.0);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    backAndForth(1.0);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 1);
}

TEST_F(ForegroundTest, NoAppOpenAdRightAfterTheGameOpenedAnAdOrAPage) {
    IsAdsPlay = true;  // e.g. an interstitial was asked for, or the share sheet opened
    backAndForth(120.0);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    EXPECT_FALSE(IsAdsPlay);  // cleared: the next return may show one
    backAndForth(1.0);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 1);
}

TEST_F(ForegroundTest, NoAppOpenAdOfflineOrWithoutTheInternetQuery) {
    fakeHost.setOnline(false);
    backAndForth(120.0);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    fakeHost.withdraw("NetworkisConnected");
    for (int i = 0; i < 3; ++i) backAndForth(120.0);
    EXPECT_EQ(fakeHost.count("NetworkisConnected"), 4);
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
}

TEST_F(ForegroundTest, BannerTapBringsTheNextAppOpenAdFiveSecondsCloser) {
    hostCalls("openadCloseAnroid");
    const int32_t tap = nowSecs();
    // The host's way of a banner tap: the ad's page opens over the game and is closed again.
    hostCalls("adViewWillPresentScreen", {1.f});
    EXPECT_EQ(storeFile().getInt("OpenAdCounter"), tap - 55);
    backAndForth(0.0);
    hostCalls("adViewDidDismissScreen", {1.f});
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    backAndForth(1.0);  // the dismissed page counts as an ad just seen
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    backAndForth(3.0);  // 4 s after the tap: 59 s by the shortened gap
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 0);
    backAndForth(2.0);  // 6 s after the tap, although only 6 s after the last app-open ad
    EXPECT_EQ(fakeHost.count("showAdIfAvailable"), 1);
}

TEST_F(ForegroundTest, BackgroundSilencesAndForegroundRestoresTheSwitchedOnVolumes) {
    h().background();
    EXPECT_FALSE(eng::Director::instance().isAnimating());
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    isSoundOn = false;
    h().foreground();
    EXPECT_TRUE(eng::Director::instance().isAnimating());
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
}

// ---- interstitials ------------------------------------------------------------------------------

TEST_F(AppTest, InterstitialMutesAndItsCloseRestoresAndRestartsTheGap) {
    bootAndLaunch();
    isBG_Sound = false;  // the setting panel's switch does not matter here
    hostCalls("adViewWillPresentScreen", {2.f});
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    h().advance(2.0);
    hostCalls("fulladCloseAnroid");
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), MusicSound);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), SFXSound);
    EXPECT_EQ(storeFile().getInt("AdCounter"), nowSecs());
    EXPECT_EQ(storeFile().getInt("AdDisplayTime"), nowSecs());
    hostCalls("adViewDidDismissScreen", {2.f});
    EXPECT_TRUE(IsAdsPlay);
}

TEST_F(AppTest, RewardedAndOtherReportsDoOnlyTheirOwnThing) {
    bootAndLaunch();
    fakeHost.clearCalls();
    const auto before = eng::store().entries().size();
    hostCalls("adViewWillPresentScreen", {3.f});
    hostCalls("admobAdReceive", {2.f});
    hostCalls("admobAdReceive", {3.f});
    hostCalls("rewardAdShowFailed");
    EXPECT_TRUE(fakeHost.calls().empty());
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 1.f);
    EXPECT_EQ(eng::store().entries().size(), before);
    EXPECT_TRUE(logs.empty());
    hostCalls("rewardAdShowDone");
    EXPECT_TRUE(storeFile().getBool("IsVideoComplated"));
    hostCalls("applovinBannerClick");
    EXPECT_TRUE(IsAdsPlay);
}

// ---- the banner and the view scale ------------------------------------------------------------

TEST_F(AppTest, LoadedBannerShrinksTheViewAndLogsBothLines) {
    bootAndLaunch();
    h().frames(1);
    const float expected = 1.f - 137.f / CurscreenSize.height;
    hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
    EXPECT_TRUE(logs.empty());  // kind 1 only keeps the height
    hostCalls("admobAdReceive", {1.f});
    EXPECT_EQ(logs, (std::vector<std::string>{"Cur View Scale 1.000000", formatLine("set View Scale %f = 1", static_cast<double>(expected))}));
    EXPECT_FLOAT_EQ(storeFile().getFloat("AdScale"), expected);
    // The running scene shrinks about its centre within a second.
    h().advance(0.5);
    EXPECT_LT(sceneScaleY(), 1.f);
    EXPECT_GT(sceneScaleY(), expected);
    h().advance(0.55);
    EXPECT_FLOAT_EQ(sceneScaleY(), expected);
    EXPECT_FLOAT_EQ(eng::Director::instance().getRunningScene()->getScaleX(), 1.f);
    EXPECT_NEAR(expected, 0.9415f, 1e-4f);

    // The same scale again writes only the first line and changes nothing.
    logs.clear();
    hostCalls("admobAdReceive", {1.f});
    EXPECT_EQ(logs, (std::vector<std::string>{formatLine("Cur View Scale %f", static_cast<double>(expected))}));
    EXPECT_EQ(eng::Director::instance().getRunningScene()->getNumberOfRunningActions(), 0);

    // The banner failed: full size again.
    hostCalls("bannerAdScaleFaild");
    EXPECT_FLOAT_EQ(storeFile().getFloat("AdScale"), 1.f);
    h().advance(1.05);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
    // Failing again at full size does nothing.
    hostCalls("bannerAdScaleFaild");
    EXPECT_EQ(eng::Director::instance().getRunningScene()->getNumberOfRunningActions(), 0);
}

TEST_F(AppTest, HeightReportOfAnotherKindScalesAtOnceFromSourceTwo) {
    bootAndLaunch();
    hostCalls("bannerAdScaleGet", {int32_t{2}, 234.f});
    const float expected = 1.f - 234.f / CurscreenSize.height;
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1], formatLine("set View Scale %f = 2", static_cast<double>(expected)));
    EXPECT_FLOAT_EQ(eng::store().getFloat("AdScale"), expected);
}

TEST_F(AppTest, ScaleIsCarriedIntoTheNextScene) {
    bootAndLaunch();
    h().advance(5.5);  // the providers are loaded at 5 s; the main screen follows at 6 s
    hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
    hostCalls("admobAdReceive", {1.f});
    const float expected = eng::store().getFloat("AdScale");
    ASSERT_LT(expected, 1.f);
    eng::Scene* splash = eng::Director::instance().getRunningScene();
    while (eng::Director::instance().getRunningScene() == splash) h().frames(1);
    EXPECT_EQ(sceneClass(), "MainScreen");
    EXPECT_FLOAT_EQ(sceneScaleY(), expected);
    EXPECT_FLOAT_EQ(eng::Director::instance().getRunningScene()->getScaleX(), 1.f);
    // GameAdsScaleSet with the same value leaves it so.
    hostCalls("admobAdReceive", {1.f});
    h().advance(1.0);
    EXPECT_FLOAT_EQ(sceneScaleY(), expected);
}

TEST_F(AppTest, NewSceneAtFullViewStartsAtFullSize) {
    bootAndLaunch();
    h().advance(6.1);
    EXPECT_EQ(sceneClass(), "MainScreen");
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
}

struct NonsenseHeight {
    const char* what;
    float height;
    friend void PrintTo(const NonsenseHeight& c, std::ostream* os) { *os << c.what; }
};

class NonsenseHeightTest : public AppTest, public ::testing::WithParamInterface<NonsenseHeight> {};

// Heights that make no view scale in (0, 1] are ignored after the first of the two view-scale
// lines (the game logs nothing else) and change nothing.
TEST_P(NonsenseHeightTest, IsIgnoredWithOneLogLine) {
    const NonsenseHeight c = GetParam();
    bootAndLaunch();
    h().frames(1);
    for (int kind : {1, 2}) {
        logs.clear();
        fakeHost.clearCalls();
        if (kind == 1) {
            hostCalls("bannerAdScaleGet", {int32_t{1}, c.height});
            hostCalls("admobAdReceive", {1.f});
        } else {
            hostCalls("bannerAdScaleGet", {int32_t{2}, c.height});
        }
        EXPECT_EQ(logs, std::vector<std::string>{"Cur View Scale 1.000000"}) << c.what << " kind " << kind;
        EXPECT_FLOAT_EQ(eng::store().getFloat("AdScale"), 1.f);
        EXPECT_EQ(eng::Director::instance().getRunningScene()->getNumberOfRunningActions(), 0);
        EXPECT_TRUE(fakeHost.calls().empty());
    }
    h().advance(1.0);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
}

INSTANTIATE_TEST_SUITE_P(
    Banner, NonsenseHeightTest,
    ::testing::Values(NonsenseHeight{"nan", std::nanf("")}, NonsenseHeight{"inf", std::numeric_limits<float>::infinity()},
                      NonsenseHeight{"minus_inf", -std::numeric_limits<float>::infinity()},
                      NonsenseHeight{"negative", -137.f}, NonsenseHeight{"whole_screen", 2340.f},
                      NonsenseHeight{"taller_than_screen", 5000.f}, NonsenseHeight{"huge", 3e38f}),
    apptest::NameOfCase{});

TEST_F(AppTest, ZeroHeightBannerKeepsTheFullView) {
    bootAndLaunch();
    hostCalls("bannerAdScaleGet", {int32_t{2}, 0.f});
    EXPECT_EQ(logs, (std::vector<std::string>{"Cur View Scale 1.000000"}));
}

TEST_F(AppTest, ZeroScreenHeightMakesEveryBannerScaleIgnored) {
    boot(eng::Size{0.f, 0.f});
    launch();
    hostCalls("bannerAdScaleGet", {int32_t{2}, 137.f});
    hostCalls("bannerAdScaleGet", {int32_t{1}, 0.f});
    hostCalls("admobAdReceive", {1.f});
    EXPECT_EQ(logs, (std::vector<std::string>{"Cur View Scale 1.000000", "Cur View Scale 1.000000"}));
    EXPECT_FLOAT_EQ(eng::store().getFloat("AdScale"), 1.f);
}

TEST_F(AppTest, AdKindsThatAreNoKindDoNothing) {
    bootAndLaunch();
    hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
    fakeHost.clearCalls();
    const float odd[] = {0.f, -1.f, 1.5f, 4.f, 1e30f, std::nanf(""), std::numeric_limits<float>::infinity()};
    for (float kind : odd) {
        hostCalls("admobAdReceive", {kind});
        hostCalls("adViewWillPresentScreen", {kind});
        hostCalls("adViewDidDismissScreen", {kind});
    }
    EXPECT_TRUE(fakeHost.calls().empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(TapBannerAds, 0);
    EXPECT_FALSE(IsAdsPlay);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 1.f);
}

// ---- the AdMob suspension after three banner taps ---------------------------------------------

// The third tap restores the full view at once, even while the view is still shrinking for the
// banner that loaded a moment before: the older, slower scale must not finish after it.
TEST_F(AppTest, FullViewRestoredMidShrinkStaysFull) {
    bootAndLaunch();
    h().advance(6.5);
    ASSERT_EQ(sceneClass(), "MainScreen");
    hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
    hostCalls("admobAdReceive", {1.f});
    h().advance(0.3);
    ASSERT_LT(sceneScaleY(), 1.f);
    for (int i = 0; i < 3; ++i) hostCalls("adViewWillPresentScreen", {1.f});
    ASSERT_FALSE(isAdmobEnable);
    h().frames(1);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
    h().advance(1.0);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
    EXPECT_FLOAT_EQ(storeFile().getFloat("AdScale"), 1.f);
    EXPECT_EQ(eng::Director::instance().getRunningScene()->getNumberOfRunningActions(), 0);

    // Likewise a shrink that starts while the view is still growing back ends at its own scale.
    isAdmobEnable = true;
    hostCalls("bannerAdScaleFaild");  // nothing to undo: the view is at full size already
    hostCalls("bannerAdScaleGet", {int32_t{2}, 234.f});
    const float shrunk = eng::store().getFloat("AdScale");
    h().advance(0.5);
    hostCalls("bannerAdScaleFaild");
    hostCalls("bannerAdScaleGet", {int32_t{2}, 137.f});
    const float target = eng::store().getFloat("AdScale");
    ASSERT_NE(target, shrunk);
    h().advance(1.1);
    EXPECT_FLOAT_EQ(sceneScaleY(), target);
}

class SuspensionTest : public AppTest {
protected:
    void SetUp() override {
        bootAndLaunch();
        h().advance(6.5);  // on the main screen, whose frame runs the ad check
        ASSERT_EQ(sceneClass(), "MainScreen");
        hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
        hostCalls("admobAdReceive", {1.f});
        h().advance(1.1);
        ASSERT_LT(sceneScaleY(), 1.f);
        fakeHost.clearCalls();
    }
    void tapBanner() {
        hostCalls("adViewWillPresentScreen", {1.f});
        hostCalls("adViewDidDismissScreen", {1.f});
    }
};

TEST_F(SuspensionTest, ThirdTapSuspendsAdmobForThreeMinutes) {
    tapBanner();
    tapBanner();
    EXPECT_EQ(TapBannerAds, 2);
    EXPECT_TRUE(fakeHost.calls().empty());
    EXPECT_TRUE(isAdmobEnable);

    const int64_t tapTime = nowMs();
    hostCalls("adViewWillPresentScreen", {1.f});
    EXPECT_EQ(TapBannerAds, 0);
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_TRUE(isAdmobTimerStart);
    EXPECT_EQ(fakeHost.names(), std::vector<std::string>{"hideBannerAd"});
    const eng::KeyValueStore file = storeFile();
    EXPECT_FALSE(file.getBool("isAdmobEnable", true));
    EXPECT_EQ(file.getString("nextAdmobSeconds"), "180000");
    EXPECT_EQ(file.getString("nextAdmobTime"), std::to_string(tapTime + 180000));
    EXPECT_FLOAT_EQ(file.getFloat("AdScale"), 1.f);
    h().frames(1);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);  // at once, not over a second

    // While suspended the host's dismiss and a banner load lead to the AppLovin banner.
    fakeHost.clearCalls();
    hostCalls("adViewDidDismissScreen", {1.f});
    EXPECT_EQ(fakeHost.names(), std::vector<std::string>{"displayAppLovinBennerAd"});
    fakeHost.clearCalls();
    logs.clear();
    hostCalls("admobAdReceive", {1.f});
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{"hideBannerAd", "displayAppLovinBennerAd"}));
    EXPECT_TRUE(logs.empty());
    h().frames(1);
    EXPECT_FLOAT_EQ(sceneScaleY(), 1.f);
}

TEST_F(SuspensionTest, NextFrameAfterThreeMinutesEndsTheSuspension) {
    for (int i = 0; i < 3; ++i) tapBanner();
    const int64_t end = nextAdmobTime;
    fakeHost.clearCalls();
    // Each frame's check leaves everything alone while the end is ahead.
    h().advance(60.0);
    h().moveWallClock(119.0);
    h().frames(1);
    ASSERT_LT(nowMs(), end);
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_TRUE(fakeHost.calls().empty());
    // Then the first frame at or past the end.
    while (nowMs() < end) h().frames(1);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_FALSE(isAdmobTimerStart);
    EXPECT_EQ(fakeHost.names(), (std::vector<std::string>{"hideBannerAppLovin", "showBannerAd"}));
    const eng::KeyValueStore file = storeFile();
    EXPECT_TRUE(file.getBool("isAdmobEnable"));
    EXPECT_EQ(file.getString("nextAdmobSeconds"), "0");
    EXPECT_EQ(file.getString("nextAdmobTime"), "0");
    h().advance(1.0);
    EXPECT_EQ(fakeHost.calls().size(), 2u);  // and the check is quiet again

    // AdMob is back: a loaded banner shrinks the view again.
    hostCalls("admobAdReceive", {1.f});
    h().advance(1.1);
    EXPECT_LT(sceneScaleY(), 1.f);
}

TEST_F(SuspensionTest, SuspensionEndsAlsoWhileTheFrameLoopWasStopped) {
    for (int i = 0; i < 3; ++i) tapBanner();
    fakeHost.clearCalls();
    h().background();
    h().idle(200.0);
    h().foreground();
    h().frames(2);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_EQ(fakeHost.count("showBannerAd"), 1);
}

TEST_F(AppTest, TwoTapsAreForgottenByARestart) {
    boot();
    auto deliver = [](const std::string& name, std::vector<host::Value> args) {
        NativeCallbackSink sink;
        return sink.deliver(name, args);
    };
    // The first run, in a process of its own: a banner, two taps, then the app is closed.
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        launch();
        h().advance(6.5);
        bool ok = deliver("bannerAdScaleGet", {int32_t{1}, 137.f}) && deliver("admobAdReceive", {1.f});
        for (int i = 0; i < 2; ++i)
            ok = ok && deliver("adViewWillPresentScreen", {1.f}) && deliver("adViewDidDismissScreen", {1.f});
        std::_Exit(ok && TapBannerAds == 2 && isAdmobEnable ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The next run starts from what the first one left in the store.
    eng::openStore(storePath());
    ASSERT_TRUE(eng::store().getBool("isGameLaunchFirstTime1"));
    launch();
    h().advance(6.5);
    hostCalls("bannerAdScaleGet", {int32_t{1}, 137.f});
    hostCalls("admobAdReceive", {1.f});
    fakeHost.clearCalls();
    for (int i = 0; i < 2; ++i) {
        hostCalls("adViewWillPresentScreen", {1.f});
        hostCalls("adViewDidDismissScreen", {1.f});
    }
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_EQ(fakeHost.count("hideBannerAd"), 0);
    hostCalls("adViewWillPresentScreen", {1.f});  // the third tap of this run
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_EQ(fakeHost.count("hideBannerAd"), 1);
}

}  // namespace
