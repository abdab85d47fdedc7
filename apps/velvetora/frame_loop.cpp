// The frame loop: one frame step at a time, headless as fast as it goes or in a window at real
// speed; the game's time and wall clock; input and the app's life handed to the game.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "apps/velvetora/app.h"
#include "apps/velvetora/session.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/frame_pacer.h"
#if VELVETORA_HAVE_SDL
#include "engine/backends/sdl_window.h"
#endif

namespace app {

namespace {

constexpr double kStep = 1.0 / 60.0;
// Headless without a script or tour: this much of the game, then a screenshot.
constexpr int64_t kTourFrames = 600;

}  // namespace

// ---- time -----------------------------------------------------------------------------------------
// Game seconds count every frame step, whether a frame ran or the app sat in the background; they
// are counted here rather than taken from the director, whose first frame after a return to the
// foreground advances its actions by nothing.

int64_t Session::wallClockMs() const {
    return clockStartMs_ + static_cast<int64_t>(std::llround(static_cast<double>(steps_) * 1000.0 / 60.0)) +
           clockOffsetMs_;
}

void Session::step() {
    browser_.reap();
    // What the host takes of the input since the last step acts in this step's pump.
    eng::Director::instance().offerInputToFilter();
    host_->pump();
    eng::Director& d = eng::Director::instance();
    ++steps_;
    if (d.isAnimating()) {
        d.stepFrame();
    } else {
        // In the background no frame runs, but time passes; a window still shows the last picture
        // with the host's overlay on it.
        d.passIdleTime(kStep);
        if (eng::FrameDrawer* drawer = d.frameDrawer()) d.drawFrame(*drawer);
    }
    host_->tick(kStep);
}

// ---- the app's life and input -----------------------------------------------------------------------

void Session::setAway(Away who, bool away) {
    const bool before = playerAway_ || hostAway_;
    (who == Away::Player ? playerAway_ : hostAway_) = away;
    const bool after = playerAway_ || hostAway_;
    if (after && !before) delegate_->applicationDidEnterBackground();
    if (!after && before) delegate_->applicationWillEnterForeground();
}

// Scripts and the monkey touch in design units; the host's input filter sees them as it sees a
// window's touches.
void Session::touch(eng::TouchPhase phase, int id, eng::Vec2 p) { eng::Director::instance().queueTouch(phase, id, p); }

void Session::backKey() { eng::Director::instance().queueKey(false, eng::KeyCode::Back); }

bool Session::deliverCallback(const std::string& name, const std::vector<host::Value>& args) {
    host::Value result;
    return sink_.deliver(name, args, &result);
}

// ---- the two ways of running --------------------------------------------------------------------------

bool Session::runScriptHeadless() {
    eng::Director& d = eng::Director::instance();
    while (!stop_) {
        const ScriptPlayer::Next n = player_.advance();
        if (n == ScriptPlayer::Next::Frame) {
            step();
            continue;
        }
        // Input the script's last command queued is still delivered.
        if (n == ScriptPlayer::Next::Done && d.queuedEvents() > 0) step();
        break;
    }
    return true;
}

bool Session::runHeadless() {
    if (scriptActive_) {
        runScriptHeadless();
        if (touring_) {
            std::printf("velvetora: tour screenshots in %s\n", outputDir_.c_str());
            std::fflush(stdout);
        }
        return true;
    }
    for (int64_t i = 0; i < kTourFrames && !stop_; ++i) step();
    const std::string dir = eng::files().writablePath() + "tour";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!screenshot(dir + "/after-10s.png", &error)) {
        std::fprintf(stderr, "velvetora: tour screenshot: %s\n", error.c_str());
        return false;
    }
    std::printf("velvetora: tour screenshots in %s\n", dir.c_str());
    std::fflush(stdout);
    return true;
}

bool Session::runWindow() {
#if !VELVETORA_HAVE_SDL
    return false;
#else
    eng::Director& d = eng::Director::instance();
    eng::backends::WindowEvents events;
    events.onTouch = [&](eng::TouchPhase phase, int id, eng::Vec2 view) {
        recorder_.touch(phase, id, d.convertViewToDesign(view));
        d.queueTouchInView(phase, id, view);
    };
    events.onKey = [&](bool pressed, eng::KeyCode key) {
        if (!pressed && key == eng::KeyCode::Back) recorder_.line("key back");
        d.queueKey(pressed, key);
    };
    events.onBackground = [&] {
        recorder_.line("background");
        setAway(Away::Player, true);
    };
    events.onForeground = [&] {
        recorder_.line("foreground");
        setAway(Away::Player, false);
    };
    events.onQuit = [&] { stop_ = true; };
    events.onResize = [&](int w, int h) {
        if (w > 0 && h > 0) delegate_->frameSizeChanged({static_cast<float>(w), static_cast<float>(h)});
    };

    // The steps due by the wall clock, as the library's host frames pace it (eng::FramePacer).
    using Clock = std::chrono::steady_clock;
    const auto nanosNow = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    };
    eng::FramePacer pacer;
    pacer.advance(nanosNow() - pacer.stepNanos() - 1);  // the first frame is due at once
    while (!stop_) {
        if (!window_->pumpEvents(events)) break;
        const int due = pacer.advance(nanosNow());
        int steps = 0;
        while (steps < due && !stop_) {
            if (scriptActive_) {
                const ScriptPlayer::Next n = player_.advance();
                if (n == ScriptPlayer::Next::Stop) {
                    stop_ = true;
                    break;
                }
                if (n == ScriptPlayer::Next::Done) scriptActive_ = false;  // the player goes on
            }
            step();
            recorder_.frame();
            ++steps;
        }
        if (steps > 0) window_->present();
        std::this_thread::sleep_until(
            Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(pacer.nextStepDueNanos()))));
    }
    return true;
#endif
}

}  // namespace app
