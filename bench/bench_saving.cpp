// What the game writes to disk: screenshots, and the store at a launch.
//
// Screenshots: 768 x 1024 frames of the game (its splash and main menu, drawn off screen, in the
// canvas's ARGB layout) written as PNG files, complete or absent. The engine's writer
// (libpng, zlib level 1, the SUB filter) against SDL_image's at its default compression, which the
// engine used before; both through the same whole-file write. `bytes` is the mean file size.
//
// Store: the real launch hook on a data folder, a first launch (no store file) and a later one (the
// file a first launch left, an hour later). `fsyncs` counts the store's syncs per launch (each
// write syncs the file and its folder). The folder is in the system's temporary folder ($TMPDIR),
// on a disk, not in memory: the syncs are the cost being measured, so times vary with the disk.
//
//   build/dev/bench/bench_saving
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "engine/backends/sdl_png_file.h"
#include "engine/backends/sdl_window.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/store.h"
#include "game/app/AppDelegate.h"
#include "game/app/process_state.h"

namespace {

namespace fs = std::filesystem;

// On the disk: the syncs are what is measured.
const fs::path& scratch() {
    static const benchsupport::ScratchFolder dir(fs::temp_directory_path());
    return dir.path;
}

// ---- screenshots ----------------------------------------------------------------------------------

struct Frames {
    std::vector<SDL_Surface*> surfaces;
    ~Frames() {
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
    }
};

constexpr int64_t kFirstLaunchMs = 1766400000000;

// The engine as at process start with the game's assets, the data folder and a fixed clock.
void startProcess(const fs::path& dataDir, int64_t clockMs) {
    ResetToProcessStart();
    eng::files().addSearchPath(VELVETORA_ASSET_DIR);
    eng::files().setWritablePath(dataDir.string());
    eng::Director::instance().setWallClock([clockMs] { return clockMs; });
}

// The canvas's frame as an SDL surface of its own layout.
SDL_Surface* surfaceOf(eng::backends::HeadlessCanvas& canvas) {
    const eng::Size size = canvas.frameSize();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.width), static_cast<int>(size.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const eng::Color4B c = canvas.pixel(x, y);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    return s;
}

// What the tour's first screenshots show: the splash and the main menu as its entry animations
// play, drawn by the off-screen canvas (the store in memory).
const Frames& frames() {
    static const Frames f = [] {
        Frames out;
        startProcess(scratch(), kFirstLaunchMs);
        eng::Director& d = eng::Director::instance();
        eng::backends::HeadlessCanvas canvas({768, 1024});
        d.setFrameDrawer(canvas.drawer());
        {
            AppDelegate app;
            app.applicationDidFinishLaunching();
            int frame = 0;
            for (const int second : {1, 3, 7, 8, 9, 12}) {
                for (; frame < second * 60; ++frame) d.stepFrame();
                out.surfaces.push_back(surfaceOf(canvas));
            }
        }
        d.setFrameDrawer(nullptr);
        ResetToProcessStart();
        return out;
    }();
    return f;
}

// Writes every frame once per iteration with `save`; the time is per screenshot.
template <class Save>
void writeScreenshots(benchmark::State& state, Save save) {
    if (frames().surfaces.empty()) {
        state.SkipWithError("no frames drawn");
        return;
    }
    const std::string path = (scratch() / "shot.png").string();
    std::uintmax_t bytes = 0;
    for (auto _ : state)
        for (SDL_Surface* s : frames().surfaces) {
            std::string why;
            if (!save(s, path, &why)) {
                state.SkipWithError(why.c_str());
                return;
            }
            bytes += fs::file_size(path);
        }
    const auto shots = static_cast<double>(state.iterations() * frames().surfaces.size());
    state.counters["bytes"] = static_cast<double>(bytes) / shots;
    state.counters["per_shot"] =
        benchmark::Counter(shots, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Screenshot_Level1Sub(benchmark::State& state) { writeScreenshots(state, eng::backends::savePngFile); }
BENCHMARK(BM_Screenshot_Level1Sub)->Unit(benchmark::kMillisecond);

// SDL_image at its default compression, encoded in memory and written the same way.
bool saveWithSdlImage(SDL_Surface* s, const std::string& path, std::string* why) {
    std::vector<char> buffer(static_cast<size_t>(s->w) * s->h * 8 + (1 << 20));
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (IMG_SavePNG_RW(s, rw, 0) != 0) {
        *why = SDL_GetError();
        SDL_RWclose(rw);
        return false;
    }
    const auto size = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    return eng::writeFileReplacing(path, std::string_view(buffer.data(), size), why);
}

void BM_Screenshot_SdlImageDefault(benchmark::State& state) { writeScreenshots(state, saveWithSdlImage); }
BENCHMARK(BM_Screenshot_SdlImageDefault)->Unit(benchmark::kMillisecond);

// ---- the store at a launch --------------------------------------------------------------------------

// The launch as the app makes it, on `dataDir` at `clockMs`; the store's file writes it made.
std::uint64_t launch(const fs::path& dataDir, int64_t clockMs) {
    startProcess(dataDir, clockMs);
    eng::openStore((dataDir / eng::kStoreFileName).string());
    {
        AppDelegate app;
        app.applicationDidFinishLaunching();
    }
    const std::uint64_t writes = eng::store().fileWrites();
    ResetToProcessStart();
    return writes;
}

void reportWrites(benchmark::State& state, std::uint64_t writes) {
    const auto launches = static_cast<double>(state.iterations());
    state.counters["writes"] = static_cast<double>(writes) / launches;
    state.counters["fsyncs"] = 2.0 * static_cast<double>(writes) / launches;
}

void BM_StoreAtFirstLaunch(benchmark::State& state) {
    const fs::path dir = scratch() / "first";
    std::uint64_t writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
        writes += launch(dir, kFirstLaunchMs);
    }
    reportWrites(state, writes);
}
BENCHMARK(BM_StoreAtFirstLaunch)->Unit(benchmark::kMillisecond);

void BM_StoreAtLaterLaunch(benchmark::State& state) {
    const fs::path dir = scratch() / "later";
    fs::remove_all(dir);
    fs::create_directories(dir);
    launch(dir, kFirstLaunchMs);
    int64_t clockMs = kFirstLaunchMs;
    std::uint64_t writes = 0;
    for (auto _ : state) {
        clockMs += 3600 * 1000;  // an hour after the launch before
        writes += launch(dir, clockMs);
    }
    reportWrites(state, writes);
}
BENCHMARK(BM_StoreAtLaterLaunch)->Unit(benchmark::kMillisecond);

}  // namespace
