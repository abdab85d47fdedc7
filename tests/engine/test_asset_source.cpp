// The engine's assets through a host's reader instead of folders: names are located and read
// through it (the picture worker's reads included), absolute names still come from the disk, and
// taking it back brings the search paths back. And the log's sink: where the lines go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/asset_source.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/image_encoder.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace fs = std::filesystem;

namespace {

// A host's assets in memory, counting which threads read.
class MemoryAssets final : public eng::AssetSource {
public:
    explicit MemoryAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {}

    std::string locate(const std::string& name) const override { return files_.count(name) ? name : std::string(); }
    bool read(const std::string& location, std::vector<std::uint8_t>& out, std::string& why) const override {
        const std::lock_guard<std::mutex> lock(mutex_);
        readers_.push_back(std::this_thread::get_id());
        const auto it = files_.find(location);
        if (it == files_.end()) {
            why = "not in the package";
            return false;
        }
        out.assign(it->second.begin(), it->second.end());
        return true;
    }
    std::vector<std::thread::id> readers() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return readers_;
    }

private:
    std::map<std::string, std::string> files_;
    mutable std::mutex mutex_;
    mutable std::vector<std::thread::id> readers_;
};

std::string png(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 200);
    std::string out;
    std::string why;
    EXPECT_TRUE(eng::encodePng(pixels.data(), width, height, eng::PngLayout::Rgba, out, why)) << why;
    return out;
}

class HostAssets : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velvetora-assets-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "note.txt", std::ios::binary) << "on the disk";
        std::ofstream(dir_ / "only here.txt", std::ios::binary) << "folder";
    }
    void TearDown() override { fs::remove_all(dir_); }

    eng::Engine engine_;
    fs::path dir_;
};

TEST_F(HostAssets, NamesAreLocatedAndReadThroughTheHostAndAbsoluteOnesOnTheDisk) {
    eng::files().setSearchPaths({dir_.string()});
    auto host = std::make_shared<MemoryAssets>(std::map<std::string, std::string>{
        {"fonts/arial.ttf", "font bytes"}, {"bubble pop.mp3", "ID3"}});
    eng::files().setAssetSource(host);

    EXPECT_EQ(eng::files().fullPathForFilename("fonts/arial.ttf"), "fonts/arial.ttf");
    const std::vector<std::uint8_t> font = eng::files().readFile("fonts/arial.ttf");
    EXPECT_EQ(std::string(font.begin(), font.end()), "font bytes");
    EXPECT_TRUE(eng::files().isFileExist("bubble pop.mp3"));
    // The folders are not looked at while the host's reader is in place...
    EXPECT_FALSE(eng::files().isFileExist("only here.txt"));
    EXPECT_FALSE(eng::files().isFileExist("../fonts/arial.ttf"));
    // ... but an absolute name is a file of the disk (the photos in the writable folder).
    const std::string absolute = (dir_ / "note.txt").string();
    EXPECT_EQ(eng::files().fullPathForFilename(absolute), absolute);
    const std::vector<std::uint8_t> note = eng::files().readFile(absolute);
    EXPECT_EQ(std::string(note.begin(), note.end()), "on the disk");

    eng::files().setAssetSource(nullptr);
    EXPECT_TRUE(eng::files().isFileExist("only here.txt"));
    EXPECT_FALSE(eng::files().isFileExist("fonts/arial.ttf"));
}

TEST_F(HostAssets, PicturesAreDecodedFromTheHostsBytesAlsoOnTheWorker) {
    auto host = std::make_shared<MemoryAssets>(std::map<std::string, std::string>{
        {"Main Screen/play.png", png(3, 2)}, {"Common/star.png", png(5, 4)}});
    eng::files().setAssetSource(host);

    eng::TexturePtr now = eng::textureCache().get("Main Screen/play.png");
    EXPECT_EQ(now->width, 3);
    EXPECT_EQ(now->height, 2);
    eng::textureCache().preload({"Common/star.png"});
    const std::vector<eng::TexturePtr> ahead = eng::textureCache().adoptPreloaded(true);
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_EQ(ahead[0]->width, 5);
    EXPECT_EQ(ahead[0]->height, 4);

    const std::vector<std::thread::id> readers = host->readers();
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(readers[0], std::this_thread::get_id());
    EXPECT_NE(readers[1], std::this_thread::get_id()) << "the preload reads on its worker";
}

TEST_F(HostAssets, APictureTheHostLacksIsMissingAndSaidOnceThroughTheLogAsAWarning) {
    eng::files().setAssetSource(std::make_shared<MemoryAssets>(std::map<std::string, std::string>{}));
    std::vector<std::pair<eng::LogLevel, std::string>> lines;
    eng::setLogSink([&lines](eng::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    EXPECT_FALSE(eng::textureCache().get("Main Screen/none.png")->valid());
    EXPECT_FALSE(eng::textureCache().get("Main Screen/none.png")->valid());
    eng::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, eng::LogLevel::Warn);
    EXPECT_EQ(static_cast<int>(lines[0].first), 5);
    EXPECT_EQ(lines[0].second, "engine: picture not found: \"Main Screen/none.png\"");
}

TEST(EngineLog, WithoutASinkALineGoesToStderrWithItsNewline) {
    ::testing::internal::CaptureStderr();
    eng::logLine(eng::LogLevel::Info, "files: a line");
    eng::logFormat(eng::LogLevel::Error, "store: %d lines", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "files: a line\nstore: 2 lines\n");
}

}  // namespace
