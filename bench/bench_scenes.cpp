// Drawn frame time per scene of the game, on the software renderer and on the GPU path, at the
// tablet's 768 x 1024 and a phone's 1080 x 2340.
//
//   build/dev/bench/bench_scenes                      every scene, both sizes
//   taskset -c 0,1 build/dev/bench/bench_scenes       as on a two-core machine
//
// Each case boots the game, swaps the scene in, draws the swap frame once on both canvases (their
// first uploads), then plays 90 frames (1.5 s: the level map's zoom-in included), drawing every
// frame on both canvases in turn. A frame's time is drawing and waiting until the picture is
// finished (a one-pixel read-back on the GPU, whose drawing is asynchronous). Reported: median and
// p99 in milliseconds for each renderer and the software/GPU ratio of the medians.
// Targets: at 1080 x 2340 the GPU path at least 2x the software one on 2 cores, 4x on 8 or more;
// at 768 x 1024 the software path within 16.7 ms at p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl_window.h"
#include "engine/director.h"
#include "engine/store.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/dressup/DressupView.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/AppDelegate.h"
#include "game/app/process_state.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MainScreen.h"
#include "game/scenes/SplashScreen.h"
#include "tests/harness/harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using eng::backends::HeadlessCanvas;
using eng::backends::RendererChoice;

struct SceneCase {
    const char* name;
    eng::Scene* (*make)();
};

const SceneCase kScenes[] = {
    {"Splash", &SplashScreen::createScene},           {"Main", &MainScreen::createScene},
    {"Loading", &LoadingScreen::createScene},         {"LevelMap", &LevelScreen::createScene},
    {"Bedtime", &SleepingView::createScene},          {"Teeth", &TeethView::createScene},
    {"Gym", &GymGirlRunningView::createScene},        {"HairChoice", &Hair_style_selection::createScene},
    {"HairStyling", &Hair_style_view::createScene},   {"MakeUp", &MakeUpView::createScene},
    {"ColdDrink", &ColdDrinksView::createScene},      {"DressUp", &DressupView::createScene},
};

// The game booted as the app boots it, on a frame of the given size.
class Game {
public:
    explicit Game(eng::Size frame) {
        ResetToProcessStart();
        harness::Options o;
        o.frameSize = frame;
        o.setDesignResolution = false;
        h_ = std::make_unique<harness::Harness>(o);
        eng::openStore((h_->dataDir() / eng::kStoreFileName).string());
        app_ = std::make_unique<AppDelegate>();
        app_->applicationDidFinishLaunching();
    }
    ~Game() {
        app_.reset();
        h_.reset();
    }
    harness::Harness& h() { return *h_; }

    // The scene swapped in (the swap frame run).
    void show(const SceneCase& c) {
        eng::Director::instance().replaceScene(c.make());
        h_->frames(1);
    }

private:
    std::unique_ptr<harness::Harness> h_;
    std::unique_ptr<AppDelegate> app_;
};

double drawMs(HeadlessCanvas& canvas) {
    eng::Director& d = eng::Director::instance();
    const auto t0 = Clock::now();
    canvas.drawer()->drawFrame(d.getRunningScene(), d.overlay());
    (void)canvas.pixel(0, 0);  // the picture finished
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void BM_SceneFrame(benchmark::State& state, SceneCase scene, eng::Size frame) {
    Game game(frame);
    HeadlessCanvas software(frame, RendererChoice::Software);
    HeadlessCanvas gpu(frame, RendererChoice::Auto);
    if (!gpu.ok() || gpu.rendererName() == "software") {
        state.SkipWithError(("no GPU renderer here: " + gpu.fallbackReason()).c_str());
        return;
    }
    std::vector<double> sw, gp;
    for (auto _ : state) {
        game.show(scene);
        drawMs(software);  // the uploads
        drawMs(gpu);
        for (int f = 0; f < 90; ++f) {
            game.h().frames(1);
            sw.push_back(drawMs(software));
            gp.push_back(drawMs(gpu));
        }
    }
    const double swMedian = percentile(sw, 0.5), gpuMedian = percentile(gp, 0.5);
    state.counters["sw_med_ms"] = swMedian;
    state.counters["sw_p99_ms"] = percentile(sw, 0.99);
    state.counters["gpu_med_ms"] = gpuMedian;
    state.counters["gpu_p99_ms"] = percentile(gp, 0.99);
    state.counters["sw/gpu"] = gpuMedian > 0.0 ? swMedian / gpuMedian : 0.0;
    state.SetLabel(gpu.rendererName());
}

const int kRegistered = [] {
    for (const eng::Size frame : {eng::Size{768.f, 1024.f}, eng::Size{1080.f, 2340.f}})
        for (const SceneCase& c : kScenes) {
            const std::string name = std::string("BM_SceneFrame/") + c.name + "/" +
                                     std::to_string(static_cast<int>(frame.width)) + "x" +
                                     std::to_string(static_cast<int>(frame.height));
            benchmark::RegisterBenchmark(name.c_str(), BM_SceneFrame, c, frame)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return 0;
}();

}  // namespace
