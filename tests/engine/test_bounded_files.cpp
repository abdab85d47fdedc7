// Whole-file reads with a bound and whole-file writes that are complete or absent: what config,
// script, store, sound and screenshot files go through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"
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

}  // namespace
