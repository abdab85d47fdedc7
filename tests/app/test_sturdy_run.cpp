// Faults of the executable found by long hostile runs, each shown by the run that used to break:
// endless or huge input files, outputs written over the store, screenshots onto a full disk, clock
// moves past the bound; and several fingers in a script.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "apps/velvetora/script.h"
#include "apps/velvetora/script_player.h"
#include "engine/store.h"
#include "tests/app/app_runner.h"
#include "tests/harness/full_disk.h"

using apptest::AppRunTest;

namespace {

namespace fs = std::filesystem;

constexpr const char* kClock = "1766400000000";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AppRunTest, ConfigOrScriptThatIsNoFileOrTooLargeExitsTwoUnread) {
    // /dev/zero used to grow memory until std::bad_alloc aborted the run (exit 134).
    const std::string huge = write("huge.txt", "wait 1\n");
    fs::resize_file(huge, (std::uintmax_t{256} << 20) + 1);  // sparse: nothing is really written
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--config", "/dev/zero"}, "/dev/zero: not a configuration file: not a regular file"},
        {{"--config", dir().string()}, "not a configuration file: not a regular file"},
        {{"--config", huge}, "not a configuration file: larger than 1048576 bytes"},
        {{"--script", "/dev/zero"}, "/dev/zero: cannot read the script: not a regular file"},
        {{"--script", huge}, "cannot read the script: larger than 268435456 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_FALSE(fs::exists(path("data/UserDefault.xml")));  // nothing ran
    }
}

TEST_F(AppRunTest, OutputsThatAreTheStoreFileAreRefusedBeforeItIsTouched) {
    // A first run leaves settings worth keeping.
    ASSERT_EQ(runScript("wait 1\n", {"--clock", kClock}).exitCode, 0);
    const std::string store = path("data/UserDefault.xml");
    const std::string before = read(store);
    ASSERT_TRUE(has(before, "isGameLaunchFirstTime1"));
    fs::create_hard_link(store, path("hard.xml"));
    fs::create_symlink(store, path("soft.xml"));
    struct Case {
        std::string what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"trace", {"--trace", store}},
        {"trace by a hard link", {"--trace", path("hard.xml")}},
        {"trace by a symbolic link", {"--trace", path("soft.xml")}},
        {"trace by another spelling", {"--trace", path("data/../data/./UserDefault.xml")}},
        {"dump", {"--script", write("dump.txt", "dump " + store + "\n")}},
        {"screenshot", {"--script", write("shot.txt", "wait 0.1\nscreenshot " + path("hard.xml") + "\n")}},
        {"monkey record", {"--monkey", "1", "--events", "5", "--record", path("soft.xml")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(has(r.err, "is the store file")) << r.err;
        EXPECT_EQ(read(store), before);
    }
    // On a first launch the store is not there yet: its path is refused all the same.
    const auto r = run({"--headless", "--data-dir", path("fresh"), "--trace", path("fresh/UserDefault.xml")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_FALSE(fs::exists(path("fresh/UserDefault.xml")));
}

TEST_F(AppRunTest, ScreenshotOntoADeviceOrAFullDiskFailsWithExitOne) {
    const auto device = runScript("wait 0.5\nscreenshot /dev/full\n", {"--clock", kClock});
    EXPECT_EQ(device.exitCode, 1) << device.err;
    EXPECT_TRUE(has(device.err, "screenshot /dev/full")) << device.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // On a full disk (the child inherits the limit) the store still fits, the picture does not. It
    // used to be reported written and left truncated.
    const std::string script = write("full.txt", "wait 0.5\nscreenshot " + path("shot.png") + "\n");
    apptest::RunResult full;
    {
        const harness::FullDisk disk(16384);
        ASSERT_TRUE(disk.ok());
        full = run({"--headless", "--clock", kClock, "--script", script});
    }
    EXPECT_EQ(full.exitCode, 1) << full.err;
    EXPECT_TRUE(has(full.err, "screenshot " + path("shot.png"))) << full.err;
    EXPECT_FALSE(fs::exists(path("shot.png")));
    // Nothing half-written is left beside it either.
    for (const auto& e : fs::directory_iterator(dir())) EXPECT_EQ(e.path().filename().string().find(".shot"), std::string::npos);
}

TEST_F(AppRunTest, ClockMovesObeyTheBoundOfTheClockOption) {
    // 100 s below 2^31 s: a move of 50 s is fine, one of 200 s more would wrap 32-bit seconds.
    const std::string start = std::to_string((int64_t{2147483648} - 100) * 1000);
    const auto ok = runScript("clock +50\nwait 0.1\n", {"--clock", start});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    const auto r = runScript("wait 0.1\nclock +50\nclock +200\nwait 1\ndump after.json\n", {"--clock", start});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(has(r.err, ":3: clock +200 would move the wall clock to 2^31 s or beyond")) << r.err;
    EXPECT_FALSE(fs::exists(path("after.json")));  // the run ended there
}

// ---- several fingers ---------------------------------------------------------------------------

struct Touched {
    eng::TouchPhase phase;
    int id;
    eng::Vec2 at;
};

class RecordingTarget : public app::ScriptTarget {
public:
    void touch(eng::TouchPhase phase, int id, eng::Vec2 at) override { touches.push_back({phase, id, at}); }
    void backKey() override {}
    void setPlayerAway(bool) override {}
    bool deliverCallback(const std::string&, const std::vector<host::Value>&) override { return true; }
    int64_t wallClockMs() const override { return 0; }
    void moveWallClock(int64_t) override {}
    bool screenshot(const std::string&, std::string*) override { return true; }
    bool dump(const std::string&, std::string*) override { return true; }
    std::vector<Touched> touches;
};

TEST(ScriptFingers, DownMoveAndUpCarryTheirIdsZeroByDefault) {
    app::Script s;
    std::string error;
    ASSERT_TRUE(app::parseScript("two.txt", "down 10 20\ndown 30 40 1\nmove 35 45 1\nup 31 41 1\nup 11 21 0\n", &s, &error))
        << error;
    RecordingTarget target;
    app::ScriptPlayer player(target);
    player.append(s.file, s.commands);
    EXPECT_EQ(player.advance(), app::ScriptPlayer::Next::Done);
    ASSERT_EQ(target.touches.size(), 5u);
    const int ids[] = {0, 1, 1, 1, 0};
    const eng::TouchPhase phases[] = {eng::TouchPhase::Began, eng::TouchPhase::Began, eng::TouchPhase::Moved,
                                      eng::TouchPhase::Ended, eng::TouchPhase::Ended};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(target.touches[i].id, ids[i]) << i;
        EXPECT_EQ(target.touches[i].phase, phases[i]) << i;
    }
    EXPECT_EQ(target.touches[2].at, eng::Vec2(35, 45));

    for (const char* bad : {"down 1 2 -1\n", "move 1 2 1.5\n", "up 1 2 1001\n", "down 1 2 3 4\n", "up 1 2 x\n"}) {
        EXPECT_FALSE(app::parseScript("bad.txt", bad, nullptr, &error)) << bad;
        EXPECT_TRUE(has(error, "bad.txt:1: ")) << error;
    }
}

}  // namespace
