// Picture loading: every picture of the generated assets decoded to RGBA by the engine's decoder
// (what a scene pays the first time it shows a picture), against SDL_image loading the same files
// and converting them to RGBA (what drawing used to pay at the first draw).
//
//   build/dev/bench/bench_pictures
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_decoder.h"

namespace {

struct File {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

const std::vector<File>& assetPictures() {
    static const std::vector<File> files = [] {
        std::vector<File> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(VELVETORA_ASSET_DIR))
            if (e.is_regular_file() && e.path().extension() == ".png") {
                std::ifstream in(e.path(), std::ios::binary);
                out.push_back({e.path().string(), {std::istreambuf_iterator<char>(in), {}}});
            }
        return out;
    }();
    return files;
}

void BM_EngineDecoder(benchmark::State& state) {
    size_t pixels = 0;
    for (auto _ : state) {
        for (const File& f : assetPictures()) {
            eng::DecodedImage image;
            std::string error;
            if (!eng::decodePng(f.bytes, image, error)) state.SkipWithError(error.c_str());
            pixels += image.rgba.size() / 4;
            benchmark::DoNotOptimize(image.rgba.data());
        }
    }
    state.counters["pictures"] = static_cast<double>(assetPictures().size());
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);

void BM_SdlImageToRgba(benchmark::State& state) {
    size_t pixels = 0;
    for (auto _ : state) {
        for (const File& f : assetPictures()) {
            SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), static_cast<int>(f.bytes.size()));
            SDL_Surface* s = IMG_Load_RW(rw, 1);
            SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
            if (rgba) pixels += static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h);
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(s);
        }
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdlImageToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
