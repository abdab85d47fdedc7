// The built-in monkey: it plays every level the map offers, its record replays the run exactly,
// and a broken scene is caught with the seed, the event and the script that leads there.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "apps/velvetora/app.h"
#include "engine/action.h"
#include "engine/events.h"
#include "engine/sprite.h"
#include "game/scenes/LevelScreen.h"
#include "tests/app/app_runner.h"

using apptest::AppRunTest;

namespace {

// Plays the game with the monkey and checks both ways a run can end. The clean run goes through
// the executable; its recorded script is then fed back in a second run, and the two traces must be
// byte for byte the same. The broken runs call app::run inside the test's own process, because a
// level override set here would not reach a separate executable. Such a run shares the override
// and the event dispatcher with the tests after it, so both have to be restored.
constexpr const char* kClock = "1766400000000";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AppRunTest, MonkeyPlaysEveryLevelTheMapOffersAndItsRecordReplaysTheRun) {
    const auto r = run({"--headless", "--monkey", "11", "--events", "3000", "--clock", kClock, "--trace",
                        path("monkey.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "velvetora: monkey seed 11: 3000 events")) << r.out;
    EXPECT_TRUE(has(r.out, "no problem")) << r.out;
    // Headless, it draws twice a second of game time and looks at the frame.
    EXPECT_TRUE(has(r.out, " frames drawn, no corner not a number, none of one colour after the splash")) << r.out;
    for (const char* scene : {"SplashScreen", "MainScreen", "LoadingScreen", "LevelScreen"})
        EXPECT_TRUE(has(r.out, scene)) << scene << "\n" << r.out;
    // Every level the map offers was played.
    std::string offered;
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l)
        if (LevelScreen::isLevelBuilt(l)) offered += (offered.empty() ? "" : " ") + std::to_string(l);
    EXPECT_TRUE(has(r.out, "levels started: " + offered + " (the map offers " + offered + ")")) << r.out;

    // The record is a script: replayed with the clock, seed and host it names, it does the same.
    const std::string record = path("data/monkey-11.script");
    ASSERT_TRUE(std::filesystem::exists(record));
    EXPECT_TRUE(has(read(record), "--clock 1766400000000 --seed 1 --host auto --ignore-quit")) << read(record).substr(0, 200);
    const auto replay = run({"--headless", "--script", record, "--clock", kClock, "--host", "auto", "--ignore-quit",
                             "--trace", path("replay.jsonl"), "--data-dir", path("replay")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const std::string played = read(path("monkey.jsonl")), replayed = read(path("replay.jsonl"));
    EXPECT_GT(played.size(), 10000u);
    EXPECT_TRUE(played == replayed) << "the traces part at byte "
                                    << std::mismatch(played.begin(), played.end(), replayed.begin(), replayed.end()).first -
                                           played.begin();
}

// A level whose scene puts a picture at NaN a moment after it opens.
eng::Scene* brokenLevel() {
    eng::Scene* s = eng::Scene::create();
    eng::Sprite* picture = eng::Sprite::create("LoadingBG.png");
    s->addChild(picture);
    // The delay lets the level open sound, so the fault has to be noticed during play. The
    // captured pointer is good when the call fires, because the picture itself runs the action.
    picture->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([picture] {
        // Only x is broken; y stays 100, which is why the expected message ends in "(nan, 100)".
        picture->setPosition(std::numeric_limits<float>::quiet_NaN(), 100.f);
    })));
    return s;
}

// A level whose scene switches input off a moment after it opens and never leaves.
eng::Scene* stuckLevel() {
    eng::Scene* s = eng::Scene::create();
    eng::Sprite* picture = eng::Sprite::create("LoadingBG.png");
    s->addChild(picture);
    picture->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([] {
        // This dispatcher is shared by the whole process, so input stays off after the run until
        // the test turns it on again.
        eng::eventDispatcher().setEnabled(false);
    })));
    return s;
}

// A level whose picture is skewed by NaN a moment after it opens: its position, scale and
// rotation stay numbers, only what is drawn is not.
eng::Scene* skewedLevel() {
    eng::Scene* s = eng::Scene::create();
    eng::Sprite* picture = eng::Sprite::create("LoadingBG.png");
    picture->setPosition(384.f, 512.f);
    s->addChild(picture);
    picture->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([picture] {
        picture->setSkewX(std::numeric_limits<float>::quiet_NaN());
    })));
    return s;
}

// A level that shows nothing but one colour.
eng::Scene* blankLevel() {
    eng::Scene* s = eng::Scene::create();
    s->addChild(eng::LayerColor::create({40, 40, 40, 255}));
    return s;
}

struct BrokenCase {
    // Becomes the end of the test's name, so it may hold only letters and digits, no blanks.
    std::string what;
    SceneFactory level;
    // A piece of the message expected on stderr; what varies, such as how long input was off, is
    // left out.
    std::string problem;
};

class BrokenLevel : public AppRunTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLevel, IsCaughtWithTheSeedTheEventAndTheScriptThatLeadsThere) {
    LevelScreen::setLevelSceneOverride(1, GetParam().level);
    app::Options o;
    o.headless = true;
    o.monkeySeed = 11;
    o.monkeyEvents = 3000;
    o.clockMs = 1766400000000;
    o.dataDir = dataDir();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int code = app::run(o);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    LevelScreen::setLevelSceneOverride(1, nullptr);
    // Needed after the stuck level, which ends with input off; for the other case it changes
    // nothing.
    eng::eventDispatcher().setEnabled(true);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(has(err, "velvetora: monkey seed 11: problem at event ")) << err;
    EXPECT_TRUE(has(err, GetParam().problem)) << err;
    const std::string record = dataDir() + "/monkey-11.script";
    EXPECT_TRUE(has(err, "the events up to it are in " + record)) << err;
    EXPECT_TRUE(has(err, "velvetora --headless --script " + record + " --clock 1766400000000 --seed 1 --host auto --ignore-quit"))
        << err;
    EXPECT_FALSE(has(out, "no problem"));
    // The record holds the events up to the broken one, each as script lines.
    const std::string text = read(record);
    EXPECT_TRUE(has(text, "\ntap ")) << text.substr(0, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Monkey, BrokenLevel,
    ::testing::Values(
        BrokenCase{"NotANumber", &brokenLevel,
                   "sprite \"LoadingBG.png\" has a position, scale or rotation that is not finite: (nan, 100)"},
        BrokenCase{"InputOffForGood", &stuckLevel, "input has been switched off for "},
        // Found only by drawing: the monkey drew no frame headless.
        BrokenCase{"DrawsNotANumber", &skewedLevel, " corners that are not numbers reached the renderer in "},
        BrokenCase{"DrawsOneColour", &blankLevel, "the frame is all one colour (40, 40, 40, 255) in "}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return i.param.what; });

// In turn: a monkey without --headless, an event count without a monkey, a monkey together with a
// script, a negative seed, and no events at all.
TEST_F(AppRunTest, MonkeyOptionsGoTogether) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--monkey", "1"},
             {"--headless", "--events", "5"},
             {"--headless", "--monkey", "1", "--script", "x.txt"},
             {"--headless", "--monkey", "-1"},
             {"--headless", "--monkey", "1", "--events", "0"}}) {
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
    }
}

}  // namespace
