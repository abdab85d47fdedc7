// The velvetora executable, run headless as a tool would run it: scripts, traces, dumps,
// options and exit codes.
#include <charconv>
#include <cmath>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>

#include "game/app/app_config_file.h"
#include "apps/velvetora/script.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_window.h"
#include "engine/numbers.h"
#include "game/app/config.h"
#include "game/app/globals_dump.h"
#include "tests/app/app_runner.h"

using apptest::AppRunTest;
using testjson::Value;

namespace {

// Runs the built executable and judges it by its exit code, its two output streams and the files
// it leaves in the test's folder. Most tests go through runScript(), which runs a script text and
// leaves a trace; trace() parses that, and events() and find() pick lines from it by event and
// field. A later runScript() replaces the trace, so it has to be read before the next run. The
// data folder outlives a run, so loops that need a fresh start remove it first. Exit code 2 means
// refused before anything ran, 1 means failed on the way.
constexpr const char* kClock = "1766400000000";  // 2025-12-22 10:40 UTC
// The same moment in seconds, the unit of the times the game stores, while --clock takes
// milliseconds.
constexpr int64_t kClockSeconds = 1766400000;

// Finds the part anywhere in the text, also in the middle of a line; where the position matters,
// lineStartsWith is used.
bool hasLine(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Some line of the text starts with the prefix ("FILE:LINE: message").
bool lineStartsWith(const std::string& text, const std::string& prefix) {
    // rfind with position 0 can match only at the very start, which covers the first line; later
    // lines are found by the line break before them.
    return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
}

}  // namespace

// ---- the launch timeline ---------------------------------------------------------------------

TEST_F(AppRunTest, WaitSevenShowsSplashThenProvidersOnceThenMainScreen) {
    // Seven seconds reach one second past the change of scene at 6, so a second start of the
    // providers or a third scene would have time to show.
    const auto r = runScript("wait 7\n", {"--clock", kClock});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    ASSERT_FALSE(t.empty());

    const auto scenes = events(t, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"].text, "SplashScreen");
    // Compared as text, so the three decimals are checked along with the value.
    EXPECT_EQ(scenes[0]["t"].text, "0.000");
    EXPECT_EQ(scenes[1]["name"].text, "MainScreen");
    // The tolerance of 0.05 s is three frames of 1/60 s.
    EXPECT_NEAR(scenes[1]["t"].number, 6.0, 0.05);

    const auto hosts = events(t, "host");
    int init = 0, load = 0;
    for (const auto& h : hosts) {
        if (h["method"].text == "IntAllAds") {
            ++init;
            EXPECT_NEAR(h["t"].number, 5.0, 0.05);
            // "()V" is the JNI signature of a method without arguments that returns nothing, hence
            // no "result" below.
            EXPECT_EQ(h["sig"].text, "()V");
            EXPECT_TRUE(h["found"].boolean);
            EXPECT_FALSE(h.has("result"));
        }
        if (h["method"].text == "LoadAllAds") {
            ++load;
            EXPECT_NEAR(h["t"].number, 5.0, 0.05);
        }
    }
    EXPECT_EQ(init, 1);
    EXPECT_EQ(load, 1);
    // find() gives an index into the trace, or -1; the counts above have shown that both calls
    // exist, so this compares their order.
    EXPECT_LT(find(t, "host", "method", "IntAllAds"), find(t, "host", "method", "LoadAllAds"));

    // Every line: "t" with three decimals, "frame" a whole number, both never going back.
    const std::regex threeDecimals("^[0-9]+\\.[0-9]{3}$");
    double lastT = 0;
    double lastFrame = 0;
    for (const auto& e : t) {
        ASSERT_TRUE(e.isObject());
        // Members are kept in the order they were written, so the position of the first three keys
        // can be checked as well.
        EXPECT_EQ(e.members[0].first, "t");
        EXPECT_EQ(e.members[1].first, "frame");
        EXPECT_EQ(e.members[2].first, "ev");
        EXPECT_TRUE(std::regex_match(e["t"].text, threeDecimals)) << e["t"].text;
        // Digits and nothing else: "60.0" or "6e1" would be the same number but fail here.
        EXPECT_EQ(e["frame"].text.find_first_not_of("0123456789"), std::string::npos);
        // Equal values are allowed, since several events can fall in one frame.
        EXPECT_GE(e["t"].number, lastT);
        EXPECT_GE(e["frame"].number, lastFrame);
        lastT = e["t"].number;
        lastFrame = e["frame"].number;
    }
    // The launch counters come from the wall clock given with --clock.
    const long counter = find(t, "store", "key", "AdCounter");
    // find() gives -1 when there is no such line, which must not be used as an index.
    ASSERT_GE(counter, 0);
    EXPECT_EQ(t[counter]["type"].text, "int");
    // One minute before the start: 1766400000 - 60 = 1766399940.
    EXPECT_EQ(t[counter]["value"].text, std::to_string(kClockSeconds - 60));
}

TEST_F(AppRunTest, QuitEndsTheRunAndTheStoreIsOnDisk) {
    // The wait after quit is the trap: were quit passed over, the run would go on far beyond frame
    // 60.
    const auto r = runScript("wait 1\nquit\nwait 100\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    ASSERT_FALSE(t.empty());
    // One second is 60 frames; the last traced event may lie earlier than the last frame, so this
    // is an upper bound.
    EXPECT_LE(t.back()["frame"].number, 60);
    const std::string stored = read(dataDir() + "/UserDefault.xml");
    EXPECT_TRUE(hasLine(stored, "isGameLaunchFirstTime1")) << stored;
}

// The wall clock is --clock + game time + every `clock +S`; the foreground hook reads it.
TEST_F(AppRunTest, ClockMovesOnlyTheWallClock) {
    // The clock moves while the game is in front, and the hook that reads it runs at "foreground",
    // so the stored time has to contain the moved hour and the background spell: 1766403603 in
    // all.
    const auto r = runScript("wait 1\nclock +3600\nbackground\nwait 2\nforeground\ndump d.json\n", {"--clock", kClock});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dump = testjson::parse(read(path("d.json")));
    ASSERT_TRUE(dump);
    // 1 s of frames, then 2 s in the background, then the hour the clock was moved.
    EXPECT_EQ((*dump)["globals"]["OpenAdDisplayTime"].text, std::to_string(kClockSeconds + 1 + 2 + 3600));
    // No frame ran in the background: 60 frames in all.
    const auto t = trace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back()["frame"].number, 60);
}

// "t" is 1/60 for every frame step, in the background too, also for the first frame after the
// return to the foreground; the wall clock follows it.
TEST_F(AppRunTest, TimeCountsEveryStepAcrossABackgroundSpell) {
    const auto r = runScript("wait 1\nbackground\nwait 0.5\nforeground\nwait 0.5\nhost openadCloseAnroid\n",
                             {"--clock", kClock});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    // The host callback at the end of the script marks a moment whose frame and time are both
    // known.
    const long closed = find(t, "callback", "name", "openadCloseAnroid");
    ASSERT_GE(closed, 0);
    EXPECT_EQ(t[closed]["frame"].text, "90");  // 60 + 30 frames; 30 steps in the background ran none
    // 1 s, 0.5 s and 0.5 s are 120 steps of 1/60 s, while the frame count stands at 90: the two
    // part by the 30 steps in the background.
    EXPECT_EQ(t[closed]["t"].text, "2.000");
    // The search starts at the callback, so an earlier write of the same key cannot be taken for
    // the one it causes.
    const long stored = find(t, "store", "key", "OpenAdDisplayTime", closed);
    ASSERT_GE(stored, 0);
    EXPECT_EQ(t[stored]["value"].text, std::to_string(kClockSeconds + 2));
}

// ---- scripts that are not right --------------------------------------------------------------

TEST_F(AppRunTest, BadScriptsExitTwoWithTheirLineBeforeAnythingRuns) {
    // The line counts from 1 and includes blank lines and comments, as an editor shows it.
    struct Case {
        const char* what;
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"unknown command", "wait 1\n# fine\nfly 2 3\n", 3},
        {"too few arguments", "tap 1\n", 1},
        {"too many arguments", "wait 1 2\n", 1},
        {"non-integer N", "wait 0.5\ntapnode HS_share.png 1.5\n", 2},
        {"N of zero", "tapnode HS_share.png 0\n", 1},
        {"nan outside host", "wait nan\n", 1},
        {"infinite coordinate", "tap inf 3\n", 1},
        {"not a number", "drag 1 2 3 4 soon\n", 1},
        {"decimal comma", "wait 0,5\n", 1},
        {"negative wait", "wait -1\n", 1},
        {"clock moved back", "wait 1\nclock -5\n", 2},
        {"unknown key", "key menu\n", 1},
        {"unknown callback", "\n\nhost noSuchCallback\n", 3},
        {"callback argument count", "host bannerAdScaleGet 1\n", 1},
        {"non-integer callback argument", "host bannerAdScaleGet 1.5 137\n", 1},
        {"nan for an integer argument", "host bannerAdScaleGet nan 137\n", 1},
        {"open quote", "tapnode \"HS_share.png\n", 1},
        {"missing file name", "dump\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting without a data folder ties the check for a missing store to this case alone.
        std::filesystem::remove_all(dataDir());
        const auto r = runScript(c.script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(lineStartsWith(r.err, path("script.txt") + ":" + std::to_string(c.line) + ": ")) << r.err;
        // Parsed before anything runs: no store, no trace.
        EXPECT_FALSE(std::filesystem::exists(dataDir() + "/UserDefault.xml"));
        EXPECT_FALSE(std::filesystem::exists(path("trace.jsonl")));
    }
}

TEST_F(AppRunTest, UnreadableScriptExitsTwo) {
    const auto r = run({"--headless", "--script", path("no-such-script.txt")});
    EXPECT_EQ(r.exitCode, 2);
    // There is no line to point at, so just the file's name is looked for.
    EXPECT_TRUE(hasLine(r.err, "no-such-script.txt")) << r.err;
}

TEST_F(AppRunTest, TapNodeFindsTheNthNodeOrFailsAtItsLine) {
    // The splash shows each of its two pictures once.
    const auto ok = runScript("wait 0.5\ntapnode SplashScreen2.png\ntapnode SplashScreen.png 1\n");
    // The number counts from 1 and may be left out, as for the first of the two taps.
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    const auto second = runScript("wait 0.5\ntapnode SplashScreen.png 2\n");
    // The script is well formed, so it starts and fails when the command is reached: exit code 1,
    // where a parse error gives 2.
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(lineStartsWith(second.err, path("script.txt") + ":2: ")) << second.err;
    const auto r = runScript("wait 0.5\ntapnode NoSuchPicture.png\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(lineStartsWith(r.err, path("script.txt") + ":2: ")) << r.err;
}

TEST_F(AppRunTest, TapIfTapsAPictureThatShowsAndPassesOverOneThatDoesNot) {
    // On the main menu: no such picture (nothing happens, the run goes on), then the rate button.
    const auto r = runScript("wait 9.5\ntapif NoSuchPicture.png\ntapif HS_rate_us.png\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The one link comes from the rate button, which shows that the script went on after the
    // picture it could not find.
    EXPECT_EQ(events(trace(), "link").size(), 1u);
}

// ---- trace formatting --------------------------------------------------------------------------

TEST_F(AppRunTest, CallbackNonsenseIsDeliveredAndWrittenAsText) {
    // Numbers that a real host should not send, passed on purpose: the game has to take them
    // without stopping. The last callback is the one that returns something.
    const auto r = runScript(
        "wait 0.1\n"
        "host bannerAdScaleGet 2 nan\n"
        "host bannerAdScaleGet 2 -inf\n"
        "host adViewDidDismissScreen inf\n"
        "host bannerAdScaleGet -7 0.7\n"
        "host admobAdReceive 1e999\n"
        "host ironSourceIdSet\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto callbacks = events(trace(), "callback");
    ASSERT_EQ(callbacks.size(), 6u);
    EXPECT_EQ(callbacks[0]["name"].text, "bannerAdScaleGet");
    EXPECT_EQ(callbacks[0]["args"][0].text, "2");
    // JSON has no number for nan or infinity, so these are written as strings; ordinary arguments
    // stay numbers.
    EXPECT_TRUE(callbacks[0]["args"][1].isString());
    EXPECT_EQ(callbacks[0]["args"][1].text, "nan");
    EXPECT_EQ(callbacks[1]["args"][1].text, "-inf");
    EXPECT_EQ(callbacks[2]["args"][0].text, "inf");
    EXPECT_EQ(callbacks[3]["args"][0].text, "-7");
    EXPECT_EQ(callbacks[3]["args"][1].text, "0.7");  // the float, shortest: not 0.699999988
    EXPECT_EQ(callbacks[4]["args"][0].text, "inf");  // beyond the float range
    // A callback that returns nothing has no "result" key at all, rather than an empty one.
    EXPECT_FALSE(callbacks[0].has("result"));
    ASSERT_TRUE(callbacks[5]["result"].isString());
    // Which key comes back depends on the configuration, so its form is checked here and not its
    // value.
    EXPECT_TRUE(isIronSourceAppKey(callbacks[5]["result"].text));
}

TEST_F(AppRunTest, StoredFloatsAreShortestAndIntegersWhole) {
    const auto r = runScript("wait 0.1\n", {"--clock", kClock});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const long sfx = find(t, "store", "key", "SFXSound");
    ASSERT_GE(sfx, 0);
    EXPECT_EQ(t[sfx]["type"].text, "float");
    EXPECT_EQ(t[sfx]["value"].text, "0.7");
    float back = 0;
    EXPECT_TRUE(eng::parseDecimal(t[sfx]["value"].text, back));
    EXPECT_EQ(back, 0.7f);
    const long first = find(t, "store", "key", "isGameLaunchFirstTime1");
    ASSERT_GE(first, 0);
    EXPECT_TRUE(t[first]["value"].isBool());
    EXPECT_TRUE(t[first]["value"].boolean);
}

// ---- dumps ---------------------------------------------------------------------------------------

namespace {

// Checks one node and then its children down the whole tree. An ASSERT that fails leaves only the
// call it is in, so the siblings of a bad node are still checked; the depth tells where in the
// tree a key was missing.
void expectNode(const Value& n, int depth = 0) {
    ASSERT_TRUE(n.isObject());
    for (const char* key : {"kind", "picture", "tag", "z", "position", "anchor", "size", "box", "scale", "rotation",
                            "opacity", "visible", "actions", "children"})
        ASSERT_TRUE(n.has(key)) << key << " missing at depth " << depth;
    EXPECT_TRUE(n["kind"].isString());
    // Null stands for a node without a picture, and the key must be there even then.
    EXPECT_TRUE(n["picture"].isString() || n["picture"].isNull());
    for (const char* pair : {"position", "anchor", "size", "scale"}) {
        ASSERT_TRUE(n[pair].isArray());
        EXPECT_EQ(n[pair].size(), 2u) << pair;
    }
    ASSERT_TRUE(n["box"].isArray());
    // Four numbers, where the pairs above have two.
    EXPECT_EQ(n["box"].size(), 4u);
    EXPECT_TRUE(n["visible"].isBool());
    EXPECT_TRUE(n["opacity"].isNumber());
    EXPECT_TRUE(n["actions"].isNumber());
    ASSERT_TRUE(n["children"].isArray());
    for (const Value& child : n["children"].items) expectNode(child, depth + 1);
}

}  // namespace

TEST_F(AppRunTest, DumpHoldsEveryGlobalTheStoreAndTheSceneTree) {
    // The first dump is taken at 1 s, during the splash, the second at 7 s, after the main screen
    // has come at 6 s.
    const auto r = runScript("wait 1\ndump splash.json\nwait 6\ndump main.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::string error;
    const auto splash = testjson::parse(read(path("splash.json")), &error);
    ASSERT_TRUE(splash) << error;
    const Value& globals = (*splash)["globals"];
    ASSERT_TRUE(globals.isObject());
    std::set<std::string> names;
    for (const auto& m : globals.members) names.insert(m.first);
    // The names come from the game's own table, linked into this test, so a global added there is
    // expected in the dump without a change here.
    for (const GlobalInfo& g : describeGlobals()) EXPECT_TRUE(names.count(g.name)) << g.name;
    // With each name found above, an equal count means that the dump holds nothing beyond the
    // table.
    EXPECT_EQ(globals.members.size(), describeGlobals().size());
    EXPECT_EQ(globals["WhichMakeupApplyItem"].size(), 30u);
    EXPECT_EQ(globals["DressupItemApply"].size(), 30u);
    EXPECT_EQ(globals["CurscreenSize"].size(), 2u);
    EXPECT_EQ(globals["TiaraPosition"].size(), 2u);
    EXPECT_TRUE(globals["isIphone5"].isBool());
    EXPECT_TRUE(globals["FireBaseIdString"].isString());

    // The store: what is in the file, each with its type.
    const Value& store = (*splash)["store"];
    ASSERT_TRUE(store.isObject());
    EXPECT_EQ(store["AdScale"]["type"].text, "float");
    EXPECT_EQ(store["SECOND_AFTER_AD"]["type"].text, "int");
    // Compared as text: the store and the global must agree in value and in the way the number is
    // written.
    EXPECT_EQ(store["SECOND_AFTER_AD"]["value"].text, globals["SECOND_AFTER_AD"].text);
    EXPECT_EQ(store["isMusicOn"]["type"].text, "bool");

    const Value& scene = (*splash)["scene"];
    EXPECT_EQ(scene["class"].text, "SplashScreen");
    expectNode(scene["node"]);
    EXPECT_EQ(scene["node"]["kind"].text, "scene");
    // The splash layer carries its class, and its two pictures are there in draw order.
    const Value& layer = scene["node"]["children"][0];
    EXPECT_EQ(layer["class"].text, "SplashScreen");
    // Draw order is the order of the children, and both must exist before they are indexed.
    ASSERT_EQ(layer["children"].size(), 2u);
    EXPECT_EQ(layer["children"][0]["picture"].text, "SplashScreen.png");
    EXPECT_EQ(layer["children"][1]["picture"].text, "SplashScreen2.png");
    // A plain sprite carries no "class" key, unlike the layer above it.
    EXPECT_FALSE(layer["children"][0].has("class"));

    const auto main = testjson::parse(read(path("main.json")), &error);
    ASSERT_TRUE(main) << error;
    EXPECT_EQ((*main)["scene"]["class"].text, "MainScreen");
    expectNode((*main)["scene"]["node"]);
}

TEST_F(AppRunTest, ScreenshotAndTourWritePngFiles) {
    const auto r = runScript("wait 1\nscreenshot shot.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The script gave a bare file name, and the picture is found in the test's folder, not in the
    // folder the tests were started from.
    const std::string png = read(path("shot.png"));
    // The PNG signature is 8 bytes long, so a file with a picture in it has more.
    ASSERT_GT(png.size(), 8u);
    // The signature's first byte is not a letter; "PNG" follows at position 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // Headless without a script: the tour, a screenshot at each of its stops, in a folder it names.
    const auto tour = run({"--headless"});
    ASSERT_EQ(tour.exitCode, 0) << tour.err;
    const std::string folder = dataDir() + "/tour";
    EXPECT_TRUE(hasLine(tour.out, folder)) << tour.out;
    // The names are taken from the tour scripts themselves, so a stop added to a tour is expected
    // here at once.
    std::set<std::string> expected;
    for (const auto& e : std::filesystem::directory_iterator(std::string(VELVETORA_SOURCE_DIR) + "/apps/tours")) {
        std::ifstream in(e.path());
        for (std::string word, line; std::getline(in, line);) {
            std::istringstream words(line);
            // The variable is used twice: first it holds the command, then the file name after it.
            // From "screenshot a.png" the set gets "a.png"; other commands and blank lines add
            // nothing.
            if (words >> word && word == "screenshot" && words >> word) expected.insert(word);
        }
    }
    // Without this, an empty tour folder and a tour that wrote nothing would agree.
    ASSERT_FALSE(expected.empty());
    std::set<std::string> written;
    // Files that do not begin like a PNG are left out and so show up as missing in the comparison.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".png" && read(e.path().string()).substr(1, 3) == "PNG")
            written.insert(e.path().filename().string());
    // Comparing the sets catches a picture too many as well as one too few.
    EXPECT_EQ(written, expected);

    // A screenshot that cannot be written is a failure, reported at its line.
    const auto bad = runScript("screenshot no-such-folder/shot.png\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(lineStartsWith(bad.err, path("script.txt") + ":1: ")) << bad.err;
}

// ---- the host ----------------------------------------------------------------------------------

TEST_F(AppRunTest, OmittedMethodIsCalledButNotFound) {
    // The option can be given more than once, each time with one method. The wait goes just past 5
    // s, where both calls are made.
    const auto r = runScript("wait 5.5\n", {"--omit-method", "LoadAllAds", "--omit-method", "IntAllAds"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const long load = find(t, "host", "method", "LoadAllAds");
    const long init = find(t, "host", "method", "IntAllAds");
    ASSERT_GE(load, 0);
    ASSERT_GE(init, 0);
    // The call still appears in the trace; "found" tells that the host had no such method.
    EXPECT_FALSE(t[load]["found"].boolean);
    EXPECT_FALSE(t[init]["found"].boolean);
    // The splash carries on regardless.
    const auto other = runScript("wait 6.5\n", {"--omit-method", "showBannerAd"});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    const auto t2 = trace();
    // Leaving out one method must not affect the others.
    EXPECT_TRUE(t2[find(t2, "host", "method", "LoadAllAds")]["found"].boolean);
    EXPECT_GE(find(t2, "scene", "name", "MainScreen"), 0);
}

// The foreground hook asks the host for the internet; online (and due) it asks for an app-open ad.
TEST_F(AppRunTest, OfflineHostAnswersFalse) {
    // offline is the outcome expected from the game, args the way to bring it about; a host
    // without the method counts as offline too.
    struct Case {
        bool offline;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {false, {}},
        {true, {"--offline"}},
        {true, {"--omit-method", "NetworkisConnected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "online" : c.args[0]);
        // Times stored by the case before could decide whether an ad is due, so each case starts
        // with an empty store.
        std::filesystem::remove_all(dataDir());
        const auto r = runScript("wait 7\nbackground\nwait 1\nforeground\nwait 0.1\n", c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto t = trace();
        const long query = find(t, "host", "method", "NetworkisConnected");
        ASSERT_GE(query, 0);
        // "()Z" is the JNI signature of a method without arguments that returns a boolean.
        EXPECT_EQ(t[query]["sig"].text, "()Z");
        // The host's answer is traced only if the method exists; without it there is nothing to
        // write.
        const bool found = t[query]["found"].boolean;
        if (found) {
            ASSERT_TRUE(t[query]["result"].isBool());
            EXPECT_EQ(t[query]["result"].boolean, !c.offline);
        } else {
            EXPECT_FALSE(t[query].has("result"));
        }
        // One check for both directions: the ad must be asked for when online and must not be when
        // offline.
        EXPECT_EQ(find(t, "host", "method", "showAdIfAvailable") >= 0, !c.offline);
    }
}

TEST_F(AppRunTest, AutoHostReportsTheBannerAndPlaysTheAppOpenAdInOrder) {
    // A 2340-pixel-high phone gets the 137-pixel banner.
    const auto r = runScript("wait 7\nbackground\nwait 1\nforeground\nwait 6\n",
                             {"--host", "auto", "--frame-size", "1080x2340"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();

    const long load = find(t, "host", "method", "LoadAllAds");
    // The search starts at the load call, because both reports are its answer.
    const long height = find(t, "callback", "name", "bannerAdScaleGet", load);
    const long received = find(t, "callback", "name", "admobAdReceive", load);
    ASSERT_GE(load, 0);
    ASSERT_GE(height, 0);
    ASSERT_GE(received, 0);
    // The height has to be known when the banner is reported as received.
    EXPECT_LT(height, received);
    EXPECT_EQ(t[height]["args"][0].text, "1");
    EXPECT_EQ(t[height]["args"][1].text, "137");
    EXPECT_EQ(t[received]["args"][0].text, "1");

    // The app-open ad: the game goes to the background, and comes back only after the close.
    const long ask = find(t, "host", "method", "showAdIfAvailable");
    ASSERT_GE(ask, 0);
    const long closed = find(t, "callback", "name", "openadCloseAnroid", ask);
    ASSERT_GE(closed, 0);
    EXPECT_NEAR(t[closed]["t"].number - t[ask]["t"].number, 5.0, 0.1);  // closed by itself after 5 s
    long muted = -1;
    // Silence means music and effects both at 0 in one volume line; the loop stops at the first
    // such line between request and close.
    for (long i = ask; i < closed && muted < 0; ++i)
        if (t[i]["ev"].text == "volume" && t[i]["music"].text == "0" && t[i]["effects"].text == "0") muted = i;
    ASSERT_GE(muted, 0) << "the background hook silenced nothing before the close";
    EXPECT_LT(muted, closed);
    // The next foreground hook (its internet query) comes after the close report.
    const long again = find(t, "host", "method", "NetworkisConnected", ask + 1);
    ASSERT_GE(again, 0);
    EXPECT_GT(again, closed);
    // The close restarted the gap, so that hook asks for no second ad.
    EXPECT_EQ(find(t, "host", "method", "showAdIfAvailable", ask + 1), -1);
    // No frame ran while the ad was up.
    EXPECT_EQ(t[closed]["frame"].number, t[ask]["frame"].number);
}

// A player who puts the app away and comes back while the app-open ad is up comes back to the ad:
// the game returns to the foreground only after the host has reported the close.
TEST_F(AppRunTest, ComingBackDuringAnAdWaitsForItsClose) {
    // The ad goes up at 8 s and would close by itself at about 13 s. The player leaves at 9 s and
    // returns at 9.5 s, well inside that time, and the last wait runs to 14.5 s so that the close
    // is reached.
    const auto r = runScript("wait 7\nbackground\nwait 1\nforeground\nwait 1\nbackground\nwait 0.5\nforeground\nwait 5\n",
                             {"--host", "auto"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    const long ask = find(t, "host", "method", "showAdIfAvailable");
    ASSERT_GE(ask, 0);
    const long closed = find(t, "callback", "name", "openadCloseAnroid", ask);
    ASSERT_GE(closed, 0);
    const long hook = find(t, "host", "method", "NetworkisConnected", ask + 1);  // the next foreground hook
    ASSERT_GE(hook, 0);
    // Were the player's return let through at once, this query would come at 9.5 s, before the
    // close.
    EXPECT_GT(hook, closed);
    EXPECT_EQ(t[hook]["frame"].number, t[ask]["frame"].number);  // no frame ran under the ad
    // The player's return and the end of the ad bring the game back once, not twice.
    EXPECT_EQ(find(t, "host", "method", "NetworkisConnected", hook + 1), -1);
}

TEST_F(AppRunTest, LinksAreLoggedAndTraced) {
    // The main menu's rate button opens the store page.
    const auto r = runScript("wait 9.5\ntapnode HS_rate_us.png\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The expected link is read from the repository's configuration, which the run also uses as it
    // names no other, so the test need not repeat it.
    AppConfig repo;
    app::readConfigFile(VELVETORA_SOURCE_DIR "/config/velvetora.conf", &repo);
    const auto links = events(trace(), "link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["url"].text, repo.storePageLink);
    // The same link must be on stderr as well, for a reader who has no trace.
    EXPECT_TRUE(hasLine(r.err, "link " + repo.storePageLink)) << r.err;
}

TEST_F(AppRunTest, NoFillAndManualHostLoadNoBanner) {
    // In the first two the host answers that there is no banner; the manual host says nothing
    // unless the script makes it.
    const std::vector<std::vector<std::string>> cases = {
        {"--host", "auto", "--no-fill"}, {"--host", "auto", "--offline"}, {"--host", "manual"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        std::filesystem::remove_all(dataDir());
        // Half a second past the load at 5 s leaves time for a report to arrive.
        const auto r = runScript("wait 5.5\n", args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto t = trace();
        EXPECT_EQ(find(t, "callback", "name", "bannerAdScaleGet"), -1);
        // args[1] is the kind of host: "auto" must report the failure, "manual" must not.
        EXPECT_EQ(find(t, "callback", "name", "bannerAdScaleFaild") >= 0, args[1] == "auto");
    }
}

// ---- configuration ---------------------------------------------------------------------------

TEST_F(AppRunTest, MalformedConfigurationGivesMessagesAndDefaults) {
    // Used in both files below: refused along with the first, taken from the second.
    const std::string goodIronSource = "0badc0de1";
    const std::string conf = write("bad.conf",
                                   "# a comment\n"
                                   "applovin_sdk_key = tooShort\n"
                                   "ironsource_app_key = " + goodIronSource + "   # trailing comment\n"
                                   "store_page = ftp://example.com/app\n"
                                   "this line has no equals sign\n"
                                   "colour = pink\n");
    const auto r = runScript("host applovinIdSet\nhost ironSourceIdSet\n", {"--config", conf});
    // Bad configuration costs messages, not the run.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(lineStartsWith(r.err, conf + ":2: ")) << r.err;
    EXPECT_TRUE(lineStartsWith(r.err, conf + ":4: ")) << r.err;
    EXPECT_TRUE(lineStartsWith(r.err, conf + ":5: ")) << r.err;
    EXPECT_TRUE(lineStartsWith(r.err, conf + ":6: ")) << r.err;
    EXPECT_FALSE(hasLine(r.err, conf + ":3:")) << r.err;
    // No number between the file name and the blank, so this matches just the message about the
    // whole file and none of those about a line.
    EXPECT_TRUE(lineStartsWith(r.err, conf + ": ")) << r.err;  // the file as a whole is not used
    auto callbacks = events(trace(), "callback");
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0]["result"].text, AppConfig().appLovinSdkKey);    // the defaults,
    EXPECT_EQ(callbacks[1]["result"].text, AppConfig().ironSourceAppKey);  // the good line's too

    // A file of the right form: a bad value keeps its default, the good one is taken.
    const std::string form = write("form.conf",
                                   "applovin_sdk_key = tooShort\n"
                                   "ironsource_app_key = " + goodIronSource + "\n");
    const auto f = runScript("host applovinIdSet\nhost ironSourceIdSet\n", {"--config", form});
    ASSERT_EQ(f.exitCode, 0) << f.err;
    EXPECT_TRUE(lineStartsWith(f.err, form + ":1: ")) << f.err;
    EXPECT_FALSE(lineStartsWith(f.err, form + ": ")) << f.err;
    callbacks = events(trace(), "callback");
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0]["result"].text, AppConfig().appLovinSdkKey);
    // Here one bad value spoils nothing but itself.
    EXPECT_EQ(callbacks[1]["result"].text, goodIronSource);

    // A file that is not there: one message, every default.
    const auto missing = runScript("host ironSourceIdSet\n", {"--config", path("none.conf")});
    // Even a configuration file named on the command line may be missing without ending the run.
    ASSERT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_TRUE(hasLine(missing.err, path("none.conf"))) << missing.err;
    EXPECT_EQ(events(trace(), "callback")[0]["result"].text, AppConfig().ironSourceAppKey);
}

// The configuration's own comment says a missing value is reported: a missing key and an empty
// file were taken silently.
TEST_F(AppRunTest, AMissingKeyOrAnEmptyConfigurationIsSaidOnceNamingTheKey) {
    const std::string goodIronSource = "0badc0de1";
    const std::string some = write("some.conf", "ironsource_app_key = " + goodIronSource + "\nstore_page = https://shop.example.net/v\n");
    const auto r = runScript("host applovinIdSet\nhost ironSourceIdSet\nwait 1\n", {"--config", some});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* key : {"applovin_sdk_key", "developer_page", "privacy_policy"}) {
        const std::string line = std::string("no value for ") + key + " in " + some;
        const size_t at = r.err.find(line);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << r.err;  // once
    }
    for (const char* key : {"ironsource_app_key", "store_page"})
        EXPECT_FALSE(hasLine(r.err, std::string("no value for ") + key)) << r.err;
    auto callbacks = events(trace(), "callback");
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0]["result"].text, AppConfig().appLovinSdkKey);
    EXPECT_EQ(callbacks[1]["result"].text, goodIronSource);

    const std::string empty = write("empty.conf", "");
    const auto e = runScript("host applovinIdSet\nwait 1\n", {"--config", empty});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    size_t said = 0;
    for (size_t at = e.err.find(empty); at != std::string::npos; at = e.err.find(empty, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << e.err;
    for (const char* key : {"applovin_sdk_key", "ironsource_app_key", "store_page", "developer_page", "privacy_policy"})
        EXPECT_TRUE(hasLine(e.err, key)) << e.err;
    EXPECT_EQ(events(trace(), "callback")[0]["result"].text, AppConfig().appLovinSdkKey);
}

TEST_F(AppRunTest, RepositoryConfigurationIsReadWithoutComplaint) {
    AppConfig repo;
    // The reader returns its messages, so an empty result means that it had no complaint.
    EXPECT_TRUE(app::readConfigFile(VELVETORA_SOURCE_DIR "/config/velvetora.conf", &repo).empty());
    // No --config here: the executable has to find the repository's file by itself.
    const auto r = runScript("host applovinIdSet\nhost ironSourceIdSet\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Any message about the file would name it, whatever its line.
    EXPECT_FALSE(hasLine(r.err, "velvetora.conf")) << r.err;
    const auto callbacks = events(trace(), "callback");
    ASSERT_EQ(callbacks.size(), 2u);
    // Equal to what the reader gave above, which shows that the file was really used and not just
    // passed over in silence.
    EXPECT_EQ(callbacks[0]["result"].text, repo.appLovinSdkKey);
    EXPECT_EQ(callbacks[1]["result"].text, repo.ironSourceAppKey);
}

// ---- the command line ----------------------------------------------------------------------------

TEST_F(AppRunTest, BadArgumentsExitTwo) {
    // Two values lie just past their range: 2147483648000 ms is 2147483648 s, one more than a
    // signed 32-bit number holds, and 4294967296 is one more than an unsigned one holds. Others
    // lack their value, give one to a plain switch, or ask for a recording of a headless run.
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--frame-size", "0x1024"},
        {"--headless", "--frame-size", "768"},
        {"--headless", "--frame-size", "768x1024x2"},
        {"--headless", "--host", "sometimes"},
        {"--headless", "--clock", "-5"},
        {"--headless", "--clock", "2147483648000"},
        {"--headless", "--seed", "-1"},
        {"--headless", "--seed", "4294967296"},
        {"--headless", "--omit-method", "NoSuchMethod"},
        {"--headless", "--script"},
        {"--headless", "--record", "r.txt"},
        {"--headless", "--bogus"},
        {"--headless", "--renderer", "vulkan"},
        {"--headless", "--renderer"},
        {"--headless=yes"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(hasLine(r.err, "velvetora: ")) << r.err;
        // The folder is not emptied between cases, since none of them may create a store in the
        // first place.
        EXPECT_FALSE(std::filesystem::exists(dataDir() + "/UserDefault.xml"));
    }
}

TEST_F(AppRunTest, HelpNamesEveryOptionAndTheRendererThatRunsHere) {
    const auto r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--headless", "--frame-size", "--data-dir", "--seed", "--clock", "--host", "--offline",
                               "--no-fill", "--omit-method", "--open-links", "--config", "--script", "--trace",
                               "--record", "--renderer", "--draw-every-frame", "--check-damage", "--help"})
        EXPECT_TRUE(hasLine(r.out, option)) << option;
    const eng::backends::HeadlessCanvas gles2({8, 8}, eng::backends::RendererChoice::Gles2);
    const bool gpu = gles2.ok() && !eng::backends::isCpuRasteriser(gles2.glRenderer());
    EXPECT_TRUE(hasLine(r.out, gpu ? "--renderer auto draws with gles2." : "--renderer auto draws with software"))
        << r.out;
}

// The trace's first line names what draws: what was asked for, or what auto found (software where
// GLES2 would rasterise on the CPU, as Mesa's llvmpipe does).
TEST_F(AppRunTest, TheTracesFirstLineNamesTheRenderer) {
    const eng::backends::HeadlessCanvas gles2({8, 8}, eng::backends::RendererChoice::Gles2);
    const bool gpu = gles2.ok() && !eng::backends::isCpuRasteriser(gles2.glRenderer());
    struct Case {
        std::string option, want;
    };
    const Case cases[] = {{"software", "software"}, {"auto", gpu ? "gles2" : "software"}, {"gles2", "gles2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        if (c.option == "gles2" && !gles2.ok()) continue;  // refused where there is none: below
        const auto r = runScript("wait 0.1\nscreenshot s.png\n", {"--renderer", c.option});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto t = trace();
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0]["ev"].text, "renderer");
        EXPECT_EQ(t[0]["name"].text, c.want);
        EXPECT_EQ(t[0].has("fallback"), !gpu && c.option == "auto");
        // Auto settling for software says why in one line: no GLES2 at all, or GLES2 on the CPU.
        EXPECT_EQ(hasLine(r.err, "velvetora: no GLES2 renderer"), !gles2.ok() && c.option == "auto") << r.err;
        EXPECT_EQ(hasLine(r.err, "velvetora: GLES2 would run on " + gles2.glRenderer() +
                                     ", a CPU rasteriser; drawing with the software renderer, the faster there"),
                  gles2.ok() && !gpu && c.option == "auto")
            << r.err;
        EXPECT_TRUE(std::filesystem::exists(path("s.png")));
    }
    // A GPU renderer asked for by name where none can be made is a failure, not a fall-back.
    std::ofstream(path("short.script")) << "wait 0.1\n";
    const auto r = run({"--headless", "--renderer", "gles2", "--script", path("short.script")},
                       {"__EGL_VENDOR_LIBRARY_FILENAMES=/no/such/egl_vendor.json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "velvetora: cannot draw with gles2: ")) << r.err;
    // Auto, the executable's default, there settles for software and says so in one line.
    useRendererByDefault(Renderer::ExecutablesDefault);
    const auto fallback = run({"--headless", "--script", path("short.script"), "--trace", path("fallback.jsonl")},
                              {"__EGL_VENDOR_LIBRARY_FILENAMES=/no/such/egl_vendor.json",
                               "SDL_VIDEO_EGL_DRIVER=/no/such/libEGL.so", "SDL_VIDEO_GL_DRIVER=/no/such/libGL.so"});
    EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
    EXPECT_TRUE(hasLine(fallback.err, "velvetora: no GLES2 renderer (")) << fallback.err;
    EXPECT_TRUE(hasLine(read(path("fallback.jsonl")), R"("ev":"renderer","name":"software","fallback":)"));
}

TEST_F(AppRunTest, UnwritableTraceIsAFailure) {
    const auto r = run({"--headless", "--trace", path("no-such-folder/trace.jsonl")});
    // The arguments are in order and the trace cannot be opened, so the code is 1; a run without
    // its trace would be useless to whoever asked for it.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "trace")) << r.err;
}

TEST_F(AppRunTest, LandscapeFrameGetsTheLandscapeDesign) {
    // Wider than high, the other way round from the phone and window sizes used in the other
    // tests.
    const auto r = runScript("wait 0.1\ndump d.json\n", {"--frame-size", "1024x768"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dump = testjson::parse(read(path("d.json")));
    ASSERT_TRUE(dump);
    // Compared as text, so whole numbers must be written without a decimal point.
    EXPECT_EQ((*dump)["globals"]["I5_Height"].text, "0");
    EXPECT_EQ((*dump)["globals"]["Win_SizeX"].text, "1024");
}

// ---- the window ------------------------------------------------------------------------------------

// A script command that fails ends a window's run as it ends a headless one.
TEST_F(AppRunTest, WindowScriptFailureEndsTheRun) {
    const std::string script = write("w.txt", "wait 0.1\ntapnode NoSuchPicture.png\ndump w.json\nquit\n");
    const auto r = run({"--script", script, "--frame-size", "600x800"}, {"SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(lineStartsWith(r.err, script + ":2: ")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("w.json")));
}

// SDL's dummy video driver gives a window without a display: the script plays on the same fixed
// step at real speed, and the recording of the session (no player input here) replays headless.
TEST_F(AppRunTest, WindowPlaysAScriptAndRecordsASessionThatReplays) {
    const std::string script = write("w.txt", "wait 0.25\ndump w.json\nquit\n");
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null"};
    const auto r = run({"--script", script, "--trace", path("w.jsonl"), "--record", path("rec.txt"),
                        "--frame-size", "600x800"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dump = testjson::parse(read(path("w.json")));
    ASSERT_TRUE(dump);
    EXPECT_EQ((*dump)["scene"]["class"].text, "SplashScreen");
    EXPECT_EQ((*dump)["globals"]["CurscreenSize"][1].text, "800");

    app::Script recorded;
    std::string error;
    ASSERT_TRUE(app::loadScript(path("rec.txt"), &recorded, &error)) << error;
    ASSERT_FALSE(recorded.commands.empty());
    EXPECT_EQ(recorded.commands.back().kind, app::ScriptCommand::Kind::Wait);
    EXPECT_EQ(std::llround(recorded.commands.back().numbers[0] * 60), 15);  // the frames the session ran
    const auto replay = run({"--headless", "--script", path("rec.txt")});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
}
