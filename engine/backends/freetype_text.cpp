#include "engine/backends/freetype_text.h"
#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/files.h"
#include "engine/image_encoder.h"

namespace eng::backends {

namespace {

// FreeType's own wording for its error codes (its documented way of building the table).
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
const struct {
    int code;
    const char* text;
} kFreeTypeErrors[] =
#include FT_ERRORS_H

std::string errorText(FT_Error e) {
    for (const auto& entry : kFreeTypeErrors)
        if (entry.text && entry.code == e) return entry.text;
    return "FreeType error " + std::to_string(e);
}

// 26.6 fixed point to whole pixels, down and up.
int floor64(long v) { return static_cast<int>((v & -64) / 64); }
int ceil64(long v) { return floor64(v + 63); }

// The code points of UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int more = 0;
        uint32_t c = 0;
        if (b < 0x80) c = b;
        else if ((b & 0xE0) == 0xC0) c = b & 0x1F, more = 1;
        else if ((b & 0xF0) == 0xE0) c = b & 0x0F, more = 2;
        else if ((b & 0xF8) == 0xF0) c = b & 0x07, more = 3;
        else more = -1;
        bool ok = more >= 0 && i + static_cast<size_t>(more) < s.size();
        for (int k = 1; ok && k <= more; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(more) + 1;
    }
    return out;
}

// Whether a line has a character that should leave ink: anything but ASCII white space and
// control characters (every byte of a UTF-8 sequence counts).
bool hasInk(const std::string& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) return true;
    return false;
}

struct Glyph {
    FT_UInt index = 0;
    // Where the glyph's box lies, from its outline (pixels; y up from the baseline).
    int boxLeft = 0, boxTop = 0, boxWidth = 0, boxRows = 0;
    long advance = 0;               // 26.6
    // The drawn coverage, one byte a pixel, row 0 at the top.
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> coverage;
};

struct Face {
    std::shared_ptr<std::vector<std::uint8_t>> bytes;  // FreeType reads the face from here
    FT_Face face = nullptr;
    bool bold = false;
    int ascent = 0, height = 0, lineSkip = 0;
    int overhang = 0;  // what bold adds to every glyph, pixels
    bool kerning = false;
    std::unordered_map<FT_UInt, Glyph> glyphs;
};

// One line in white: width x height coverage bytes.
struct Line {
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;
};

}  // namespace

struct FreeTypeText::Impl {
    FT_Library library = nullptr;
    bool ready = false;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<Face>> faces;  // nullptr: cannot open
    std::set<std::string> failed;
    std::set<std::string> badSizes;

    Impl() {
        const FT_Error e = FT_Init_FreeType(&library);
        ready = e == 0;
        if (!ready) logFormat(LogLevel::Warn, "engine: text drawing unavailable: %s", errorText(e).c_str());
    }

    ~Impl() {
        for (auto& [key, face] : faces)
            if (face && face->face) FT_Done_Face(face->face);
        if (ready) FT_Done_FreeType(library);
    }

    void sayCannotOpen(const std::string& path, const std::string& why) {
        if (failed.insert(path).second)
            logFormat(LogLevel::Warn, "engine: cannot open font \"%s\": %s", path.c_str(), why.c_str());
    }

    void sayCannotDraw(const std::string& path, const std::string& why) {
        if (failed.insert(path).second)
            logFormat(LogLevel::Warn, "engine: font \"%s\" opens but cannot draw text (%s); labels in it stay empty",
                         path.c_str(), why.c_str());
    }

    Face* faceFor(const TextStyle& style) {
        if (!ready || style.fontPath.empty()) return nullptr;  // both said where they arise
        if (!std::isfinite(style.fontSize) || style.fontSize <= 0.f) {
            if (badSizes.insert(std::to_string(style.fontSize)).second)
                logFormat(LogLevel::Warn, "engine: text cannot be drawn at size %g; labels of that size stay empty",
                             static_cast<double>(style.fontSize));
            return nullptr;
        }
        const int pt = std::max(1, static_cast<int>(std::lround(std::min(style.fontSize, 4096.f))));
        const auto key = std::make_tuple(style.fontPath, pt, style.bold);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second.get();
        std::unique_ptr<Face> face = open(style.fontPath, pt, style.bold);
        Face* f = face.get();
        faces[key] = std::move(face);
        return f;
    }

    std::unique_ptr<Face> open(const std::string& path, int pt, bool bold) {
        // The bytes are shared by every size of the same font.
        std::shared_ptr<std::vector<std::uint8_t>> bytes;
        for (const auto& [key, other] : faces)
            if (other && std::get<0>(key) == path) {
                bytes = other->bytes;
                break;
            }
        if (!bytes) {
            bytes = std::make_shared<std::vector<std::uint8_t>>(files().readFile(path));
            if (bytes->empty()) {
                sayCannotOpen(path, "the file is empty or cannot be read");
                return nullptr;
            }
        }
        auto f = std::make_unique<Face>();
        f->bytes = bytes;
        f->bold = bold;
        FT_Error e = FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &f->face);
        if (e != 0) {
            f->face = nullptr;
            sayCannotOpen(path, "not a font FreeType can read (" + errorText(e) + ")");
            return nullptr;
        }
        FT_Face face = f->face;
        chooseCharmap(face);
        if (FT_IS_SCALABLE(face)) {
            e = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pt) * 64, 0, 0);
        } else if (face->num_fixed_sizes > 0) {
            e = FT_Select_Size(face, std::min(pt, face->num_fixed_sizes - 1));
        } else {
            e = FT_Err_Invalid_Pixel_Size;
        }
        if (e != 0) {
            FT_Done_Face(face);
            f->face = nullptr;
            sayCannotOpen(path, "cannot set its size (" + errorText(e) + ")");
            return nullptr;
        }
        if (FT_IS_SCALABLE(face)) {
            const FT_Fixed scale = face->size->metrics.y_scale;
            f->ascent = ceil64(FT_MulFix(face->ascender, scale));
            f->height = ceil64(FT_MulFix(face->ascender - face->descender, scale));
            f->lineSkip = ceil64(FT_MulFix(face->height, scale));
        } else {
            f->ascent = ceil64(face->size->metrics.ascender);
            f->height = ceil64(face->size->metrics.height);
            f->lineSkip = f->height;
        }
        f->overhang = bold ? face->size->metrics.y_ppem / 10 : 0;
        f->kerning = FT_HAS_KERNING(face);
        return f;
    }

    // A Unicode character map: UCS-4 first, then any other Unicode or symbol map.
    static void chooseCharmap(FT_Face face) {
        FT_CharMap found = nullptr;
        for (int i = 0; i < face->num_charmaps && !found; ++i)
            if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10) found = face->charmaps[i];
        for (int i = 0; i < face->num_charmaps && !found; ++i) {
            const FT_CharMap m = face->charmaps[i];
            if ((m->platform_id == 3 && (m->encoding_id == 1 || m->encoding_id == 0)) ||
                (m->platform_id == 2 && m->encoding_id == 1) || m->platform_id == 0)
                found = m;
        }
        if (found) FT_Set_Charmap(face, found);
    }

    // Loads, measures and draws one glyph (kept for the face's lifetime); nullptr with the reason.
    const Glyph* glyph(Face& f, FT_UInt index, std::string& why) {
        auto it = f.glyphs.find(index);
        if (it != f.glyphs.end()) return &it->second;
        FT_Error e = FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
        if (e != 0) {
            why = "a glyph cannot be loaded: " + errorText(e);
            return nullptr;
        }
        FT_GlyphSlot slot = f.face->glyph;
        Glyph g;
        g.index = index;
        g.boxLeft = slot->bitmap_left;
        g.boxTop = slot->bitmap_top;
        g.boxRows = static_cast<int>(slot->bitmap.rows);
        g.boxWidth = static_cast<int>(slot->bitmap.width);
        if (g.boxLeft == 0 && g.boxTop == 0 && g.boxRows == 0 && g.boxWidth == 0) {
            const FT_Glyph_Metrics& m = slot->metrics;
            const int minx = floor64(m.horiBearingX), maxx = ceil64(m.horiBearingX + m.width);
            const int maxy = floor64(m.horiBearingY), miny = maxy - ceil64(m.height);
            g.boxLeft = minx;
            g.boxTop = maxy;
            g.boxRows = maxy - miny;
            g.boxWidth = maxx - minx;
        }
        g.advance = slot->metrics.horiAdvance;
        g.boxWidth += f.overhang;

        if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
            e = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
            if (e != 0) {
                why = "a glyph cannot be drawn: " + errorText(e);
                return nullptr;
            }
        }
        const FT_Bitmap& src = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const int srcWidth = static_cast<int>(src.width);
        g.rows = srcWidth == 0 ? 0 : static_cast<int>(src.rows);
        g.width = srcWidth + f.overhang;
        g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = src.buffer + static_cast<std::ptrdiff_t>(y) * src.pitch;
            unsigned char* dst = g.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(g.width);
            for (int x = 0; x < srcWidth; ++x) {
                switch (src.pixel_mode) {
                    case FT_PIXEL_MODE_MONO: dst[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0; break;
                    case FT_PIXEL_MODE_GRAY2: {
                        const int v = (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
                        dst[x] = v ? static_cast<unsigned char>(256 * v / 3 - 1) : 0;
                        break;
                    }
                    case FT_PIXEL_MODE_GRAY4: {
                        const int v = (row[x / 2] >> (4 - 4 * (x % 2))) & 15;
                        dst[x] = v ? static_cast<unsigned char>(256 * v / 15 - 1) : 0;
                        break;
                    }
                    case FT_PIXEL_MODE_BGRA: dst[x] = row[x * 4 + 3]; break;
                    default: dst[x] = row[x]; break;
                }
            }
            // Bold: each pass adds every pixel's left neighbour to it, clamped, once per pixel
            // of overhang.
            for (int pass = 1; pass <= f.overhang; ++pass)
                for (int x = g.width - 1; x > 0; --x) dst[x] = static_cast<unsigned char>(std::min(255, dst[x] + dst[x - 1]));
        }
        return &f.glyphs.emplace(index, std::move(g)).first->second;
    }

    // Lays out and draws one line; false with the reason when a glyph fails or nothing has width.
    bool drawLine(Face& f, const std::string& text, Line& out, std::string& why) {
        struct Placed {
            const Glyph* g;
            long x;  // 26.6
        };
        std::vector<Placed> placed;
        long x = 0, prevAdvance = 0;  // 26.6: glyphs start on the exact sum of the advances
        FT_UInt prevIndex = 0;
        int minx = 0, maxx = 0, miny = 0, maxy = f.height;
        for (const uint32_t c : decodeUtf8(text)) {
            if (c == 0xFEFF || c == 0xFFFE) continue;
            const Glyph* g = glyph(f, FT_Get_Char_Index(f.face, c), why);
            if (!g) return false;
            x += prevAdvance;
            prevAdvance = g->advance;
            if (f.kerning) {
                if (prevIndex && g->index) {
                    FT_Vector delta{};
                    FT_Get_Kerning(f.face, prevIndex, g->index, FT_KERNING_UNFITTED, &delta);
                    x += delta.x;
                }
                prevIndex = g->index;
            }
            placed.push_back({g, x});
            const int px = floor64(x) + g->boxLeft;
            const int py = f.ascent - g->boxTop;
            minx = std::min(minx, px);
            maxx = std::max(maxx, px + g->boxWidth);
            miny = std::min(miny, py);
            maxy = std::max(maxy, py + g->boxRows);
        }
        maxx = std::max(maxx, floor64(x + prevAdvance));  // a line of spaces has its width
        const int xstart = minx < 0 ? -minx : 0;
        const int ystart = miny < 0 ? -miny : 0;
        out.width = maxx - minx;
        out.height = maxy - miny;
        if (out.width <= 0 || out.height <= 0) {
            why = "the text has no width";
            return false;
        }
        out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
        for (const Placed& p : placed) {
            const Glyph& g = *p.g;
            const int gx = xstart + floor64(p.x) + g.left;
            const int gy = ystart + f.ascent - g.top;
            for (int y = std::max(0, -gy); y < g.rows && gy + y < out.height; ++y)
                for (int xx = std::max(0, -gx); xx < g.width && gx + xx < out.width; ++xx)
                    out.alpha[static_cast<size_t>(gy + y) * static_cast<size_t>(out.width) + static_cast<size_t>(gx + xx)] |=
                        g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(xx)];
        }
        return true;
    }
};

FreeTypeText::FreeTypeText() : impl_(std::make_unique<Impl>()) {}
FreeTypeText::~FreeTypeText() = default;

bool FreeTypeText::renderText(const TextStyle& style, const std::string& text, TextImage& out) {
    out = TextImage{};
    Face* f = impl_->faceFor(style);
    if (!f) return false;
    if (text.empty()) return true;

    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    std::vector<Line> drawn(lines.size());
    int width = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::string why;
        bool ok = impl_->drawLine(*f, lines[i], drawn[i], why);
        if (ok && hasInk(lines[i]) && std::none_of(drawn[i].alpha.begin(), drawn[i].alpha.end(), [](unsigned char a) { return a != 0; })) {
            // A file cut short past its tables opens, and gives blank glyphs.
            ok = false;
            why = "its glyphs come out blank";
        }
        if (!ok) {
            impl_->sayCannotDraw(style.fontPath, why);
            return false;
        }
        width = std::max(width, drawn[i].width);
    }
    out.width = width;
    out.height = static_cast<int>(lines.size() - 1) * f->lineSkip + f->height;
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
    for (size_t li = 0; li < drawn.size(); ++li) {
        const Line& l = drawn[li];
        const int x0 = (out.width - l.width) / 2;
        const int y0 = static_cast<int>(li) * f->lineSkip;
        for (int y = 0; y < l.height && y0 + y < out.height; ++y)
            for (int x = 0; x < l.width; ++x)
                out.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(out.width) + static_cast<size_t>(x0 + x)) * 4 + 3] =
                    l.alpha[static_cast<size_t>(y) * static_cast<size_t>(l.width) + static_cast<size_t>(x)];
    }
    return true;
}

namespace {

class FreeTypeGraphicsServices final : public GraphicsServices {
public:
    bool renderText(const TextStyle& style, const std::string& text, TextImage& out) override {
        return text_.renderText(style, text, out);
    }
    std::unique_ptr<RenderTarget> createRenderTarget(int, int) override { return nullptr; }
    bool writePng(const std::string& path, const unsigned char* rgba, int width, int height) override {
        std::string why;
        if (writePngFile(path, rgba, width, height, PngLayout::Rgba, &why)) return true;
        logFormat(LogLevel::Warn, "engine: cannot write \"%s\": %s", path.c_str(), why.c_str());
        return false;
    }

private:
    FreeTypeText text_;
};

}  // namespace

void installFreeTypeGraphicsServices() {
    if (dynamic_cast<FreeTypeGraphicsServices*>(graphicsServices())) return;
    setGraphicsServices(std::make_shared<FreeTypeGraphicsServices>());
}

}  // namespace eng::backends
