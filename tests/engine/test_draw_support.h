// Shared set-up for the drawing tests: a small off-screen frame (96 x 128 pixels showing the
// 768 x 1024 design, so one frame pixel is 8 design units), a temporary picture folder on the
// search path, and helpers that write test pictures and probe the frame at design points.
//
// The frame is drawn by the software renderer unless VELVETORA_TEST_RENDERER names another
// ("gles2", "gl", "auto"): CI runs the drawing tests once more on the GPU path that way. Where the
// GPU renderer asked for cannot be made, each test reports a skip with the reason.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/backends/sdl_window.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/image_decoder.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "tests/harness/harness.h"

namespace drawtest {

constexpr eng::Color4B kRed{255, 0, 0, 255};
constexpr eng::Color4B kGreen{0, 255, 0, 255};
constexpr eng::Color4B kBlue{0, 0, 255, 255};
constexpr eng::Color4B kWhite{255, 255, 255, 255};
constexpr eng::Color4B kBlack{0, 0, 0, 255};
constexpr eng::Color4B kClear{0, 0, 0, 0};

inline eng::backends::RendererChoice testRenderer() {
    eng::backends::RendererChoice choice = eng::backends::RendererChoice::Software;
    const char* named = std::getenv("VELVETORA_TEST_RENDERER");
    if (named && *named && !eng::backends::parseRendererChoice(named, &choice))
        ADD_FAILURE() << "VELVETORA_TEST_RENDERER names no renderer: " << named;
    return choice;
}

// Whether a GPU renderer asked for must be there (VELVETORA_TEST_REQUIRE_GPU=1, as scripts/test.sh
// sets it): a machine without one then fails the GPU runs instead of skipping them.
inline bool gpuRequired() {
    const char* v = std::getenv("VELVETORA_TEST_REQUIRE_GPU");
    return v && std::string(v) == "1";
}

// In SetUp: skips the test (or fails it, where the GPU is required) when the renderer asked for
// cannot be made here.
#define SKIP_WITHOUT_CANVAS(canvas)                                                                          \
    do {                                                                                                     \
        if (!(canvas).ok() && drawtest::testRenderer() != eng::backends::RendererChoice::Software) {         \
            if (drawtest::gpuRequired())                                                                     \
                FAIL() << "no " << eng::backends::rendererChoiceName(drawtest::testRenderer())              \
                       << " renderer on this machine: " << (canvas).fallbackReason();                      \
            GTEST_SKIP() << "no " << eng::backends::rendererChoiceName(drawtest::testRenderer())            \
                         << " renderer on this machine: " << (canvas).fallbackReason();                    \
        }                                                                                                    \
    } while (0)

inline harness::Options frameOptions(float w, float h) {
    harness::Options o;
    o.frameSize = {w, h};
    return o;
}

// Writes an RGBA PNG of w x h pixels; colourAt(x, y) with y = 0 the top row.
inline bool writePng(const std::filesystem::path& path, int w, int h,
                     const std::function<eng::Color4B(int, int)>& colourAt) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = colourAt(x, y);
            auto* p = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// src over dst with alpha a (0..255), as the renderer blends.
inline eng::Color4B over(eng::Color4B src, eng::Color4B dst, int a) {
    auto mix = [&](int s, int d) { return static_cast<uint8_t>((s * a + d * (255 - a) + 127) / 255); };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), 255};
}

inline eng::Color4B times(eng::Color4B a, eng::Color4B b) {
    auto m = [](int x, int y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

inline ::testing::AssertionResult near(eng::Color4B got, eng::Color4B want, int tol = 3) {
    auto d = [](int a, int b) { return std::abs(a - b); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << ") want (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ", " << int(want.a) << ")";
}

// Colour only; the frame's alpha is not looked at.
inline ::testing::AssertionResult nearRgb(eng::Color4B got, eng::Color4B want, int tol = 3) {
    want.a = got.a;
    return near(got, want, tol);
}

// A PNG file's pixels as the engine decodes them (RGBA); empty, with a test failure, when it cannot.
inline eng::DecodedImage decodedPng(const std::filesystem::path& path) {
    std::string bytes;
    eng::readRegularFile(path.string(), std::uint64_t{1} << 26, bytes);
    eng::DecodedImage image;
    std::string error;
    EXPECT_TRUE(eng::decodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, image, error))
        << path << ": " << error;
    return image;
}

// How many pixels of a decoded picture differ, in any channel, from want(x, y).
inline int differingPixels(const eng::DecodedImage& image, const std::function<eng::Color4B(int, int)>& want) {
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            const eng::Color4B w = want(x, y);
            wrong += p[0] != w.r || p[1] != w.g || p[2] != w.b || p[3] != w.a;
        }
    return wrong;
}

class DrawTest : public ::testing::Test {
protected:
    explicit DrawTest(float frameW = 96.f, float frameH = 128.f)
        : h(frameOptions(frameW, frameH)), canvas({frameW, frameH}, testRenderer()) {
        eng::textureCache().clear();  // pictures are made afresh by each test
        pictures = h.dataDir() / "pictures";
        std::filesystem::create_directories(pictures);
        eng::files().addSearchPath(pictures.string());
        h.director().setFrameDrawer(canvas.drawer());
        scene = eng::Scene::create();
        h.director().runWithScene(scene);
    }
    ~DrawTest() override { h.director().setFrameDrawer(nullptr); }
    void SetUp() override { SKIP_WITHOUT_CANVAS(canvas); }

    // A picture of one colour.
    std::string solid(const std::string& name, int w, int hgt, eng::Color4B c) {
        EXPECT_TRUE(writePng(pictures / name, w, hgt, [c](int, int) { return c; }));
        return name;
    }
    // A picture in four quadrants (top-left, top-right, bottom-left, bottom-right).
    std::string quadrants(const std::string& name, int w, int hgt, eng::Color4B tl, eng::Color4B tr, eng::Color4B bl,
                          eng::Color4B br) {
        EXPECT_TRUE(writePng(pictures / name, w, hgt, [=](int x, int y) {
            const bool left = x < w / 2, top = y < hgt / 2;
            return top ? (left ? tl : tr) : (left ? bl : br);
        }));
        return name;
    }

    void draw() { h.frames(1); }
    // The frame pixel that shows design point p.
    eng::Color4B at(eng::Vec2 p) {
        const eng::Size frame = canvas.frameSize();
        const eng::Size design = h.director().getWinSize();
        const int x = static_cast<int>(std::floor(p.x * frame.width / design.width));
        const int y = static_cast<int>(std::floor((design.height - p.y) * frame.height / design.height));
        return canvas.pixel(x, y);
    }

    harness::Harness h;
    eng::backends::HeadlessCanvas canvas;
    std::filesystem::path pictures;
    eng::Scene* scene = nullptr;
};

}  // namespace drawtest
