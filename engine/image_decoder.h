// Decoding pictures into the one pixel layout every texture uses: 8-bit RGBA, straight
// (not premultiplied) alpha, rows from the top, width x height x 4 bytes.
//
// PNG: every colour type (grey, grey + alpha, palette, RGB, RGBA) and bit depth (1, 2, 4, 8, 16),
// a transparency chunk (tRNS) turned into alpha, interlaced (Adam7) or not. 16-bit samples are
// scaled to 8 bits (v x 255 / 65535, rounded). The whole file is checked: chunk CRCs of the
// critical chunks, the compressed data, the number of rows, the end chunk. Gamma, colour
// profiles and the other colour chunks are ignored: samples are taken as they are stored.
//
// TIFF: what baseline readers take (grey, palette, RGB, with or without alpha; uncompressed,
// LZW, Deflate, PackBits; strips or tiles), the first page only. Premultiplied alpha is made
// straight.
//
// Sides above kMaxImageSide are refused, and so is a picture of more than kMaxImagePixels pixels
// (4096 x 4096: 64 MiB as RGBA; the game's largest picture is far below it). Both are checked
// from the header, before any pixel is decoded or any room for pixels is made. Every failure leaves `out` empty and gives one line
// saying why, as the decoder says it (e.g. "IDAT: CRC error").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

inline constexpr int kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{4096} * 4096;

// Whether a picture of that size may be decoded or made: both sides 1 .. kMaxImageSide and at
// most kMaxImagePixels pixels. When not, *why (if given) says so in one line.
bool pictureSizeAllowed(std::uint64_t width, std::uint64_t height, std::string* why = nullptr);

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// True when the bytes start with the PNG signature / a TIFF byte-order mark ("II*\0", "MM\0*").
bool looksLikePng(std::span<const std::uint8_t> bytes);
bool looksLikeTiff(std::span<const std::uint8_t> bytes);

bool decodePng(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error);
bool decodeTiff(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error);
// PNG or TIFF, told apart by their first bytes.
bool decodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error);

// ---- the wrappings pictures travel in -----------------------------------------------------------

// Base64 (RFC 4648 alphabet; white space anywhere is skipped, padding optional).
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);
// True when the bytes start with the gzip magic (1F 8B).
bool looksLikeGzip(std::span<const std::uint8_t> bytes);
// A gzip stream, whole; output above maxBytes is refused.
bool gunzip(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out, std::string& error,
            std::size_t maxBytes = std::size_t{1} << 28);

}  // namespace eng
