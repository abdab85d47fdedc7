/*
 * Finds a PNG's width and height in its first 33 bytes, without decoding a pixel. readPngSize
 * loads that fixed header, checks signature, chunk length and type, CRC and range in turn, and
 * stores the results only after all of them pass.
 */
#include "engine/image_info.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, IHDR length and type, 13 bytes of IHDR data, its CRC.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;

std::uint32_t readBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// The CRC-32 that PNG chunks carry (polynomial 0xEDB88320, reflected, inverted).
std::uint32_t crc32(const std::uint8_t* data, size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

bool readPngSize(const std::string& fullPath, int* width, int* height) {
    std::FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    std::array<std::uint8_t, kHeaderBytes> h{};
    const size_t got = std::fread(h.data(), 1, h.size(), f);
    std::fclose(f);
    if (got != h.size()) return false;

    if (std::memcmp(h.data(), kPngSignature.data(), kPngSignature.size()) != 0) return false;
    if (readBigEndian32(&h[8]) != 13 || std::memcmp(&h[12], "IHDR", 4) != 0) return false;
    // The CRC covers the chunk's type and data, bytes 12 to 28, but not its length; the stored
    // value follows at byte 29.
    if (crc32(&h[12], 4 + 13) != readBigEndian32(&h[29])) return false;
    const std::uint32_t w = readBigEndian32(&h[16]);
    const std::uint32_t hgt = readBigEndian32(&h[20]);
    if (w == 0 || hgt == 0 || w > 0x7FFFFFFFu || hgt > 0x7FFFFFFFu) return false;
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(hgt);
    return true;
}

}  // namespace eng
