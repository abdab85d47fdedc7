// NativeBridge: store wrappers, the date number, the suspension timer, the sound switches and the
// host activity's non-ad calls.
#include <cmath>
#include <limits>

#include "game/app/globals.h"
#include "game/bridge/NativeBridge.h"
#include "tests/game/app_fixture.h"

namespace {

using apptest::AppTest;

// Milliseconds of a UTC calendar moment.
int64_t utcMs(int year, int month, int day, int hour, int minute) {
    // Value-initialising zeroes the fields left unset, the seconds among them. tm_year counts from
    // 1900 and tm_mon from 0, so 1 January 2027 becomes tm_year 127, tm_mon 0, tm_mday 1.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // timegm reads the fields as UTC whatever zone is in force, which mktime would not. The cast
    // comes before the multiplication so that the product is computed in 64 bits. Moments before
    // 1970 come out negative: 23:59 on 31 December 1969 gives -60000.
    return static_cast<int64_t>(::timegm(&t)) * 1000;
}

// A moment in UTC paired with the calendar date a clock in `tz` shows then. The zones are POSIX TZ
// strings, whose sign runs opposite to the usual one: "CET-1" is an hour ahead of UTC, "EST5" five
// hours behind.
struct DateCase {
    const char* what;
    const char* tz;
    int64_t ms;
    int day, month, year;  // the local date the zone has at that moment
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // struct's raw bytes when a check fails.
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.what; }
};

class DateTest : public AppTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateTest, IsTheLocalDateAsDayMonthYear) {
    const DateCase c = GetParam();
    // The clock is fixed by boot and the zone is set afterwards, so getDate() has to work with the
    // zone in force at the call.
    boot(apptest::kPhoneFrame, c.ms);
    apptest::useTimeZone(c.tz);
    // Day, month and year sit side by side in decimal: 31 December 2026 is 31000000 + 120000 +
    // 2026 = 31122026. Such numbers can be compared for equality but do not sort by date, as the
    // day leads.
    EXPECT_EQ(NativeBridge::getInstance()->getDate(), c.day * 1000000 + c.month * 10000 + c.year);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, DateTest,
    ::testing::Values(DateCase{"new_year_2027", "UTC0", utcMs(2027, 1, 1, 12, 0), 1, 1, 2027},
                      DateCase{"new_years_eve_2026", "UTC0", utcMs(2026, 12, 31, 12, 0), 31, 12, 2026},
                      DateCase{"twentieth_december", "UTC0", utcMs(2026, 12, 20, 0, 0), 20, 12, 2026},
                      // 23:30 UTC on 31 December is already 1 January an hour east of Greenwich...
                      DateCase{"east_of_utc", "CET-1", utcMs(2026, 12, 31, 23, 30), 1, 1, 2027},
                      // ... and 00:30 UTC on 1 January still 31 December five hours west.
                      DateCase{"west_of_utc", "EST5", utcMs(2027, 1, 1, 0, 30), 31, 12, 2026},
                      DateCase{"leap_day", "UTC0", utcMs(2028, 2, 29, 8, 0), 29, 2, 2028},
                      DateCase{"before_1970", "UTC0", utcMs(1969, 12, 31, 23, 59) + 59999, 31, 12, 1969},
                      // Beyond a 32-bit time_t's range (January 2038 and December 1901, as on 32-bit
                      // phones), as milliseconds since 1970 UTC.
                      DateCase{"leap_day_2040", "UTC0", 2214115200000, 29, 2, 2040},          // 08:00 UTC
                      DateCase{"east_after_2038", "CET-1", 2240609400000, 1, 1, 2041},        // 31 Dec 2040 23:30 UTC
                      DateCase{"no_leap_day_in_2100", "CET-1", 4107538800000, 1, 3, 2100},    // 28 Feb 2100 23:00 UTC
                      DateCase{"west_before_1901", "EST5", -2208981600000, 31, 12, 1899}),    // 1 Jan 1900 02:00 UTC
    apptest::NameOfCase{});

// Written-out numbers check the layout independently of the formula used above. A one-digit day
// has no leading zero, hence seven digits, and going back 86400 seconds changes day, month and
// year together.
TEST_F(AppTest, DateNumbersHaveTheDocumentedDigits) {
    boot(apptest::kPhoneFrame, utcMs(2027, 1, 1, 9, 0));
    EXPECT_EQ(NativeBridge::getInstance()->getDate(), 1012027);
    h().moveWallClock(-86400.0);
    EXPECT_EQ(NativeBridge::getInstance()->getDate(), 31122026);
}

TEST_F(AppTest, CurrentTimeIsTheEnginesWallClock) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    EXPECT_EQ(b->getCurrentTime(), nowMs());
    h().advance(1.0);
    // Moves the wall clock without running frames, so a time summed up from frame lengths would
    // now be 30 seconds behind.
    h().moveWallClock(30.0);
    EXPECT_EQ(b->getCurrentTime(), nowMs());
    EXPECT_EQ(nowSeconds(), static_cast<int32_t>(nowMs() / 1000));
}

TEST_F(AppTest, SpinTimerStoresItsLengthAndEndAsDecimalText) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    const int64_t start = nowMs();
    // The length is given in hours: 0.05 * 3600 * 1000 = 180000. Despite its name,
    // nextAdmobSeconds holds milliseconds, as does the end time, which is start plus length.
    b->startSpinTimer(0.05f);
    EXPECT_TRUE(isAdmobTimerStart);
    EXPECT_EQ(nextAdmobSeconds, 180000);
    EXPECT_EQ(nextAdmobTime, start + 180000);
    EXPECT_EQ(storeFile().getString("nextAdmobSeconds"), "180000");
    EXPECT_EQ(storeFile().getString("nextAdmobTime"), std::to_string(start + 180000));

    // Stopping writes "0" under both keys rather than leaving the old texts, so a later read of
    // the store does not find the earlier suspension.
    b->stopSpinTimer();
    EXPECT_FALSE(isAdmobTimerStart);
    EXPECT_EQ(nextAdmobSeconds, 0);
    EXPECT_EQ(nextAdmobTime, 0);
    EXPECT_EQ(storeFile().getString("nextAdmobSeconds"), "0");
    EXPECT_EQ(storeFile().getString("nextAdmobTime"), "0");
}

TEST_F(AppTest, SpinTimerOfNonsenseLengthSuspendsForNoTime) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    // NaN is false in any ordered comparison, so a plain `hours <= 0` test would let it through;
    // it must end up as zero length like the negative values. The end time is then the present
    // moment, not 0 as after stopSpinTimer().
    for (float hours : {std::nanf(""), -1.f, 0.f, -std::numeric_limits<float>::infinity()}) {
        b->startSpinTimer(hours);
        EXPECT_EQ(nextAdmobSeconds, 0) << hours;
        EXPECT_EQ(nextAdmobTime, nowMs()) << hours;
        EXPECT_EQ(storeFile().getString("nextAdmobSeconds"), "0") << hours;
    }
    // Absurdly long lengths are cut so that the end time still fits.
    b->startSpinTimer(std::numeric_limits<float>::infinity());
    // 2^40 ms is roughly 35 years, so the cut still leaves a very long suspension. An end time
    // later than now shows that adding the length did not wrap round to a negative number.
    EXPECT_GT(nextAdmobSeconds, int64_t{1} << 40);
    EXPECT_GT(nextAdmobTime, nowMs());
}

// The player's two switches, independent of each other; the instantiation below runs all four
// combinations.
struct SoundCase {
    bool musicOn, soundOn;
    friend void PrintTo(const SoundCase& c, std::ostream* os) {
        *os << "music " << (c.musicOn ? "on" : "off") << ", sound " << (c.soundOn ? "on" : "off");
    }
};

class SoundTest : public AppTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundTest, SoundOnRestoresOnlyTheSwitchedOnVolumes) {
    const SoundCase c = GetParam();
    boot();
    isMusicOn = c.musicOn;
    isSoundOn = c.soundOn;
    // The two volumes differ from each other, so mixing them up would show, and from the 0.5 set
    // below, so a call that changed nothing would show too.
    MusicSound = 0.25f;
    SFXSound = 0.75f;
    NativeBridge* b = NativeBridge::getInstance();
    eng::audio().setBackgroundMusicVolume(0.5f);
    eng::audio().setEffectsVolume(0.5f);
    b->SoundOff();
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), 0.f);
    b->SoundOn();
    // A switched-off channel stays at the 0 SoundOff() left. With music off and sound on, the
    // result is music 0 and effects 0.75.
    EXPECT_FLOAT_EQ(eng::audio().backgroundMusicVolume(), c.musicOn ? MusicSound : 0.f);
    EXPECT_FLOAT_EQ(eng::audio().effectsVolume(), c.soundOn ? SFXSound : 0.f);
}

INSTANTIATE_TEST_SUITE_P(Audio, SoundTest,
                         ::testing::Values(SoundCase{true, true}, SoundCase{false, true}, SoundCase{true, false},
                                           SoundCase{false, false}));

TEST_F(AppTest, StoreWrappersFlushEveryWrite) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    b->SetStoredInt("AdCounter", -42);
    b->SetStoredBool("IsRivewDone", true);
    b->SetStoredFloat("AdScale", 0.5f);
    // Taken by value after the three writes, so it does not follow later ones; the checks further
    // down call storeFile() again for that reason.
    const eng::KeyValueStore file = storeFile();
    EXPECT_EQ(file.getInt("AdCounter"), -42);
    EXPECT_TRUE(file.getBool("IsRivewDone"));
    EXPECT_FLOAT_EQ(file.getFloat("AdScale"), 0.5f);
    EXPECT_EQ(b->GetStoredInt("AdCounter"), -42);
    // Absent, and present with another type, read alike.
    EXPECT_EQ(b->GetStoredInt("PrvDate"), 0);
    // -42 converted to bool would be true, and true converted to float would be 1, so false and 0
    // here show that a value of another type counts as absent instead of being converted.
    EXPECT_FALSE(b->GetStoredBool("AdCounter"));
    EXPECT_FLOAT_EQ(b->GetStoredFloat("IsRivewDone"), 0.f);
    EXPECT_EQ(b->GetStoredInt("AdScale"), 0);

    // One write per change, before the call returns; the value a key holds already writes nothing,
    // and the same key with another type is a change.
    const uint64_t writes = eng::store().fileWrites();
    // Three setters, three writes: neither boot() nor the reads above added to the count.
    EXPECT_EQ(writes, 3u);
    b->SetStoredInt("AdCounter", -42);
    b->SetStoredBool("IsRivewDone", true);
    b->SetStoredFloat("AdScale", 0.5f);
    EXPECT_EQ(eng::store().fileWrites(), writes);
    // The key held the float 0.5 until now. Reading back with a default of -1 tells a stored 0
    // from a missing key.
    b->SetStoredInt("AdScale", 0);
    EXPECT_EQ(eng::store().fileWrites(), writes + 1);
    EXPECT_EQ(storeFile().getInt("AdScale", -1), 0);
    // The number is 0 before and after; only the type changes from int to float, and that alone
    // must cost a write.
    b->SetStoredFloat("AdScale", 0.f);
    EXPECT_EQ(eng::store().fileWrites(), writes + 2);
    EXPECT_FLOAT_EQ(storeFile().getFloat("AdScale", -1.f), 0.f);
}

TEST_F(AppTest, InternetQueryIsTrueOnlyWhenTheHostSaysTrue) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool expected;
    };
    // The set-ups act on one host and are not undone in between, so a case starts from what the
    // previous one left. Reordering them can change what they test.
    const std::vector<Case> cases = {
        {"online", [&] { fakeHost.setOnline(true); }, true},
        {"offline", [&] { fakeHost.setOnline(false); }, false},
        {"answers a number", [&] { fakeHost.offer("NetworkisConnected", "()Z", [](const auto&) { return host::Value{int32_t{1}}; }); }, false},
        {"wrong signature", [&] { fakeHost.withdraw("NetworkisConnected"); fakeHost.offer("NetworkisConnected", "()I"); }, false},
        {"missing", [&] { fakeHost.withdraw("NetworkisConnected"); }, false},
    };
    for (const Case& c : cases) {
        c.setUp();
        // With the record emptied, exactly one call must follow, even where the method is missing
        // or has the wrong signature. The bridge therefore asks anew at each query and does not
        // reuse an earlier answer.
        fakeHost.clearCalls();
        EXPECT_EQ(b->isInternetConnected(), c.expected) << c.what;
        ASSERT_EQ(fakeHost.calls().size(), 1u) << c.what;
        EXPECT_EQ(fakeHost.calls()[0].name, "NetworkisConnected");
        EXPECT_EQ(fakeHost.calls()[0].signature, "()Z");
    }
}

TEST_F(AppTest, QuitAndShareReachTheHostWithTheirArguments) {
    boot();
    NativeBridge* b = NativeBridge::getInstance();
    b->QuitGame();
    b->openShareGameLink("https://store.example.com/x");
    ASSERT_EQ(fakeHost.calls().size(), 2u);
    EXPECT_EQ(fakeHost.calls()[0].name, "QuitGame");
    // JNI notation: one int in, void out. QuitGame() takes no argument itself, so the 0 checked
    // below is supplied by the bridge.
    EXPECT_EQ(fakeHost.calls()[0].signature, "(I)V");
    ASSERT_EQ(fakeHost.calls()[0].args.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(fakeHost.calls()[0].args[0]), 0);
    EXPECT_EQ(fakeHost.calls()[1].name, "ShareGameLink");
    EXPECT_EQ(fakeHost.calls()[1].signature, "(Ljava/lang/String;)V");
    ASSERT_EQ(fakeHost.calls()[1].args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(fakeHost.calls()[1].args[0]), "https://store.example.com/x");

    // Without the methods nothing happens, and nothing breaks.
    fakeHost.withdraw("QuitGame");
    fakeHost.withdraw("ShareGameLink");
    // With no activity set, the calls have no host to go to, so the record stays at the two made
    // above.
    host::setActivity(nullptr);
    b->QuitGame();
    b->openShareGameLink("");
    EXPECT_EQ(fakeHost.calls().size(), 2u);
}

TEST_F(AppTest, BridgeIsOneObjectOutsideEveryScene) {
    bootAndLaunch();
    NativeBridge* b = NativeBridge::getInstance();
    EXPECT_EQ(b, NativeBridge::getInstance());
    // An object in the pool could be released when a frame drains it, and one with a parent could
    // go when its scene does. Being in neither keeps the pointer valid, which the className() call
    // after seven seconds of frames relies on.
    EXPECT_FALSE(eng::pool().contains(b));
    EXPECT_EQ(b->getParent(), nullptr);
    h().advance(7.0);  // frames drain the pool, scenes change
    EXPECT_EQ(b, NativeBridge::getInstance());
    EXPECT_EQ(b->className(), "NativeBridge");
}

}  // namespace
