// The SDL graphics services: FreeType text, software render targets, PNG files.
#include <SDL.h>

#include <algorithm>

#include "engine/backends/freetype_text.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_surface.h"
#include "engine/backends/sdl_window.h"
#include "engine/graphics.h"

namespace eng::backends {

namespace {
Gles2Renderer* gles2Targets = nullptr;
}  // namespace

void useGles2RenderTargets(Gles2Renderer* renderer) { gles2Targets = renderer; }
Gles2Renderer* gles2RenderTargets() { return gles2Targets; }

namespace {

// Use in pairs: begin() clears the canvas and lends its renderer for drawing, then end() reads the
// pixels back.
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
            // Alpha 0 would divide by zero, and at 255 both forms are equal.
            if (a == 0 || a == 255) continue;
            // Divides the alpha back out with rounding: 100 at alpha 128 becomes 199. Blending can
            // round a colour above its alpha, and the limit stops that from wrapping: 130 at 128
            // would give 259.
            for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<unsigned char>(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
        }
    }

private:
    SurfaceCanvas canvas_;
};

class SdlGraphicsServices final : public GraphicsServices {
public:
    bool renderText(const TextStyle& style, const std::string& text, TextImage& out) override {
        return text_.renderText(style, text, out);
    }

    std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override {
        if (width <= 0 || height <= 0) return nullptr;
        if (gles2Targets) return gles2Targets->createRenderTarget(width, height);
        auto t = std::make_unique<SdlRenderTarget>(width, height);
        if (!t->ok()) return nullptr;
        return t;
    }

    bool writePng(const std::string& path, const unsigned char* rgba, int width, int height) override {
        return writeRgbaPng(path, rgba, width, height);
    }

private:
    FreeTypeText text_;
};

}  // namespace

void installSdlGraphicsServices() {
    // Keeps services of this type that are already installed, and with them their open fonts.
    if (dynamic_cast<SdlGraphicsServices*>(graphicsServices())) return;
    setGraphicsServices(std::make_shared<SdlGraphicsServices>());
}

}  // namespace eng::backends
