// Picture files of a known content for tests: PNG in any colour type, bit depth and interlacing
// (and its chunks, for damaging them on purpose), plain RGBA TIFF, and the gzip and base64
// wrappings that particle definitions carry pictures in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace harness {

enum PngColourType : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngLayout {
    int width = 1;
    int height = 1;
    int colourType = Rgba;
    int bitDepth = 8;
    bool interlaced = false;      // Adam7
    std::vector<uint8_t> palette;  // RGB triples (palette pictures)
    std::vector<uint8_t> trns;     // the tRNS chunk's data as stored, none when empty
};

// The channels a colour type stores per pixel.
int pngChannels(int colourType);

// A PNG file: `samples` holds, row by row from the top, pngChannels() values per pixel at the
// layout's bit depth (palette indices for palette pictures).
std::vector<uint8_t> encodePng(const PngLayout& layout, const std::vector<uint16_t>& samples);
// An 8-bit RGBA picture from a colour per pixel (x, y from the top left), as 0xRRGGBBAA.
std::vector<uint8_t> encodeRgbaPng(int width, int height, const std::function<uint32_t(int x, int y)>& colour);

// The bytes of one chunk: length, type, data, CRC.
std::vector<uint8_t> pngChunk(const std::string& type, const std::vector<uint8_t>& data);
uint32_t pngCrc(const uint8_t* data, size_t size);

// An uncompressed RGBA TIFF (straight alpha, one strip), colours as 0xRRGGBBAA.
std::vector<uint8_t> encodeRgbaTiff(int width, int height, const std::function<uint32_t(int x, int y)>& colour);

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& bytes);
std::string base64(const std::vector<uint8_t>& bytes);

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace harness
