// Frames that change nothing, and frames redrawn where they changed, on the software renderer at a
// phone's 1080 x 2340.
//
//   build/dev/bench/bench_damage
//   taskset -c 0,1 build/dev/bench/bench_damage        as on a two-core machine
//
// BM_UnchangedFrame: the scene swapped in and played for 1.5 s, drawn once; then the same frame
// drawn again and again with nothing changed: the tree walked, the frame recorded and compared
// with the last one, nothing drawn. Reported: median and p99 in milliseconds, against a whole
// frame's median. Target: below 0.2 ms.
//
// BM_FrameByFrame: 90 frames (1.5 s) of the scene played, each drawn on two canvases: one that
// redraws where the frame changed, one that draws every frame whole. Reported: the medians and
// p90s of both in milliseconds, the share of frames that changed nothing, and the median and p90
// share of the frame's 16-pixel tiles redrawn per frame drawn.
//
// The whole tour's figures: velvetora --headless --draw-every-frame --frame-size 1080x2340 (see
// scripts/damage-soak.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "game/activities/makeup/MakeUpView.h"
#include "game/activities/spa/SpaView.h"
#include "game/app/AppDelegate.h"
#include "game/app/process_state.h"
#include "game/scenes/LevelScreen.h"
#include "game/scenes/MainScreen.h"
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
    {"Main", &MainScreen::createScene},     {"LevelMap", &LevelScreen::createScene},
    {"Bedtime", &SleepingView::createScene}, {"Spa", &SpaView::createScene},
    {"Gym", &GymGirlRunningView::createScene}, {"MakeUp", &MakeUpView::createScene},
    {"ColdDrink", &ColdDrinksView::createScene}, {"DressUp", &DressupView::createScene},
};

constexpr eng::Size kPhone{1080.f, 2340.f};

// The game booted as the app boots it, nothing drawing by itself.
class Game {
public:
    Game() {
        ResetToProcessStart();
        harness::Options o;
        o.frameSize = kPhone;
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
    void show(const SceneCase& c) {
        eng::Director::instance().replaceScene(c.make());
        h_->frames(1);
    }

private:
    std::unique_ptr<harness::Harness> h_;
    std::unique_ptr<AppDelegate> app_;
};

double drawMs(HeadlessCanvas& canvas) {
    const auto t0 = Clock::now();
    eng::Director::instance().drawFrame(*canvas.drawer());
    canvas.waitUntilDrawn();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void BM_UnchangedFrame(benchmark::State& state, SceneCase scene) {
    Game game;
    HeadlessCanvas canvas(kPhone, RendererChoice::Software);
    HeadlessCanvas whole(kPhone, RendererChoice::Software);
    whole.setChangeTracking(false);
    game.show(scene);
    game.h().frames(90);
    drawMs(canvas);
    drawMs(whole);
    std::vector<double> same, full;
    const uint64_t before = canvas.frameStats().unchanged;
    for (auto _ : state) {
        same.push_back(drawMs(canvas));
        if (full.size() < 10) full.push_back(drawMs(whole));
    }
    if (canvas.frameStats().unchanged - before != same.size()) state.SkipWithError("a frame was drawn");
    state.counters["unchanged_med_ms"] = percentile(same, 0.5);
    state.counters["unchanged_p99_ms"] = percentile(same, 0.99);
    state.counters["whole_med_ms"] = percentile(full, 0.5);
}

void BM_FrameByFrame(benchmark::State& state, SceneCase scene) {
    Game game;
    std::vector<double> part, full;
    double unchangedShare = 0.0, medianTiles = 0.0, p90Tiles = 0.0;
    for (auto _ : state) {
        HeadlessCanvas canvas(kPhone, RendererChoice::Software);
        HeadlessCanvas whole(kPhone, RendererChoice::Software);
        whole.setChangeTracking(false);
        game.show(scene);
        drawMs(canvas);  // the uploads
        drawMs(whole);
        const auto start = canvas.frameStats();
        for (int f = 0; f < 90; ++f) {
            game.h().frames(1);
            part.push_back(drawMs(canvas));
            full.push_back(drawMs(whole));
        }
        const auto s = canvas.frameStats();
        unchangedShare = static_cast<double>(s.unchanged - start.unchanged) / 90.0;
        medianTiles = s.medianShare;
        p90Tiles = s.p90Share;
    }
    state.counters["part_med_ms"] = percentile(part, 0.5);
    state.counters["part_p90_ms"] = percentile(part, 0.9);
    state.counters["whole_med_ms"] = percentile(full, 0.5);
    state.counters["whole_p90_ms"] = percentile(full, 0.9);
    state.counters["unchanged_%"] = unchangedShare * 100.0;
    state.counters["tiles_med_%"] = medianTiles * 100.0;
    state.counters["tiles_p90_%"] = p90Tiles * 100.0;
}

const bool kRegistered = [] {
    for (const SceneCase& c : kScenes) {
        benchmark::RegisterBenchmark((std::string("BM_UnchangedFrame/") + c.name).c_str(), BM_UnchangedFrame, c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_FrameByFrame/") + c.name).c_str(), BM_FrameByFrame, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
