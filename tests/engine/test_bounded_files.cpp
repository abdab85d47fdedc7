// Whole-file reads with a bound and whole-file writes that are complete or absent: what config,
// script, store, sound and screenshot files go through.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "tests/harness/full_disk.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Ignores the read result: a refused read leaves the string empty, so comparing it with expected
// text still fails.
std::string readAll(const fs::path& p) {
    std::string out;
    eng::readRegularFile(p.string(), 1u << 20, out);
    return out;
}

TEST(BoundedRead, EndlessDevicesFoldersAndOversizedFilesAreRefusedUnread) {
    harness::Harness h;
    const fs::path big = h.dataDir() / "big";
    { std::ofstream(big) << "x"; }
    // Grows the one-byte file to 3 MiB by padding it with zeros, past the 1 MiB bound used in the
    // loop.
    fs::resize_file(big, 3u << 20);
    struct Case {
        std::string path;
        eng::ReadResult result;
    };
    const Case cases[] = {
        {"/dev/zero", eng::ReadResult::NotRegular},
        {h.dataDir().string(), eng::ReadResult::NotRegular},
        {big.string(), eng::ReadResult::TooLarge},
        {(h.dataDir() / "absent").string(), eng::ReadResult::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts non-empty to prove that a refused read clears the caller's string.
        std::string out = "stale";
        const eng::FileRead r = eng::readRegularFile(c.path, 1u << 20, out);
        EXPECT_EQ(r.result, c.result);
        EXPECT_FALSE(r.why.empty());
        EXPECT_TRUE(out.empty());
    }
    std::string out;
    // The bound is inclusive: a file of exactly 3 MiB is read whole under a 3 MiB limit.
    ASSERT_EQ(eng::readRegularFile(big.string(), 3u << 20, out).result, eng::ReadResult::Ok);
    EXPECT_EQ(out.size(), 3u << 20);
    EXPECT_EQ(out[0], 'x');
}

TEST(ReplacingWrite, WritesWholeFilesAndRefusesDevicesAndFolders) {
    harness::Harness h;
    const fs::path file = h.dataDir() / "shot.png";
    std::string why;
    ASSERT_TRUE(eng::writeFileReplacing(file.string(), "first", &why)) << why;
    ASSERT_TRUE(eng::writeFileReplacing(file.string(), "second", &why)) << why;
    EXPECT_EQ(readAll(file), "second");
    // Writing onto /dev/full used to be reported as done; a folder is no picture either.
    EXPECT_FALSE(eng::writeFileReplacing("/dev/full", "bytes", &why));
    EXPECT_EQ(why, "not a regular file");
    struct stat st {};
    // The path must still be a character device, not a regular file that has taken its place.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(eng::writeFileReplacing(h.dataDir().string(), "bytes", &why));
    // A missing parent folder is an error and is not created, as the entry count below confirms.
    EXPECT_FALSE(eng::writeFileReplacing((h.dataDir() / "no folder" / "x").string(), "bytes", &why));
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(h.dataDir())) ++entries;
    // Relies on the harness's data folder starting out empty, as does the same count in the next
    // test.
    EXPECT_EQ(entries, 1);
}

TEST(ReplacingWrite, AFullDiskFailsAndKeepsTheOldFile) {
    harness::Harness h;
    const fs::path file = h.dataDir() / "shot.png";
    std::string why;
    ASSERT_TRUE(eng::writeFileReplacing(file.string(), "old picture", &why));
    bool ok = true;
    {
        // The limit of 4096 bytes is far below the 100000 written, so the write fails partway. The
        // block ends the limit before the checks below.
        const harness::FullDisk full(4096);
        ASSERT_TRUE(full.ok());
        ok = eng::writeFileReplacing(file.string(), std::string(100000, 'p'), &why);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(why.find("writing"), std::string::npos) << why;
    // The old content survives, so the new bytes cannot have been written over the file in place;
    // the count below shows that no partial file stays behind.
    EXPECT_EQ(readAll(file), "old picture");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(h.dataDir())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A particle file or a picture too large to read was said on every read: 140 lines in one tour.
TEST(BoundedRead, AFileThatCannotBeReadIsSaidOnceWhoeverAsks) {
    harness::Harness h;
    eng::files().addSearchPath(h.dataDir().string());
    const fs::path particles = h.dataDir() / "huge.plist";
    const fs::path picture = h.dataDir() / "huge.png";
    for (const fs::path& p : {particles, picture}) {
        { std::ofstream(p) << "x"; }
        fs::resize_file(p, std::uintmax_t{65} << 20);  // over the 64 MiB an asset may have
    }
    ::testing::internal::CaptureStderr();
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    for (int i = 0; i < 3; ++i) scene->addChild(eng::ParticleSystem::create("huge.plist"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(eng::textureCache().get("huge.png")->valid());
        eng::textureCache().clear();
    }
    eng::textureCache().preload({"huge.png"});  // read on a worker this time
    eng::textureCache().adoptPreloaded(true);
    EXPECT_FALSE(eng::files().readFile("huge.plist").size());
    h.frames(2);
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (const fs::path& p : {particles, picture}) {
        const std::string line = "files: could not read " + p.string() + ": larger than";
        size_t count = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << log;
    }
}

// A run killed while it wrote the photo left ".Dressup_VLMRA.png.tmp-<pid>" for ever: only a
// process's own temporary file was ever removed.
TEST(ReplacingWrite, TemporaryFilesOfKilledRunsAreRemovedBeforeTheNextWriteAndAtLaunch) {
    harness::Harness h;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);  // its number is free now: nobody writes its files
    const std::string dead = std::to_string(child);
    const pid_t writer = ::fork();  // a run that is still writing
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::pause();
        ::_exit(0);
    }
    const fs::path folder = h.dataDir() / "data";
    fs::create_directories(folder);
    const fs::path photoLeft = folder / (".Dressup_VLMRA.png.tmp-" + dead);
    const fs::path otherLeft = folder / (".tour.png.tmp-" + dead);
    const fs::path beingWritten = folder / (".Dressup_VLMRA.png.tmp-" + std::to_string(writer));
    const fs::path notOurs = folder / ".notes.tmp-old";
    const fs::path folderNamedSo = folder / (".album.png.tmp-" + dead);
    for (const fs::path& p : {photoLeft, otherLeft, beingWritten, notOurs}) std::ofstream(p) << std::string(1000, 'p');
    fs::create_directories(folderNamedSo);

    std::string why;
    ASSERT_TRUE(eng::writeFileReplacing((folder / "Dressup_VLMRA.png").string(), "photo", &why)) << why;
    EXPECT_FALSE(fs::exists(photoLeft));  // the same file's leftover, before the write
    EXPECT_TRUE(fs::exists(otherLeft));   // another file's waits for the launch
    EXPECT_TRUE(fs::exists(beingWritten));
    EXPECT_EQ(readAll(folder / "Dressup_VLMRA.png"), "photo");

    EXPECT_EQ(eng::removeStaleTemporaryFiles(folder.string()), 1);
    EXPECT_FALSE(fs::exists(otherLeft));

    const fs::path dumpLeft = folder / (".state.json.tmp-" + dead);
    std::ofstream(dumpLeft) << "{";
    ASSERT_TRUE(eng::files().setWritablePath(folder.string()));  // what the app does at launch
    EXPECT_FALSE(fs::exists(dumpLeft));
    EXPECT_TRUE(fs::exists(beingWritten));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::is_directory(folderNamedSo));
    EXPECT_EQ(eng::removeStaleTemporaryFiles(folder.string()), 0);
    // The writer was only looked at, never disturbed.
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
}

}  // namespace
