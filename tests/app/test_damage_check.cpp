// --check-damage: every frame of a run drawn where it changed and compared with a whole redraw.
// The whole tour takes about two minutes this way on two cores (scripts/damage-soak.sh plays it);
// here the front-end tour stands for it: splash, menu, loading, the map's zoom, home and the quit
// popup, with frames that change nothing, a little and everything.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/app/app_runner.h"

using apptest::AppRunTest;

namespace {

std::string tourScript(const std::string& name) {
    std::ifstream in(std::string(VELVETORA_SOURCE_DIR) + "/apps/tours/" + name + ".script");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(AppRunTest, DamageCheckFindsEveryPartialFrameAsAWholeRedraw) {
    const std::string script = tourScript("10-front-end");
    ASSERT_FALSE(script.empty());
    const auto r = runScript(script, {"--check-damage", "--frame-size", "270x585"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    const std::regex line(
        R"(velvetora: damage check: (\d+) frames, (\d+) unchanged, (\d+) redrawn in part, (\d+) of (\d+) differ from a whole redraw)");
    ASSERT_TRUE(std::regex_search(r.err, m, line)) << r.err;
    const long frames = std::stol(m[1]), unchanged = std::stol(m[2]), partial = std::stol(m[3]);
    EXPECT_EQ(std::stol(m[4]), 0);
    EXPECT_EQ(std::stol(m[5]), frames);  // every frame compared
    // The script's 20.7 s at 60 frames a second, and its seven screenshots.
    EXPECT_GE(frames, 1249);
    EXPECT_GT(unchanged, 0);
    EXPECT_GT(partial, 0);
    EXPECT_LT(unchanged + partial, frames);  // the scene changes are drawn whole
}

TEST_F(AppRunTest, DamageCheckDrawsOffScreenOnly) {
    const auto r = run({"--check-damage"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--check-damage draws off screen; add --headless"), std::string::npos) << r.err;
}
