// The parental gate in the real executable: turned on by --set or by a script's config line, seen
// in the trace (shown, passed, refused), and played through by the monkey.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/app_runner.h"

namespace apptest {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The menu's rate button once the menu takes taps (it comes at 6 s, its lock ends 2 s later).
constexpr const char* kToTheMenu = "wait 9.5\n";
// Where the hold button stands (design), over whatever scene.
constexpr const char* kHoldDown = "down 384 470\n";
constexpr const char* kHoldUp = "up 384 470\n";

std::vector<testjson::Value> eventsOf(const std::vector<testjson::Value>& trace, const std::string& ev) {
    std::vector<testjson::Value> out;
    for (const auto& e : trace)
        if (e["ev"].text == ev) out.push_back(e);
    return out;
}

std::vector<std::string> gateStates(const std::vector<testjson::Value>& trace) {
    std::vector<std::string> out;
    for (const auto& e : eventsOf(trace, "gate"))
        out.push_back(e["state"].text + (e.has("why") ? ":" + e["why"].text : ""));
    return out;
}

size_t linksTo(const std::vector<testjson::Value>& trace) { return eventsOf(trace, "link").size(); }

TEST_F(AppRunTest, HeldThreeSecondsTheGateLetsTheRatingLinkOut) {
    const auto r = runScript(std::string(kToTheMenu) + "tapnode HS_rate_us.png\nwait 0.5\n" + kHoldDown + "wait 3.2\n" +
                                 kHoldUp + "wait 1\n",
                             {"--set", "parental_gate=hold"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    EXPECT_EQ(gateStates(t), (std::vector<std::string>{"shown", "passed"}));
    const auto shown = events(t, "gate").front();
    EXPECT_EQ(shown["task"].text, "hold");
    EXPECT_EQ(shown["button"].text, "rate");
    EXPECT_EQ(shown["scene"].text, "MainScreen");
    EXPECT_FALSE(shown.has("question"));
    // The link after the pass, 3 s (and a frame) after the finger went down.
    const long passed = find(t, "gate", "state", "passed");
    const long link = find(t, "link", "url", "https://store.example.com/apps/details?id=org.velvetora.game");
    ASSERT_GE(passed, 0);
    ASSERT_GT(link, passed);
    EXPECT_NEAR(t[static_cast<size_t>(passed)]["t"].number - shown["t"].number, 3.5, 0.05);
    EXPECT_EQ(linksTo(t), 1u);
}

TEST_F(AppRunTest, ClosedLetGoOrBackedOutTheGateLetsNothingOut) {
    struct Case {
        const char* what;
        const char* mode;
        std::string close;
        const char* why;
    };
    const Case cases[] = {
        {"close", "sum", "tapnode ParentalGateClose.png\n", "refused:close"},
        {"back", "sum", "key back\n", "refused:back"},
        {"released", "hold", std::string(kHoldDown) + "wait 2.9\n" + kHoldUp, "refused:released"},
        {"background", "hold", "background\nwait 5\nforeground\n", "refused:background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = runScript(std::string(kToTheMenu) + "tapnode HS_share.png\nwait 0.5\n" + c.close + "wait 4\n",
                                 {"--set", std::string("parental_gate=") + c.mode});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto t = trace();
        EXPECT_EQ(gateStates(t), (std::vector<std::string>{"shown", c.why}));
        for (const auto& e : events(t, "host")) EXPECT_NE(e["method"].text, "ShareGameLink");
        EXPECT_EQ(linksTo(t), 0u);
        EXPECT_EQ(events(t, "gate").front()["task"].text, c.mode);
    }
}

TEST_F(AppRunTest, TheSumIsInTheTraceAndTheRightAnswerGoesOn) {
    // First run: what the gate asks; the same seed asks the same again.
    const std::string open = std::string(kToTheMenu) + "tapnode Privacy_Policy.png\nwait 0.5\n";
    auto r = runScript(open + "key back\nwait 1\n", {"--set", "parental_gate=sum"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto first = events(trace(), "gate");
    ASSERT_EQ(first.size(), 2u);
    const auto& shown = first[0];
    EXPECT_EQ(shown["task"].text, "sum");
    EXPECT_EQ(shown["button"].text, "privacy policy");
    EXPECT_EQ(shown["question"].text.rfind("What is ", 0), 0u) << shown["question"].text;
    ASSERT_EQ(shown["choices"].size(), 3u);
    size_t right = 3;
    for (size_t i = 0; i < 3; ++i)
        if (shown["choices"][i].number == shown["answer"].number) right = i;
    ASSERT_LT(right, 3u);

    // Second run: the same task; the right answer's button, then the privacy page.
    r = runScript(open + "tapnode ParentalGateAnswer.png " + std::to_string(right + 1) + "\nwait 1\n",
                  {"--set", "parental_gate=sum"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    EXPECT_EQ(gateStates(t), (std::vector<std::string>{"shown", "passed"}));
    EXPECT_EQ(events(t, "gate")[0]["question"].text, shown["question"].text);
    ASSERT_EQ(events(t, "link").size(), 1u);
    EXPECT_EQ(events(t, "link")[0]["url"].text, "https://velvetora.example.org/privacy-policy.html");

    // A wrong answer instead.
    r = runScript(open + "tapnode ParentalGateAnswer.png " + std::to_string((right + 1) % 3 + 1) + "\nwait 1\n",
                  {"--set", "parental_gate=sum"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(gateStates(trace()), (std::vector<std::string>{"shown", "refused:wrong"}));
    EXPECT_EQ(linksTo(trace()), 0u);
}

TEST_F(AppRunTest, OffTheButtonsLeaveAtOnceAndTheTraceHasNoGate) {
    const auto r = runScript(std::string(kToTheMenu) + "tapnode HS_rate_us.png\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    EXPECT_TRUE(events(t, "gate").empty());
    EXPECT_EQ(linksTo(t), 1u);
}

TEST_F(AppRunTest, AScriptTurnsTheGateOnAndOff) {
    const auto r = runScript(std::string(kToTheMenu) + "config parental_gate sum\ntapnode HS_rate_us.png\nwait 0.5\n"
                                                       "tapnode ParentalGateClose.png\nwait 1\n"
                                                       "config parental_gate off\ntapnode HS_rate_us.png\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto t = trace();
    EXPECT_EQ(gateStates(t), (std::vector<std::string>{"shown", "refused:close"}));
    EXPECT_EQ(linksTo(t), 1u);
}

TEST_F(AppRunTest, ASettingOrConfigLineOfTheWrongShapeIsRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--set", "parental_gate=maybe"}, {"--set", "parental_gate"}, {"--set", "colour=pink"},
          {"--set", "=hold"}}) {
        SCOPED_TRACE(args[1]);
        const auto r = run({"--headless", "--script", write("s.txt", "wait 1\n"), args[0], args[1]});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(has(r.err, "parental_gate") || has(r.err, "--set")) << r.err;
    }
    for (const char* line : {"config parental_gate maybe\n", "config colour pink\n", "config parental_gate\n"}) {
        SCOPED_TRACE(line);
        const auto r = run({"--headless", "--script", write("s.txt", std::string("wait 1\n") + line)});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(has(r.err, "s.txt:2: ")) << r.err;
    }
}

TEST_F(AppRunTest, TheMonkeyPlaysWithTheGateOnAndItsRecordReplaysTheRun) {
    const auto r = run({"--headless", "--monkey", "11", "--events", "1500", "--clock", "1766400000000", "--set",
                        "parental_gate=sum", "--trace", path("monkey.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "no problem")) << r.out;
    EXPECT_TRUE(has(r.out, "parental gates: ")) << r.out;
    const std::string record = path("data/monkey-11.script");
    EXPECT_TRUE(has(read(record), "--ignore-quit --set parental_gate=sum")) << read(record).substr(0, 200);
    const auto replay = run({"--headless", "--script", record, "--clock", "1766400000000", "--host", "auto", "--ignore-quit",
                             "--set", "parental_gate=sum", "--trace", path("replay.jsonl"), "--data-dir", path("replay")});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const std::string played = read(path("monkey.jsonl"));
    EXPECT_TRUE(has(played, "\"ev\":\"gate\""));
    EXPECT_TRUE(played == read(path("replay.jsonl")));
}

}  // namespace
}  // namespace apptest
