#include "engine/image_decoder.h"

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// ---- PNG ------------------------------------------------------------------------------------

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// What the guarded reader works on; it lives outside the frame that libpng may leave by longjmp.
struct PngRead {
    DecodedImage* out = nullptr;
    std::string* error = nullptr;
    std::vector<png_bytep> rows;
    std::string headerTrouble;  // libpng names each fault of a bad IHDR in a warning of its own
    std::string sizeTrouble;    // why the header's size is refused
};

// libpng expects exactly n bytes or an error; png_error does not return, so the copy runs only
// when enough is left.
void pngReadBytes(png_structp png, png_bytep to, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->bytes.size() - src->at) png_error(png, "the file ends early");
    std::memcpy(to, src->bytes.data() + src->at, n);
    src->at += n;
}

// Only the first message is kept, followed by any gathered header warnings in brackets. libpng
// must not get control back after an error, so the jump returns to the setjmp in readPng.
[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    if (read->error->empty()) {
        *read->error = message ? message : "unknown error";
        if (!read->headerTrouble.empty()) *read->error += " (" + read->headerTrouble + ")";
    }
    png_longjmp(png, 1);
}

// Ancillary trouble leaves the picture good and is not said; the faults of the header chunk
// come as warnings just before the error that refuses it, and go with that error.
void pngWarning(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    const std::string_view m = message ? message : "";
    if (m.find("IHDR") == std::string_view::npos) return;
    if (!read->headerTrouble.empty()) read->headerTrouble += "; ";
    read->headerTrouble += m;
}

// Everything libpng does happens here. No object with a destructor lives in this frame, and no
// local is changed after setjmp, so leaving it by longjmp is sound.
bool readPng(png_structp png, png_infop info, PngRead* read) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!pictureSizeAllowed(w, h, &read->sizeTrouble)) png_error(png, read->sizeTrouble.c_str());
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha yet
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected row layout");

    read->out->width = static_cast<int>(w);
    read->out->height = static_cast<int>(h);
    read->out->rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    read->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) read->rows[y] = read->out->rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, read->rows.data());
    png_read_end(png, nullptr);  // the rest of the file: CRCs, the end chunk
    return true;
}

// ---- TIFF -----------------------------------------------------------------------------------

struct TiffSource {
    std::span<const std::uint8_t> bytes;
    toff_t at = 0;
    std::string* error = nullptr;
};

tmsize_t tiffRead(thandle_t h, void* to, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    // tiffSeek may leave the position past the end; testing this first keeps the subtraction below
    // from wrapping.
    if (n < 0 || s->at >= s->bytes.size()) return 0;
    const tmsize_t left = static_cast<tmsize_t>(s->bytes.size() - s->at);
    const tmsize_t got = std::min(n, left);
    std::memcpy(to, s->bytes.data() + s->at, static_cast<std::size_t>(got));
    s->at += static_cast<toff_t>(got);
    return got;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

// SEEK_SET counts from 0. toff_t is unsigned, so a backward step arrives as a huge number and the
// wrapping sum still lands right: at 100, a step of -20 gives 80.
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = s->at;
    if (whence == SEEK_END) base = s->bytes.size();
    s->at = base + off;  // reads past the end read nothing
    return s->at;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->bytes.size(); }

// Keeps the first error only, as "module: message" with the message cut at 511 characters. user is
// the TiffSource given with the open options.
int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->error->empty()) {
        std::array<char, 512> line{};
        std::vsnprintf(line.data(), line.size(), format, args);
        *s->error = (module && *module ? std::string(module) + ": " : std::string()) + line.data();
    }
    return 1;  // handled: nothing on stderr
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool pictureSizeAllowed(std::uint64_t width, std::uint64_t height, std::string* why) {
    const auto refuse = [&](const std::string& reason) {
        if (why) *why = "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; " + reason + ")";
        return false;
    };
    if (width == 0 || height == 0) {
        if (why) *why = "the picture has no size";
        return false;
    }
    if (width > static_cast<std::uint64_t>(kMaxImageSide) || height > static_cast<std::uint64_t>(kMaxImageSide))
        return refuse("at most " + std::to_string(kMaxImageSide) + " a side");
    if (width * height > kMaxImagePixels) return refuse("at most " + std::to_string(kMaxImagePixels) + " pixels");
    return true;
}

bool looksLikePng(std::span<const std::uint8_t> b) {
    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), b.begin());
}

// The byte-order mark is followed by 42 in that order: low byte first after II, high byte first
// after MM. A BigTIFF file, which has 43 there, is refused.
bool looksLikeTiff(std::span<const std::uint8_t> b) {
    if (b.size() < 4) return false;
    return (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42);
}

bool decodePng(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error) {
    out = DecodedImage{};
    error.clear();
    if (!looksLikePng(bytes)) {
        error = "not a PNG file (no PNG signature)";
        return false;
    }
    PngRead read{&out, &error, {}, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, pngFail, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    PngSource src{bytes, 0};
    png_set_read_fn(png, &src, pngReadBytes);
    const bool ok = readPng(png, info, &read);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        out = DecodedImage{};
        if (error.empty()) error = "unreadable PNG";
    }
    return ok;
}

bool decodeTiff(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error) {
    out = DecodedImage{};
    error.clear();
    if (!looksLikeTiff(bytes)) {
        error = "not a TIFF file (no byte-order mark)";
        return false;
    }
    TiffSource src{bytes, 0, &error};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffWarning, &src);
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  nullptr, nullptr, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        if (error.empty()) error = "unreadable TIFF";
        return false;
    }
    bool ok = false;
    std::array<char, 1024> why{};
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0) {
        if (error.empty()) error = "the picture has no size";
    } else if (std::string tooLarge; !pictureSizeAllowed(w, h, &tooLarge)) {
        error = tooLarge;
    } else if (!TIFFRGBAImageOK(tif, why.data())) {
        error = why.data();
    } else {
        std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.rgba.resize(raster.size() * 4);
            for (std::size_t i = 0; i < raster.size(); ++i) {
                const std::uint32_t p = raster[i];
                const unsigned a = TIFFGetA(p);
                unsigned c[3] = {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)};
                // The reader hands back premultiplied colour; textures keep it straight.
                for (unsigned& v : c) v = a == 0 ? 0u : std::min(255u, (v * 255u + a / 2u) / a);
                unsigned char* d = &out.rgba[i * 4];
                d[0] = static_cast<unsigned char>(c[0]);
                d[1] = static_cast<unsigned char>(c[1]);
                d[2] = static_cast<unsigned char>(c[2]);
                d[3] = static_cast<unsigned char>(a);
            }
            ok = true;
        } else if (error.empty()) {
            error = "unreadable TIFF picture data";
        }
    }
    TIFFClose(tif);
    if (!ok) out = DecodedImage{};
    return ok;
}

bool decodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string& error) {
    if (looksLikePng(bytes)) return decodePng(bytes, out, error);
    if (looksLikeTiff(bytes)) return decodeTiff(bytes, out, error);
    out = DecodedImage{};
    error = bytes.empty() ? "empty file" : "neither a PNG nor a TIFF file";
    return false;
}

// ---- wrappings ------------------------------------------------------------------------------

bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    // acc holds the bits not yet written out and bits says how many. For "TWFu", T (19) and W (22)
    // make 12 bits, 1238; the top 8 give 77 ('M') and the low 4, value 6, wait for F.
    std::uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (const char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        if (ch == '=') {
            padding = true;
            continue;
        }
        int v = -1;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        if (v < 0 || padding) {
            error = v < 0 ? "not base64 (a character outside the alphabet)" : "not base64 (data after the padding)";
            out.clear();
            return false;
        }
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            // Clears the bits already written, so acc stays below 16 here and the next shift
            // cannot overflow.
            acc &= (1u << bits) - 1u;
        }
    }
    // After 4n, 4n + 2 or 4n + 3 characters, 0, 4 or 2 bits are left over; 6 remain only after 4n
    // + 1.
    if (bits >= 6) {  // one lone character cannot hold a byte
        error = "not base64 (cut short)";
        out.clear();
        return false;
    }
    return true;
}

bool looksLikeGzip(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 0x1F && b[1] == 0x8B; }

bool gunzip(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out, std::string& error,
            std::size_t maxBytes) {
    out.clear();
    z_stream zs{};
    // Adding 16 makes zlib accept only the gzip wrapping; MAX_WBITS allows the largest window.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
        error = "cannot start gzip decompression";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::array<std::uint8_t, 1 << 16> chunk{};
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t got = chunk.size() - zs.avail_out;
        // Tested before the piece is added, so out never exceeds maxBytes. Z_MEM_ERROR marks this
        // case for the choice of message below.
        if (out.size() + got > maxBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        // Z_BUF_ERROR means that no progress was possible. The output piece is fresh each round,
        // so with no input left the data is cut short; otherwise the loop goes on.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // ran out of input
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    const std::string message = zs.msg ? zs.msg : "";
    inflateEnd(&zs);
    // Z_STREAM_END comes only once the checksum and length in the gzip trailer have matched; any
    // other ending discards the partial output.
    if (rc == Z_STREAM_END) return true;
    out.clear();
    if (rc == Z_MEM_ERROR)
        error = "gzip data too large";
    else if (rc == Z_BUF_ERROR)
        error = "gzip data cut short";
    else
        error = "broken gzip data" + (message.empty() ? std::string() : " (" + message + ")");
    return false;
}

}  // namespace eng
