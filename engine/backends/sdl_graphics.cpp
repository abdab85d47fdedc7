// The SDL graphics services: SDL2_ttf text, software render targets, PNG files.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "engine/backends/sdl_surface.h"
#include "engine/backends/sdl_window.h"
#include "engine/graphics.h"

namespace eng::backends {

namespace {

class SdlRenderTarget final : public RenderTarget {
public:
    SdlRenderTarget(int w, int h) : canvas_(w, h) {}
    bool ok() const { return canvas_.ok(); }
    int width() const override { return canvas_.width(); }
    int height() const override { return canvas_.height(); }

    DrawContext& begin(Color4B clear, Size design) override {
        // The target holds premultiplied colour while it is drawn into (blending onto a
        // transparent target then comes out right); end() gives straight colour back.
        const auto pm = [&](uint8_t c) { return static_cast<uint8_t>((c * clear.a + 127) / 255); };
        canvas_.renderer().begin(design, Color4B{pm(clear.r), pm(clear.g), pm(clear.b), clear.a});
        return canvas_.renderer();
    }

    void end(std::vector<unsigned char>& rgba) override {
        canvas_.readRgba(rgba);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const unsigned a = rgba[i + 3];
            if (a == 0 || a == 255) continue;
            for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<unsigned char>(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
        }
    }

private:
    SurfaceCanvas canvas_;
};

// Whether a line has a character that should leave ink: anything but ASCII white space and
// control characters (every byte of a UTF-8 sequence counts).
bool hasInk(const std::string& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7f) return true;
    return false;
}

// Whether an ARGB8888 surface has any pixel that is not wholly transparent.
bool anyCoverage(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return true;  // cannot tell: take it as drawn
    bool any = false;
    for (int y = 0; y < s->h && !any; ++y) {
        const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w && !any; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * 4, 4);
            any = (v >> 24) != 0;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return any;
}

class SdlGraphicsServices final : public GraphicsServices {
public:
    SdlGraphicsServices() {
        ttfReady_ = TTF_Init() == 0;
        if (!ttfReady_) std::fprintf(stderr, "engine: text drawing unavailable: %s\n", TTF_GetError());
    }

    ~SdlGraphicsServices() override {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (ttfReady_) TTF_Quit();
    }

    bool renderText(const TextStyle& style, const std::string& text, TextImage& out) override {
        out = TextImage{};
        TTF_Font* font = fontFor(style);
        if (!font) return false;
        if (text.empty()) return true;

        std::vector<std::string> lines;
        size_t start = 0;
        for (;;) {
            const size_t nl = text.find('\n', start);
            lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        const int skip = TTF_FontLineSkip(font);
        const int lineHeight = TTF_FontHeight(font);
        std::vector<SDL_Surface*> drawn;
        int width = 0;
        for (const std::string& line : lines) {
            SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
            if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                s = c;
            }
            if (!line.empty() && (!s || s->w <= 0 || s->h <= 0 || (hasInk(line) && !anyCoverage(s)))) {
                // The font opened but cannot draw (a file cut short past its tables opens, and
                // gives blank glyphs): said once.
                const std::string why = s ? "its glyphs come out blank" : TTF_GetError();
                if (s) SDL_FreeSurface(s);
                for (SDL_Surface* d : drawn)
                    if (d) SDL_FreeSurface(d);
                if (failed_.insert(style.fontPath).second)
                    std::fprintf(stderr, "engine: font \"%s\" opens but cannot draw text (%s); labels in it stay empty\n",
                                 style.fontPath.c_str(), why.empty() ? "no reason given" : why.c_str());
                return false;
            }
            if (s) width = std::max(width, s->w);
            drawn.push_back(s);
        }
        out.width = width;
        out.height = static_cast<int>(lines.size() - 1) * skip + lineHeight;
        out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
        for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
        for (size_t li = 0; li < drawn.size(); ++li) {
            SDL_Surface* s = drawn[li];
            if (!s) continue;
            const int x0 = (out.width - s->w) / 2;
            const int y0 = static_cast<int>(li) * skip;
            for (int y = 0; y < s->h && y0 + y < out.height; ++y) {
                const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < s->w; ++x) {
                    uint32_t v = 0;
                    std::memcpy(&v, row + x * 4, 4);
                    out.rgba[(static_cast<size_t>(y0 + y) * out.width + x0 + x) * 4 + 3] = static_cast<unsigned char>(v >> 24);
                }
            }
            SDL_FreeSurface(s);
        }
        return true;
    }

    std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override {
        if (width <= 0 || height <= 0) return nullptr;
        auto t = std::make_unique<SdlRenderTarget>(width, height);
        if (!t->ok()) return nullptr;
        return t;
    }

    bool writePng(const std::string& path, const unsigned char* rgba, int width, int height) override {
        return writeRgbaPng(path, rgba, width, height);
    }

private:
    TTF_Font* fontFor(const TextStyle& style) {
        if (!ttfReady_ || style.fontPath.empty()) return nullptr;  // both said where they arise
        if (!std::isfinite(style.fontSize) || style.fontSize <= 0.f) {
            if (badSizes_.insert(std::to_string(style.fontSize)).second)
                std::fprintf(stderr, "engine: text cannot be drawn at size %g; labels of that size stay empty\n",
                             static_cast<double>(style.fontSize));
            return nullptr;
        }
        const int pt = std::max(1, static_cast<int>(std::lround(std::min(style.fontSize, 4096.f))));
        const auto key = std::make_tuple(style.fontPath, pt, style.bold);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(style.fontPath.c_str(), pt);
        if (font && style.bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (!font && failed_.insert(style.fontPath).second)
            std::fprintf(stderr, "engine: cannot open font \"%s\": %s\n", style.fontPath.c_str(), TTF_GetError());
        fonts_[key] = font;
        return font;
    }

    bool ttfReady_ = false;
    std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
    std::set<std::string> badSizes_;
};

}  // namespace

void installSdlGraphicsServices() {
    if (dynamic_cast<SdlGraphicsServices*>(graphicsServices())) return;
    setGraphicsServices(std::make_shared<SdlGraphicsServices>());
}

}  // namespace eng::backends
