/*
 * Checks that readPngSize takes the width and height from the start of a PNG file and refuses a
 * damaged header without touching its outputs. The tests build their PNG bytes by hand: pngHeader
 * lays out the chunks with put32 and pngCrc, and the fixture writes them to a temporary folder.
 * Bad inputs are mostly made from one good header by cutting it short or changing a single byte.
 */
#include "engine/image_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bit-by-bit CRC-32 as the PNG format defines it.
std::uint32_t pngCrc(const Bytes& data, size_t from, size_t count) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) {
        // The low bit is handled first, so the register shifts right and the polynomial is in its
        // bit-reversed form.
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Writes the high byte first, as PNG stores integers: 13 becomes 0, 0, 0, 13.
void put32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG start: signature and IHDR chunk with a correct CRC (then an IEND, for a complete file).
Bytes pngHeader(std::uint32_t w, std::uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the chunk's data only: 4 bytes of width, 4 of height and the 5 single
    // bytes.
    put32(b, 13);
    const size_t typeAt = b.size();
    // Going through std::string leaves out the literal's closing zero, which a loop over the array
    // itself would add.
    for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
    put32(b, w);
    put32(b, h);
    for (std::uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);  // 8-bit RGBA, no interlace
    // The checksum covers the type and data, 4 + 13 = 17 bytes, but not the length before them.
    put32(b, pngCrc(b, typeAt, 17));
    put32(b, 0);
    const size_t endAt = b.size();
    for (char c : std::string("IEND")) b.push_back(static_cast<std::uint8_t>(c));
    put32(b, pngCrc(b, endAt, 4));
    return b;
}

class PngSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velvetora-png-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const Bytes& b) {
        const std::string p = (dir_ / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p;
    }
    fs::path dir_;
};

TEST_F(PngSizeTest, ReadsWidthAndHeightFromTheHeader) {
    struct Case {
        std::uint32_t w, h;
    };
    // 70000 does not fit in 16 bits, and 0x7FFFFFFF is the largest value an int result can hold.
    for (const Case c : {Case{1, 1}, Case{768, 1024}, Case{1, 70000}, Case{0x7FFFFFFF, 3}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string p = write("ok.png", pngHeader(c.w, c.h));
        int w = -1, h = -1;
        ASSERT_TRUE(eng::readPngSize(p, &w, &h));
        EXPECT_EQ(w, static_cast<int>(c.w));
        EXPECT_EQ(h, static_cast<int>(c.h));
    }
    // Only the header is needed: a file cut right after IHDR still gives its size.
    Bytes cut = pngHeader(5, 6);
    // 8 bytes of signature, 4 of length, 4 of type, 13 of data and 4 of CRC make 33.
    cut.resize(33);
    int w = 0;
    EXPECT_TRUE(eng::readPngSize(write("cut.png", cut), &w, nullptr));
    EXPECT_EQ(w, 5);
}

TEST_F(PngSizeTest, RejectsFilesThatAreNotAValidPngHeader) {
    const Bytes good = pngHeader(10, 20);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The cuts fall inside the signature, right after it, after the chunk type, after the height,
    // and one byte before the CRC is complete.
    for (size_t n : {size_t{7}, size_t{8}, size_t{16}, size_t{24}, size_t{32}}) {
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))});
    }
    const auto changed = [&good](size_t at, std::uint8_t value) {
        Bytes b = good;
        b.at(at) = value;
        return b;
    };
    cases.push_back({"bad signature", changed(1, 'J')});
    cases.push_back({"first chunk not IHDR", changed(12, 'X')});
    cases.push_back({"IHDR length not 13", changed(11, 12)});
    // Flipping one bit guarantees a value different from the correct CRC byte, whatever that is.
    cases.push_back({"bad CRC", changed(29, static_cast<std::uint8_t>(good.at(29) ^ 0x01))});
    // pngHeader computes a matching CRC for these sizes, so they have to be refused for their
    // values.
    cases.push_back({"zero width", pngHeader(0, 20)});
    cases.push_back({"zero height", pngHeader(10, 0)});
    cases.push_back({"width over 2^31-1", pngHeader(0x80000000u, 20)});
    // At 34 bytes this is longer than a full header, so it cannot be refused for being short.
    cases.push_back({"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 'n', 'o', 't', ' ', 'a',
                                   ' ', 'p', 'n', 'g', ' ', 'a', 't', ' ', 'a', 'l', 'l', ' ', '.', '.', '.', '.', '.'}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = -7, h = -7;
        // The same file is reused; opening it for output empties it, so no bytes of a longer
        // earlier case remain.
        EXPECT_FALSE(eng::readPngSize(write("bad.png", c.bytes), &w, &h));
        EXPECT_EQ(w, -7);  // untouched on failure
        EXPECT_EQ(h, -7);
    }
    int w = -7;
    EXPECT_FALSE(eng::readPngSize((dir_ / "missing.png").string(), &w, &w));
    EXPECT_FALSE(eng::readPngSize(dir_.string(), &w, &w));  // a folder
    EXPECT_EQ(w, -7);
}

}  // namespace
