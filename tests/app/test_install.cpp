// The installed tree: `cmake --install` gives a folder that runs wherever it is copied to, with
// its own pictures; --assets names another asset folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_decoder.h"
#include "tests/app/app_runner.h"
#include "tests/harness/picture_files.h"

namespace fs = std::filesystem;

namespace {

class InstalledTree : public apptest::AppRunTest {
protected:
    void SetUp() override {
        AppRunTest::SetUp();
        // Installed into one folder, then moved to another: nothing may point back.
        const fs::path staged = dir() / "staged";
        const std::string command = std::string("'") + VELVETORA_CMAKE + "' --install '" + VELVETORA_BINARY_DIR +
                                    "' --prefix '" + staged.string() + "' >/dev/null";
        const int rc = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << command;
        tree_ = dir() / "copied" / "velvetora";
        fs::create_directories(tree_.parent_path());
        fs::copy(staged, tree_, fs::copy_options::recursive);
        fs::remove_all(staged);
        exe_ = (tree_ / "bin" / "velvetora").string();
        ASSERT_TRUE(fs::is_regular_file(tree_ / "share/velvetora/assets/fonts/arial.ttf"));
    }

    // Paints the splash pictures of an asset folder in one colour (0xRRGGBBAA).
    static void paintSplash(const fs::path& assets, uint32_t colour) {
        for (const char* name : {"SplashScreen.png", "SplashScreen2.png"})
            ASSERT_TRUE(harness::writeFile(assets / name, harness::encodeRgbaPng(768, 1024, [colour](int, int) {
                                               return colour;
                                           })));
    }

    // The centre pixel of a screenshot taken a little into the splash.
    std::vector<unsigned char> splashCentre(const std::vector<std::string>& extra) {
        const std::string script = write("splash.txt", "wait 0.5\nscreenshot " + path("splash.png") + "\nquit\n");
        std::vector<std::string> args = {"--headless", "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        const apptest::RunResult r = run(args, {}, exe_);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(path("splash.png"), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        eng::DecodedImage shot;
        std::string error;
        if (!eng::decodePng(bytes, shot, error)) {
            ADD_FAILURE() << "screenshot: " << error;
            return {};
        }
        const size_t at = (static_cast<size_t>(shot.height / 2) * shot.width + shot.width / 2) * 4;
        return {shot.rgba.begin() + static_cast<long>(at), shot.rgba.begin() + static_cast<long>(at) + 3};
    }

    fs::path tree_;
    std::string exe_;
};

TEST_F(InstalledTree, RunsFromWhereverItIsCopiedWithItsOwnPictures) {
    paintSplash(tree_ / "share/velvetora/assets", 0xFF00FFFFu);  // this copy's own splash: magenta
    EXPECT_EQ(splashCentre({}), (std::vector<unsigned char>{255, 0, 255}));
}

TEST_F(InstalledTree, AssetsOptionNamesTheFolderAndNothingElseIsSearched) {
    paintSplash(tree_ / "share/velvetora/assets", 0xFF00FFFFu);
    const fs::path other = dir() / "other assets";
    fs::create_directories(other);
    paintSplash(other, 0x00FF00FFu);  // only the splash: the rest is not there
    EXPECT_EQ(splashCentre({"--assets", other.string()}), (std::vector<unsigned char>{0, 255, 0}));

    const apptest::RunResult missing = run({"--headless", "--assets", path("nowhere")}, {}, exe_);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("--assets " + path("nowhere") + ": no such folder"), std::string::npos) << missing.err;
}

TEST_F(InstalledTree, WithoutAssetsOfItsOwnTheBuildTreesAreTheLastResort) {
    // The build this copy came from still has its assets: they are found, after the copy's own.
    fs::remove_all(tree_ / "share/velvetora/assets");
    const std::vector<unsigned char> centre = splashCentre({});
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_NE(centre, (std::vector<unsigned char>{0, 0, 0})) << "the build's splash is drawn";
}

}  // namespace
