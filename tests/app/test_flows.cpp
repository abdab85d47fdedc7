// Whole flows played by the real executable from launch, checked in the trace it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/app_runner.h"

namespace apptest {
namespace {

// The tour's scripts (apps/tours/NAME.script) one after the other, as one script.
std::string tour(std::initializer_list<const char*> scripts) {
    std::string out;
    for (const char* name : scripts) {
        std::ifstream in(std::string(VELVETORA_SOURCE_DIR) + "/apps/tours/" + name + ".script");
        std::stringstream s;
        s << in.rdbuf();
        out += s.str() + "\n";
    }
    return out;
}

std::vector<testjson::Value> eventsOf(const std::vector<testjson::Value>& trace, const std::string& ev) {
    std::vector<testjson::Value> out;
    for (const auto& e : trace)
        if (e["ev"].text == ev) out.push_back(e);
    return out;
}

// The scenes in the order they started, with their times.
std::vector<std::pair<std::string, double>> scenes(const std::vector<testjson::Value>& trace) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& e : eventsOf(trace, "scene")) out.emplace_back(e["name"].text, e["t"].number);
    return out;
}

std::vector<std::string> names(const std::vector<std::pair<std::string, double>>& s) {
    std::vector<std::string> out;
    for (const auto& [name, t] : s) out.push_back(name);
    return out;
}

// The last n names (all of them when there are fewer).
std::vector<std::string> lastOf(const std::vector<std::string>& names, size_t n) {
    return {names.end() - static_cast<long>(std::min(n, names.size())), names.end()};
}

size_t countHostCalls(const std::vector<testjson::Value>& trace, const std::string& method) {
    size_t n = 0;
    for (const auto& e : eventsOf(trace, "host"))
        if (e["method"].text == method) ++n;
    return n;
}

size_t countSounds(const std::vector<testjson::Value>& trace, const std::string& file) {
    size_t n = 0;
    for (const auto& e : eventsOf(trace, "sound"))
        if (e["file"].text == file) ++n;
    return n;
}

TEST_F(AppRunTest, LaunchMainPlayLevelMapHomeMain) {
    const auto r = runScript(
        "wait 9.5\n"
        "tapnode HS_Play-Button.png\n"
        "wait 6.5\n"
        "tapnode ls_home.png\n"
        "wait 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = scenes(t);
    ASSERT_EQ(names(s), (std::vector<std::string>{"SplashScreen", "MainScreen", "LoadingScreen", "LevelScreen",
                                                  "MainScreen"}));
    EXPECT_DOUBLE_EQ(s[1].second, 6.0);
    // Play: the loading scene 1.7 s after the press, the map 2 s later (no ad on the way from the
    // menu); home: the menu 0.3 s after the press.
    EXPECT_NEAR(s[2].second - 9.5, 1.7, 0.05);
    EXPECT_NEAR(s[3].second - s[2].second, 2.0, 0.02);
    EXPECT_NEAR(s[4].second - (s[3].second + 2.8), 0.3, 0.1);

    EXPECT_EQ(countHostCalls(t, "IntAllAds"), 1u);
    EXPECT_EQ(countHostCalls(t, "LoadAllAds"), 1u);
    for (const char* ad : {"showinterstitialAd", "displayAppLovinFullAd", "ShowFullUnityAds"})
        EXPECT_EQ(countHostCalls(t, ad), 0u) << ad;
    // The tune starts once and plays on across the scenes.
    const auto music = events(t, "music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]["file"].text, "MAIN SCREEN.mp3");
    EXPECT_TRUE(music[0]["loop"].boolean);
    // Each of the seven level markers sparkles in with its sound.
    EXPECT_EQ(countSounds(t, "Object sparkle 2.mp3"), 7u);
}

TEST_F(AppRunTest, LevelOneFromLaunchThroughBedtimeAndTeethToTheMap) {
    // The tour's scripts: the front end, then bedtime, teeth brushing and home.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"LevelScreen", "SleepingView", "TeethView", "LoadingScreen", "LevelScreen"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);

    // The way home from an activity asks for an interstitial, since one is due: the first
    // provider of the rotation, once, after teeth brushing.
    const long teeth = find(t, "scene", "name", "TeethView");
    ASSERT_GE(teeth, 0);
    const long ad = find(t, "host", "method", "showinterstitialAd", static_cast<size_t>(teeth));
    EXPECT_GE(ad, 0);
    EXPECT_EQ(countHostCalls(t, "showinterstitialAd"), 1u);
    EXPECT_EQ(countHostCalls(t, "displayAppLovinFullAd"), 0u);
    // Bedtime rings and greets; teeth brushing rubs.
    EXPECT_GE(countSounds(t, "alarm sound.mp3"), 1u);
    EXPECT_EQ(countSounds(t, "Goodmorning.mp3"), 1u);
    EXPECT_GE(countSounds(t, "brush_rub.mp3"), 1u);
}

TEST_F(AppRunTest, LevelFourTourRunsTheGymToTheMap) {
    // The tour's scripts up to the gym, then the gym: won, lost and replayed, won, won, home.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth", "50-gym"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"LevelScreen",        "GymGirlRunningView", "GymGirlRunningView",
                                        "GymGirlRunningView", "GymGirlRunningView", "LoadingScreen",
                                        "LevelScreen"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);
    // Three wins, one loss; the rate button opened the store page once.
    EXPECT_EQ(countSounds(t, "particle 2.mp3"), 3u + 1u);  // the teeth's reward, then the gym's wins
    EXPECT_EQ(eventsOf(t, "link").size(), 1u);
    EXPECT_GE(countSounds(t, "timer_1.mp3"), 60u);
}

TEST_F(AppRunTest, LevelFiveThroughTwoHairStylesToTheMap) {
    // The tour's scripts up to the level map, then the hair tour.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth", "60-hair"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"LevelScreen",          "Hair_style_selection", "Hair_style_view",
                                        "Hair_style_selection", "Hair_style_view",      "Hair_style_selection",
                                        "LoadingScreen",        "LevelScreen"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);
    // Both styles were finished: the completion burst's sound once each.
    const long chooser = find(t, "scene", "name", "Hair_style_selection");
    ASSERT_GE(chooser, 0);
    size_t rewards = 0;
    for (size_t i = static_cast<size_t>(chooser); i < t.size(); ++i)
        if (t[i]["ev"].text == "sound" && t[i]["file"].text == "particle 2.mp3") ++rewards;
    EXPECT_EQ(rewards, 2u);
    EXPECT_GE(countSounds(t, "comb.mp3"), 10u);
    EXPECT_GE(countSounds(t, "spray single.mp3"), 2u);
}

TEST_F(AppRunTest, LevelThreeTourFromTheMapThroughMakeUpBackToTheMap) {
    // The make-up tour goes on from the map that the level 1 tour leaves, and leaves it taking taps.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth", "40-makeup"}) +
                             "tapnode levelselect_3.png\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"TeethView", "LoadingScreen", "LevelScreen", "MakeUpView",
                                        "LoadingScreen", "LevelScreen", "MakeUpView"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);
    // Both spots sprayed away in eight bursts each, and the reward once, for the eighth category.
    EXPECT_EQ(countSounds(t, "spray single.mp3"), 16u);
    EXPECT_GE(countSounds(t, "towel rub.mp3"), 1u);
    const long makeUp = find(t, "scene", "name", "MakeUpView");
    ASSERT_GE(makeUp, 0);
    EXPECT_GE(find(t, "sound", "file", "particle 2.mp3", static_cast<size_t>(makeUp)), 0);
}

TEST_F(AppRunTest, LevelSixFromTheMapThroughTheWholeColdDrinkBackToTheMap) {
    // The tour's scripts up to the map after teeth brushing, then the cold drink and home.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth", "70-colddrink"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"LevelScreen", "ColdDrinksView", "LoadingScreen", "LevelScreen"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);
    // Every station by its sound: the cap, the gas, the freezer, the decoration, the drink taken
    // in two presses, and one cheer at the end.
    EXPECT_EQ(countSounds(t, "SodaBottol.mp3"), 1u);
    EXPECT_EQ(countSounds(t, "sodaGas.mp3"), 1u);
    EXPECT_EQ(countSounds(t, "add_water.mp3"), 3u);
    EXPECT_EQ(countSounds(t, "fridge_Door.mp3"), 2u);
    EXPECT_EQ(countSounds(t, "machine.mp3"), 1u);
    EXPECT_GE(countSounds(t, "Sparkle68.mp3"), 4u);
    EXPECT_EQ(countSounds(t, "drink.mp3"), 2u);
    EXPECT_EQ(countSounds(t, "cheer.mp3"), 1u);
}

TEST_F(AppRunTest, LevelTwoFromLaunchThroughTheWholeSpaToTheMap) {
    // The tour's scripts: the front end, level 1, then the whole spa and home.
    const auto r = runScript(tour({"10-front-end", "20-bedtime-teeth", "30-spa"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const auto s = names(scenes(t));
    const std::vector<std::string> tail{"LevelScreen", "SpaView", "LoadingScreen", "LevelScreen"};
    EXPECT_EQ(lastOf(s, tail.size()), tail);

    // Everything from the spa's start to its end, in order: each page's tools, the 24 plucks in
    // the popup (and the touch that opened it), the juice, the drink and the one reward.
    const long spa = find(t, "scene", "name", "SpaView");
    ASSERT_GE(spa, 0);
    std::vector<std::string> spaSounds;
    for (size_t i = static_cast<size_t>(spa); i < t.size(); ++i)
        if (t[i]["ev"].text == "sound") spaSounds.push_back(t[i]["file"].text);
    const auto count = [&](const std::string& f) { return std::count(spaSounds.begin(), spaSounds.end(), f); };
    EXPECT_EQ(count("eyebrow hair pick.mp3"), 25);
    EXPECT_EQ(count("pop up Window open.mp3"), 2);
    EXPECT_EQ(count("pop up Window close.mp3"), 2);
    EXPECT_EQ(count("drink_ready_shake.mp3"), 1);
    EXPECT_EQ(count("particle 2.mp3"), 1);
    const std::vector<std::string> order{"Panel Entry.mp3", "comb.mp3", "soap rub.mp3", "Shower.mp3", "towel rub.mp3",
                                         "pimple remove.mp3", "eyebrow hair pick.mp3", "pop up Window open.mp3",
                                         "dark circle Remove.mp3", "Mask Spread.mp3", "put sound.mp3", "Shower.mp3",
                                         "towel rub.mp3", "tape apply.mp3", "spa_dark circle tape release.mp3",
                                         "spa_steam machine.mp3", "towel rub.mp3", "Powder sponge.mp3",
                                         "pop up Window open.mp3", "put sound.mp3", "pop up Window close.mp3",
                                         "drink_ready_shake.mp3", "particle 2.mp3", "bubble pop.mp3"};
    auto it = spaSounds.begin();
    for (const std::string& want : order) {
        it = std::find(it, spaSounds.end(), want);
        ASSERT_NE(it, spaSounds.end()) << want << " missing or out of order";
        ++it;
    }
    // Home asks for the next interstitial of the rotation, the spa having lasted over a minute.
    EXPECT_GE(find(t, "host", "method", "displayAppLovinFullAd", static_cast<size_t>(spa)), 0);
}

}  // namespace
}  // namespace apptest
