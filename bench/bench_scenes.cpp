// Drawn frame time per scene of the game, on the software renderer and on the GPU path, at the
// tablet's 768 x 1024 and a phone's 1080 x 2340; and the frame that switches to a scene, cold and
// warm.
//
//   build/dev/bench/bench_scenes                                  every case
//   build/dev/bench/bench_scenes --benchmark_filter=SceneFrame    drawn frames only
//   build/dev/bench/bench_scenes --benchmark_filter=Switch        switch frames only
//   taskset -c 0,1 build/dev/bench/bench_scenes                   as on a two-core machine
//
// BM_SceneFrame:
// Each case boots the game, swaps the scene in, draws the swap frame once on both canvases (their
// first uploads), then plays 90 frames (1.5 s: the level map's zoom-in included), drawing every
// frame on both canvases in turn. A frame's time is drawing and waiting until the picture is
// finished (HeadlessCanvas::waitUntilDrawn; on the GPU, whose drawing is asynchronous, a one-pixel
// read-back). Reported: median and p99 in milliseconds for each renderer and the software/GPU
// ratio of the medians.
// Targets: at 1080 x 2340 the GPU path at least 2x the software one on 2 cores, 4x on 8 or more;
// at 768 x 1024 the software path within 16.7 ms at p99.
//
// BM_SwitchFrame: the whole frame step in which a scene takes over (its init, the swap, its first
// drawing with every upload it still needs, finished), the canvas being the director's frame
// drawer as a window is. Cold: nothing of the scene decoded yet, the picture cache emptied first,
// as on a first visit. Warm: the way the game gets there -- the loading scene's two seconds before
// the level map, the splash before the main menu -- whose worker decodes the pictures of the scene
// that follows and whose frames upload them. Reported: median and worst of the switch frame over
// the runs, in milliseconds. Target: every switch frame after a loading scene within 16.7 ms.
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
#include "engine/texture.h"
#include "game/activities/bedtime/SleepingView.h"
#include "game/activities/colddrink/ColdDrinksView.h"
#include "game/activities/dressup/DressupView.h"
#include "game/activities/gym/GymGirlRunningView.h"
#include "game/activities/hair/Hair_style_selection.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/activities/makeup/MakeUpView.h"
#include "game/activities/spa/SpaView.h"
#include "game/activities/teeth/TeethView.h"
#include "game/app/AppDelegate.h"
#include "game/app/globals.h"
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
    {"Bedtime", &SleepingView::createScene},          {"Spa", &SpaView::createScene},
    {"Teeth", &TeethView::createScene},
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
    d.drawFrame(*canvas.drawer());
    canvas.waitUntilDrawn();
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
    // Every frame drawn whole (bench_damage has frames drawn where they changed).
    software.setChangeTracking(false);
    gpu.setChangeTracking(false);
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

// ---- switch frames ----------------------------------------------------------------------------

// The scenes the game reaches through one that has their pictures decoded ahead: the level map
// after the loading scene, the main menu after the splash.
struct WarmWay {
    const char* name;
    eng::Scene* (*before)();
};
const WarmWay kWarmWays[] = {{"LevelMap", &LoadingScreen::createScene}, {"Main", &SplashScreen::createScene}};

constexpr int kSwitchRuns = 5;

// Null when the renderer asked for is not here (the benchmark then says so).
std::unique_ptr<HeadlessCanvas> switchCanvas(benchmark::State& state, eng::Size frame, RendererChoice renderer) {
    auto canvas = std::make_unique<HeadlessCanvas>(frame, renderer);
    if (!canvas->ok() || (renderer != RendererChoice::Software && canvas->rendererName() == "software")) {
        state.SkipWithError(("no such renderer here: " + canvas->fallbackReason()).c_str());
        return nullptr;
    }
    return canvas;
}

// The game drawing every frame on a canvas, as in a window, with its scene swaps timed.
struct SwitchRig {
    SwitchRig(benchmark::State& state, eng::Size frame, RendererChoice renderer)
        : game(frame), canvas(switchCanvas(state, frame, renderer)) {
        if (!canvas) return;
        d.setFrameDrawer(canvas->drawer());
        d.setSceneSwapObserver([this](eng::Scene*) {
            ++swaps;
            swapped = Clock::now();
        });
    }
    ~SwitchRig() {
        d.setSceneSwapObserver(nullptr);
        d.setFrameDrawer(nullptr);
    }
    SwitchRig(const SwitchRig&) = delete;
    SwitchRig& operator=(const SwitchRig&) = delete;

    // Nothing of the scene to come on screen or in the cache.
    void startCold() {
        d.replaceScene(eng::Scene::create());
        game.h().frames(1);
        eng::textureCache().clear();
        swaps = 0;
    }
    // One frame step, finished on the canvas.
    void step() {
        game.h().frames(1);
        canvas->waitUntilDrawn();
    }
    // The switch frame from t0 to now, and its part after the swap: the new scene's first drawing.
    void record(Clock::time_point t0) {
        const auto t1 = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        drawMs.push_back(std::chrono::duration<double, std::milli>(t1 - swapped).count());
    }
    void report(benchmark::State& state) const {
        state.counters["switch_med_ms"] = percentile(ms, 0.5);
        state.counters["switch_max_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
        state.counters["draw_med_ms"] = percentile(drawMs, 0.5);
        state.SetLabel(canvas->rendererName());
    }

    Game game;
    std::unique_ptr<HeadlessCanvas> canvas;
    eng::Director& d = eng::Director::instance();
    int swaps = 0;
    Clock::time_point swapped;
    std::vector<double> ms, drawMs;
};

void BM_SwitchCold(benchmark::State& state, SceneCase scene, eng::Size frame, RendererChoice renderer) {
    SwitchRig rig(state, frame, renderer);
    if (!rig.canvas) return;
    for (auto _ : state) {
        for (int run = 0; run < kSwitchRuns; ++run) {
            rig.startCold();
            const auto t0 = Clock::now();  // the scene's init, as a swap frame runs it
            rig.d.replaceScene(scene.make());
            rig.step();
            rig.record(t0);
        }
    }
    rig.report(state);
}

void BM_SwitchWarm(benchmark::State& state, WarmWay way, eng::Size frame, RendererChoice renderer) {
    SwitchRig rig(state, frame, renderer);
    if (!rig.canvas) return;
    for (auto _ : state) {
        for (int run = 0; run < kSwitchRuns; ++run) {
            rig.startCold();
            IsHomeScreen = true;  // the way from the menu: no interstitial on the loading scene
            rig.d.replaceScene(way.before());
            rig.step();
            rig.swaps = 0;
            for (int f = 0; f < 60 * 10 && rig.swaps == 0; ++f) {
                const auto t0 = Clock::now();
                rig.step();
                if (rig.swaps > 0) rig.record(t0);
            }
            if (rig.swaps == 0) {
                state.SkipWithError("the scene before never handed over");
                return;
            }
        }
    }
    rig.report(state);
}

std::string sizeName(eng::Size frame) {
    return std::to_string(static_cast<int>(frame.width)) + "x" + std::to_string(static_cast<int>(frame.height));
}

const int kRegistered = [] {
    const eng::Size frames[] = {{768.f, 1024.f}, {1080.f, 2340.f}};
    for (const eng::Size frame : frames)
        for (const SceneCase& c : kScenes) {
            const std::string name = std::string("BM_SceneFrame/") + c.name + "/" + sizeName(frame);
            benchmark::RegisterBenchmark(name.c_str(), BM_SceneFrame, c, frame)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    const std::pair<const char*, RendererChoice> renderers[] = {{"software", RendererChoice::Software},
                                                                {"gpu", RendererChoice::Auto}};
    for (const eng::Size frame : frames)
        for (const auto& [rname, renderer] : renderers) {
            for (const WarmWay& w : kWarmWays) {
                const std::string name = std::string("BM_SwitchWarm/") + w.name + "/" + rname + "/" + sizeName(frame);
                benchmark::RegisterBenchmark(name.c_str(), BM_SwitchWarm, w, frame, renderer)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
            for (const SceneCase& c : kScenes) {
                const std::string name = std::string("BM_SwitchCold/") + c.name + "/" + rname + "/" + sizeName(frame);
                benchmark::RegisterBenchmark(name.c_str(), BM_SwitchCold, c, frame, renderer)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    return 0;
}();

}  // namespace
