// One engine context: every service made afresh with it, ended with it, and reset as one.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/texture.h"

namespace {

// Notes its exit and its end in flags that outlive it.
struct Watched : eng::Node {
    bool* exited = nullptr;
    bool* deleted = nullptr;
    void onExit() override {
        *exited = true;
        eng::Node::onExit();
    }
    ~Watched() override { *deleted = true; }
};

TEST(Engine, ANewEngineStartsEveryServiceAfreshAndTheOneBeforeComesBackAtItsEnd) {
    eng::Engine outer;
    eng::store().setInt("level", 7);
    eng::openURL("https://example.com/a");
    eng::audio().setEffectsVolume(0.5f);
    eng::Director::instance().setAnimationInterval(1.0 / 30.0);
    eng::files().addSearchPath(VELVETORA_ASSET_DIR);
    (void)eng::crand();
    {
        eng::Engine inner;
        EXPECT_EQ(eng::store().getInt("level", -1), -1);
        EXPECT_TRUE(eng::openedLinks().empty());
        EXPECT_EQ(eng::audio().effectsVolume(), 1.f);
        EXPECT_DOUBLE_EQ(eng::Director::instance().getAnimationInterval(), 1.0 / 60.0);
        EXPECT_TRUE(eng::files().searchPaths().empty());
        EXPECT_EQ(eng::crand(), 16838);  // the first number of the C generator seeded with 1
    }
    EXPECT_EQ(eng::store().getInt("level", -1), 7);
    EXPECT_EQ(eng::openedLinks().size(), 1u);
    EXPECT_EQ(eng::audio().effectsVolume(), 0.5f);
    EXPECT_DOUBLE_EQ(eng::Director::instance().getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(eng::files().searchPaths().size(), 1u);
}

TEST(Engine, ItsEndEndsTheRunningSceneAndWhatIsOnIt) {
    bool exited = false, deleted = false;
    {
        eng::Engine engine;
        eng::Director& d = eng::Director::instance();
        d.createView("test", {768, 1024});
        eng::Scene* scene = eng::Scene::create();
        auto* watched = eng::Node::make<Watched>();
        watched->exited = &exited;
        watched->deleted = &deleted;
        scene->addChild(watched);
        d.runWithScene(scene);
        d.stepFrame();
        EXPECT_FALSE(exited);
    }
    EXPECT_TRUE(exited);
    EXPECT_TRUE(deleted);
}

TEST(Engine, ResetEndsEverythingButKeepsTheDecodedPictures) {
    eng::Engine engine;
    bool exited = false, deleted = false;
    eng::files().addSearchPath(VELVETORA_ASSET_DIR);
    const eng::TexturePtr picture = eng::textureCache().get("ClosePopupButton.png");
    ASSERT_TRUE(picture->valid());
    eng::Scene* scene = eng::Scene::create();
    auto* watched = eng::Node::make<Watched>();
    watched->exited = &exited;
    watched->deleted = &deleted;
    scene->addChild(watched);
    eng::Director::instance().runWithScene(scene);
    eng::store().setBool("isSoundOn", false);
    eng::Director& kept = eng::Director::instance();

    engine.reset();

    EXPECT_EQ(&kept, &eng::Director::instance());  // a reference kept reaches the fresh director

    EXPECT_TRUE(exited);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(eng::Director::instance().getRunningScene(), nullptr);
    EXPECT_TRUE(eng::store().getBool("isSoundOn", true));
    EXPECT_EQ(eng::files().fullPathForFilename("ClosePopupButton.png"), "");  // no search path
    EXPECT_EQ(eng::textureCache().find("ClosePopupButton.png"), picture);
}

}  // namespace
