// The launch hook: first and later launches, the launch counters, the gap between ads, the
// banner suspension carried over a restart, the design space, and stores that are damaged.
#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <string>

#include "engine/engine.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/bridge/NativeBridge.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

// Runs the launch against an empty store and checks two sides of it: the file holds the seeded
// values, and the globals the game reads hold the same ones, for example 0.1 for MusicSound in
// both places.
TEST_F(AppTest, FirstLaunchSeedsTheStoreAndLoadsTheSeededSettings) {
    boot();
    launch();
    const eng::KeyValueStore file = storeFile();  // every write reached the file at once
    EXPECT_TRUE(file.getBool("isGameLaunchFirstTime1"));
    EXPECT_TRUE(file.getBool("isGamePlayFirstTime"));
    EXPECT_TRUE(file.getBool("isGamePlayFirstTimeStart"));
    EXPECT_TRUE(file.getBool("isSpinEnable"));
    // A flag that should be stored as false needs two checks. The key must exist, and the read
    // passes true as its default, so a missing key could not pass for a stored false.
    ASSERT_TRUE(file.contains("IsRivewDone"));
    EXPECT_FALSE(file.getBool("IsRivewDone", true));
    EXPECT_EQ(file.getInt("PrvDate"), NativeBridge::getInstance()->getDate());
    EXPECT_FLOAT_EQ(file.getFloat("SFXSound"), 0.7f);
    EXPECT_FLOAT_EQ(file.getFloat("MusicSound"), 0.1f);
    EXPECT_TRUE(file.getBool("isMusicOn"));
    EXPECT_TRUE(file.getBool("isSoundOn"));
    EXPECT_TRUE(file.getBool("isAdmobEnable"));
    EXPECT_EQ(file.getInt("SECOND_AFTER_AD"), 60);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(file.getInt("GameStartNewDay", -1), 0);
    EXPECT_FLOAT_EQ(file.getFloat("AdScale"), 1.f);
    ASSERT_TRUE(file.contains("IsVideoComplated"));
    EXPECT_FALSE(file.getBool("IsVideoComplated", true));

    EXPECT_FLOAT_EQ(MusicSound, 0.1f);
    EXPECT_FLOAT_EQ(SFXSound, 0.7f);
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_TRUE(isAdmobEnable);
    EXPECT_FALSE(isAdmobTimerStart);
    EXPECT_EQ(SECOND_AFTER_AD, 60);
}

// The seeded keys must share one file write. The observer notes the store's write count as each
// key is set, so keys set within one batch all note the same number, and the first key set after
// the batch notes one more.
TEST_F(AppTest, FirstLaunchWritesItsSeededSettingsInOneWrite) {
    boot();
    // How many writes the store had made when each key was set.
    std::map<std::string, uint64_t> writesBefore;
    // A key set twice keeps the later count, because the assignment replaces the earlier one.
    eng::store().setWriteObserver(
        [&](const std::string& key, const eng::StoreValue&) { writesBefore[key] = eng::store().fileWrites(); });
    launch();
    const char* seeded[] = {"isGamePlayFirstTime", "isGamePlayFirstTimeStart", "isGameLaunchFirstTime1",
                            "isSpinEnable",        "IsRivewDone",              "PrvDate",
                            "SFXSound",            "MusicSound",               "isMusicOn",
                            "isSoundOn",           "isAdmobEnable"};
    // at() throws when the key was not set during the launch, so a key dropped from the seeding
    // fails the test instead of reading as 0.
    const uint64_t atSeeding = writesBefore.at("isGamePlayFirstTime");
    for (const char* key : seeded) EXPECT_EQ(writesBefore.at(key), atSeeding) << key;
    EXPECT_EQ(writesBefore.at("GameStartNewDay"), atSeeding + 1);
    // "AdScale", "IsVideoComplated", the seeding, "GameStartNewDay", "AdCounter", "OpenAdCounter"
    // and "SECOND_AFTER_AD": each once.
    EXPECT_EQ(eng::store().fileWrites(), 7u);
}

struct LaterLaunchCase {
    const char* what;
    int32_t lastLaunchSecondsAgo;  // when "AdCounter" and "OpenAdCounter" were last set
    // File writes expected from the launch alone. The seeding done by the test must not be part of
    // this count, as the row that expects 0 shows.
    uint64_t writes;
};

class LaterLaunchWrites : public AppTest, public ::testing::WithParamInterface<LaterLaunchCase> {};

// A later launch rewrites the same launch values: only the ad counters, which follow the clock,
// change.
TEST_P(LaterLaunchWrites, OnlyValuesThatChangeAreWritten) {
    const LaterLaunchCase c = GetParam();
    boot();
    seedStore([&](eng::KeyValueStore& s) {
        // With this flag set the launch skips its first-launch seeding, so the writes counted
        // below come from the values that it sets each time.
        s.setBool("isGameLaunchFirstTime1", true);
        // These four already hold what the launch writes, so setting them again must not cost a
        // write.
        s.setFloat("AdScale", 1.f);
        s.setBool("IsVideoComplated", false);
        s.setInt("GameStartNewDay", 0);
        s.setInt("SECOND_AFTER_AD", 60);
        // The launch stores the current second minus 60. An hour later the old value is now -
        // 3660, so both counters change and cost two writes. Within the same second the old value
        // is already now - 60 and nothing is written. The zero case needs nowSecs() to give the
        // same value here and during the launch.
        s.setInt("AdCounter", nowSecs() - c.lastLaunchSecondsAgo - 60);
        s.setInt("OpenAdCounter", nowSecs() - c.lastLaunchSecondsAgo - 60);
    });
    launch();
    EXPECT_EQ(eng::store().fileWrites(), c.writes);
    EXPECT_EQ(storeFile().getInt("AdCounter"), nowSecs() - 60);
    EXPECT_EQ(storeFile().getInt("OpenAdCounter"), nowSecs() - 60);
}

INSTANTIATE_TEST_SUITE_P(Launch, LaterLaunchWrites,
                         ::testing::Values(LaterLaunchCase{"an_hour_later", 3600, 2},
                                           LaterLaunchCase{"within_the_same_second", 0, 0}),
                         apptest::NameOfCase());

// Both volumes and the music switch are seeded with values unlike the first-launch ones, 0.35 and
// 0.6 against 0.7 and 0.1, so an unwanted second seeding would show.
TEST_F(AppTest, LaterLaunchKeepsThePlayersSettings) {
    boot();
    seedStore([](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setBool("isMusicOn", false);
        s.setBool("isSoundOn", true);
        s.setFloat("SFXSound", 0.35f);
        s.setFloat("MusicSound", 0.6f);
        s.setBool("isAdmobEnable", true);
        s.setInt("PrvDate", 1012020);
        // The launch overwrites these last three, so they start with values other than the false,
        // 1 and 0 expected at the end.
        s.setBool("IsVideoComplated", true);
        s.setFloat("AdScale", 0.9f);
        s.setInt("GameStartNewDay", 7);
    });
    launch();
    const eng::KeyValueStore file = storeFile();
    EXPECT_FALSE(file.getBool("isMusicOn", true));
    EXPECT_EQ(file.getInt("PrvDate"), 1012020);
    EXPECT_FALSE(file.contains("isSpinEnable"));  // seeding did not run
    EXPECT_FALSE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_FLOAT_EQ(SFXSound, 0.35f);
    EXPECT_FLOAT_EQ(MusicSound, 0.6f);
    // Rewritten on every launch.
    EXPECT_FLOAT_EQ(file.getFloat("AdScale"), 1.f);
    EXPECT_FALSE(file.getBool("IsVideoComplated", true));
    EXPECT_EQ(file.getInt("GameStartNewDay", -1), 0);
}

// Both counters are moved back a full gap of 60 seconds whatever was stored. A stored time of 5
// seconds ago would otherwise leave 55 seconds of the gap still to run.
TEST_F(AppTest, EveryLaunchMakesTheFirstAdsDueAtOnce) {
    boot();
    // An earlier run showed both kinds of ad a moment before it was closed.
    seedStore([this](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setInt("AdCounter", nowSecs() - 5);
        s.setInt("OpenAdCounter", nowSecs() - 5);
    });
    launch();
    const eng::KeyValueStore file = storeFile();
    EXPECT_EQ(file.getInt("AdCounter"), nowSecs() - 60);
    EXPECT_EQ(file.getInt("OpenAdCounter"), nowSecs() - 60);
}

struct GapCase {
    const char* what;
    // When false the key is left out of the store and value is not used for seeding.
    bool stored;
    int32_t value;
    int32_t expected;
    // Whether the launch replaces the stored gap. Rows with false here must have expected equal to
    // value.
    bool rewritten;
    friend void PrintTo(const GapCase& c, std::ostream* os) { *os << c.what; }
};

class GapTest : public AppTest, public ::testing::WithParamInterface<GapCase> {};

// The gap is checked in the global and in the file, since a replaced gap must also be saved. The
// counters do not follow the stored gap: with 90 stored they are still set to now - 60, not now -
// 90.
TEST_P(GapTest, StoredGapBelowOneIsReplacedBySixty) {
    const GapCase c = GetParam();
    boot();
    seedStore([&](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        if (c.stored) s.setInt("SECOND_AFTER_AD", c.value);
    });
    launch();
    EXPECT_EQ(SECOND_AFTER_AD, c.expected);
    EXPECT_EQ(storeFile().getInt("SECOND_AFTER_AD"), c.expected);
    // The launch counters are set with the gap the app starts with, before the stored one is read.
    EXPECT_EQ(storeFile().getInt("AdCounter"), nowSecs() - 60);
    // For a gap that is kept, the file must still hold the very number that was seeded, not merely
    // one that matches the expected column.
    if (!c.rewritten) {
        EXPECT_EQ(storeFile().getInt("SECOND_AFTER_AD"), c.value);
    }
}

// The limit lies between 0, which is replaced, and 1, the smallest gap that is kept. The two int32
// extremes check that the comparison holds at the ends of the range.
INSTANTIATE_TEST_SUITE_P(Launch, GapTest,
                         ::testing::Values(GapCase{"absent", false, 0, 60, true}, GapCase{"zero", true, 0, 60, true},
                                           GapCase{"negative", true, -30, 60, true},
                                           GapCase{"most_negative", true, INT32_MIN, 60, true},
                                           GapCase{"one", true, 1, 1, false}, GapCase{"ninety", true, 90, 90, false},
                                           GapCase{"huge", true, INT32_MAX, INT32_MAX, false}),
                         apptest::NameOfCase{});

struct SuspensionCase {
    const char* what;
    int64_t endFromNowMs;  // end of the stored suspension, relative to the launch
    // True when the launch must clear the suspension and turn AdMob back on, false when the
    // suspension must carry on.
    bool ends;
    friend void PrintTo(const SuspensionCase& c, std::ostream* os) { *os << c.what; }
};

class SuspensionAtLaunchTest : public AppTest, public ::testing::WithParamInterface<SuspensionCase> {};

// A suspension is over once its end is at or before the present. An end equal to now counts as
// passed, while one millisecond ahead still runs, so nowMs() must not move between the seeding and
// the launch.
TEST_P(SuspensionAtLaunchTest, EndsWhenItsTimeHasPassed) {
    const SuspensionCase c = GetParam();
    boot();
    const int64_t end = nowMs() + c.endFromNowMs;
    seedStore([&](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        // AdMob has to be off here, because the restore ignores a suspension stored with AdMob
        // enabled.
        s.setBool("isAdmobEnable", false);
        // Both numbers are kept in the store as decimal text, while the globals compared below
        // hold them as numbers.
        s.setString("nextAdmobSeconds", "180000");
        s.setString("nextAdmobTime", std::to_string(end));
    });
    launch();
    // The timer must run exactly when the suspension has not ended, so the two flags are always
    // opposite.
    EXPECT_TRUE(isAdmobTimerStart != c.ends);
    EXPECT_EQ(isAdmobEnable, c.ends);
    const eng::KeyValueStore file = storeFile();
    EXPECT_EQ(file.getBool("isAdmobEnable"), c.ends);
    if (c.ends) {
        // An ended suspension is cleared in memory and in the file. The keys stay in the store
        // with the text "0", which the next launch reads as no suspension.
        EXPECT_EQ(nextAdmobSeconds, 0);
        EXPECT_EQ(nextAdmobTime, 0);
        EXPECT_EQ(file.getString("nextAdmobSeconds"), "0");
        EXPECT_EQ(file.getString("nextAdmobTime"), "0");
    } else {
        // A running suspension keeps its original end. Restarting the app must neither lengthen it
        // nor start it afresh.
        EXPECT_EQ(nextAdmobSeconds, 180000);
        EXPECT_EQ(nextAdmobTime, end);
        EXPECT_EQ(file.getString("nextAdmobTime"), std::to_string(end));
    }
    // The launch itself never touches the banners.
    EXPECT_EQ(fakeHost.count("showBannerAd"), 0);
    EXPECT_EQ(fakeHost.count("hideBannerAppLovin"), 0);
}

// The two middle rows sit on either side of the limit, 0 ms and 1 ms from now. The outer rows are
// an hour past and 90 seconds ahead.
INSTANTIATE_TEST_SUITE_P(Launch, SuspensionAtLaunchTest,
                         ::testing::Values(SuspensionCase{"passed_long_ago", -3600000, true},
                                           SuspensionCase{"ends_right_now", 0, true},
                                           SuspensionCase{"one_ms_ahead", 1, false},
                                           SuspensionCase{"still_ahead", 90000, false}),
                         apptest::NameOfCase{});

// Each row breaks one of the conditions for the restore and leaves the other two met, so a check
// that was dropped would fail its own row.
struct IgnoredSuspensionCase {
    const char* what;
    bool admobEnabled;
    const char* seconds;
    const char* end;
    friend void PrintTo(const IgnoredSuspensionCase& c, std::ostream* os) { *os << c.what; }
};

class IgnoredSuspensionTest : public AppTest, public ::testing::WithParamInterface<IgnoredSuspensionCase> {};

// The restore acts only with both values non-zero and AdMob disabled; otherwise nothing changes.
TEST_P(IgnoredSuspensionTest, LeavesTheStoredValuesAlone) {
    const IgnoredSuspensionCase c = GetParam();
    boot();
    seedStore([&](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setBool("isAdmobEnable", c.admobEnabled);
        s.setString("nextAdmobSeconds", c.seconds);
        s.setString("nextAdmobTime", c.end);
    });
    launch();
    EXPECT_FALSE(isAdmobTimerStart);
    EXPECT_EQ(isAdmobEnable, c.admobEnabled);
    // In the first two rows the end is 1, a time long past. Had the restore acted, it would have
    // put "0" in place of the stored texts, so finding them unchanged shows that it did not.
    EXPECT_EQ(storeFile().getBool("isAdmobEnable"), c.admobEnabled);
    EXPECT_EQ(storeFile().getString("nextAdmobSeconds"), c.seconds);
    EXPECT_EQ(storeFile().getString("nextAdmobTime"), c.end);
}

INSTANTIATE_TEST_SUITE_P(Launch, IgnoredSuspensionTest,
                         ::testing::Values(IgnoredSuspensionCase{"admob_enabled", true, "180000", "1"},
                                           IgnoredSuspensionCase{"no_length", false, "0", "1"},
                                           IgnoredSuspensionCase{"no_end", false, "180000", ""}),
                         apptest::NameOfCase{});

// Text that is not a number and a value of the wrong type both come out as 0. With zeros the
// restore does not act, so AdMob stays disabled as stored and no timer starts.
TEST_F(AppTest, UnreadableSuspensionTextsReadAsNoSuspension) {
    boot();
    seedStore([](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setBool("isAdmobEnable", false);
        s.setString("nextAdmobSeconds", "soon");
        s.setInt("nextAdmobTime", 123456);  // wrong type: reads as absent
    });
    launch();
    EXPECT_EQ(nextAdmobSeconds, 0);
    EXPECT_EQ(nextAdmobTime, 0);
    EXPECT_FALSE(isAdmobTimerStart);
    EXPECT_FALSE(isAdmobEnable);
}

struct FrameCase {
    const char* what;
    eng::Size frame;
    eng::Size design;
    // Expected I5_Height: 44 for the portrait and square frames, 0 for landscape.
    int32_t i5;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.what; }
};

class FrameTest : public AppTest, public ::testing::WithParamInterface<FrameCase> {};

// The frame size is recorded as it is, while the design space takes one of two fixed sizes: 1024
// by 768 when the frame is wider than high, otherwise 768 by 1024.
TEST_P(FrameTest, DesignSpaceFollowsTheFramesOrientation) {
    const FrameCase c = GetParam();
    // The frame must be given before the launch, which reads it to choose the design space.
    boot(c.frame);
    launch();
    eng::Director& d = eng::Director::instance();
    EXPECT_EQ(CurscreenSize, c.frame);
    EXPECT_FLOAT_EQ(Win_SizeX, c.frame.width);
    EXPECT_FLOAT_EQ(Win_SizeY, c.frame.height);
    EXPECT_EQ(d.getWinSize(), c.design);
    EXPECT_EQ(I5_Height, c.i5);
    EXPECT_TRUE(isIphone5);
    // After the launch the helpers hand back design values unchanged, on every frame.
    EXPECT_FLOAT_EQ(DesignScaleX(384.f), 384.f);
    EXPECT_FLOAT_EQ(DesignScaleY(512.f), 512.f);
    EXPECT_FLOAT_EQ(UniformDesignScale(), 1.f);
    EXPECT_EQ(TiaraPosition, eng::Vec2(360.f, 963.f));
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(sceneClass(), "SplashScreen");
}

// The square row settles the tie: equal sides get the portrait design space. The phone and tablet
// rows show that the aspect ratio does not change the result.
INSTANTIATE_TEST_SUITE_P(Launch, FrameTest,
                         ::testing::Values(FrameCase{"phone", {1080.f, 2340.f}, {768.f, 1024.f}, 44},
                                           FrameCase{"tablet", {1536.f, 2048.f}, {768.f, 1024.f}, 44},
                                           FrameCase{"square", {800.f, 800.f}, {768.f, 1024.f}, 44},
                                           FrameCase{"landscape", {2340.f, 1080.f}, {1024.f, 768.f}, 0}),
                         apptest::NameOfCase{});

// Checks all 30 slots of both arrays, so a stray extra item fails as well as a missing one. Slots
// 1 and 6 are on in both, and slots 2 and 3 in the makeup array alone.
TEST_F(AppTest, LaunchSetsTheCharactersStartingLook) {
    bootAndLaunch();
    for (int i = 0; i < 30; ++i) {
        const bool makeup = i == 1 || i == 2 || i == 3 || i == 6;
        const bool dressup = i == 1 || i == 6;
        EXPECT_EQ(WhichMakeupApplyItem[static_cast<size_t>(i)], makeup ? 1 : 0) << i;
        EXPECT_EQ(DressupItemApply[static_cast<size_t>(i)], dressup ? 1 : 0) << i;
    }
}

class AppLaunchWithoutView : public apptest::FreshProcess {};

TEST_F(AppLaunchWithoutView, MakesItsOwnViewAndSurface) {
    // The fresh process has no view and an in-memory store.
    {
        AppDelegate app;
        const eng::SurfaceAttributes a = app.surfaceAttributes();
        EXPECT_EQ(a.red, 8);
        EXPECT_EQ(a.green, 8);
        EXPECT_EQ(a.blue, 8);
        EXPECT_EQ(a.alpha, 8);
        EXPECT_EQ(a.depth, 24);
        EXPECT_EQ(a.stencil, 8);
        EXPECT_EQ(a.multisamples, 0);
        ASSERT_FALSE(eng::Director::instance().hasView());
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        eng::Director& d = eng::Director::instance();
        EXPECT_TRUE(d.hasView());
        EXPECT_EQ(d.viewName(), "Velvetora");
        EXPECT_EQ(d.getFrameSize(), eng::Size(768.f, 1024.f));
        EXPECT_EQ(CurscreenSize, eng::Size(0.f, 0.f));  // read before there was a view
        EXPECT_FLOAT_EQ(Win_SizeX, 768.f);
        EXPECT_EQ(I5_Height, 44);
        EXPECT_TRUE(eng::store().getBool("isGameLaunchFirstTime1"));
        EXPECT_FALSE(eng::audio().isEnded());
    }
    EXPECT_TRUE(eng::audio().isEnded());  // the delegate's end shut the audio down
    eng::Engine::current().reset();
}

// ---- damaged stores ----------------------------------------------------------------------------

TEST_F(AppTest, WrongTypesUnderKnownKeysReadAsAbsent) {
    boot();
    seedStore([](eng::KeyValueStore& s) {
        s.setBool("isGameLaunchFirstTime1", true);
        s.setString("isMusicOn", "true");
        s.setInt("isSoundOn", 1);
        s.setDouble("SFXSound", 0.9);
        s.setInt("MusicSound", 1);
        s.setString("SECOND_AFTER_AD", "120");
        s.setFloat("isAdmobEnable", 1.f);
    });
    launch();
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(isSoundOn);
    EXPECT_FLOAT_EQ(SFXSound, 0.f);
    EXPECT_FLOAT_EQ(MusicSound, 0.f);
    EXPECT_FALSE(isAdmobEnable);
    EXPECT_EQ(SECOND_AFTER_AD, 60);
    // Rewritten with its own type.
    EXPECT_EQ(storeFile().entries().size(), eng::store().entries().size());
    // The text "120" reads as absent, and so as a gap below one, which the launch replaces with
    // 60. A typed read that finds 60 shows that the entry is now an int.
    EXPECT_EQ(storeFile().getInt("SECOND_AFTER_AD"), 60);
}

// An int under the flag's key reads as absent, so the launch seeds again and the stored settings
// are replaced: music saved as off comes back on.
TEST_F(AppTest, FirstLaunchFlagOfAnotherTypeMeansFirstLaunch) {
    boot();
    seedStore([](eng::KeyValueStore& s) {
        s.setInt("isGameLaunchFirstTime1", 1);
        s.setBool("isMusicOn", false);
    });
    launch();
    EXPECT_TRUE(storeFile().getBool("isGameLaunchFirstTime1"));
    EXPECT_TRUE(isMusicOn);  // seeded again
    EXPECT_FLOAT_EQ(SFXSound, 0.7f);
}

TEST_F(AppTest, CorruptStoreFileMeansFirstLaunch) {
    boot();
    {
        // The block closes the stream, which flushes the text to disk before the store is opened
        // again.
        std::ofstream bad(storePath(), std::ios::binary | std::ios::trunc);
        // The text stops inside an attribute name, before the flag's value, as if a write had been
        // cut short.
        bad << "<store version=\"1\"><entry key=\"isGameLaunchFirstTime1\" type=\"bool\" val";
    }
    // Loads the damaged file in place of the store that boot() set up. It must come before
    // launch(), which reads the first-launch flag.
    eng::openStore(storePath());
    launch();
    EXPECT_TRUE(storeFile().getBool("isGameLaunchFirstTime1"));
    EXPECT_FLOAT_EQ(MusicSound, 0.1f);
    EXPECT_TRUE(isAdmobEnable);
    // The damaged file was kept aside, not overwritten.
    bool keptAside = false;
    // Only the marker within the file name is checked, so the rest of the name may vary.
    for (const auto& entry : std::filesystem::directory_iterator(h().dataDir()))
        keptAside |= entry.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_TRUE(keptAside);
}

TEST_F(AppTest, MissingStoreFileMeansFirstLaunch) {
    boot();
    // boot() alone must not create the file, so its existence afterwards is the work of the
    // launch.
    ASSERT_FALSE(std::filesystem::exists(storePath()));
    launch();
    EXPECT_TRUE(std::filesystem::exists(storePath()));
    EXPECT_TRUE(storeFile().getBool("isGameLaunchFirstTime1"));
}

}  // namespace
