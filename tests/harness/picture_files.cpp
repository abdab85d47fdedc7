/*
 * Builds picture files in memory as byte vectors, and wraps bytes as gzip or base64 or writes them
 * to disk. For PNG, a colour callback is first flattened into samples; these are cut into rows,
 * once or once per interlace pass, then deflated as one stream and framed as chunks with a length
 * and a checksum. The TIFF path shares none of that: it writes its bytes in file order and works
 * out offsets from the sizes. The functions keep no state between calls.
 */
#include "tests/harness/picture_files.h"

#include <zlib.h>

#include <fstream>

namespace harness {

namespace {

// Most significant byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04. The
// TIFF writer below needs the opposite order and has its own helpers.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// Adam7: first column and row, and the steps between them, of each of the seven passes.
struct Pass {
    int x0, y0, dx, dy;
};
// The passes must stay in this order because encodePng appends them one after another. In an 8 by
// 8 picture they hold 1, 1, 2, 4, 8, 16 and 32 pixels, 64 together, so no pixel is stored twice.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Appends the filtered (filter 0) rows of the pixels (x0 + i dx, y0 + j dy).
void appendRows(const PngLayout& s, const std::vector<uint16_t>& samples, Pass p, std::vector<uint8_t>& raw) {
    const int ch = pngChannels(s.colourType);
    for (int y = p.y0; y < s.height; y += p.dy) {
        // A pass that starts right of the picture adds nothing, not even filter bytes: at width 4
        // the second pass, starting at column 4, is left out.
        if (p.x0 >= s.width) return;
        raw.push_back(0);
        uint32_t acc = 0;
        int bits = 0;
        for (int x = p.x0; x < s.width; x += p.dx) {
            for (int c = 0; c < ch; ++c) {
                // The index is into the whole picture, not the pass, so samples must hold width *
                // height * channels values even when interlaced.
                const uint16_t v = samples[(static_cast<size_t>(y) * s.width + x) * ch + c];
                if (s.bitDepth == 16) {
                    raw.push_back(static_cast<uint8_t>(v >> 8));
                    raw.push_back(static_cast<uint8_t>(v));
                } else {
                    // Earlier samples end up in the higher bits: at depth 2 the samples 1, 2, 3, 0
                    // give 0x6C. The test for exactly 8 bits works because depths 1, 2, 4 and 8
                    // divide a byte evenly.
                    acc = (acc << s.bitDepth) | (v & ((1u << s.bitDepth) - 1u));
                    bits += s.bitDepth;
                    if (bits == 8) {
                        raw.push_back(static_cast<uint8_t>(acc));
                        acc = 0;
                        bits = 0;
                    }
                }
            }
        }
        // Each row starts on a byte boundary, so a partial byte is padded with zeros on the right:
        // three 1-bit samples 1, 0, 1 become 0xA0.
        if (bits > 0) raw.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    }
}

}  // namespace

int pngChannels(int colourType) {
    switch (colourType) {
        case Rgb: return 3;
        case GreyAlpha: return 2;
        case Rgba: return 4;
        default: return 1;
    }
}

uint32_t pngCrc(const uint8_t* data, size_t size) { return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size))); }

std::vector<uint8_t> pngChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), type.begin(), type.end());
    b.insert(b.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence the skipped four bytes.
    put32(b, pngCrc(b.data() + 4, b.size() - 4));
    return b;
}

std::vector<uint8_t> encodePng(const PngLayout& s, const std::vector<uint16_t>& samples) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto add = [&out](const std::vector<uint8_t>& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(s.width));
    put32(ihdr, static_cast<uint32_t>(s.height));
    ihdr.push_back(static_cast<uint8_t>(s.bitDepth));
    ihdr.push_back(static_cast<uint8_t>(s.colourType));
    // Compression method and filter method; PNG defines only 0 for both.
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(s.interlaced ? 1 : 0);
    add(pngChunk("IHDR", ihdr));
    // PNG wants the palette before tRNS, and both before the image data.
    if (!s.palette.empty()) add(pngChunk("PLTE", s.palette));
    if (!s.trns.empty()) add(pngChunk("tRNS", s.trns));

    std::vector<uint8_t> raw;
    if (s.interlaced) {
        for (const Pass& p : kAdam7) appendRows(s, samples, p, raw);
    } else {
        appendRows(s, samples, Pass{0, 0, 1, 1}, raw);
    }
    // size goes in as the worst-case capacity and comes back as the length actually written, which
    // the resize then trims to.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    add(pngChunk("IDAT", packed));
    add(pngChunk("IEND", {}));
    return out;
}

std::vector<uint8_t> encodeRgbaPng(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    // Colour type, bit depth and interlacing keep their defaults (RGBA, 8 bits, none), which the
    // four samples pushed per pixel rely on.
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    std::vector<uint16_t> samples;
    samples.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            for (int shift = 24; shift >= 0; shift -= 8) samples.push_back(static_cast<uint16_t>((c >> shift) & 0xFF));
        }
    return encodePng(layout, samples);
}

std::vector<uint8_t> encodeRgbaTiff(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    // Little-endian: header, the pixels, then one directory of entries in tag order.
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    auto le16 = [&b](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto le32 = [&](uint32_t v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    };
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    // A 2 by 1 picture has 8 pixel bytes, so its directory starts at 16.
    le32(8 + pixelBytes);  // the directory follows the pixels
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(c >> shift));
        }
    // Counts the entry count (2 bytes), 11 entries of 12 bytes and the next-directory offset (4).
    // It must be taken after the pixels and before the directory; a new entry changes the 11 here
    // and in the count written below. For a 2 by 1 picture it is 16 + 138 = 154.
    const uint32_t bitsAt = static_cast<uint32_t>(b.size()) + 2 + 11 * 12 + 4;  // after the directory
    struct Field {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const Field fields[] = {
        {256, 4, 1, static_cast<uint32_t>(width)}, {257, 4, 1, static_cast<uint32_t>(height)},
        {258, 3, 4, bitsAt},                        // BitsPerSample: 8, 8, 8, 8 (stored after)
        {259, 3, 1, 1},                             // no compression
        {262, 3, 1, 2},                             // RGB
        {273, 4, 1, 8},                             // the strip's offset
        {277, 3, 1, 4},                             // samples per pixel
        {278, 4, 1, static_cast<uint32_t>(height)}, // rows per strip
        {279, 4, 1, pixelBytes},                    // the strip's size
        {284, 3, 1, 1},                             // chunky
        {338, 3, 1, 2},                             // ExtraSamples: unassociated alpha
    };
    le16(11);
    for (const Field& f : fields) {
        le16(f.tag);
        le16(f.type);
        le32(f.count);
        // A single 16-bit value sits in the first half of the four-byte field. The four
        // BitsPerSample values do not fit there, so that entry takes the other branch and stores
        // their offset.
        if (f.type == 3 && f.count == 1) {
            le16(f.value);
            le16(0);
        } else {
            le32(f.value);
        }
    }
    le32(0);  // no next directory
    for (int i = 0; i < 4; ++i) le16(8);
    return b;
}

std::vector<uint8_t> gzipped(const std::vector<uint8_t>& bytes) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings made by deflateInit2, so it comes after it. Room for the
    // whole result lets one Z_FINISH call do the work without a loop.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Missing bytes at the end count as zero and their characters become '='. The single byte
        // 0x4D gives "TQ==".
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0u) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0u);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
        // Nineteen groups of four characters come from 57 bytes, so input of exactly 57 bytes also
        // ends with a line break.
        if ((i / 3 + 1) % 19 == 0) out += '\n';  // editors break lines of 76 characters
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps bytes equal to '\n' from being translated on Windows. If the open fails,
    // the stream stays failed through the write and the result is false.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace harness
