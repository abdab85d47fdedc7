// Draws the placeholder shapes of pictures.txt into an RGBA pixel buffer (no SDL here): each shape
// is a signed distance field, filled with anti-aliased edges, an outline and a soft shading.
#pragma once

#include "asset_lists.h"

#include <cstdint>
#include <vector>

namespace velvetora::assets {

// RGBA, 8 bits per channel, straight (not premultiplied) alpha, row 0 at the top.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    // Draws src over this canvas with its top-left corner at (x, y); src is clipped.
    void blendOver(const Canvas& src, int x, int y);
};

// Shade helpers shared with the label drawing.
Colour shiftHue(Colour c, double degrees);
Colour scaleLightness(Colour c, double factor);  // factor < 1 darkens, > 1 lightens
double luminance(Colour c);

// The fill colour of a picture: its family's colour, turned round the colour wheel by its frame.
Colour pictureFill(const Picture& pic, Colour family);

// Draws the picture's shape, holes, dots and grid (everything but the text).
void drawShape(Canvas& canvas, const Picture& pic, Colour fill);

// True for shapes whose middle is see-through, so a label there needs its own contrast.
bool hasOpenMiddle(const std::string& shape);

// Where a picture's label goes, in pixels from the top-left: the whole picture, except that hair
// (arch) is labelled on its top band and a ring on its bottom band, so that the label never
// covers what a scene shows through their open middle (a face, clock hands).
struct LabelBox {
    double x = 0, y = 0, w = 0, h = 0;
    bool onFill = false;  // the box lies on the shape's fill rather than on its open middle
};
LabelBox labelBox(const Picture& pic);

}  // namespace velvetora::assets
