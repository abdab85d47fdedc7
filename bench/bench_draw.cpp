// Drawing speed: 2,000 rotated, tinted sprites on a headless 768 x 1024 frame, drawn by the
// engine (scene graph, transforms, the SDL renderer's batching) against a minimal loop that hands
// SDL the same triangles directly. Target: engine time per frame at most 1.15 x the raw loop.
//
//   build/dev/bench/bench_draw
//
// BM_EngineVsRaw runs both in turn in every iteration and reports each one's milliseconds per
// frame and their ratio; BM_Engine and BM_Raw time each alone. Arguments: the pictures' side in
// pixels and how many pictures the sprites take in turn. One picture is one batch; two in turn
// make every sprite a batch of its own (the raw loop then hands SDL one call per sprite too). At a
// side of 1 pixel the filling costs next to nothing, so what is left is the engine's own work per
// sprite and per batch.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/backends/sdl_window.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/sprite.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kWidth = 768;
constexpr int kHeight = 1024;

struct SpriteData {
    float x, y, degrees;
    SDL_Color tint;
};

// A picture with a soft round edge, so blending does real work; `variant` tells same-sized ones apart.
std::string writePicture(const std::filesystem::path& dir, int side, int variant) {
    std::filesystem::create_directories(dir);
    const std::string name = "ball" + std::to_string(side) + "_" + std::to_string(variant) + ".png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            auto* p = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4;
            const float dx = (x + 0.5f) / side - 0.5f, dy = (y + 0.5f) / side - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) * 2.f;
            p[0] = static_cast<unsigned char>(255 * x / side);
            p[1] = static_cast<unsigned char>(255 * y / side);
            p[2] = static_cast<unsigned char>(200 - 50 * variant);
            p[3] = static_cast<unsigned char>(r >= 1.f ? 0 : 255 * std::min(1.f, (1.f - r) * 4.f));
        }
    IMG_SavePNG(s, (dir / name).string().c_str());
    SDL_FreeSurface(s);
    return name;
}

std::vector<SpriteData> makeSprites() {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> px(0.f, kWidth), py(0.f, kHeight), deg(0.f, 360.f);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<SpriteData> out;
    for (int i = 0; i < kSprites; ++i)
        out.push_back({px(rng), py(rng), deg(rng),
                       SDL_Color{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                                 static_cast<Uint8>(byte(rng)), 255}});
    return out;
}

// The engine side: the director, a scene of sprites and the headless canvas. Sprite i shows
// picture i % pictures.
struct EngineSide {
    EngineSide(int side, int pictureCount) : canvas({float(kWidth), float(kHeight)}) {
        auto& d = eng::Director::instance();
        d.createView("bench", {float(kWidth), float(kHeight)});
        d.setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::ExactFit);
        dir = std::filesystem::temp_directory_path() / ("velvetora-bench-draw-" + std::to_string(::getpid()));
        for (int k = 0; k < pictureCount; ++k) pictures.push_back(writePicture(dir, side, k));
        eng::files().addSearchPath(dir.string());
        scene = eng::Scene::create();
        size_t i = 0;
        for (const SpriteData& s : makeSprites()) {
            eng::Sprite* sp = eng::Sprite::create(pictures[i++ % pictures.size()]);
            sp->setPosition(s.x, s.y);
            sp->setRotation(s.degrees);
            sp->setColor({s.tint.r, s.tint.g, s.tint.b});
            scene->addChild(sp);
        }
        d.runWithScene(scene);
    }
    ~EngineSide() {
        eng::Engine::current().reset();
        eng::textureCache().clear();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void frame() { eng::Director::instance().drawFrame(*canvas.drawer()); }

    eng::backends::HeadlessCanvas canvas;
    std::filesystem::path dir;
    std::vector<std::string> pictures;
    eng::Scene* scene = nullptr;
};

// The raw side: an SDL software renderer on its own surface, the same pictures, and the same
// sprites turned into triangles by hand, one geometry call for each run of sprites that share a
// picture (all of them, with one picture).
struct RawSide {
    RawSide(const EngineSide& engine, int side) : sprites(makeSprites()), half(side * 0.5f) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        for (const std::string& name : engine.pictures) {
            SDL_Surface* img = IMG_Load((engine.dir / name).string().c_str());
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, img);
            SDL_FreeSurface(img);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            textures.push_back(texture);
        }
        verts.resize(sprites.size() * 6);
    }
    ~RawSide() {
        for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void frame() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Vertex* v = verts.data();
        for (const SpriteData& s : sprites) {
            const float r = s.degrees * std::numbers::pi_v<float> / 180.f;
            const float c = std::cos(r), sn = std::sin(r);
            // Clockwise on a y-up screen, then y flipped into frame pixels.
            auto corner = [&](float lx, float ly) {
                return SDL_FPoint{s.x + c * lx + sn * ly, kHeight - (s.y - sn * lx + c * ly)};
            };
            const SDL_FPoint bl = corner(-half, -half), br = corner(half, -half);
            const SDL_FPoint tl = corner(-half, half), tr = corner(half, half);
            v[0] = {bl, s.tint, {0, 1}};
            v[1] = {br, s.tint, {1, 1}};
            v[2] = {tl, s.tint, {0, 0}};
            v[3] = v[2];
            v[4] = v[1];
            v[5] = {tr, s.tint, {1, 0}};
            v += 6;
        }
        const size_t n = textures.size();
        if (n == 1) {
            SDL_RenderGeometry(renderer, textures[0], verts.data(), static_cast<int>(verts.size()), nullptr, 0);
        } else {
            for (size_t i = 0; i < sprites.size(); ++i)
                SDL_RenderGeometry(renderer, textures[i % n], verts.data() + i * 6, 6, nullptr, 0);
        }
        SDL_RenderFlush(renderer);
    }

    std::vector<SpriteData> sprites;
    float half;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
    std::vector<SDL_Vertex> verts;
};

void BM_Engine(benchmark::State& state) {
    EngineSide engine(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine.frame();  // uploads the picture
    for (auto _ : state) engine.frame();
    state.counters["sprites"] = kSprites;
}

void BM_Raw(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    EngineSide engine(side, static_cast<int>(state.range(1)));  // only for the picture files
    RawSide raw(engine, side);
    raw.frame();
    for (auto _ : state) raw.frame();
    state.counters["sprites"] = kSprites;
}

void BM_EngineVsRaw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int side = static_cast<int>(state.range(0));
    EngineSide engine(side, static_cast<int>(state.range(1)));
    RawSide raw(engine, side);
    engine.frame();
    raw.frame();
    double engineSeconds = 0.0, rawSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engine.frame();
        const auto t1 = Clock::now();
        raw.frame();
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["raw_ms"] = rawSeconds / n * 1e3;
    state.counters["ratio"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}

}  // namespace

namespace {
// Arguments: the pictures' side in pixels, the pictures in turn (1: one batch; 2: a batch a sprite).
void drawCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"side", "pictures"})->Args({32, 1})->Args({64, 1})->Args({1, 1})->Args({1, 2})->Args({32, 2});
    b->Unit(benchmark::kMillisecond);
}
}  // namespace

BENCHMARK(BM_Engine)->Apply(drawCases);
BENCHMARK(BM_Raw)->Apply(drawCases);
BENCHMARK(BM_EngineVsRaw)->Apply(drawCases)->MinTime(2.0);
