/*
 * Turns a picture's settings into pixels, a fill colour and a box for its label, keeping no state
 * between calls. Apart from the glow, which fades by radius, a shape is a signed distance,
 * negative inside, measured from the picture's centre with y up. drawShape samples that distance
 * at pixel centres and turns it into coverage and rim, then applies holes, grid and dots in that
 * order. labelBox repeats the margin and band widths used for drawing, so the two must change
 * together or captions drift off the band they sit on.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velvetora::assets {
namespace {

constexpr double kPi = std::numbers::pi;

struct Point {
    double x, y;
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Band thickness of the hollow shapes, shared by the drawing and the label placement.
double archBand(double a) { return std::max(2.0, a * 0.22); }
double ringBand(double m) { return std::max(2.0, m * 0.28); }

// Outside, the distance runs to the nearest edge or corner; inside, it is minus the depth to the
// nearest edge. With a = 10 and b = 5, the point (13, 9) gives hypot(3, 4) = 5 and the centre
// gives -5.
double sdBox(double u, double v, double a, double b) {
    const double dx = std::fabs(u) - a;
    const double dy = std::fabs(v) - b;
    const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
    return outside + std::min(std::max(dx, dy), 0.0);
}

// Shrinks the box by r and then grows the distance field by r, which rounds the corners while the
// straight sides stay at a and b.
double sdRoundBox(double u, double v, double a, double b, double r) {
    r = std::clamp(r, 0.0, std::min(a, b));
    return sdBox(u, v, a - r, b - r) - r;
}

// A close approximation of the distance to an ellipse, exact on its outline.
double sdEllipse(double u, double v, double a, double b) {
    // A ring subtracts its band from the half extents, which can reach zero or less; this floor
    // keeps the divisions below finite.
    a = std::max(a, 0.5);
    b = std::max(b, 0.5);
    const double k0 = std::hypot(u / a, v / b);
    const double k1 = std::hypot(u / (a * a), v / (b * b));
    // At the centre both k0 and k1 are zero, so the formula would be 0 / 0; the depth to the
    // nearer side stands in.
    if (k1 < 1e-12) return -std::min(a, b);
    return k0 * (k0 - 1.0) / k1;
}

// Cuts an inner ellipse out of the outer one: the maximum with a negated distance is a
// subtraction.
double sdRing(double u, double v, double a, double b, double t) {
    return std::max(sdEllipse(u, v, a, b), -sdEllipse(u, v, a - t, b - t));
}

// Exact signed distance to a closed polygon (even-odd inside test).
double sdPolygon(double u, double v, const std::vector<Point>& p) {
    // Distances stay squared until the return, so a single square root is enough.
    double d = (u - p[0].x) * (u - p[0].x) + (v - p[0].y) * (v - p[0].y);
    double sign = 1.0;
    // j trails i by one and starts at the last point, so the first edge handled is the one that
    // closes the polygon.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i, ++i) {
        const double ex = p[j].x - p[i].x, ey = p[j].y - p[i].y;
        const double wx = u - p[i].x, wy = v - p[i].y;
        const double len = ex * ex + ey * ey;
        // Position of the nearest point along the edge, held between its two ends. A repeated
        // point makes an edge of length zero, which is treated as that point.
        const double h = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0, 1.0) : 0.0;
        const double bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        // Each edge crossed flips the sign. One end is tested with >= and the other with <, so a
        // corner lying exactly at height v is not counted twice.
        const bool c1 = v >= p[i].y, c2 = v < p[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// Stretches a polygon given in any units so that it fills the box [-a, a] x [-b, b].
std::vector<Point> fitPolygon(std::vector<Point> pts, double a, double b) {
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const auto& q : pts) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    for (auto& q : pts) {
        // Needs points that differ in both x and y, or this divides by zero. The star spans y from
        // -0.809 to 1, so its lower tips land on -b and its own centre ends up slightly below
        // zero.
        q.x = (q.x - minX) / (maxX - minX) * 2 * a - a;
        q.y = (q.y - minY) / (maxY - minY) * 2 * b - b;
    }
    return pts;
}

// Gives an empty list for a name that is no polygon, and sdShape relies on that to tell them
// apart. The units used here are free because fitPolygon rescales them.
std::vector<Point> polygonFor(const std::string& shape, double a, double b) {
    std::vector<Point> pts;
    if (shape == "star") {
        for (int i = 0; i < 10; ++i) {
            const double ang = kPi / 2 + i * kPi / 5;
            // Even points are tips and odd ones notches, 36 degrees apart, starting with a tip
            // straight up.
            const double r = i % 2 == 0 ? 1.0 : 0.45;
            pts.push_back({r * std::cos(ang), r * std::sin(ang)});
        }
    } else if (shape == "gear") {
        for (int i = 0; i < 32; ++i) {
            const double ang = i * 2 * kPi / 32;
            // Four points make one tooth, two on the rim and two in the gap, so 32 points give 8
            // teeth.
            const double r = i % 4 < 2 ? 1.0 : 0.78;
            pts.push_back({r * std::cos(ang), r * std::sin(ang)});
        }
    } else if (shape == "diamond") {
        pts = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    } else if (shape == "triangle") {
        pts = {{0, 1}, {1, -1}, {-1, -1}};
    } else if (shape == "arrow" || shape == "arrowright") {
        pts = {{0, 1}, {1, 0.1}, {0.4, 0.1}, {0.4, -1}, {-0.4, -1}, {-0.4, 0.1}, {-1, 0.1}};
        // A quarter turn clockwise: the tip (0, 1) moves to (1, 0).
        if (shape == "arrowright")
            for (auto& q : pts) q = {q.y, -q.x};
    } else if (shape == "heart") {
        // t = 0 gives the notch at (0, 5) and t = pi the lower tip at (0, -17).
        for (int i = 0; i < 72; ++i) {
            const double t = i * 2 * kPi / 72;
            const double s = std::sin(t);
            pts.push_back({16 * s * s * s,
                           13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)});
        }
    } else if (shape == "drop") {
        for (int i = 0; i < 64; ++i) {
            const double t = i * 2 * kPi / 64;
            pts.push_back({std::sin(t) * std::sin(t / 2), std::cos(t)});
        }
    } else if (shape == "leaf") {
        for (int i = 0; i <= 32; ++i) {
            const double x = -1 + i / 16.0;
            pts.push_back({x, 0.55 * (1 - x * x)});
        }
        // Runs back along the lower edge without the two end tips, which the upper edge has
        // already added.
        for (int i = 31; i >= 1; --i) {
            const double x = -1 + i / 16.0;
            pts.push_back({x, -0.55 * (1 - x * x)});
        }
    }
    return pts.empty() ? pts : fitPolygon(std::move(pts), a, b);
}

double sdFlower(double u, double v, double a, double b) {
    const double r = std::min(a, b);
    const double qu = u * r / a, qv = v * r / b;  // squeeze into a circle of radius r
    double d = std::hypot(qu, qv) - 0.3 * r;
    for (int k = 0; k < 5; ++k) {
        const double ang = kPi / 2 + k * 2 * kPi / 5;
        const double c = std::cos(ang), s = std::sin(ang);
        const double pu = qu - 0.52 * r * c, pv = qv - 0.52 * r * s;
        // Turns the point into the petal's own axes, long side outwards. A petal reaches 0.52 +
        // 0.46 = 0.98 of r, and the minimum joins petals and middle into one shape.
        d = std::min(d, sdEllipse(pu * c + pv * s, -pu * s + pv * c, 0.46 * r, 0.3 * r));
    }
    return d;
}

// Signed distance of a plain (not paired) shape; a and b are the half extents.
double sdShape(const std::string& shape, const std::vector<Point>& poly, double u, double v, double a,
               double b) {
    const double m = std::min(a, b);
    if (shape == "rect") return sdBox(u, v, a, b);
    if (shape == "round") return sdRoundBox(u, v, a, b, m * 0.3);
    if (shape == "ellipse") return sdEllipse(u, v, a, b);
    if (shape == "ring") return sdRing(u, v, a, b, ringBand(m));
    if (shape == "arch") {
        const double t = archBand(a);
        const double outer = sdRoundBox(u, v, a, b, m * 0.6);
        // The opening ends 2 below the arch's foot so that the legs stay open. With b = 49 and t =
        // 10 it has half height 45 and centre -6, reaching from 39 down to -51.
        const double innerHalfH = (2 * b - t + 2) / 2;
        const double innerCentre = b - t - innerHalfH;
        const double inner = sdRoundBox(u, v - innerCentre, a - t, innerHalfH, std::max(0.0, m * 0.6 - t));
        return std::max(outer, -inner);
    }
    if (shape == "arc" || shape == "cup") {
        const double t = std::max(2.0, m * 0.45);
        // The ring is centred on the open side with twice the half height, and -w cuts away the
        // half beyond it. A cup is the arc upside down.
        const double w = shape == "arc" ? v + b : b - v;  // height above the open side
        return std::max(sdRing(u, w, a, 2 * b, t), -w);
    }
    if (shape == "flower") return sdFlower(u, v, a, b);
    if (!poly.empty()) return sdPolygon(u, v, poly);
    return 1e9;  // none, glyph: nothing drawn
}

// The plain spread between channels, not divided by the brightest, so dark colours count as
// greyish too: (40, 20, 10) gives 0.12.
double saturation(Colour c) {
    const double mx = std::max({c.r, c.g, c.b}) / 255.0, mn = std::min({c.r, c.g, c.b}) / 255.0;
    return mx - mn;
}

// Clamps before the cast, since a value past 255 would otherwise wrap round to a dark one.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

Colour mix(Colour a, Colour b, double t) {
    return {toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t), toByte(a.b + (b.b - a.b) * t),
            toByte(a.a + (b.a - a.a) * t)};
}

}  // namespace

void Canvas::blendOver(const Canvas& src, int x0, int y0) {
    for (int sy = 0; sy < src.height; ++sy) {
        const int y = y0 + sy;
        if (y < 0 || y >= height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            const int x = x0 + sx;
            if (x < 0 || x >= width) continue;
            const std::uint8_t* s = &src.pixels[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
            // Besides saving work, this keeps oa above zero for the division below.
            if (s[3] == 0) continue;
            std::uint8_t* d = at(x, y);
            const double sa = s[3] / 255.0, da = d[3] / 255.0;
            const double oa = sa + da * (1 - sa);
            // Colours are not premultiplied, hence the division by oa. Over an empty pixel oa
            // equals sa, so the source colour comes through undarkened.
            for (int k = 0; k < 3; ++k) d[k] = toByte((s[k] * sa + d[k] * da * (1 - sa)) / oa);
            d[3] = toByte(oa * 255);
        }
    }
}

Colour shiftHue(Colour c, double degrees) {
    // Rotation about the grey axis keeps lightness and is cheap.
    const double ang = degrees * kPi / 180, cs = std::cos(ang), sn = std::sin(ang);
    // Each matrix row sums to 1, so greys map to themselves. A turn of 120 degrees takes pure red
    // to pure green.
    const double k = 1.0 / 3.0, sq = std::sqrt(k);
    const double m00 = cs + (1 - cs) * k, m01 = k * (1 - cs) - sq * sn, m02 = k * (1 - cs) + sq * sn;
    const double m10 = k * (1 - cs) + sq * sn, m11 = cs + k * (1 - cs), m12 = k * (1 - cs) - sq * sn;
    const double m20 = k * (1 - cs) - sq * sn, m21 = k * (1 - cs) + sq * sn, m22 = cs + k * (1 - cs);
    return {toByte(c.r * m00 + c.g * m01 + c.b * m02), toByte(c.r * m10 + c.g * m11 + c.b * m12),
            toByte(c.r * m20 + c.g * m21 + c.b * m22), c.a};
}

// Up to 1 it darkens; above 1 it mixes towards white by f - 1, so 1.2 takes a channel of 100 to
// 131. Alpha is kept.
Colour scaleLightness(Colour c, double f) {
    if (f <= 1) return {toByte(c.r * f), toByte(c.g * f), toByte(c.b * f), c.a};
    const double t = std::min(f - 1, 1.0);
    return mix(c, Colour{255, 255, 255, c.a}, t);
}

double luminance(Colour c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0; }

Colour pictureFill(const Picture& pic, Colour family) {
    if (pic.frame == 0) return family;
    // Frames of one animation: turn the hue, and for greyish families step the lightness too.
    Colour c = shiftHue(family, pic.frame * 47.0);
    // Turning the hue hardly changes a grey, so lightness has to tell the frames apart: frame 1
    // gets 0.78, frame 2 gets 0.88.
    if (saturation(family) < 0.15) c = scaleLightness(c, pic.frame % 2 ? 0.78 : 1.0 - 0.06 * pic.frame);
    return c;
}

// For these shapes labelBox reports that the text is not on the fill, so drawLabels does not
// choose its ink by the fill's luminance.
bool hasOpenMiddle(const std::string& shape) {
    return shape == "ring" || shape == "arch" || shape == "none" || shape == "glyph" ||
           shape == "arc" || shape == "cup" || shape == "pair-arc" || shape == "pair-cup";
}

// The box is in pixels from the top left, unlike the y-up space of the shapes.
LabelBox labelBox(const Picture& pic) {
    const double w = pic.width, h = pic.height;
    const double a = std::max(0.5, w / 2.0 - 1), b = std::max(0.5, h / 2.0 - 1);
    if (pic.shape == "arch") {
        const double t = archBand(a);
        return {w * 0.15, 1, w * 0.7, t, true};
    }
    // The caption goes on the lower band: in a 100 x 100 picture it starts at y = 85.28 and ends
    // at 99, where the ring does.
    if (pic.shape == "ring") {
        const double t = ringBand(std::min(a, b));
        return {w * 0.25, h - 1 - t, w * 0.5, t, true};
    }
    return {0, 0, w, h, !hasOpenMiddle(pic.shape)};
}

void drawShape(Canvas& canvas, const Picture& pic, Colour fill) {
    const int w = canvas.width, h = canvas.height;
    const bool paired = pic.shape.rfind("pair-", 0) == 0;
    const std::string base = paired ? pic.shape.substr(5) : pic.shape;
    // One pixel of margin so the anti-aliased edge is not cut by the picture's border.
    const double a = paired ? std::max(0.5, w / 4.0 * 0.9 - 0.5) : std::max(0.5, w / 2.0 - 1);
    const double b = std::max(0.5, h / 2.0 - 1);
    const std::vector<Point> poly = polygonFor(base, a, b);
    const Colour outline = scaleLightness(fill, 0.55);
    // A 20 pixel picture gets a rim of 1.5, a 100 pixel one 3.5 and a 400 pixel one 6.
    const double border = pic.flat ? 0.0 : std::clamp(std::min(w, h) * 0.035, 1.5, 6.0);

    for (int py = 0; py < h; ++py) {
        const double v = (h - (py + 0.5)) - h / 2.0;  // y up, as the engine measures pictures
        const double shade = pic.flat ? 1.0 : 1.1 - 0.2 * (py + 0.5) / h;
        const Colour rowFill = scaleLightness(fill, shade);
        for (int px = 0; px < w; ++px) {
            double u = px + 0.5 - w / 2.0;
            // Moves each half onto its own centre, a quarter of the width from the middle. The
            // copies are shifted, not mirrored, so both face the same way.
            if (paired) u = u < 0 ? u + w / 4.0 : u - w / 4.0;
            std::uint8_t* out = canvas.at(px, py);
            if (base == "glow") {
                const double r = std::hypot(u / a, v / b);
                const double alpha = std::pow(clamp01(1 - r), 1.6);
                out[0] = fill.r, out[1] = fill.g, out[2] = fill.b, out[3] = toByte(alpha * fill.a);
                continue;
            }
            if (base == "bubble") {
                const double m = std::min(a, b);
                const double d = sdEllipse(u, v, a, b);
                // The rim spans d from -0.14 m to 0, with a soft pixel at either side.
                const double edge = clamp01(0.5 - (std::fabs(d + m * 0.07) - m * 0.07));
                const double inside = clamp01(0.5 - d) * 0.2;
                const double shine = clamp01(0.5 - (std::hypot(u + a * 0.35, v - b * 0.35) - m * 0.18)) * 0.85;
                // Taking the largest instead of the sum keeps overlapping parts from adding up.
                const double alpha = std::max({edge * 0.9, inside, shine});
                out[0] = fill.r, out[1] = fill.g, out[2] = fill.b, out[3] = toByte(alpha * fill.a);
                continue;
            }
            const double d = sdShape(base, poly, u, v, a, b);
            // A one pixel ramp across the outline: d = -0.5 is fully covered, 0 is half and 0.5 is
            // empty.
            const double cover = clamp01(0.5 - d);
            if (cover <= 0) continue;
            // Zero in the rim and one deeper in. With a border of 3.5, d = -2 is pure outline and
            // d = -4 pure fill.
            const double inner = pic.flat ? 1.0 : clamp01(0.5 - (d + border));
            const Colour c = mix(outline, rowFill, inner);
            out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = toByte(cover * fill.a);
        }
    }

    // Holes: see-through windows (eyes seen through a face), rimmed with the outline shade.
    for (const auto& hole : pic.holes) {
        for (int py = 0; py < h; ++py) {
            // Hole and dot positions count from the bottom left corner, not from the centre as the
            // shape does.
            const double v = (h - (py + 0.5)) - hole.y;
            for (int px = 0; px < w; ++px) {
                std::uint8_t* out = canvas.at(px, py);
                if (out[3] == 0) continue;
                const double d = sdEllipse(px + 0.5 - hole.x, v, hole.w / 2, hole.h / 2);
                // Beyond this distance the rim is zero and the alpha factor one, so the pixel
                // would not change.
                if (d > border + 1) continue;
                const double rim = clamp01(border + 0.5 - d);
                const Colour c = mix(Colour{out[0], out[1], out[2], out[3]}, outline, rim);
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
                // Multiplies the alpha already there, so a soft outer edge stays soft and
                // overlapping holes do not refill each other.
                out[3] = toByte(out[3] * clamp01(d + 0.5));
            }
        }
    }

    if (pic.grid > 0) {
        const Colour line = scaleLightness(fill, 0.8);
        for (int py = 0; py < h; ++py) {
            // Grid lines count from the bottom row, so with a grid of 16 they fall on heights 0,
            // 16, 32 and so on.
            const int yUp = h - 1 - py;
            for (int px = 0; px < w; ++px) {
                std::uint8_t* out = canvas.at(px, py);
                if (out[3] == 0 || (px % pic.grid != 0 && yUp % pic.grid != 0)) continue;
                const Colour c = mix(Colour{out[0], out[1], out[2], out[3]}, line, 0.5);
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
            }
        }
    }

    for (const auto& dot : pic.dots) {
        const Colour c = dot.colour.value_or(outline);
        // A dot gets its own layer because writing its soft edge straight to the canvas would
        // replace the alpha below instead of blending with it. Later dots cover earlier ones, and
        // a dot can show inside a hole.
        Canvas layer(w, h);
        for (int py = 0; py < h; ++py) {
            const double v = (h - (py + 0.5)) - dot.y;
            for (int px = 0; px < w; ++px) {
                const double cover = clamp01(0.5 - (std::hypot(px + 0.5 - dot.x, v) - dot.r));
                if (cover <= 0) continue;
                std::uint8_t* out = layer.at(px, py);
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = toByte(cover * c.a);
            }
        }
        canvas.blendOver(layer, 0, 0);
    }
}

}  // namespace velvetora::assets
