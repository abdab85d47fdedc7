// The shared library's create: a frame, folders or a configuration it cannot work with are
// refused with the reason (the JNI entry throws it to the host), and leave nothing behind.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apps/libvelvetora/embedded_game.h"
#include "tests/game/embedded_fixture.h"

namespace {

namespace fs = std::filesystem;

class EmbeddedCreate : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedCreate() : EmbeddedGame("create") {
        std::ofstream(dir / "a file") << "not a folder";
        std::ofstream(dir / "good.conf") << "";
    }
};

TEST_F(EmbeddedCreate, WhatCannotWorkIsRefusedWithItsReasonAndAGoodCreateFollows) {
    struct Case {
        const char* what;
        void (*spoil)(embedded::Setup&, const fs::path&);
        const char* reason;  // the start of the message
    };
    const Case cases[] = {
        {"no frame", [](embedded::Setup& s, const fs::path&) { s.frame = {0.f, 2340.f}; },
         "the frame size must be positive"},
        {"no asset folder", [](embedded::Setup& s, const fs::path&) { s.assetDir.clear(); }, "no asset folder was given"},
        {"an asset folder that is not there",
         [](embedded::Setup& s, const fs::path& d) { s.assetDir = (d / "nowhere").string(); }, "the asset folder "},
        {"an asset folder that is a file",
         [](embedded::Setup& s, const fs::path& d) { s.assetDir = (d / "a file").string(); }, "the asset folder "},
        {"a configuration that is not there",
         [](embedded::Setup& s, const fs::path& d) { s.configFile = (d / "none.conf").string(); },
         "cannot read the configuration "},
        {"a configuration that is a folder",
         [](embedded::Setup& s, const fs::path& d) { s.configFile = (d / "data").string(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        embedded::Setup s = setup();
        c.spoil(s, dir);
        std::string error;
        EXPECT_FALSE(embedded::create(s, &error));
        EXPECT_FALSE(embedded::exists());
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
    embedded::Setup good = setup();
    good.configFile = (dir / "good.conf").string();
    std::string error;
    EXPECT_TRUE(embedded::create(good, &error)) << error;
    EXPECT_TRUE(embedded::exists());
}

}  // namespace

#endif
