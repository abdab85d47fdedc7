// The loading scene: the way from the main menu never shows an interstitial; the way home from an
// activity shows one when it is due, from the provider whose turn it is, and hands over later.
#include <algorithm>
#include <ostream>

#include "engine/action.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/app/globals.h"
#include "game/bridge/native_callbacks.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "tests/game/test_activity_stub.h"

namespace {

using frontend::FrontEndTest;
using frontend::StubActivity;

const std::vector<std::string> kInterstitialMethods{"showinterstitialAd", "displayAppLovinFullAd", "ShowFullUnityAds"};

int interstitialCalls(const testing_host::FakeHost& host) {
    int n = 0;
    for (const std::string& m : kInterstitialMethods) n += host.count(m);
    return n;
}

// The pictures a sprite shows, one sample per frame while `seconds` pass, without repeats in a row.
std::vector<std::string> picturesShown(harness::Harness& h, const eng::Sprite* s, double seconds) {
    std::vector<std::string> seen;
    for (int i = 0, n = static_cast<int>(seconds * 60.0); i < n; ++i) {
        if (seen.empty() || seen.back() != s->getTextureName()) seen.push_back(s->getTextureName());
        h.frames(1);
    }
    return seen;
}

// Every picture a sprite of the running scene shows is in `list`.
void expectListed(harness::Harness& h, const std::vector<std::string>& list) {
    for (const eng::Node* n : h.findByKind(eng::NodeKind::Sprite)) {
        const std::string& shown = static_cast<const eng::Sprite*>(n)->getTextureName();
        EXPECT_NE(std::find(list.begin(), list.end(), shown), list.end()) << shown;
    }
}

// Whether each picture sits decoded in the cache, as the worker left it.
void expectCached(const std::vector<std::string>& list) {
    for (const std::string& name : list) {
        const eng::TexturePtr t = eng::textureCache().find(name);
        EXPECT_TRUE(t && t->valid()) << name;
    }
}

class LoadingTest : public FrontEndTest {
protected:
    // From a fresh activity, through its panel's home button: the way in with IsHomeScreen false.
    LoadingScreen* homeFromActivity() {
        StubActivity* activity = show<StubActivity>();
        unfoldPanel(activity->settingPanel);
        h().tapNode(activity->settingPanel->getHomeButton());
        return running<LoadingScreen>();
    }
};

TEST_F(LoadingTest, FromTheMainMenuNoInterstitialAndTheLevelMapAfterTwoSeconds) {
    launchApp();
    h().advance(6.05);
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    h().advance(2.1);
    fakeHost.clearCalls();
    h().tapNode(menu->part(MainScreen::Part::Play));
    h().advance(1.72);
    LoadingScreen* loading = running<LoadingScreen>();
    ASSERT_NE(loading, nullptr);
    // An interstitial would be due (the launch set the counter a gap back), but not on this way.
    EXPECT_GT(nowSecs() - storeFile().getInt("AdCounter"), SECOND_AFTER_AD);
    EXPECT_FALSE(IsHomeScreen);
    EXPECT_TRUE(isLoading);
    EXPECT_EQ(loading->getAnimation()->getTextureName(), "loading_img1.png");
    EXPECT_EQ(picturesShown(h(), loading->getAnimation(), 1.8),
              (std::vector<std::string>{"loading_img1.png", "loading_img2.png", "loading_img3.png", "loading_img4.png"}));
    EXPECT_NE(running<LoadingScreen>(), nullptr);
    h().advance(0.3);
    EXPECT_NE(running<LevelScreen>(), nullptr);
    EXPECT_FALSE(isLoading);
    // The internet was not even asked about.
    EXPECT_EQ(fakeHost.count("NetworkisConnected"), 0);
    EXPECT_EQ(interstitialCalls(fakeHost), 0);
}

TEST_F(LoadingTest, HomeFromAnActivityShowsTheDueInterstitialAfterOneSecond) {
    launchApp();
    h().advance(2.0);
    LoadingScreen* loading = homeFromActivity();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(fakeHost.names(), std::vector<std::string>{"NetworkisConnected"});
    EXPECT_EQ(AdDisplayTime, nowSecs());
    EXPECT_EQ(AdCounter, storeFile().getInt("AdCounter"));
    EXPECT_EQ(loading->getAnimation()->getTextureName(), "loading_img11.png");
    EXPECT_EQ(picturesShown(h(), loading->getAnimation(), 0.9),
              (std::vector<std::string>{"loading_img11.png", "loading_img12.png"}));
    EXPECT_EQ(interstitialCalls(fakeHost), 0);
    EXPECT_FALSE(IsAdsPlay);
    h().advance(0.15);
    EXPECT_EQ(fakeHost.count("showinterstitialAd"), 1);
    EXPECT_EQ(CountAdd, 1);
    EXPECT_TRUE(IsAdsPlay);
    // The scene does not wait for the ad: the level map follows 3 s after it was asked for.
    h().advance(2.8);
    EXPECT_NE(running<LoadingScreen>(), nullptr);
    h().advance(0.25);
    EXPECT_NE(running<LevelScreen>(), nullptr);
    EXPECT_FALSE(IsHomeScreen);
    EXPECT_EQ(interstitialCalls(fakeHost), 1);
}

TEST_F(LoadingTest, DueInterstitialsRotateThroughTheThreeProviders) {
    launchApp();
    h().advance(2.0);
    const int32_t counter = storeFile().getInt("AdCounter");
    std::vector<std::string> asked;
    std::vector<int> rotation;
    for (int round = 0; round < 4; ++round) {
        fakeHost.clearCalls();
        ASSERT_NE(homeFromActivity(), nullptr);
        h().advance(LoadingScreen::kAdPathSeconds + 0.1);
        ASSERT_NE(running<LevelScreen>(), nullptr);
        for (const testing_host::HostCall& c : fakeHost.calls())
            if (c.name != "NetworkisConnected") asked.push_back(c.name);
        rotation.push_back(CountAdd);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"showinterstitialAd", "displayAppLovinFullAd", "ShowFullUnityAds",
                                               "showinterstitialAd"}));
    EXPECT_EQ(rotation, (std::vector<int>{1, 2, 0, 1}));
    // No close was reported, so the pacing counter never moved and every round was due again.
    EXPECT_EQ(storeFile().getInt("AdCounter"), counter);
}

TEST_F(LoadingTest, ClosingAnInterstitialRestartsTheGap) {
    launchApp();
    h().advance(2.0);
    ASSERT_NE(homeFromActivity(), nullptr);
    h().advance(1.1);
    ASSERT_EQ(fakeHost.count("showinterstitialAd"), 1);
    NativeCallbackSink sink;
    ASSERT_TRUE(sink.deliver("fulladCloseAnroid", {}));
    h().advance(3.0);
    ASSERT_NE(running<LevelScreen>(), nullptr);
    fakeHost.clearCalls();
    ASSERT_NE(homeFromActivity(), nullptr);
    h().advance(LoadingScreen::kPlainPathSeconds - 0.1);
    EXPECT_EQ(interstitialCalls(fakeHost), 0);
    EXPECT_EQ(CountAdd, 1);
    h().advance(0.2);
    EXPECT_NE(running<LevelScreen>(), nullptr);
}

// ---- the due test, case by case ----------------------------------------------------------------

struct DueCase {
    const char* what;
    int64_t secondsSinceLastAd;  // the stored "AdCounter" is this far before now
    bool online;
    bool hostAnswersNetwork;
    bool due;
};

void PrintTo(const DueCase& c, std::ostream* os) { *os << c.what; }

class LoadingDueTest : public LoadingTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(LoadingDueTest, InterstitialOnlyWhenOnlineAndTheGapIsExceeded) {
    const DueCase& c = GetParam();
    launchApp();
    h().advance(1.0);
    fakeHost.setOnline(c.online);
    if (!c.hostAnswersNetwork) fakeHost.withdraw("NetworkisConnected");
    StubActivity* activity = show<StubActivity>();
    unfoldPanel(activity->settingPanel);
    alignToMidSecond();
    eng::store().setInt("AdCounter", static_cast<int32_t>(nowSecs() - c.secondsSinceLastAd));
    fakeHost.clearCalls();
    h().tapNode(activity->settingPanel->getHomeButton());
    ASSERT_NE(running<LoadingScreen>(), nullptr);
    EXPECT_EQ(AdDisplayTime - AdCounter, c.secondsSinceLastAd);
    EXPECT_EQ(fakeHost.count("NetworkisConnected"), 1);

    h().advance(1.1);
    EXPECT_EQ(interstitialCalls(fakeHost), c.due ? 1 : 0);
    EXPECT_EQ(CountAdd, c.due ? 1 : 0);
    const double lasts = c.due ? LoadingScreen::kAdPathSeconds : LoadingScreen::kPlainPathSeconds;
    h().advance(lasts - 1.2);
    EXPECT_NE(running<LoadingScreen>(), nullptr);
    h().advance(0.2);
    EXPECT_NE(running<LevelScreen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingDueTest,
    ::testing::Values(DueCase{"ExactlyTheGapIsNotEnough", 60, true, true, false},
                      DueCase{"OneSecondMoreIsDue", 61, true, true, true},
                      DueCase{"OfflineNeverShowsOne", 600, false, true, false},
                      DueCase{"HostWithoutTheNetworkQueryShowsNone", 600, true, false, false},
                      DueCase{"CounterAheadOfTheClockShowsNone", -30, true, true, false},
                      DueCase{"CounterFarInThePastIsDue", 0x7fffffffLL, true, true, true}),
    apptest::NameOfCase{});

// ---- what the player sees ------------------------------------------------------------------------

TEST_F(LoadingTest, BackgroundFillsTheWindowAndTheBarSitsLowOnIt) {
    launchApp();
    LoadingScreen* loading = show<LoadingScreen>();
    ASSERT_NE(loading, nullptr);
    const eng::Rect bg = h().worldBox(loading->getBackground());
    EXPECT_LE(bg.minX(), 0.f);
    EXPECT_GE(bg.maxX(), 768.f);
    EXPECT_LE(bg.minY(), 0.f);
    EXPECT_GE(bg.maxY(), 1024.f);
    const eng::Rect bar = h().worldBox(loading->getAnimation());
    EXPECT_GE(bar.minY(), 0.f);
    EXPECT_LT(bar.maxY(), 512.f);
    EXPECT_NEAR(bar.midX(), 384.f, 0.01f);
    // No listener: touches and the back key reach nothing.
    EXPECT_EQ(eng::eventDispatcher().touchListenerCount(), 0u);
    h().tap({384.f, 512.f});
    h().releaseKey(eng::KeyCode::Back);
    EXPECT_EQ(running<LoadingScreen>(), loading);
}

// The scene a loading scene or the splash leads to finds its pictures decoded by then: the
// earlier scene asked a worker for them, from the tables of the scene that follows.
TEST_F(LoadingTest, TheMapsPicturesAreDecodedWhileTheLoadingScenePlays) {
    launchApp();
    h().advance(6.05);
    MainScreen* menu = running<MainScreen>();
    ASSERT_NE(menu, nullptr);
    h().advance(2.1);
    eng::textureCache().clear();  // as cold as a first visit
    LevelRateCount = 3;           // the map opens with its rate popup, whose pictures count too
    h().tapNode(menu->part(MainScreen::Part::Play));
    h().advance(1.72);
    ASSERT_NE(running<LoadingScreen>(), nullptr);
    EXPECT_GE(eng::textureCache().preloadsPending() + eng::textureCache().size(), LevelScreen::Pictures().size());
    eng::textureCache().adoptPreloaded(true);  // whatever the worker has yet to finish
    expectCached(LevelScreen::Pictures());
    const eng::TexturePtr background = eng::textureCache().find("levelscreen_BG.png");
    h().advance(LoadingScreen::kPlainPathSeconds + 0.05);
    ASSERT_NE(running<LevelScreen>(), nullptr);
    EXPECT_TRUE(running<LevelScreen>()->isRatePopupShown());
    expectListed(h(), LevelScreen::Pictures());  // the list misses nothing the map shows
    EXPECT_FALSE(h().findByPicture("levelscreen_BG.png").empty());
    EXPECT_EQ(static_cast<eng::Sprite*>(h().findByPicture("levelscreen_BG.png").front())->getTexture(), background);
}

TEST_F(LoadingTest, TheMenusPicturesAreDecodedWhileTheSplashShows) {
    eng::textureCache().clear();
    launchApp();
    h().frames(1);
    eng::textureCache().adoptPreloaded(true);
    expectCached(MainScreen::Pictures());
    h().advance(6.05);
    ASSERT_NE(running<MainScreen>(), nullptr);
    expectListed(h(), MainScreen::Pictures());
}

}  // namespace
