// Frame pacing: fixed 1/60 s steps at any host refresh rate, the remainder carried exactly, a
// stall's lag dropped beyond its bound, and clocks that go back or jump do no harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame_pacer.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// The steps each advance answered, for the given frame times.
std::vector<int> stepsFor(eng::FramePacer& pacer, const std::vector<int64_t>& times) {
    std::vector<int> out;
    for (int64_t t : times) out.push_back(pacer.advance(t));
    return out;
}

struct RateCase {
    const char* what;
    int hz;
    int mostInOneFrame;  // the most steps one frame may run at this rate
};

class Rates : public ::testing::TestWithParam<RateCase> {};

TEST_P(Rates, TenSecondsOfFramesRunSixHundredStepsAndTheGameNeverFallsAStepBehind) {
    const RateCase& c = GetParam();
    eng::FramePacer pacer;
    const int64_t start = 987'654'321;  // any origin: the host's clock is its own
    ASSERT_EQ(pacer.advance(start), 0) << "the first frame only starts the clock";
    int64_t steps = 0;
    for (int64_t k = 1; k <= 10 * c.hz; ++k) {
        // Rounded up to the nanosecond: a frame at a step's due time comes just after it, not just
        // before (at a whole second both are exact).
        const int64_t elapsed = (k * kSecond + c.hz - 1) / c.hz;
        const int n = pacer.advance(start + elapsed);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, c.mostInOneFrame) << "frame " << k;
        steps += n;
        // The game's time (steps / 60 s) is at most the wall time and less than a step behind it.
        const int64_t behind = elapsed * 60 - steps * kSecond;
        ASSERT_GE(behind, 0) << "frame " << k;
        ASSERT_LT(behind, kSecond) << "frame " << k;
    }
    EXPECT_EQ(steps, 600);
}

INSTANTIATE_TEST_SUITE_P(HostRefreshRates, Rates,
                         ::testing::Values(RateCase{"Hz30", 30, 2}, RateCase{"Hz60", 60, 1}, RateCase{"Hz90", 90, 1},
                                           RateCase{"Hz120", 120, 1}, RateCase{"Hz144", 144, 1},
                                           RateCase{"Hz24", 24, 3}),
                         [](const ::testing::TestParamInfo<RateCase>& i) { return std::string(i.param.what); });

TEST(FramePacer, UnevenFramesAddUpToTheirWallTime) {
    eng::FramePacer pacer;
    // Frame lengths in microseconds, from a host that stutters: 7 ms, 41 ms, 3 ms, 50 ms...
    const int64_t lengths[] = {7'000, 16'667, 41'000, 3'000, 25'000, 33'333, 12'500, 50'000, 9'100, 16'000};
    int64_t t = 5 * kSecond;
    pacer.advance(t);
    int64_t wall = 0, steps = 0;
    for (int round = 0; round < 100; ++round) {
        for (int64_t us : lengths) {
            wall += us * 1000;
            steps += pacer.advance(t + wall);
            ASSERT_GE(wall * 60 - steps * kSecond, 0);
            ASSERT_LT(wall * 60 - steps * kSecond, kSecond);
        }
    }
    // 100 rounds of 213.6 ms: 21.36 s, 1281.6 steps.
    EXPECT_EQ(steps, 1281);
}

TEST(FramePacer, AStallRunsAtMostFourStepsAFrameAndDropsItsLagBeyondAQuarterSecond) {
    eng::FramePacer pacer;
    pacer.advance(0);
    // One second without a frame, then frames every 10 ms (0.6 of a step each): the quarter of a
    // second kept is caught up four steps at a time, the rest is dropped.
    const std::vector<int64_t> times = {kSecond,
                                        kSecond + 10'000'000,
                                        kSecond + 20'000'000,
                                        kSecond + 30'000'000,
                                        kSecond + 40'000'000,
                                        kSecond + 50'000'000,
                                        kSecond + 60'000'000};
    EXPECT_EQ(stepsFor(pacer, times), (std::vector<int>{4, 4, 4, 4, 1, 1, 0}));
}

TEST(FramePacer, AClockThatGoesBackRunsNoStepAndStartsAgainFromThere) {
    eng::FramePacer pacer;
    const std::vector<int64_t> times = {
        100'000'000,
        100'000'000 + 16'666'667,  // one step
        5'000'000,                 // back: no step, the clock starts again here
        5'000'000 + 16'666'666,    // a nanosecond short of a step
        5'000'000 + 16'666'667,    // the step
        5'000'000 + 16'666'667,    // the same time again: nothing
    };
    EXPECT_EQ(stepsFor(pacer, times), (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST(FramePacer, TimesAtTheEndsOfTheClockNeverOverflowNorBurst) {
    eng::FramePacer pacer;
    // From the clock's first nanosecond to its last: a quarter of a second is kept (15 steps), four
    // a frame.
    EXPECT_EQ(stepsFor(pacer, {INT64_MIN, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX}),
              (std::vector<int>{0, 4, 4, 4, 3, 0}));
    EXPECT_EQ(pacer.nextStepDueNanos(), INT64_MAX) << "the clock's end, not a time past it";
    EXPECT_EQ(stepsFor(pacer, {INT64_MIN, INT64_MIN + 16'666'667}), (std::vector<int>{0, 1}));
}

TEST(FramePacer, NegativeTimesAreTimesLikeAnyOther) {
    eng::FramePacer pacer;
    EXPECT_EQ(stepsFor(pacer, {-kSecond, -kSecond + 16'666'667, -kSecond + 50'000'000}),
              (std::vector<int>{0, 1, 2}));
}

TEST(FramePacer, RestartForgetsTheTimeBetween) {
    eng::FramePacer pacer;
    EXPECT_EQ(stepsFor(pacer, {0, 16'666'667, 33'333'334}), (std::vector<int>{0, 1, 1}));
    pacer.restart();
    EXPECT_FALSE(pacer.started());
    // Five seconds away: the first frame back only starts the clock again.
    EXPECT_EQ(stepsFor(pacer, {5 * kSecond, 5 * kSecond + 16'666'667}), (std::vector<int>{0, 1}));
}

TEST(FramePacer, TheNextStepFallsDueAtItsExactNanosecond) {
    eng::FramePacer pacer;
    pacer.advance(1'000);
    EXPECT_EQ(pacer.nextStepDueNanos(), 1'000 + 16'666'667);
    EXPECT_EQ(pacer.advance(1'000 + 10'000'000), 0);
    EXPECT_EQ(pacer.nextStepDueNanos(), 1'000 + 16'666'667) << "the time already waited counts";
    EXPECT_EQ(pacer.advance(1'000 + 16'666'666), 0);
    EXPECT_EQ(pacer.advance(1'000 + 16'666'667), 1);
    // Two steps due, four at most a frame: after a 100 ms frame two are still owed, due at once.
    EXPECT_EQ(pacer.advance(1'000 + 16'666'667 + 100'000'000), 4);
    EXPECT_EQ(pacer.nextStepDueNanos(), 1'000 + 16'666'667 + 100'000'000);
}

}  // namespace
