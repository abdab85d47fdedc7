#include "engine/engine.h"
#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::files;

namespace {

class FilesTest : public ::testing::Test {
protected:
    eng::Engine engine_;  // fresh search paths and writable folder, for this test only
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("velvetora-files-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        first_ = root_ / "first";
        second_ = root_ / "second";
        fs::create_directories(first_);
        fs::create_directories(second_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static void write(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    fs::path root_, first_, second_;
};

TEST_F(FilesTest, FirstSearchPathHoldingTheFileWins) {
    write(first_ / "bubble pop.mp3", "first");
    write(second_ / "bubble pop.mp3", "second");
    write(second_ / "fonts/arial.ttf", "font");
    files().setSearchPaths({first_.string(), second_.string()});

    EXPECT_EQ(files().fullPathForFilename("bubble pop.mp3"), (first_ / "bubble pop.mp3").string());
    EXPECT_EQ(files().fullPathForFilename("fonts/arial.ttf"), (second_ / "fonts/arial.ttf").string());
    EXPECT_EQ(files().fullPathForFilename("nowhere.png"), "");
    EXPECT_FALSE(files().isFileExist("nowhere.png"));
    EXPECT_TRUE(files().isFileExist("fonts/arial.ttf"));
    const std::vector<std::uint8_t> bytes = files().readFile("bubble pop.mp3");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first");

    // The same name must now give the other file, so an answer remembered from the earlier order
    // would fail here.
    files().setSearchPaths({second_.string(), first_.string()});
    EXPECT_EQ(files().fullPathForFilename("bubble pop.mp3"), (second_ / "bubble pop.mp3").string());

    // A folder of that name is not a file: the search goes on.
    fs::create_directories(first_ / "menu.png");
    write(second_ / "menu.png", "picture");
    files().setSearchPaths({first_.string(), second_.string()});
    EXPECT_EQ(files().fullPathForFilename("menu.png"), (second_ / "menu.png").string());
}

TEST_F(FilesTest, SearchPathsAreKeptAbsoluteWithoutRepeats) {
    // The slash is trimmed, the empty entry dropped and the repeat ignored, which leaves first_
    // alone before the adds.
    files().setSearchPaths({first_.string() + "/", "", first_.string()});
    files().addSearchPath(second_.string() + "//");
    files().addSearchPath(first_.string());
    EXPECT_EQ(files().searchPaths(), (std::vector<std::string>{first_.string(), second_.string()}));

    const fs::path before = fs::current_path();
    fs::current_path(root_);
    // A relative path is resolved when it is set. The working directory is put back before the
    // check, so a path resolved later would not match.
    files().setSearchPaths({"second"});
    fs::current_path(before);
    EXPECT_EQ(files().searchPaths(), std::vector<std::string>{second_.string()});
}

TEST_F(FilesTest, NoSearchPathUntilOneIsNamed) {
    // No asset folder is built in: an installed or copied game names its own.
    EXPECT_TRUE(files().searchPaths().empty());
    EXPECT_EQ(files().fullPathForFilename("fonts/arial.ttf"), "");
}

TEST_F(FilesTest, NamesThatClimbOutOrAreMalformedResolveToNothing) {
    // Files are placed where several of the climbing names would lead, so an empty answer for
    // those means refusal and not mere absence.
    write(first_ / "inner/ok.png", "x");
    write(root_ / "secret.txt", "x");
    write(first_ / "..dots", "x");
    write(first_ / "a..b/c..", "x");
    files().setSearchPaths({(first_ / "inner").string()});
    // Without this, a broken search path would let all the empty results below pass.
    ASSERT_FALSE(files().fullPathForFilename("ok.png").empty());

    using namespace std::string_literals;
    // The s suffix keeps the embedded zero: "ok.png\0.txt"s has 11 characters, while a plain
    // literal would stop at "ok.png", which does resolve.
    for (const std::string& name : {"../..dots"s, "../../secret.txt"s, ".."s, "x/../ok.png"s, "./../..dots"s,
                                   "..\\..\\secret.txt"s, "ok.png/.."s, ""s, "ok.png\0.txt"s,
                                   (first_ / "inner/../..dots").string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files().fullPathForFilename(name), "");
        EXPECT_TRUE(files().readFile(name).empty());
    }
    // Dots that are not a whole segment are ordinary names.
    files().setSearchPaths({first_.string()});
    EXPECT_EQ(files().fullPathForFilename("..dots"), (first_ / "..dots").string());
    EXPECT_EQ(files().fullPathForFilename("a..b/c.."), (first_ / "a..b/c..").string());
}

TEST_F(FilesTest, AbsoluteNamesAreUsedAsTheyAre) {
    files().setSearchPaths({});
    const fs::path photo = second_ / "photo.png";
    write(photo, "png");
    EXPECT_EQ(files().fullPathForFilename(photo.string()), photo.string());
    EXPECT_EQ(files().fullPathForFilename((second_ / "missing.png").string()), "");
    EXPECT_EQ(files().fullPathForFilename("photo.png"), "");  // relative names need a search path
}

TEST_F(FilesTest, ReadFileGivesEveryByte) {
    std::string bytes;
    // Since 7 is odd, i * 7 runs through all 256 byte values, zero and line ends included, so text
    // handling or stopping at a zero would show.
    for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7);
    write(first_ / "data.bin", bytes);
    write(first_ / "empty.bin", "");
    files().setSearchPaths({first_.string()});
    const auto got = files().readFile("data.bin");
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);
    EXPECT_TRUE(files().readFile("empty.bin").empty());
}

TEST_F(FilesTest, WritablePathIsMadeAndEndsWithASlash) {
    const std::string cwd = fs::current_path().string();
    // The default is the working directory, and a root of "/" must not become "//".
    EXPECT_EQ(files().writablePath(), cwd.back() == '/' ? cwd : cwd + "/");

    const fs::path data = root_ / "data" / "nested";
    ASSERT_TRUE(files().setWritablePath(data.string()));
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(files().writablePath(), data.string() + "/");
    ASSERT_TRUE(files().setWritablePath(data.string() + "/"));
    EXPECT_EQ(files().writablePath(), data.string() + "/");

    // A file in the way cannot become a folder: the previous folder stays.
    write(root_ / "plainfile", "x");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(files().setWritablePath((root_ / "plainfile").string()));
    // Here the file blocks a parent of the wanted folder, not the folder itself.
    EXPECT_FALSE(files().setWritablePath((root_ / "plainfile" / "sub").string()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(files().setWritablePath(""));
    EXPECT_EQ(files().writablePath(), data.string() + "/");
}

}  // namespace
