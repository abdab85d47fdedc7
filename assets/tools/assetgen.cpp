// The asset generator: draws every picture of pictures.txt and writes every particle definition of
// particles.txt into the build's asset folder.
//
//   velvetora_assetgen pictures [--captions] <pictures.txt> <font.ttf> <asset folder> [<stamp folder>]
//   velvetora_assetgen particles <particles.txt> <asset folder>
//
// The pictures are drawn in the game's look (style.h); only the words a game shows (a popup's
// title, "Loading", a level's name: rows with `words`) are written on them. With --captions they
// are drawn as the flat placeholders used to check layouts, each with its caption, its file name
// and the backgrounds' grid.
//
// A list with any bad row is refused as a whole (every problem is printed with its line number)
// and nothing is written, so a typo never leaves half an asset folder behind.
//
// With a stamp folder the pictures are made incrementally: each picture drawn leaves a stamp there,
// a hash of its row, its family's colour, the font and this tool itself. A picture whose stamp
// still matches (and whose file is there) is not drawn again, only touched, so that the build sees
// it as up to date; an edited list therefore redraws just the rows that changed, while a new font
// or a rebuilt tool redraws everything.
#include "asset_lists.h"
#include "shapes.h"
#include "style.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace velvetora::assets;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "velvetora_assetgen: %s\n", message.c_str());
    return 1;
}

bool reportProblems(const Problems& problems) {
    for (const auto& m : problems.messages) std::fprintf(stderr, "%s\n", m.c_str());
    return problems.empty();
}

// Writes next to the target and renames, so a reader never sees a half-written file.
bool prepareTarget(const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    return !ec;
}

bool commit(const fs::path& tmp, const fs::path& target) {
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// Fonts by point size, plain and with an outline, opened on first use.
class FontBox {
public:
    explicit FontBox(std::string path) : path_(std::move(path)) {}
    ~FontBox() {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    }
    FontBox(const FontBox&) = delete;
    FontBox& operator=(const FontBox&) = delete;

    TTF_Font* get(int size, int outline) {
        const auto key = std::make_pair(size, outline);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path_.c_str(), size);
        if (font && outline > 0) TTF_SetFontOutline(font, outline);
        if (font) fonts_[key] = font;
        return font;
    }

    // Width and height of a text at a size, or {0, 0} when the font cannot be opened.
    std::pair<int, int> measure(const std::string& text, int size) {
        int w = 0, h = 0;
        TTF_Font* font = get(size, 0);
        if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {0, 0};
        return {w, h};
    }

private:
    std::string path_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

std::optional<Canvas> renderText(TTF_Font* font, const std::string& text, Colour colour) {
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
    if (!raw) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return std::nullopt;
    Canvas out(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<std::size_t>(rgba->w) * 4, out.at(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

// Draws a text centred on (cx, cy) (top-left pixel space), with an outline for contrast.
void drawText(Canvas& canvas, FontBox& fonts, const std::string& text, int size, double cx, double cy,
              Colour ink, std::optional<Colour> rim) {
    const int outline = rim ? std::clamp(size / 12, 1, 3) : 0;
    if (rim) {
        if (TTF_Font* f = fonts.get(size, outline)) {
            if (auto t = renderText(f, text, *rim))
                canvas.blendOver(*t, static_cast<int>(std::lround(cx - t->width / 2.0)),
                                 static_cast<int>(std::lround(cy - t->height / 2.0)));
        }
    }
    if (TTF_Font* f = fonts.get(size, 0)) {
        if (auto t = renderText(f, text, ink))
            canvas.blendOver(*t, static_cast<int>(std::lround(cx - t->width / 2.0)),
                             static_cast<int>(std::lround(cy - t->height / 2.0)));
    }
}

// The largest size in [minSize, maxSize] at which the text fits the box, or 0.
int fitSize(FontBox& fonts, const std::string& text, int maxSize, int minSize, double maxW, double maxH) {
    for (int size = maxSize; size >= minSize; size = size > 24 ? size * 9 / 10 : size - 1) {
        const auto [w, h] = fonts.measure(text, size);
        if (w > 0 && w <= maxW && h <= maxH) return size;
    }
    return 0;
}

void drawLabels(Canvas& canvas, FontBox& fonts, const Picture& pic, Colour fill) {
    if (pic.caption == "-") return;
    const double w = canvas.width, h = canvas.height;
    if (pic.shape == "glyph") {
        const int size = fitSize(fonts, pic.caption, static_cast<int>(h * 1.3), 4, w * 0.98, h * 1.25);
        if (size > 0) drawText(canvas, fonts, pic.caption, size, w / 2, h / 2, fill, std::nullopt);
        return;
    }
    const LabelBox box = labelBox(pic);
    Colour ink{30, 30, 40, 255}, rim{255, 255, 255, 255};
    if (box.onFill && luminance(fill) < 0.5) std::swap(ink, rim);

    const bool withName = !pic.flat;
    const int capMax = static_cast<int>(std::min(box.h * 0.34, 96.0));
    int capSize = fitSize(fonts, pic.caption, capMax, 7, box.w * 0.88, box.h * (withName ? 0.55 : 0.9));
    // A thin picture or band (a clock hand, a paste line, hair) still gets its caption, on its own.
    const bool captionOnly = capSize == 0;
    if (captionOnly)
        capSize = fitSize(fonts, pic.caption, static_cast<int>(box.h * 1.2), 7, box.w * 0.92, box.h * 1.1);
    int nameSize = 0;
    const int capH = capSize ? fonts.measure(pic.caption, capSize).second : 0;
    int nameH = 0;
    if (withName && !captionOnly) {
        const int nameMax = std::clamp(capSize * 45 / 100, 7, 20);
        nameSize = fitSize(fonts, pic.name, nameMax, 7, box.w * 0.94, box.h - capH);
        nameH = nameSize ? fonts.measure(pic.name, nameSize).second : 0;
        if (capH + nameH > box.h * 0.95) nameSize = 0, nameH = 0;
    }
    const double cx = box.x + box.w / 2;
    const double top = box.y + box.h / 2 - (capH + nameH) / 2.0;
    if (capSize) drawText(canvas, fonts, pic.caption, capSize, cx, top + capH / 2.0, ink, rim);
    if (nameSize) drawText(canvas, fonts, pic.name, nameSize, cx, top + capH + nameH / 2.0, ink, rim);
}

bool savePng(const Canvas& canvas, const fs::path& target) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(canvas.pixels.data()), canvas.width, canvas.height, 32, canvas.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    if (!prepareTarget(target)) return SDL_FreeSurface(surface), false;
    const fs::path tmp = target.string() + ".tmp";
    const bool ok = IMG_SavePNG(surface, tmp.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok && commit(tmp, target);
}

// The words a game shows on a picture, large, in white with a rim of the picture's own hue.
void drawWords(Canvas& canvas, FontBox& fonts, const Picture& pic, Colour fill) {
    if (pic.shape == "glyph" && pic.flat) {  // a letter as a particle texture (the sleeper's "Z")
        const double w = canvas.width, h = canvas.height;
        const int size = fitSize(fonts, pic.caption, static_cast<int>(h * 1.3), 4, w * 0.98, h * 1.25);
        if (size > 0) drawText(canvas, fonts, pic.caption, size, w / 2, h / 2, fill, std::nullopt);
        return;
    }
    if (!pic.words || pic.caption == "-") return;
    const WordsPlace at = wordsPlace(pic, fill);
    const int size = fitSize(fonts, pic.caption, static_cast<int>(std::min(at.maxH, 140.0)), 7, at.maxW, at.maxH);
    if (size > 0) drawText(canvas, fonts, pic.caption, size, at.cx, at.cy, at.ink, at.rim);
}

// ---- stamps: what a picture was drawn from ------------------------------------------------------

// FNV-1a, 64 bits: small, and plenty to tell one row from another.
class Fingerprint {
public:
    Fingerprint& add(std::string_view bytes) {
        for (const unsigned char c : bytes) hash_ = (hash_ ^ c) * 1099511628211ull;
        hash_ = (hash_ ^ 0xffu) * 1099511628211ull;  // ends each field, so "ab"+"c" differs from "a"+"bc"
        return *this;
    }
    Fingerprint& add(std::uint64_t value) { return add(std::to_string(value)); }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
        return text;
    }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

std::optional<std::string> readWholeFile(const fs::path& path) { return readTextFile(path.string()); }

// The running generator's own file, so that a rebuilt tool (new shapes, new labels) redraws all.
std::optional<std::string> readThisTool(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (auto bytes = readWholeFile(self)) return bytes;
    }
    return argv0 ? readWholeFile(argv0) : std::nullopt;
}

// The manifest's lines, 1-based as the rows count them.
std::vector<std::string_view> linesOf(const std::string& text) {
    std::vector<std::string_view> lines{std::string_view{}};
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

class PictureStamps {
public:
    // An empty folder means no stamps: every picture is drawn.
    PictureStamps(fs::path folder, std::string toolAndFont) : folder_(std::move(folder)), base_(std::move(toolAndFont)) {}

    bool enabled() const { return !folder_.empty(); }

    // What a picture is drawn from: its row as written, its family's colour, the font and the tool.
    std::string stampOf(std::string_view row, Colour family) const {
        return Fingerprint{}.add(base_).add(row).add(family.r).add(family.g).add(family.b).add(family.a).hex();
    }

    // The file is there and was drawn from the same things.
    bool upToDate(const std::string& name, const std::string& stamp, const fs::path& target) const {
        if (!enabled() || !fs::is_regular_file(target)) return false;
        const auto kept = readWholeFile(pathOf(name));
        return kept && *kept == stamp;
    }

    bool write(const std::string& name, const std::string& stamp) const {
        if (!enabled()) return true;
        const fs::path target = pathOf(name);
        if (!prepareTarget(target)) return false;
        const fs::path tmp = target.string() + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << stamp;
            if (!out) return false;
        }
        return commit(tmp, target);
    }

private:
    fs::path pathOf(const std::string& name) const { return folder_ / (name + ".stamp"); }

    fs::path folder_;
    std::string base_;
};

// Tells the build that a picture kept from an earlier run is as new as the list it was checked
// against, so the step does not run again on the next build.
void markUpToDate(const fs::path& target) {
    std::error_code ec;
    fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
}

// The rows a picture is drawn from besides its own: those that place other pictures on it.
std::string relatedRows(const Picture& pic, const PictureManifest& manifest, const std::vector<std::string_view>& lines) {
    std::string rows;
    const auto lineText = [&](int line) {
        return line > 0 && static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)] : std::string_view{};
    };
    for (const auto& c : manifest.children)
        if (c.parent == pic.name) rows.append(lineText(c.line)).append("\n");
    for (const auto& o : manifest.overlays)
        if (o.base == pic.name) rows.append(lineText(o.line)).append("\n");
    return rows;
}

int makePictures(const std::string& manifestPath, const std::string& fontPath, const fs::path& outDir,
                 const fs::path& stampDir, const char* argv0, bool captions) {
    const auto text = readTextFile(manifestPath);
    if (!text) return fail("cannot read " + manifestPath);
    Problems problems{fs::path(manifestPath).filename().string(), {}};
    const PictureManifest manifest = parsePictureManifest(*text, problems);
    if (!reportProblems(problems)) return fail("refusing a manifest with problems");
    if (!fs::is_regular_file(fontPath)) return fail("no font at " + fontPath);

    std::string toolAndFont;
    if (!stampDir.empty()) {
        const auto tool = readThisTool(argv0);
        const auto font = readWholeFile(fontPath);
        if (!tool || !font) return fail("cannot read the tool or the font to stamp the pictures");
        toolAndFont = Fingerprint{}.add(*tool).add(*font).add(captions ? "captions" : "look").hex();
    }
    const PictureStamps stamps(stampDir, toolAndFont);
    const std::vector<std::string_view> lines = linesOf(*text);

    if (TTF_Init() != 0) return fail(std::string("TTF_Init: ") + TTF_GetError());
    int status = 0;
    size_t drawn = 0;
    {
        FontBox fonts(fontPath);
        if (!fonts.get(12, 0)) status = fail("cannot open font " + fontPath + ": " + TTF_GetError());
        for (const auto& pic : manifest.pictures) {
            if (status != 0) break;
            const Colour family = manifest.family(pic.family)->colour;
            const fs::path target = outDir / pic.name;
            const std::string_view row =
                pic.line > 0 && static_cast<size_t>(pic.line) < lines.size() ? lines[static_cast<size_t>(pic.line)] : "";
            const std::string stamp = stamps.stampOf(std::string(row) + "\n" + relatedRows(pic, manifest, lines), family);
            if (stamps.upToDate(pic.name, stamp, target)) {
                markUpToDate(target);
                continue;
            }
            const Colour fill = pictureFill(pic, family);
            Canvas canvas(pic.width, pic.height);
            if (captions) {
                drawShape(canvas, pic, fill);
                drawLabels(canvas, fonts, pic, fill);
            } else {
                drawStyled(canvas, pic, fill, family, relatedParts(pic, manifest));
                drawWords(canvas, fonts, pic, fill);
            }
            if (!savePng(canvas, target))
                status = fail("cannot write " + target.string() + ": " + IMG_GetError());
            else if (!stamps.write(pic.name, stamp))
                status = fail("cannot write the stamp of " + pic.name + " in " + stampDir.string());
            else
                ++drawn;
        }
    }
    TTF_Quit();
    if (status == 0)
        std::printf("velvetora_assetgen: %zu pictures, %zu drawn, %zu unchanged\n", manifest.pictures.size(), drawn,
                    manifest.pictures.size() - drawn);
    return status;
}

int makeParticles(const std::string& listPath, const fs::path& outDir) {
    const auto text = readTextFile(listPath);
    if (!text) return fail("cannot read " + listPath);
    Problems problems{fs::path(listPath).filename().string(), {}};
    const auto effects = parseParticleList(*text, problems);
    if (!reportProblems(problems)) return fail("refusing a particle list with problems");
    for (const auto& e : effects) {
        const fs::path target = outDir / e.name;
        const fs::path tmp = target.string() + ".tmp";
        if (!prepareTarget(target)) return fail("cannot make the folder of " + target.string());
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << particlePlist(e);
            if (!out) return fail("cannot write " + tmp.string());
        }
        if (!commit(tmp, target)) return fail("cannot write " + target.string());
    }
    std::printf("velvetora_assetgen: %zu particle definitions\n", effects.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const auto start = std::chrono::steady_clock::now();
    int status = 2;
    const bool captions = argc > 2 && std::string_view(argv[2]) == "--captions";
    const int first = captions ? 3 : 2;  // the list's argument
    const int given = argc - first;
    if (mode == "pictures" && (given == 3 || given == 4)) {
        status = makePictures(argv[first], argv[first + 1], argv[first + 2],
                              given == 4 ? fs::path(argv[first + 3]) : fs::path(), argv[0], captions);
    } else if (mode == "particles" && argc == 4) {
        status = makeParticles(argv[2], argv[3]);
    } else {
        std::fprintf(stderr,
                     "usage: velvetora_assetgen pictures [--captions] <pictures.txt> <font.ttf> <asset folder> [<stamp folder>]\n"
                     "       velvetora_assetgen particles <particles.txt> <asset folder>\n");
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == 0) std::printf("velvetora_assetgen: %s done in %.2f s\n", mode.c_str(), seconds);
    return status;
}
