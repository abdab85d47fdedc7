// Independent readers for what the asset pipeline writes: the PNG header, MP3 frames and the
// TrueType font. They read the bytes themselves, so they check the files, not the generator.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace asset_checks {

inline std::string assetPath(const std::string& name) { return std::string(VELVETORA_ASSET_DIR) + "/" + name; }
inline std::string sourcePath(const std::string& name) { return std::string(VELVETORA_SOURCE_DIR) + "/" + name; }

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

// The IHDR chunk of a PNG: signature, then a 13-byte IHDR as the first chunk.
inline std::optional<PngHeader> readPngHeader(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 33) return std::nullopt;
    for (int i = 0; i < 8; ++i)
        if (b[i] != signature[i]) return std::nullopt;
    if (be32(b, 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    return PngHeader{be32(b, 16), be32(b, 20), b[24], b[25]};
}

struct Mp3Walk {
    bool valid = false;
    std::string problem;
    int frames = 0;
    double seconds = 0;
};

// Walks an MP3 file frame by frame: an optional ID3v2 tag, then MPEG audio layer III frames that
// follow each other up to the end of the file (or a final 128-byte ID3v1 tag).
inline Mp3Walk walkMp3(const std::vector<std::uint8_t>& b) {
    Mp3Walk walk;
    std::size_t at = 0;
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
        const std::size_t size = (std::size_t{b[6]} << 21) | (std::size_t{b[7]} << 14) | (std::size_t{b[8]} << 7) | b[9];
        at = 10 + size + ((b[5] & 0x10) ? 10 : 0);
    }
    static const int v1Rates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2Rates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int sampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    while (at + 4 <= b.size()) {
        if (b.size() - at == 128 && b[at] == 'T' && b[at + 1] == 'A' && b[at + 2] == 'G') break;
        if (b[at] != 0xff || (b[at + 1] & 0xe0) != 0xe0) {
            walk.problem = "no frame sync at byte " + std::to_string(at);
            return walk;
        }
        const int version = (b[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (b[at + 1] >> 1) & 3;    // 1: layer III
        const int rateIndex = b[at + 2] >> 4;
        const int srIndex = (b[at + 2] >> 2) & 3;
        const int padding = (b[at + 2] >> 1) & 1;
        if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) {
            walk.problem = "bad frame header at byte " + std::to_string(at);
            return walk;
        }
        const bool mpeg1 = version == 3;
        const int kbps = mpeg1 ? v1Rates[rateIndex] : v2Rates[rateIndex];
        const int sampleRate = sampleRates[mpeg1 ? 0 : version == 2 ? 1 : 2][srIndex];
        const int samples = mpeg1 ? 1152 : 576;
        const std::size_t length = static_cast<std::size_t>(samples / 8 * kbps * 1000 / sampleRate + padding);
        if (at + length > b.size()) {
            walk.problem = "frame cut short at byte " + std::to_string(at);
            return walk;
        }
        at += length;
        ++walk.frames;
        walk.seconds += static_cast<double>(samples) / sampleRate;
    }
    if (at != b.size() && !(b.size() - at == 128)) {
        walk.problem = "stray bytes at the end";
        return walk;
    }
    walk.valid = walk.frames >= 2;
    if (!walk.valid) walk.problem = "fewer than two frames";
    return walk;
}

// True when the bytes hold the text as UTF-16 big-endian, as the name table of a TrueType font does.
inline bool containsUtf16be(const std::vector<std::uint8_t>& b, const std::string& text) {
    std::vector<std::uint8_t> needle;
    for (const char c : text) needle.insert(needle.end(), {0, static_cast<std::uint8_t>(c)});
    return std::search(b.begin(), b.end(), needle.begin(), needle.end()) != b.end();
}

// A folder of its own for one test, removed when the test ends.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        path_ = std::filesystem::temp_directory_path() /
                ("velvetora_assets_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace asset_checks
