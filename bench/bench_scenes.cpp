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
// ratio of the medians; on the GPU path (our GLES2 renderer) the draw calls and texture binds of a
// frame; and the floor: the frame's own overdraw (the pixels its quads and
// triangles cover on the frame, in screens, the median over the frames) blended at the speed of
// an AVX2 blend loop measured in the same run, plus a memset of the frame -- what no software
// renderer of these frames can beat on this machine -- with the software median over it.
// Targets: at 1080 x 2340 the GPU path at least 2x the software one on 2 cores, 4x on 8 or more;
// at 768 x 1024 the software path within 16.7 ms at p99; at 1080 x 2340 on two cores the software
// median within 3x the floor and its p99 within 16.7 ms in every scene, the level map's zoom
// included.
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
#include <cmath>
#include <cstdint>
#include <cstring>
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

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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


// ---- the floor ---------------------------------------------------------------------------------

// Counts the pixels a frame's quads and triangles cover on the output (each clipped to the frame
// and the clip in force), handing everything on to the real drawer.
class OverdrawCounter final : public eng::FrameDrawer, public eng::DrawContext {
public:
    OverdrawCounter(eng::FrameDrawer& inner, eng::Size frame) : inner_(inner), frame_(frame) {}
    double screens() const { return pixels_ / (static_cast<double>(frame_.width) * frame_.height); }

    eng::DrawContext& beginFrame(eng::Size design) override {
        ctx_ = &inner_.beginFrame(design);
        sx_ = design.width > 0.f ? frame_.width / design.width : 1.f;
        sy_ = design.height > 0.f ? frame_.height / design.height : 1.f;
        clips_.assign(1, eng::Rect{0.f, 0.f, frame_.width, frame_.height});
        pixels_ = 0.0;
        return *this;
    }
    void endFrame() override { inner_.endFrame(); }
    void prepareTexture(const eng::Texture& t) override { inner_.prepareTexture(t); }

    void drawQuad(const eng::DrawQuad& q) override {
        ctx_->drawQuad(q);
        if (q.color.a == 0) return;
        const eng::Affine m = q.toWorld;
        const eng::Vec2 p[4] = {m.apply({0.f, 0.f}), m.apply({q.size.width, 0.f}),
                                m.apply({q.size.width, q.size.height}), m.apply({0.f, q.size.height})};
        count(p, 4, std::fabs(m.determinant() * q.size.width * q.size.height));
    }
    void drawTriangles(const eng::Texture* t, const eng::DrawVertex* v, size_t n, eng::BlendMode b) override {
        ctx_->drawTriangles(t, v, n, b);
        for (size_t i = 0; i + 2 < n; i += 3) {
            const eng::Vec2 p[3] = {v[i].pos, v[i + 1].pos, v[i + 2].pos};
            const float area = 0.5f * std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y));
            count(p, 3, area);
        }
    }
    void pushClip(const eng::Rect& r) override {
        ctx_->pushClip(r);
        const eng::Rect& c = clips_.back();
        const float x0 = std::max(c.minX(), r.minX() * sx_), x1 = std::min(c.maxX(), r.maxX() * sx_);
        const float y0 = std::max(c.minY(), r.minY() * sy_), y1 = std::min(c.maxY(), r.maxY() * sy_);
        clips_.push_back(eng::Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)});
    }
    void popClip() override {
        ctx_->popClip();
        if (clips_.size() > 1) clips_.pop_back();
    }

private:
    // A shape's world corners and area: the area scaled to pixels, at most its box's visible part.
    void count(const eng::Vec2* p, int n, float worldArea) {
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (int i = 1; i < n; ++i) {
            x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
            y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
        }
        const eng::Rect& c = clips_.back();
        const float boxW = (x1 - x0) * sx_, boxH = (y1 - y0) * sy_;
        const float w = std::min(c.maxX(), x1 * sx_) - std::max(c.minX(), x0 * sx_);
        const float h = std::min(c.maxY(), y1 * sy_) - std::max(c.minY(), y0 * sy_);
        if (!(w > 0.f && h > 0.f && boxW > 0.f && boxH > 0.f)) return;
        const double shape = static_cast<double>(worldArea) * sx_ * sy_;
        pixels_ += shape * (static_cast<double>(w) * h) / (static_cast<double>(boxW) * boxH);
    }

    eng::FrameDrawer& inner_;
    eng::Size frame_;
    eng::DrawContext* ctx_ = nullptr;
    float sx_ = 1.f, sy_ = 1.f;
    std::vector<eng::Rect> clips_;
    double pixels_ = 0.0;
};

// Straight alpha blending of one row of 32-bit pixels (alpha in the top byte) over another,
// 8 pixels at a time with AVX2 where the processor has it: result = (s * a + d * (255 - a)) / 255.
void blendRowScalar(const uint32_t* src, uint32_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i], a = s >> 24;
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8) {
            const uint32_t v = ((s >> k) & 255) * a + ((d >> k) & 255) * (255 - a) + 128;
            out |= ((v + (v >> 8)) >> 8) << k;
        }
        dst[i] = out;
    }
}

#if defined(__x86_64__)
// Eight pixels widened to 16 bits a channel: (s * a + d * (255 - a) + 128) / 255, rounded.
__attribute__((target("avx2"))) inline __m256i blend16(__m256i sh, __m256i dh, __m256i alphaOf) {
    const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(128);
    const __m256i a = _mm256_shuffle_epi8(sh, alphaOf);
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(sh, a), _mm256_mullo_epi16(dh, _mm256_sub_epi16(full, a)));
    v = _mm256_add_epi16(v, half);
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

__attribute__((target("avx2"))) void blendRowAvx2(const uint32_t* src, uint32_t* dst, size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaLo = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6, -1,
                                             6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i lo = blend16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), alphaLo);
        const __m256i hi = blend16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), alphaLo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    blendRowScalar(src + i, dst + i, n - i);
}
#endif

void blendRow(const uint32_t* src, uint32_t* dst, size_t n) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        blendRowAvx2(src, dst, n);
        return;
    }
#endif
    blendRowScalar(src, dst, n);
}

// Milliseconds to blend one whole frame over another, and to clear one: the medians of a few runs.
struct FloorRates {
    double blendMs = 0.0, clearMs = 0.0;
};
FloorRates measureFloorRates(eng::Size frame) {
    const size_t n = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    std::vector<uint32_t> src(n), dst(n);
    for (size_t i = 0; i < n; ++i) src[i] = static_cast<uint32_t>(i * 2654435761u), dst[i] = static_cast<uint32_t>(i);
    std::vector<double> blend, clear;
    for (int run = 0; run < 7; ++run) {
        auto t0 = Clock::now();
        blendRow(src.data(), dst.data(), n);
        blend.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        t0 = Clock::now();
        std::memset(dst.data(), run, n * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        clear.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {percentile(blend, 0.5), percentile(clear, 0.5)};
}

void BM_SceneFrame(benchmark::State& state, SceneCase scene, eng::Size frame) {
    Game game(frame);
    HeadlessCanvas software(frame, RendererChoice::Software);
    // Our GLES2 renderer, named: auto would not take it on a CPU rasteriser.
    HeadlessCanvas gpu(frame, RendererChoice::Gles2);
    if (!gpu.ok() || gpu.rendererName() == "software") {
        state.SkipWithError(("no GPU renderer here: " + gpu.fallbackReason()).c_str());
        return;
    }
    // Every frame drawn whole (bench_damage has frames drawn where they changed).
    software.setChangeTracking(false);
    gpu.setChangeTracking(false);
    std::vector<double> sw, gp, calls, binds, overdraw;
    OverdrawCounter counter(*software.drawer(), frame);
    for (auto _ : state) {
        game.show(scene);
        drawMs(software);  // the uploads
        drawMs(gpu);
        for (int f = 0; f < 90; ++f) {
            game.h().frames(1);
            sw.push_back(drawMs(software));
            gp.push_back(drawMs(gpu));
            calls.push_back(static_cast<double>(gpu.lastFrameDrawCalls()));
            binds.push_back(static_cast<double>(gpu.lastFrameTextureBinds()));
            eng::Director::instance().drawFrame(counter);  // not timed: the frame's overdraw
            overdraw.push_back(counter.screens());
        }
    }
    const FloorRates rates = measureFloorRates(frame);
    const double floorMs = percentile(overdraw, 0.5) * rates.blendMs + rates.clearMs;
    state.counters["overdraw"] = percentile(overdraw, 0.5);
    state.counters["floor_ms"] = floorMs;
    state.counters["sw/floor"] = floorMs > 0.0 ? percentile(sw, 0.5) / floorMs : 0.0;
    const double swMedian = percentile(sw, 0.5), gpuMedian = percentile(gp, 0.5);
    state.counters["sw_med_ms"] = swMedian;
    state.counters["sw_p99_ms"] = percentile(sw, 0.99);
    state.counters["gpu_med_ms"] = gpuMedian;
    state.counters["gpu_p99_ms"] = percentile(gp, 0.99);
    state.counters["sw/gpu"] = gpuMedian > 0.0 ? swMedian / gpuMedian : 0.0;
    // Per frame on the GLES2 renderer: draw calls and texture binds (median, and the most).
    state.counters["gl_calls"] = percentile(calls, 0.5);
    state.counters["gl_calls_max"] = calls.empty() ? 0.0 : *std::max_element(calls.begin(), calls.end());
    state.counters["gl_binds"] = percentile(binds, 0.5);
    state.SetLabel(gpu.rendererName() + " on " + gpu.glRenderer());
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
                                                                {"gpu", RendererChoice::Gles2}};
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
