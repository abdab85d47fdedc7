// Work other threads hand to the frame loop: when it runs, on which thread, in which order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/engine.h"
#include "engine/main_thread.h"
#include "tests/harness/harness.h"

namespace {

class FrameThreadWork : public ::testing::Test {
protected:
    harness::Harness h;
};

TEST_F(FrameThreadWork, FromAnotherThreadItWaitsForTheNextStepAndRunsThereInOrder) {
    std::vector<int> ran;
    std::vector<bool> onFrame;
    std::thread other([&] {
        EXPECT_FALSE(eng::onFrameThread());
        for (int i = 0; i < 3; ++i)
            eng::runOnFrameThread([&, i] {
                ran.push_back(i);
                onFrame.push_back(eng::onFrameThread());
            });
    });
    // Joining first makes the count of 3 final and shows that the other thread does not wait for
    // its work to run: no frame has been stepped yet.
    other.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(eng::queuedWork(), 3u);
    h.frames(1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onFrame, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(eng::queuedWork(), 0u);
}

TEST_F(FrameThreadWork, OnTheFrameThreadItRunsAtOnce) {
    h.frames(1);
    bool ran = false;
    eng::runOnFrameThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(FrameThreadWork, WorkItQueuesWaitsForTheStepAfter) {
    int steps = 0;
    std::thread other([&] {
        // Setting steps to 1 after posting tells the cases apart. Nested work run at once would
        // set 2 and be overwritten, leaving 1 after the second frame; nested work run later in the
        // same step would show 2 after the first.
        eng::runOnFrameThread([&] { eng::postToFrameThread([&] { steps = 2; }); steps = 1; });
    });
    other.join();
    h.frames(1);
    EXPECT_EQ(steps, 1);
    h.frames(1);
    EXPECT_EQ(steps, 2);
}

TEST_F(FrameThreadWork, RunsWhileTheLoopIsStoppedAndWhileIdle) {
    int ran = 0;
    h.director().stopAnimation();
    std::thread([&] { eng::runOnFrameThread([&] { ++ran; }); }).join();
    h.frames(1);  // a stopped loop still takes the handed-over work
    EXPECT_EQ(ran, 1);
    std::thread([&] { eng::runOnFrameThread([&] { ++ran; }); }).join();
    h.idle(1.0);
    EXPECT_EQ(ran, 2);
}

TEST_F(FrameThreadWork, ManyThreadsWhileFramesRunLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Holds the workers back until all are started, so that their 2000 calls each overlap with one
    // another and with the frames below.
    std::atomic<bool> go{false};
    std::vector<int> perThread(kThreads, 0);
    std::vector<int> lastSeen(kThreads, -1);
    bool inOrder = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                eng::runOnFrameThread([&, t, i] {
                    // Only the frame thread touches these: no lock needed.
                    if (i != lastSeen[t] + 1) inOrder = false;
                    // Work from different threads may interleave, but within one thread i has to
                    // follow the last value by one; starting at -1 lets i = 0 pass.
                    lastSeen[t] = i;
                    ++perThread[t];
                });
        });
    go = true;
    while (true) {
        h.frames(1);
        int done = 0;
        for (int t = 0; t < kThreads; ++t) done += perThread[t];
        if (done == kThreads * kEach) break;
        // The loop ends at 4 x 2000 = 8000 finished items; the frame limit turns lost work into a
        // failure instead of an endless loop.
        ASSERT_LT(h.director().framesRun(), 1000000u) << "work was lost";
    }
    for (std::thread& t : threads) t.join();
    h.frames(1);
    EXPECT_TRUE(inOrder);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[t], kEach);
}

TEST_F(FrameThreadWork, AnEngineEndingDropsWhatWaits) {
    bool ran = false;
    {
        eng::Engine engine;
        std::thread([&] { eng::runOnFrameThread([&] { ran = true; }); }).join();
    }
    EXPECT_EQ(eng::queuedWork(), 0u);
    h.frames(1);
    EXPECT_FALSE(ran);
}

}  // namespace
