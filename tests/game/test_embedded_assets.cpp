// The shared library's game with its assets from the host's reader instead of a folder (a phone's
// are in its app package): pictures, sounds and particle files come through it (the font too, where
// the library draws its own text: tests/jvm); a reader
// without the game's font is refused at create; the host's link opener gets the game's links.
#include <gtest/gtest.h>

#if VELVETORA_HAVE_EMBEDDED

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "apps/libvelvetora/embedded_game.h"
#include "engine/asset_source.h"
#include "engine/files.h"
#include "engine/links.h"
#include "tests/game/embedded_fixture.h"

namespace {

// The build's asset folder behind a reader that records every name it gives out.
class PackagedAssets final : public eng::AssetSource {
public:
    explicit PackagedAssets(std::string folder) : folder_(std::move(folder)) {}

    std::string locate(const std::string& name) const override {
        std::error_code ec;
        return std::filesystem::is_regular_file(folder_ + "/" + name, ec) ? name : std::string();
    }
    bool read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const override {
        out = eng::FileUtils::readPath(folder_ + "/" + location);
        const std::lock_guard<std::mutex> lock(mutex_);
        read_.insert(location);
        if (out.empty()) why = "not in the package";
        return !out.empty();
    }
    std::set<std::string> read() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return read_;
    }

private:
    std::string folder_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> read_;
};

class EmbeddedAssets : public embeddedtest::EmbeddedGame {
protected:
    EmbeddedAssets() : EmbeddedGame("assets") {}
};

bool anyEndsWith(const std::set<std::string>& names, const std::string& end) {
    for (const std::string& n : names)
        if (n.size() >= end.size() && n.compare(n.size() - end.size(), end.size(), end) == 0) return true;
    return false;
}

TEST_F(EmbeddedAssets, WithoutAFolderEveryKindOfAssetComesThroughTheHostsReader) {
    auto package = std::make_shared<PackagedAssets>(VELVETORA_ASSET_DIR);
    std::vector<std::string> opened;
    embedded::Setup s = setup();
    s.assetDir.clear();
    s.assets = package;
    s.linkOpener = [&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    std::string error;
    ASSERT_TRUE(embedded::create(s, &error)) << error;
    EXPECT_TRUE(eng::files().searchPaths().empty()) << "no folder is searched";
    for (int frame = 0; frame < 600 && embedded::runningSceneName() != "MainScreen"; ++frame) embeddedtest::frame();
    ASSERT_EQ(embedded::runningSceneName(), "MainScreen");
    for (int frame = 0; frame < 60; ++frame) embeddedtest::frame();  // the tune starts half a second in

    const std::set<std::string> names = package->read();
    EXPECT_TRUE(names.count("MAIN SCREEN.mp3"));
    EXPECT_TRUE(anyEndsWith(names, ".png"));
    EXPECT_TRUE(anyEndsWith(names, ".plist"));

    eng::openURL("https://example.org/privacy");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(EmbeddedAssets, AReaderWithoutTheGamesFontIsRefusedAtCreate) {
    embedded::Setup s = setup();
    s.assetDir.clear();
    s.assets = std::make_shared<PackagedAssets>((dir / "data").string());  // holds no asset
    std::string error;
    EXPECT_FALSE(embedded::create(s, &error));
    EXPECT_FALSE(embedded::exists());
    EXPECT_EQ(error, "no asset folder was given and the host's asset reader has no fonts/arial.ttf");

    s.assets = nullptr;
    EXPECT_FALSE(embedded::create(s, &error));
    EXPECT_EQ(error, "no asset folder was given and the host has no asset reader");
}

}  // namespace

#endif
