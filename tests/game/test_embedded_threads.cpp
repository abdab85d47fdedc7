// The shared library as a phone's threads call it: the thread that creates the game is its frame
// thread; what other threads send before create, during it and while frames run waits and runs
// there in order; frame-only entries elsewhere are refused; the game calls its host only on the
// frame thread; the queue stays bounded under a flood and the last state wins.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/store.h"
#include "game/bridge/native_callbacks.h"
#include "host/host_interface.h"
#include "tests/game/embedded_fixture.h"
#include "tests/game/fake_host.h"

namespace {

// A phone host's methods, recording the thread of every call.
class ThreadRecordingHost : public host::HostActivity {
public:
    ThreadRecordingHost() : inner_(testing_host::FakeHost::withEveryMethod()) {}
    host::CallResult callStatic(const std::string& name, const std::string& signature,
                                const std::vector<host::Value>& args) override {
        std::lock_guard<std::mutex> hold(lock_);
        threads_.insert(std::this_thread::get_id());
        names_.push_back(name);
        return inner_.callStatic(name, signature, args);
    }
    std::set<std::thread::id> threads() {
        std::lock_guard<std::mutex> hold(lock_);
        return threads_;
    }
    int count(const std::string& name) {
        std::lock_guard<std::mutex> hold(lock_);
        int n = 0;
        for (const std::string& c : names_) n += c == name;
        return n;
    }

private:
    std::mutex lock_;
    testing_host::FakeHost inner_;
    std::set<std::thread::id> threads_;
    std::vector<std::string> names_;
};

class EmbeddedThreads : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedThreads() : EmbeddedGame("threads") {
#if defined(__SANITIZE_THREAD__)
        // No sound device under the thread sanitizer: the sound library's own mixer thread is not
        // instrumented, and nothing here listens.
        setenv("ALSOFT_DRIVERS", "none", 1);
#endif
        embedded::dropQueuedWork();
        host::setActivity(&phone);
    }
    ~EmbeddedThreads() override {
        embedded::end();
        embedded::dropQueuedWork();
        host::setActivity(nullptr);
    }
    void create() {
        std::string error;
        ASSERT_TRUE(embedded::create(setup(), &error)) << error;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) embeddedtest::frame();
    }
    // Steps up to `frames` frames; true as soon as `scene` runs.
    bool stepUntil(const std::string& scene, int frames) {
        for (int i = 0; i < frames && embedded::runningSceneName() != scene; ++i) embeddedtest::frame();
        return embedded::runningSceneName() == scene;
    }
    ThreadRecordingHost phone;
};

TEST_F(EmbeddedThreads, WhatComesBeforeCreateWaitsAndAppliesAtCreateInOrder) {
    std::thread ui([] {
        embedded::handOver([] { native::soundOff(); });
        embedded::handOver([] { native::bannerAdScaleGet(2, 137.f); });
        embedded::pause();
    });
    ui.join();
    EXPECT_FALSE(embedded::exists());
    EXPECT_EQ(embedded::queuedWork(), 3u) << "nothing runs before there is a game";
    EXPECT_EQ(embedded::runningSceneName(), "");
    EXPECT_EQ(embedded::viewScaleY(), 1.f);

    create();
    EXPECT_EQ(embedded::queuedWork(), 0u);
    EXPECT_EQ(embedded::runningSceneName(), "SplashScreen");
    EXPECT_EQ(eng::store().getFloat("AdScale", 1.f), 1.f - 137.f / 2340.f)
        << "the banner reported before create applies at create";
    // Paused before create: the frames pass no game time, so the splash stays as it was.
    steps(600);
    EXPECT_EQ(embedded::runningSceneName(), "SplashScreen");
    EXPECT_EQ(embedded::viewScaleY(), 1.f);
    std::thread([] { embedded::resume(); }).join();
    steps(90);  // the view shrinks within its second
    EXPECT_NEAR(embedded::viewScaleY(), 1.f - 137.f / 2340.f, 1e-4f);
    EXPECT_TRUE(stepUntil("MainScreen", 600)) << embedded::runningSceneName();
}

TEST_F(EmbeddedThreads, StepAndEndFromAnotherThreadAreRefusedAndNotRun) {
    create();
    steps(3);
    const uint64_t frames = eng::Director::instance().framesRun();
    bool refused = false;
    std::thread other([&] {
        refused = embedded::refusedHere();
        embedded::step(2'000'000'000);
        embedded::end();
    });
    other.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(embedded::refusedHere()) << "the creating thread is the frame thread";
    EXPECT_EQ(eng::Director::instance().framesRun(), frames);
    EXPECT_TRUE(embedded::exists()) << "end elsewhere does not end the game";
    embeddedtest::frame();
    EXPECT_EQ(eng::Director::instance().framesRun(), frames + 1);
}

// The phone's order: the UI thread sends touches, back, pause/resume and ad callbacks before and
// during create and while a GL thread runs the frames; the activity is then re-created, its game
// ended on the first GL thread and made again on a second one.
TEST_F(EmbeddedThreads, AUiThreadAndAGlThreadAsAPhoneHasThemAndAnActivityRecreated) {
    // 1: the UI thread sent what comes before the surface, 2: the GL thread ran its frames,
    // 3: the UI thread stopped, 4: the game ended on the GL thread.
    std::atomic<int> phase{0};
    auto waitFor = [&phase](int p) {
        while (phase.load() < p) std::this_thread::yield();
    };
    auto uiSends = [&phase](int i) {
        embedded::touch(eng::TouchPhase::Began, 0, {100.f + static_cast<float>(i % 50), 200.f});
        embedded::touch(eng::TouchPhase::Moved, 0, {110.f + static_cast<float>(i % 50), 210.f});
        embedded::touch(eng::TouchPhase::Ended, 0, {110.f + static_cast<float>(i % 50), 210.f});
        embedded::handOver([] { native::admobAdReceive(1.f); });
        embedded::handOver([] { native::adViewDidDismissScreen(2.f); });
        embedded::handOver([] { native::bannerAdScaleGet(1, 120.f); });
        if (i % 7 == 0 && (i < 20 || phase.load() >= 4)) {  // the app leaves and returns, before each surface
            embedded::pause();
            embedded::resume();
        }
    };
    std::thread ui([&] {
        int i = 0;
        for (; i < 20; ++i) uiSends(i);  // onResume and the ad SDKs, before onSurfaceCreated
        phase = 1;
        while (phase.load() < 2) uiSends(i++);  // during create and while frames run
        phase = 3;
        waitFor(4);
        for (int k = 0; k < 10; ++k) uiSends(i++);  // between the two activities
    });
    std::thread::id glThread;
    bool wasFrameThread = false;
    std::thread gl([&] {
        glThread = std::this_thread::get_id();
        waitFor(1);
        std::string error;
        EXPECT_TRUE(embedded::create(setup(), &error)) << error;
        for (int i = 0; i < 300; ++i) embeddedtest::frame();
        phase = 2;
        while (phase.load() < 3) embeddedtest::frame();  // the UI thread may wait for room
        wasFrameThread = embedded::onFrameThread();
        embedded::end();
        phase = 4;
    });
    gl.join();
    ui.join();
    EXPECT_TRUE(wasFrameThread);
    EXPECT_EQ(phone.threads(), (std::set<std::thread::id>{glThread})) << "the game called its host only on the GL thread";
    EXPECT_EQ(phone.count("IntAllAds"), 1);
    EXPECT_FALSE(embedded::exists());
    EXPECT_FALSE(embedded::refusedHere());
    EXPECT_GT(embedded::queuedWork(), 0u) << "what the UI thread sent after the end waits for the next game";

    // The activity is re-created: a new GL thread creates the game again.
    std::thread::id secondGl;
    std::string sceneAfter;
    size_t waitingAfterCreate = 1;
    std::thread again([&] {
        secondGl = std::this_thread::get_id();
        std::string error;
        EXPECT_TRUE(embedded::create(setup(), &error)) << error;
        waitingAfterCreate = embedded::queuedWork();
        for (int i = 0; i < 420 && embedded::runningSceneName() != "MainScreen"; ++i) embeddedtest::frame();
        sceneAfter = embedded::runningSceneName();
        embedded::end();
    });
    again.join();
    EXPECT_EQ(waitingAfterCreate, 0u);
    EXPECT_EQ(sceneAfter, "MainScreen");
    EXPECT_EQ(phone.threads(), (std::set<std::thread::id>{glThread, secondGl}));
    EXPECT_EQ(phone.count("IntAllAds"), 2) << "each game launches once";
}

TEST_F(EmbeddedThreads, AFloodWhileFramesAreSlowStaysBoundedNothingOfMeaningIsLostAndTheLastStateWins) {
    create();
    std::vector<std::pair<eng::TouchPhase, eng::Vec2>> seen;  // the touches the game was given
    eng::Director::instance().setInputFilter({[&](eng::TouchPhase p, int, eng::Vec2 at) {
                                                  seen.emplace_back(p, at);
                                                  return false;
                                              },
                                              nullptr});
    // No frame at all while one finger moves 20,000 times and the app leaves and returns 5,000 times.
    std::thread([] {
        embedded::touch(eng::TouchPhase::Began, 3, {100.f, 100.f});
        for (int i = 1; i <= 20000; ++i)
            embedded::touch(eng::TouchPhase::Moved, 3, {100.f + static_cast<float>(i % 500), 100.f + static_cast<float>(i / 100)});
        for (int i = 0; i < 5000; ++i) {
            embedded::pause();
            embedded::resume();
        }
        embedded::touch(eng::TouchPhase::Ended, 3, {300.f, 300.f});
    }).join();
    // The down, the moves as one at the last place, one pause with its resume, the up.
    EXPECT_EQ(embedded::queuedWork(), 5u);
    embeddedtest::frame();
    embeddedtest::frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, eng::TouchPhase::Began);
    EXPECT_EQ(seen[1].first, eng::TouchPhase::Moved);
    EXPECT_EQ(seen[2].first, eng::TouchPhase::Ended);
    const eng::Vec2 lastMove = eng::Director::instance().convertViewToDesign({100.f + 0.f, 100.f + 200.f});
    EXPECT_NEAR(seen[1].second.x, lastMove.x, 1e-3f);
    EXPECT_NEAR(seen[1].second.y, lastMove.y, 1e-3f);
    EXPECT_TRUE(eng::Director::instance().isAnimating()) << "resumed last: the game runs";

    // Work that cannot merge (ad callbacks, back keys) makes the sender wait for frames, which run
    // slowly here: the queue never holds more than its bound, and every piece runs once, in order.
    std::atomic<bool> sent{false};
    int ran = 0;
    bool inOrder = true;
    std::thread flood([&] {
        for (int i = 0; i < 10000; ++i)
            embedded::handOver([&ran, &inOrder, i] {
                if (i != ran) inOrder = false;
                ++ran;
            });
        sent = true;
    });
    size_t most = 0;
    int frames = 0;
    while (!sent.load() || embedded::queuedWork() > 0) {
        most = std::max(most, embedded::queuedWork());
        embeddedtest::frame();
        ASSERT_LT(++frames, 1000000) << "the flood never drained";
    }
    flood.join();
    EXPECT_LE(most, 1024u);
    EXPECT_EQ(ran, 10000);
    EXPECT_TRUE(inOrder);
}

TEST_F(EmbeddedThreads, BackFromTheUiThreadOpensTheQuitPopupAndItsYesAsksTheHostToQuit) {
    create();
    ASSERT_TRUE(stepUntil("MainScreen", 600));
    steps(240);  // the entry animations
    std::thread([] { embedded::backKey(); }).join();
    steps(60);
    // The popup's yes button, design (265, 425) on the main layer squeezed to 0.8 about its middle.
    const float x = 265.f * 1080.f / 768.f;
    const float y = (1024.f - (512.f + (425.f - 512.f) * 0.8f)) * 2340.f / 1024.f;
    std::thread([x, y] {
        embedded::touch(eng::TouchPhase::Began, 0, {x, y});
        embedded::touch(eng::TouchPhase::Ended, 0, {x, y});
    }).join();
    steps(60);
    EXPECT_EQ(phone.count("QuitGame"), 1);
}

}  // namespace

#endif
