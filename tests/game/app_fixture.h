// Boots the game the way the app does: a headless engine with a virtual clock, the store opened
// on the writable folder, a recording host activity, the log captured, and the real launch hook.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"
#include "game/app/AppDelegate.h"
#include "game/app/log.h"
#include "game/app/process_state.h"
#include "game/app/scene_frame.h"
#include "tests/game/fake_host.h"
#include "tests/harness/harness.h"

namespace apptest {

// A phone frame: the banner example of the ad bridge is 137 pixels on 2340.
inline constexpr eng::Size kPhoneFrame{1080.f, 2340.f};

inline void useTimeZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
}

// Names table-driven cases by their `what` field.
struct NameOfCase {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& i) const {
        return i.param.what;
    }
};

// Every test starts as in a fresh process: the game's globals and the engine's services as they
// are at process start, whatever the tests before it left behind in this binary. The engine is
// reset rather than made anew so that the pictures decoded by earlier tests stay (a whole binary
// then runs in half the time).
class FreshProcess : public ::testing::Test {
protected:
    FreshProcess() {
        ResetToProcessStart();
        useTimeZone("UTC0");
    }
};

class AppTest : public FreshProcess {
protected:

    ~AppTest() override {
        app_.reset();
        harness_.reset();
        host::setActivity(nullptr);
        setGameLogSink(nullptr);
    }

    // The engine with no design resolution yet (the launch hook fixes it) and the store opened on
    // <writable folder>/UserDefault.xml, as the app does before launching.
    void boot(eng::Size frame = kPhoneFrame, int64_t wallClockMs = harness::Options{}.wallClockStartMs) {
        harness::Options o;
        o.frameSize = frame;
        o.setDesignResolution = false;
        o.wallClockStartMs = wallClockMs;
        harness_.reset();  // an earlier boot's harness resets the engine as it ends: before, not after
        harness_ = std::make_unique<harness::Harness>(o);
        eng::openStore(storePath());
        host::setActivity(&fakeHost);
        setGameLogSink([this](const std::string& line) { logs.push_back(line); });
    }

    // Writes values as an earlier run of the app left them, then opens the store afresh from the file.
    void seedStore(const std::function<void(eng::KeyValueStore&)>& write) {
        write(eng::store());
        ASSERT_TRUE(eng::store().flush());
        eng::openStore(storePath());
    }

    void launch() {
        app_ = std::make_unique<AppDelegate>();
        h().setLifecycleHooks([this] { app_->applicationDidEnterBackground(); },
                              [this] { app_->applicationWillEnterForeground(); });
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
    }

    void bootAndLaunch(eng::Size frame = kPhoneFrame) {
        boot(frame);
        launch();
    }

    harness::Harness& h() { return *harness_; }
    AppDelegate& app() { return *app_; }
    std::string storePath() const { return (harness_->dataDir() / eng::kStoreFileName).string(); }
    int64_t nowMs() const { return harness_->wallClockMs(); }
    int32_t nowSecs() const { return static_cast<int32_t>(harness_->wallClockMs() / 1000); }

    // What the file holds now (not the store's memory).
    eng::KeyValueStore storeFile() const { return eng::KeyValueStore(storePath()); }

    // The running scene's layer class name ("" when there is none).
    std::string sceneClass() const { return sceneClassName(eng::Director::instance().getRunningScene()); }

    testing_host::FakeHost fakeHost = testing_host::FakeHost::withEveryMethod();
    std::vector<std::string> logs;

private:
    std::unique_ptr<harness::Harness> harness_;
    std::unique_ptr<AppDelegate> app_;
};

}  // namespace apptest
