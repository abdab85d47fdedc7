// Graphics services a drawing backend lends the engine's node kinds: drawing text into a picture,
// off-screen render targets, and writing PNG files. The engine holds one set at a time; the SDL
// backend installs its own when a window or canvas is made (or on request, for tests).
//
// Without services (pure logic runs) labels have size 0 and draw nothing, render textures draw
// and save nothing; each says so once on stderr.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/geometry.h"

namespace eng {

struct TextStyle {
    std::string fontPath;  // full path of a TrueType file
    float fontSize = 12.f; // pixels (design units) per em
    bool bold = false;
};

// Text drawn in white: RGBA, row 0 at the top, alpha the glyph coverage. Colour comes from
// modulation when it is drawn.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// An off-screen RGBA picture of a fixed pixel size that nodes can be drawn into.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Fills the target with `clear` and returns the context that draws into it; the rectangle
    // (0, 0, design) of world space is mapped onto the whole target, each axis on its own.
    virtual DrawContext& begin(Color4B clear, Size design) = 0;
    // Finishes what begin started and copies the picture out: RGBA, row 0 at the top,
    // width x height x 4 bytes.
    virtual void end(std::vector<unsigned char>& rgba) = 0;
};

class GraphicsServices {
public:
    virtual ~GraphicsServices() = default;
    // Draws text (lines split at '\n', each centred) in white. False when the font cannot be
    // opened; empty text gives true with a 0 x 0 picture.
    virtual bool renderText(const TextStyle& style, const std::string& text, TextImage& out) = 0;
    // nullptr when the size is not positive or the target cannot be made.
    virtual std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) = 0;
    // Writes RGBA pixels (row 0 at the top) as a PNG file.
    virtual bool writePng(const std::string& path, const unsigned char* rgba, int width, int height) = 0;
};

// The installed services, or nullptr.
GraphicsServices* graphicsServices();
// Installs (or with nullptr removes) the services; the engine keeps them alive.
void setGraphicsServices(std::shared_ptr<GraphicsServices> services);

}  // namespace eng
