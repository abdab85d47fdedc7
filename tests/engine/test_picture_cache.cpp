// The picture cache's bound (least recently used pictures leave first, never one a sprite shows)
// and pictures decoded ahead of need on a worker thread, then uploaded before their first draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/draw.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "tests/harness/harness.h"
#include "tests/harness/picture_files.h"

namespace {

namespace fs = std::filesystem;

// A frame drawer that draws nothing and notes what it was asked to prepare.
class PrepareSpy : public eng::FrameDrawer {
public:
    eng::DrawContext& beginFrame(eng::Size) override {
        events.push_back("draw");
        return nothing;
    }
    void endFrame() override {}
    void prepareTexture(const eng::Texture& t) override { events.push_back("prepare " + t.name); }
    std::vector<std::string> events;
    eng::NullDrawContext nothing;
};

class PictureCache : public ::testing::Test {
protected:
    PictureCache() {
        dir = h.dataDir() / "pictures";
        fs::create_directories(dir);
        eng::files().addSearchPath(dir.string());
    }
    ~PictureCache() override {
        h.director().setFrameDrawer(nullptr);
    }
    // A w x h picture: w x h x 4 bytes once decoded.
    std::string picture(const std::string& name, int w, int hgt) {
        const std::vector<uint8_t> png = harness::encodeRgbaPng(w, hgt, [](int x, int y) { return 0xFF000000u | (x * 7 + y); });
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
        return name;
    }
    bool cached(const std::string& name) const { return eng::textureCache().find(name) != nullptr; }

    eng::Engine engine_;  // an empty picture cache that has reported nothing yet
    harness::Harness h;
    fs::path dir;
};

TEST_F(PictureCache, BeyondItsBoundTheLeastRecentlyUsedPictureLeavesUnlessShown) {
    eng::TextureCache& cache = eng::textureCache();
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) picture(n, 32, 32);  // 4 KiB each
    cache.setByteLimit(3 * 4096);
    cache.get("a.png");
    cache.get("b.png");
    cache.get("c.png");
    EXPECT_EQ(cache.bytes(), 3u * 4096u);
    cache.get("a.png");  // a is used again: b is now the oldest
    cache.get("d.png");
    EXPECT_TRUE(cached("a.png"));
    EXPECT_FALSE(cached("b.png"));
    EXPECT_TRUE(cached("c.png"));
    EXPECT_TRUE(cached("d.png"));
    EXPECT_EQ(cache.bytes(), 3u * 4096u);

    // A picture a sprite shows stays however old: the next oldest goes in its place.
    eng::Sprite* shown = eng::Sprite::create("c.png");  // lives till the frame ends
    cache.get("a.png");
    cache.get("d.png");
    cache.get("b.png");
    EXPECT_TRUE(cached("c.png"));
    EXPECT_FALSE(cached("a.png"));
    // Lowering the bound lets go at once; what is shown still stays.
    cache.setByteLimit(0);
    EXPECT_TRUE(cached("c.png"));
    EXPECT_TRUE(cached("b.png"));  // the newest always stays
    EXPECT_FALSE(cached("d.png"));
    EXPECT_EQ(shown->getTexture()->width, 32);
}

TEST_F(PictureCache, PreloadedPicturesReachTheDrawerAtTheStartOfTheNextFrameBeforeItsSwap) {
    PrepareSpy spy;
    h.director().setFrameDrawer(&spy);
    h.director().runWithScene(eng::Scene::create());
    h.frames(1);
    const std::vector<std::string> names = {picture("bg.png", 64, 48), picture("star.png", 8, 8)};
    eng::textureCache().preload(names);
    eng::textureCache().preload(names);  // already on their way: not twice
    EXPECT_EQ(eng::textureCache().preloadsPending(), 2u);

    // The next scene is built (here, between frames) and asks for its pictures: it gets the
    // worker's, waiting for them if need be.
    eng::Scene* next = eng::Scene::create();
    eng::Sprite* bg = eng::Sprite::create("bg.png");
    next->addChild(bg);
    EXPECT_EQ(bg->getContentSize().width, 64.f);
    EXPECT_EQ(eng::textureCache().preloadsPending(), 0u);
    h.director().replaceScene(next);
    spy.events.clear();
    h.frames(1);
    // Uploaded first, then the swap frame drawn.
    EXPECT_EQ(spy.events, (std::vector<std::string>{"prepare bg.png", "prepare star.png", "draw"}));
    h.frames(1);
    EXPECT_EQ(spy.events.back(), "draw");  // each picture once
    EXPECT_EQ(spy.events.size(), 4u);
}

TEST_F(PictureCache, AskingForAPictureOnItsWayWaitsForItAndABadOneIsSaidOnce) {
    picture("big.png", 256, 256);
    std::ofstream(dir / "broken.png") << "not a picture";
    eng::textureCache().preload({"big.png", "broken.png", "missing.png"});
    testing::internal::CaptureStderr();
    eng::Sprite* s = eng::Sprite::create("big.png");  // waits for the worker, decodes nothing again
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->getContentSize().width, 256.f);
    EXPECT_EQ(eng::textureCache().preloadsPending(), 0u);
    // The batch arrived whole: its bad pictures are said once, as empty pictures they stay.
    EXPECT_NE(log.find("engine: picture \"broken.png\" cannot be decoded: "), std::string::npos) << log;
    EXPECT_NE(log.find("engine: picture not found: \"missing.png\""), std::string::npos) << log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(eng::Sprite::create("missing.png")->getTexture()->valid());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only good pictures go to a renderer.
    const std::vector<eng::TexturePtr> fresh = eng::textureCache().adoptPreloaded();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->name, "big.png");
}

TEST_F(PictureCache, EmptyingTheCacheDropsPreloadsOnTheirWay) {
    picture("x.png", 16, 16);
    eng::textureCache().preload({"x.png"});
    eng::textureCache().clear();
    EXPECT_EQ(eng::textureCache().preloadsPending(), 0u);
    EXPECT_FALSE(cached("x.png"));
    EXPECT_TRUE(eng::textureCache().adoptPreloaded(true).empty());
}

}  // namespace
