#include "style.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string_view>

namespace velvetora::assets {
namespace {

constexpr double kPi = std::numbers::pi;

// ---- colours ------------------------------------------------------------------------------------

struct C {
    double r = 0, g = 0, b = 0, a = 1;
};

C col(Colour c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }
C hex(std::uint32_t rgb, double a = 1) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
C lighter(C c, double t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
C darker(C c, double f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
C alpha(C c, double a) { return {c.r, c.g, c.b, a}; }
C turned(C c, double degrees) {
    const Colour t = shiftHue(Colour{static_cast<std::uint8_t>(std::lround(c.r * 255)),
                                     static_cast<std::uint8_t>(std::lround(c.g * 255)),
                                     static_cast<std::uint8_t>(std::lround(c.b * 255)), 255},
                              degrees);
    return alpha(col(t), c.a);
}
// A candy colour of the same hue: more saturated, kept light.
C candyOf(C c) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    if (mx - mn < 0.08) return c;
    const double grow = 1.25;
    auto f = [&](double v) { return std::clamp(mx - (mx - v) * grow, 0.0, 1.0); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}
C outlineOf(C c) { return darker(candyOf(c), 0.58); }
void set(cairo_t* cr, C c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

const C kWhite{1, 1, 1, 1};
const C kSkin = hex(0xffd9c2);
const C kBlush = hex(0xff8fb1, 0.45);
const C kInk = hex(0x3a2448);

std::uint32_t hashOf(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A number in [0, mod) picked from a hash for the i-th thing drawn (stray locks, smudges, clouds).
unsigned pick(std::uint32_t h, int i, unsigned mod) {
    std::uint32_t x = h ^ (static_cast<std::uint32_t>(i) * 0x9e3779b9u);
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    return x % mod;
}

// ---- paths (cairo space: y down) ---------------------------------------------------------------

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    double m() const { return std::min(w, h); }
    Box inset(double d) const { return {x + d, y + d, std::max(1.0, w - 2 * d), std::max(1.0, h - 2 * d)}; }
    Box inset(double dx, double dy) const { return {x + dx, y + dy, std::max(1.0, w - 2 * dx), std::max(1.0, h - 2 * dy)}; }
    // The part of the box at fractions of its size.
    Box part(double fx, double fy, double fw, double fh) const { return {x + w * fx, y + h * fy, w * fw, h * fh}; }
};

void rrect(cairo_t* cr, Box b, double r) {
    r = std::clamp(r, 0.0, std::min(b.w, b.h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -kPi / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, kPi / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, kPi / 2, kPi);
    cairo_arc(cr, b.x + r, b.y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void ell(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}
void ell(cairo_t* cr, Box b) { ell(cr, b.cx(), b.cy(), b.w / 2, b.h / 2); }

struct P {
    double x, y;
};

// A polygon given in any units, stretched to fill the box (y of the points up).
void polyFit(cairo_t* cr, const std::vector<P>& pts, Box b) {
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const auto& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    cairo_new_sub_path(cr);
    for (const auto& p : pts)
        cairo_line_to(cr, b.x + (p.x - x0) / (x1 - x0) * b.w, b.y + (y1 - p.y) / (y1 - y0) * b.h);
    cairo_close_path(cr);
}
void poly(cairo_t* cr, const std::vector<P>& pts) {
    cairo_new_sub_path(cr);
    for (const auto& p : pts) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

std::vector<P> starPoints(int n, double inner) {
    std::vector<P> pts;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = kPi / 2 + i * kPi / n;
        const double r = i % 2 == 0 ? 1.0 : inner;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

void heart(cairo_t* cr, Box b) {
    const double x = b.x, y = b.y, w = b.w, h = b.h, cx = b.cx();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, y + h * 0.28);
    cairo_curve_to(cr, cx - w * 0.05, y - h * 0.02, x, y, x, y + h * 0.34);
    cairo_curve_to(cr, x, y + h * 0.62, cx - w * 0.2, y + h * 0.8, cx, y + h);
    cairo_curve_to(cr, cx + w * 0.2, y + h * 0.8, x + w, y + h * 0.62, x + w, y + h * 0.34);
    cairo_curve_to(cr, x + w, y, cx + w * 0.05, y - h * 0.02, cx, y + h * 0.28);
    cairo_close_path(cr);
}

void drop(cairo_t* cr, Box b) {
    const double r = std::min(b.w / 2, b.h / 2), cx = b.cx(), by = b.y + b.h - r;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, b.y);
    cairo_curve_to(cr, cx + b.w * 0.12, b.y + b.h * 0.3, cx + r, by - r * 0.6, cx + r, by);
    cairo_arc(cr, cx, by, r, 0, kPi);
    cairo_curve_to(cr, cx - r, by - r * 0.6, cx - b.w * 0.12, b.y + b.h * 0.3, cx, b.y);
    cairo_close_path(cr);
}

void leaf(cairo_t* cr, Box b) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, b.x, b.cy());
    cairo_curve_to(cr, b.x + b.w * 0.3, b.y - b.h * 0.15, b.x + b.w * 0.75, b.y, b.x + b.w, b.cy());
    cairo_curve_to(cr, b.x + b.w * 0.75, b.y + b.h, b.x + b.w * 0.3, b.y + b.h * 1.15, b.x, b.cy());
    cairo_close_path(cr);
}

void flower(cairo_t* cr, Box b) {
    const double rx = b.w / 2, ry = b.h / 2;
    for (int k = 0; k < 5; ++k) {
        const double a = -kPi / 2 + k * 2 * kPi / 5;
        ell(cr, b.cx() + 0.55 * rx * std::cos(a), b.cy() + 0.55 * ry * std::sin(a), 0.45 * rx, 0.45 * ry);
    }
}

// An upside-down U whose band is t thick: hair round a face.
void arch(cairo_t* cr, Box b, double t) {
    const double R = std::clamp(std::min(b.w / 2, b.h) * 0.85, t, b.w / 2), ri = std::max(R - t, 0.5);
    const double x = b.x, y = b.y, w = b.w, h = b.h;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_arc(cr, x + R, y + R, R, kPi, 3 * kPi / 2);
    cairo_arc(cr, x + w - R, y + R, R, -kPi / 2, 0);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x + w - t, y + h);
    cairo_arc_negative(cr, x + w - t - ri, y + t + ri, ri, 0, -kPi / 2);
    cairo_arc_negative(cr, x + t + ri, y + t + ri, ri, -kPi / 2, -kPi);
    cairo_line_to(cr, x + t, y + h);
    cairo_close_path(cr);
}

// Half an elliptic band: over the box's bottom edge (an upper arc) or under its top edge (a cup).
void band(cairo_t* cr, Box b, double t, bool upper) {
    const double cx = b.cx(), cy = upper ? b.y + b.h : b.y, rx = b.w / 2, ry = b.h;
    const double a0 = upper ? kPi : 0, a1 = upper ? 2 * kPi : kPi;
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx - t, 0.5), std::max(ry - t, 0.5));
    cairo_arc_negative(cr, 0, 0, 1, a1, a0);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void capsule(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    const double a = std::atan2(y1 - y0, x1 - x0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1, y1, r, a - kPi / 2, a + kPi / 2);
    cairo_arc(cr, x0, y0, r, a + kPi / 2, a + 3 * kPi / 2);
    cairo_close_path(cr);
}

// ---- the candy look ------------------------------------------------------------------------------

struct Look {
    double lw = 3;           // outline width
    double shadow = 0;       // drop shadow offset (0: none)
    bool highlight = true;
    bool evenOdd = false;
    double outlineDark = 0.58;
};

double outlineWidth(double m) { return std::clamp(m * 0.045, 1.2, 6.0); }

// Fills the path with a vertical gradient of the colour, adds a highlight near its top and strokes
// it with a darker shade of its hue; a shadow falls under it when asked.
void candy(cairo_t* cr, const std::function<void()>& path, C base, Box b, const Look& look = {}) {
    base = candyOf(base);
    cairo_set_fill_rule(cr, look.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (look.shadow > 0) {
        cairo_save(cr);
        cairo_translate(cr, look.shadow * 0.35, look.shadow);
        cairo_new_path(cr);
        path();
        cairo_set_source_rgba(cr, 0.25, 0.12, 0.3, 0.22 * base.a);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    path();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
    const C top = lighter(base, 0.3), bottom = darker(base, 0.86);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, base.a);
    cairo_pattern_add_color_stop_rgba(g, 0.55, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, base.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (look.highlight && b.w > 6 && b.h > 6) {
        cairo_save(cr);
        cairo_clip(cr);
        cairo_new_path(cr);
        ell(cr, b.x + b.w * 0.42, b.y + b.h * 0.2, b.w * 0.3, std::max(1.0, b.h * 0.1));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.38 * base.a);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    if (look.lw > 0) {
        path();
        const C o = darker(base, look.outlineDark);
        cairo_set_source_rgba(cr, o.r, o.g, o.b, base.a);
        cairo_set_line_width(cr, look.lw);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void candyEll(cairo_t* cr, Box b, C c, Look look = {}) {
    candy(cr, [&] { ell(cr, b); }, c, b, look);
}
void candyRound(cairo_t* cr, Box b, double r, C c, Look look = {}) {
    candy(cr, [&] { rrect(cr, b, r); }, c, b, look);
}
void fillWith(cairo_t* cr, const std::function<void()>& path, C c) {
    cairo_new_path(cr);
    path();
    set(cr, c);
    cairo_fill(cr);
}
void strokeWith(cairo_t* cr, const std::function<void()>& path, C c, double lw) {
    cairo_new_path(cr);
    path();
    set(cr, c);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}
void line(cairo_t* cr, double x0, double y0, double x1, double y1, C c, double lw) {
    strokeWith(cr, [&] { cairo_move_to(cr, x0, y0); cairo_line_to(cr, x1, y1); }, c, lw);
}
void sparkle(cairo_t* cr, double cx, double cy, double r, C c) {
    fillWith(cr, [&] {
        cairo_move_to(cr, cx, cy - r);
        cairo_curve_to(cr, cx + r * 0.15, cy - r * 0.15, cx + r * 0.15, cy - r * 0.15, cx + r, cy);
        cairo_curve_to(cr, cx + r * 0.15, cy + r * 0.15, cx + r * 0.15, cy + r * 0.15, cx, cy + r);
        cairo_curve_to(cr, cx - r * 0.15, cy + r * 0.15, cx - r * 0.15, cy + r * 0.15, cx - r, cy);
        cairo_curve_to(cr, cx - r * 0.15, cy - r * 0.15, cx - r * 0.15, cy - r * 0.15, cx, cy - r);
        cairo_close_path(cr);
    }, c);
}

// ---- the list's shapes, in the look ------------------------------------------------------------

double archBandOf(double w) { return std::max(2.0, (w / 2.0 - 1) * 0.22); }
double ringBandOf(double m) { return std::max(2.0, (m / 2.0 - 1) * 0.28); }

void shapePath(cairo_t* cr, const std::string& shape, Box b) {
    const double m = b.m();
    if (shape == "rect") rrect(cr, b, m * 0.1);
    else if (shape == "round") rrect(cr, b, m * 0.3);
    else if (shape == "ellipse" || shape == "glow" || shape == "bubble") ell(cr, b);
    else if (shape == "ring") {
        const double t = ringBandOf(m);
        ell(cr, b);
        ell(cr, b.inset(t));
    } else if (shape == "arch") arch(cr, b, archBandOf(b.w));
    else if (shape == "arc") band(cr, b, std::max(2.0, m * 0.45), true);
    else if (shape == "cup") band(cr, b, std::max(2.0, m * 0.45), false);
    else if (shape == "star") polyFit(cr, starPoints(5, 0.48), b);
    else if (shape == "gear") {
        std::vector<P> pts;
        for (int i = 0; i < 32; ++i) {
            const double a = i * 2 * kPi / 32, r = i % 4 < 2 ? 1.0 : 0.78;
            pts.push_back({r * std::cos(a), r * std::sin(a)});
        }
        polyFit(cr, pts, b);
    } else if (shape == "diamond") polyFit(cr, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, b);
    else if (shape == "triangle") polyFit(cr, {{0, 1}, {1, -1}, {-1, -1}}, b);
    else if (shape == "arrow") polyFit(cr, {{0, 1}, {1, 0.1}, {0.4, 0.1}, {0.4, -1}, {-0.4, -1}, {-0.4, 0.1}, {-1, 0.1}}, b);
    else if (shape == "arrowright") polyFit(cr, {{1, 0}, {0.1, -1}, {0.1, -0.4}, {-1, -0.4}, {-1, 0.4}, {0.1, 0.4}, {0.1, 1}}, b);
    else if (shape == "heart") heart(cr, b);
    else if (shape == "drop") drop(cr, b);
    else if (shape == "leaf") leaf(cr, b);
    else if (shape == "flower") flower(cr, b);
}

// Two of a shape side by side, in the halves the scenes expect (eyes at a quarter and three quarters).
std::pair<Box, Box> pairBoxes(Box b, double w) {
    const double a = std::max(0.5, w / 4.0 * 0.9 - 0.5);
    return {Box{w / 4 - a, b.y, 2 * a, b.h}, Box{3 * w / 4 - a, b.y, 2 * a, b.h}};
}

// ---- words ------------------------------------------------------------------------------------

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool has(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

// ---- icons: what a button, a card or a slot shows ---------------------------------------------

void house(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        poly(cr, {{b.cx(), b.y}, {b.x + b.w, b.y + b.h * 0.48}, {b.x + b.w * 0.84, b.y + b.h * 0.48}, {b.x + b.w * 0.84, b.y + b.h},
                  {b.x + b.w * 0.16, b.y + b.h}, {b.x + b.w * 0.16, b.y + b.h * 0.48}, {b.x, b.y + b.h * 0.48}});
    }, c, b, {lw, 0, false});
    candyRound(cr, b.part(0.4, 0.62, 0.2, 0.38), b.w * 0.06, hex(0xff9a3c), {lw * 0.6, 0, false});
}

void arrowRight(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        polyFit(cr, {{1, 0}, {0.15, -1}, {0.15, -0.42}, {-1, -0.42}, {-1, 0.42}, {0.15, 0.42}, {0.15, 1}}, b);
    }, c, b, {lw, 0, false});
}

void gearIcon(cairo_t* cr, Box b, C c, double lw) {
    std::vector<P> pts;
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * kPi / 32 + kPi / 32, r = i % 4 < 2 ? 1.0 : 0.74;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const Box inner = b.inset(b.w * 0.33);
    Look look{lw, 0, false, true};
    candy(cr, [&] { polyFit(cr, pts, b); ell(cr, inner); }, c, b, look);
}

void speaker(cairo_t* cr, Box b, C c, double lw, bool on) {
    const Box s = b.part(0, 0.15, 0.55, 0.7);
    candy(cr, [&] {
        poly(cr, {{s.x, s.y + s.h * 0.3}, {s.x + s.w * 0.4, s.y + s.h * 0.3}, {s.x + s.w, s.y}, {s.x + s.w, s.y + s.h},
                  {s.x + s.w * 0.4, s.y + s.h * 0.7}, {s.x, s.y + s.h * 0.7}});
    }, c, b, {lw, 0, false});
    const C o = outlineOf(c);
    if (on) {
        for (int k = 1; k <= 2; ++k) {
            const double r = b.w * (0.18 + 0.16 * k);
            strokeWith(cr, [&] { cairo_arc(cr, b.x + b.w * 0.45, b.cy(), r, -kPi / 4, kPi / 4); }, o, lw * 2.4);
            strokeWith(cr, [&] { cairo_arc(cr, b.x + b.w * 0.45, b.cy(), r, -kPi / 4, kPi / 4); }, c, lw * 1.2);
        }
    } else {
        const double x0 = b.x + b.w * 0.68, x1 = b.x + b.w, y0 = b.y + b.h * 0.32, y1 = b.y + b.h * 0.68;
        line(cr, x0, y0, x1, y1, hex(0xe8364f), lw * 2.2);
        line(cr, x1, y0, x0, y1, hex(0xe8364f), lw * 2.2);
    }
}

void play(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] { polyFit(cr, {{1, 0}, {-0.7, 1}, {-0.7, -1}}, b); }, c, b, {lw, 0, false});
}

void starIcon(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] { polyFit(cr, starPoints(5, 0.48), b); }, c, b, {lw, 0, true});
}

void cross(cairo_t* cr, Box b, C c, double lw) {
    const C o = outlineOf(c);
    for (const C& k : {o, c}) {
        const double w = (&k == &o ? 2.0 : 1.0) * lw + b.w * 0.16;
        line(cr, b.x, b.y, b.x + b.w, b.y + b.h, k, w);
        line(cr, b.x + b.w, b.y, b.x, b.y + b.h, k, w);
    }
}

void tick(cairo_t* cr, Box b, C c, double lw) {
    const C o = outlineOf(c);
    for (int k = 0; k < 2; ++k) {
        const double w = b.w * 0.18 + (k == 0 ? 2 * lw : 0);
        strokeWith(cr, [&] {
            cairo_move_to(cr, b.x, b.y + b.h * 0.55);
            cairo_line_to(cr, b.x + b.w * 0.38, b.y + b.h * 0.9);
            cairo_line_to(cr, b.x + b.w, b.y + b.h * 0.1);
        }, k == 0 ? o : c, w);
    }
}

void replay(cairo_t* cr, Box b, C c, double lw, bool clockwise) {
    const C o = outlineOf(c);
    const double r = b.w * 0.36, cx = b.cx(), cy = b.cy();
    for (int k = 0; k < 2; ++k) {
        const double w = b.w * 0.14 + (k == 0 ? 2 * lw : 0);
        strokeWith(cr, [&] {
            if (clockwise) cairo_arc(cr, cx, cy, r, -kPi * 0.35, kPi * 1.25);
            else cairo_arc_negative(cr, cx, cy, r, kPi * 1.35, -kPi * 0.25);
        }, k == 0 ? o : c, w);
    }
    const double a = clockwise ? -kPi * 0.35 : kPi * 1.35;
    const double ex = cx + r * std::cos(a), ey = cy + r * std::sin(a);
    const double s = b.w * 0.22, dir = clockwise ? 1 : -1;
    candy(cr, [&] { poly(cr, {{ex - s, ey - s * 0.2}, {ex + s, ey - s * 0.2}, {ex + dir * s * 0.2, ey + s}}); }, c,
          Box{ex - s, ey - s, 2 * s, 2 * s}, {lw, 0, false});
}

void camera(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0, 0.25, 1, 0.7), b.w * 0.15, c, {lw, 0, false});
    candyRound(cr, b.part(0.3, 0.12, 0.3, 0.2), b.w * 0.05, c, {lw, 0, false});
    candyEll(cr, b.part(0.3, 0.38, 0.4, 0.45), hex(0x6bb8ff), {lw, 0, true});
}

void plusMinus(cairo_t* cr, Box b, C c, double lw, bool plus) {
    const C o = outlineOf(c);
    for (int k = 0; k < 2; ++k) {
        const double w = b.w * 0.2 + (k == 0 ? 2 * lw : 0);
        const C ink = k == 0 ? o : c;
        line(cr, b.x + b.w * 0.1, b.cy(), b.x + b.w * 0.9, b.cy(), ink, w);
        if (plus) line(cr, b.cx(), b.y + b.h * 0.1, b.cx(), b.y + b.h * 0.9, ink, w);
    }
}

void shareIcon(cairo_t* cr, Box b, C c, double lw) {
    const double r = b.w * 0.16;
    const P a{b.x + b.w * 0.25, b.cy()}, p{b.x + b.w * 0.75, b.y + b.h * 0.22}, q{b.x + b.w * 0.75, b.y + b.h * 0.78};
    line(cr, a.x, a.y, p.x, p.y, outlineOf(c), lw * 3);
    line(cr, a.x, a.y, q.x, q.y, outlineOf(c), lw * 3);
    for (const P& d : {a, p, q}) candyEll(cr, Box{d.x - r, d.y - r, 2 * r, 2 * r}, c, {lw, 0, false});
}

void lockIcon(cairo_t* cr, Box b, C c, double lw) {
    strokeWith(cr, [&] { cairo_arc(cr, b.cx(), b.y + b.h * 0.4, b.w * 0.26, kPi, 2 * kPi); }, outlineOf(c), b.w * 0.14);
    candyRound(cr, b.part(0.12, 0.4, 0.76, 0.58), b.w * 0.12, c, {lw, 0, false});
}

void gridIcon(cairo_t* cr, Box b, double lw) {
    const C cs[] = {hex(0xff6fa8), hex(0x6fc8ff), hex(0xffd23f), hex(0x7ddc6a)};
    for (int i = 0; i < 4; ++i)
        candyRound(cr, b.part(0.52 * (i % 2), 0.52 * (i / 2), 0.46, 0.46), b.w * 0.1, cs[i], {lw, 0, false});
}

void snowflake(cairo_t* cr, Box b, C c, double lw) {
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            const double a = i * kPi / 3 + kPi / 2;
            const double dx = std::cos(a) * b.w / 2, dy = std::sin(a) * b.h / 2;
            line(cr, b.cx() - dx, b.cy() - dy, b.cx() + dx, b.cy() + dy, k == 0 ? outlineOf(c) : c,
                 b.w * 0.1 + (k == 0 ? 2 * lw : 0));
        }
}

void bubblesIcon(cairo_t* cr, Box b, C c, double lw) {
    const double rs[] = {0.22, 0.16, 0.12};
    const P at[] = {{0.35, 0.68}, {0.68, 0.4}, {0.36, 0.2}};
    for (int i = 0; i < 3; ++i) {
        const double r = rs[i] * b.w;
        candyEll(cr, Box{b.x + at[i].x * b.w - r, b.y + at[i].y * b.h - r, 2 * r, 2 * r}, c, {lw, 0, true});
    }
}

void shoe(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        cairo_move_to(cr, b.x, b.y + b.h);
        cairo_line_to(cr, b.x, b.y + b.h * 0.15);
        cairo_curve_to(cr, b.x + b.w * 0.2, b.y, b.x + b.w * 0.35, b.y + b.h * 0.45, b.x + b.w * 0.55, b.y + b.h * 0.5);
        cairo_curve_to(cr, b.x + b.w, b.y + b.h * 0.5, b.x + b.w, b.y + b.h * 0.8, b.x + b.w, b.y + b.h);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
}

void dressIcon(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        cairo_move_to(cr, b.x + b.w * 0.34, b.y);
        cairo_line_to(cr, b.x + b.w * 0.66, b.y);
        cairo_line_to(cr, b.x + b.w * 0.64, b.y + b.h * 0.38);
        cairo_curve_to(cr, b.x + b.w * 0.85, b.y + b.h * 0.6, b.x + b.w, b.y + b.h * 0.85, b.x + b.w, b.y + b.h);
        cairo_line_to(cr, b.x, b.y + b.h);
        cairo_curve_to(cr, b.x, b.y + b.h * 0.85, b.x + b.w * 0.15, b.y + b.h * 0.6, b.x + b.w * 0.36, b.y + b.h * 0.38);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
    line(cr, b.x + b.w * 0.34, b.y + b.h * 0.38, b.x + b.w * 0.66, b.y + b.h * 0.38, lighter(c, 0.6), lw * 1.5);
}

void tiaraIcon(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        polyFit(cr, {{-1, -1}, {-1, 0.3}, {-0.5, -0.2}, {0, 1}, {0.5, -0.2}, {1, 0.3}, {1, -1}}, b);
    }, hex(0xffd23f), b, {lw, 0, true});
    const double r = b.m() * 0.12;
    candyEll(cr, Box{b.cx() - r, b.y + b.h * 0.55 - r, 2 * r, 2 * r}, c, {lw * 0.7, 0, true});
}

void gem(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] { polyFit(cr, {{-1, 0.4}, {-0.5, 1}, {0.5, 1}, {1, 0.4}, {0, -1}}, b); }, c, b, {lw, 0, true});
}

void earringIcon(cairo_t* cr, Box b, C c, double lw) {
    strokeWith(cr, [&] { cairo_arc(cr, b.cx(), b.y + b.h * 0.18, b.w * 0.16, 0, 2 * kPi); }, hex(0xe0a92a), lw * 1.5);
    gem(cr, b.part(0.2, 0.36, 0.6, 0.64), c, lw);
}

void necklaceIcon(cairo_t* cr, Box b, C c, double lw) {
    strokeWith(cr, [&] { cairo_save(cr); cairo_translate(cr, b.cx(), b.y); cairo_scale(cr, b.w * 0.45, b.h * 0.7);
                         cairo_arc(cr, 0, 0, 1, 0.1, kPi - 0.1); cairo_restore(cr); }, hex(0xe0a92a), lw * 1.4);
    for (int i = 0; i < 5; ++i) {
        const double a = 0.35 + i * (kPi - 0.7) / 4;
        const double x = b.cx() + b.w * 0.45 * std::cos(a), y = b.y + b.h * 0.7 * std::sin(a);
        const double r = b.m() * (i == 2 ? 0.14 : 0.08);
        candyEll(cr, Box{x - r, y - r, 2 * r, 2 * r}, i == 2 ? c : kWhite, {lw * 0.6, 0, true});
    }
}

void eyeIcon(cairo_t* cr, Box b, C iris, double lw) {
    candy(cr, [&] { ell(cr, b); }, kWhite, b, {lw, 0, false});
    const double r = b.h * 0.42;
    candyEll(cr, Box{b.cx() - r, b.cy() - r, 2 * r, 2 * r}, iris, {lw * 0.6, 0, false});
    const double p = r * 0.5;
    fillWith(cr, [&] { ell(cr, b.cx(), b.cy(), p, p); }, kInk);
    fillWith(cr, [&] { ell(cr, b.cx() - r * 0.35, b.cy() - r * 0.35, p * 0.5, p * 0.5); }, kWhite);
}

void lashesIcon(cairo_t* cr, Box b, C c, double lw) {
    strokeWith(cr, [&] { cairo_save(cr); cairo_translate(cr, b.cx(), b.y + b.h); cairo_scale(cr, b.w / 2, b.h * 0.6);
                         cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi); cairo_restore(cr); }, c, lw * 2);
    for (int i = 0; i < 5; ++i) {
        const double a = kPi + (i + 0.5) * kPi / 5;
        const double x = b.cx() + b.w / 2 * std::cos(a), y = b.y + b.h + b.h * 0.6 * std::sin(a);
        line(cr, x, y, x + (x - b.cx()) * 0.25, y - b.h * 0.35, c, lw * 1.4);
    }
}

void lips(cairo_t* cr, Box b, C c, double lw, bool open) {
    const double x = b.x, y = b.y, w = b.w, h = b.h, cx = b.cx();
    candy(cr, [&] {
        cairo_move_to(cr, x, y + h * 0.45);
        cairo_curve_to(cr, x + w * 0.2, y, x + w * 0.4, y, cx, y + h * 0.2);
        cairo_curve_to(cr, x + w * 0.6, y, x + w * 0.8, y, x + w, y + h * 0.45);
        cairo_curve_to(cr, x + w * 0.8, y + h * 1.05, x + w * 0.2, y + h * 1.05, x, y + h * 0.45);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
    if (open) {
        fillWith(cr, [&] { ell(cr, cx, y + h * 0.5, w * 0.36, h * 0.24); }, hex(0x7a2a3a));
        fillWith(cr, [&] { rrect(cr, Box{cx - w * 0.3, y + h * 0.28, w * 0.6, h * 0.16}, h * 0.05); }, kWhite);
    } else {
        strokeWith(cr, [&] { cairo_move_to(cr, x + w * 0.08, y + h * 0.47); cairo_curve_to(cr, x + w * 0.35, y + h * 0.6, x + w * 0.65, y + h * 0.6, x + w * 0.92, y + h * 0.47); },
                   darker(candyOf(c), 0.6), std::max(1.0, lw * 0.7));
    }
}

void palette(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b, b.m() * 0.3, hex(0xf4f0ff), {lw, 0, false});
    candyEll(cr, b.inset(b.w * 0.18, b.h * 0.22), c, {lw * 0.7, 0, true});
}

void hairIcon(cairo_t* cr, Box b, C c, double lw) {
    candyEll(cr, b.part(0.22, 0.25, 0.56, 0.6), kSkin, {lw * 0.7, 0, false});
    candy(cr, [&] { arch(cr, b.part(0.1, 0.08, 0.8, 0.92), b.w * 0.16); }, c, b, {lw, 0, true});
}

void glassIcon(cairo_t* cr, Box b, C drink, double lw, double level) {
    const Box g = b;
    candy(cr, [&] { poly(cr, {{g.x, g.y}, {g.x + g.w, g.y}, {g.x + g.w * 0.86, g.y + g.h}, {g.x + g.w * 0.14, g.y + g.h}}); },
          hex(0xe6f7ff, 0.8), g, {lw, 0, false});
    if (level > 0) {
        const double top = g.y + g.h * (1 - level * 0.88);
        const double t = (top - g.y) / g.h;
        candy(cr, [&] {
            poly(cr, {{g.x + g.w * (0.06 + t * 0.14 * 0.6), top}, {g.x + g.w * (0.94 - t * 0.14 * 0.6), top},
                      {g.x + g.w * 0.84, g.y + g.h * 0.96}, {g.x + g.w * 0.16, g.y + g.h * 0.96}});
        }, drink, g, {lw * 0.5, 0, true});
    }
    line(cr, g.x + g.w * 0.2, g.y + g.h * 0.12, g.x + g.w * 0.28, g.y + g.h * 0.8, alpha(kWhite, 0.7), lw * 1.5);
}

void bottleIcon(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        cairo_move_to(cr, b.x + b.w * 0.36, b.y + b.h * 0.08);
        cairo_line_to(cr, b.x + b.w * 0.64, b.y + b.h * 0.08);
        cairo_line_to(cr, b.x + b.w * 0.64, b.y + b.h * 0.3);
        cairo_curve_to(cr, b.x + b.w, b.y + b.h * 0.38, b.x + b.w, b.y + b.h * 0.45, b.x + b.w, b.y + b.h * 0.55);
        cairo_line_to(cr, b.x + b.w, b.y + b.h * 0.9);
        cairo_curve_to(cr, b.x + b.w, b.y + b.h, b.x + b.w * 0.9, b.y + b.h, b.x + b.w * 0.8, b.y + b.h);
        cairo_line_to(cr, b.x + b.w * 0.2, b.y + b.h);
        cairo_curve_to(cr, b.x + b.w * 0.1, b.y + b.h, b.x, b.y + b.h, b.x, b.y + b.h * 0.9);
        cairo_line_to(cr, b.x, b.y + b.h * 0.55);
        cairo_curve_to(cr, b.x, b.y + b.h * 0.45, b.x, b.y + b.h * 0.38, b.x + b.w * 0.36, b.y + b.h * 0.3);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
    candyRound(cr, b.part(0.08, 0.55, 0.84, 0.22), b.w * 0.05, alpha(kWhite, 0.85), {lw * 0.5, 0, false});
}

void comb(cairo_t* cr, Box b, C c, double lw, bool upright) {
    // The spine along one side, teeth across the rest.
    const int teeth = 9;
    if (upright) {
        candyRound(cr, b.part(0, 0, 0.34, 1), b.w * 0.12, c, {lw, 0, true});
        for (int i = 0; i < teeth; ++i) {
            const double y = b.y + b.h * (0.06 + i * 0.88 / (teeth - 1));
            candyRound(cr, Box{b.x + b.w * 0.28, y - b.h * 0.028, b.w * 0.7, b.h * 0.056}, b.h * 0.02, c, {lw * 0.6, 0, false});
        }
    } else {
        candyRound(cr, b.part(0, 0, 1, 0.34), b.h * 0.12, c, {lw, 0, true});
        for (int i = 0; i < teeth; ++i) {
            const double x = b.x + b.w * (0.06 + i * 0.88 / (teeth - 1));
            candyRound(cr, Box{x - b.w * 0.028, b.y + b.h * 0.28, b.w * 0.056, b.h * 0.7}, b.w * 0.02, c, {lw * 0.6, 0, false});
        }
    }
}

void soap(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0, 0.3, 1, 0.7), b.m() * 0.3, c, {lw, 0, true});
    for (int i = 0; i < 3; ++i) {
        const double r = b.m() * (0.12 + 0.04 * i);
        const double x = b.x + b.w * (0.25 + 0.25 * i), y = b.y + b.h * (0.22 - 0.06 * (i % 2));
        candyEll(cr, Box{x - r, y - r, 2 * r, 2 * r}, hex(0xe9f8ff, 0.9), {lw * 0.5, 0, true});
    }
}

void showerHead(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0.62, 0.35, 0.18, 0.65), b.w * 0.08, c, {lw, 0, true});
    candy(cr, [&] {
        cairo_move_to(cr, b.x, b.y + b.h * 0.45);
        cairo_curve_to(cr, b.x, b.y, b.x + b.w, b.y, b.x + b.w, b.y + b.h * 0.45);
        cairo_close_path(cr);
    }, c, b.part(0, 0, 1, 0.45), {lw, 0, true});
    for (int i = 0; i < 5; ++i) {
        const double x = b.x + b.w * (0.15 + 0.175 * i);
        fillWith(cr, [&] { ell(cr, x, b.y + b.h * 0.4, b.w * 0.03, b.w * 0.03); }, outlineOf(c));
    }
}

void towel(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b, b.m() * 0.15, c, {lw, 0, true});
    for (int i = 1; i <= 2; ++i)
        line(cr, b.x + b.w * 0.1, b.y + b.h * (0.7 + 0.1 * i), b.x + b.w * 0.9, b.y + b.h * (0.7 + 0.1 * i), lighter(c, 0.6), lw * 1.5);
}

void tweezers(cairo_t* cr, Box b, C c, double lw, bool shut) {
    const double open = shut ? 0.02 : 0.18;
    const bool wide = b.w > b.h;
    if (wide) {
        for (int s = -1; s <= 1; s += 2)
            candy(cr, [&] { poly(cr, {{b.x, b.cy() - b.h * 0.12}, {b.x, b.cy() + b.h * 0.12},
                                      {b.x + b.w, b.cy() + s * b.h * (open + 0.1)}, {b.x + b.w, b.cy() + s * b.h * open}}); },
                  c, b, {lw, 0, true});
    } else {
        for (int s = -1; s <= 1; s += 2)
            candy(cr, [&] { poly(cr, {{b.cx() - b.w * 0.12, b.y}, {b.cx() + b.w * 0.12, b.y},
                                      {b.cx() + s * b.w * (open + 0.1), b.y + b.h}, {b.cx() + s * b.w * open, b.y + b.h}}); },
                  c, b, {lw, 0, true});
    }
}

void tube(cairo_t* cr, Box b, C c, double lw, bool wide) {
    if (wide) {
        candy(cr, [&] { poly(cr, {{b.x + b.w * 0.15, b.y + b.h * 0.2}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x + b.w * 0.15, b.y + b.h * 0.8}}); }, c, b, {lw, 0, true});
        candyRound(cr, b.part(0, 0.25, 0.17, 0.5), b.h * 0.1, kWhite, {lw, 0, false});
    } else {
        candy(cr, [&] { poly(cr, {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w * 0.8, b.y + b.h * 0.85}, {b.x + b.w * 0.2, b.y + b.h * 0.85}}); }, c, b, {lw, 0, true});
        candyRound(cr, b.part(0.25, 0.82, 0.5, 0.18), b.w * 0.1, kWhite, {lw, 0, false});
    }
}

void brush(cairo_t* cr, Box b, C c, double lw, bool wide, C tip) {
    if (wide) {
        candyRound(cr, b.part(0, 0.3, 0.72, 0.4), b.h * 0.2, c, {lw, 0, true});
        candyRound(cr, b.part(0.7, 0.05, 0.3, 0.9), b.h * 0.3, tip, {lw, 0, true});
    } else {
        candyRound(cr, b.part(0.3, 0.3, 0.4, 0.7), b.w * 0.2, c, {lw, 0, true});
        candyRound(cr, b.part(0.1, 0, 0.8, 0.36), b.w * 0.3, tip, {lw, 0, true});
    }
}

void patch(cairo_t* cr, Box b, C c, double lw) {
    candy(cr, [&] {
        cairo_move_to(cr, b.x, b.y);
        cairo_curve_to(cr, b.x + b.w * 0.3, b.y + b.h * 0.5, b.x + b.w * 0.7, b.y + b.h * 0.5, b.x + b.w, b.y);
        cairo_curve_to(cr, b.x + b.w, b.y + b.h * 1.2, b.x, b.y + b.h * 1.2, b.x, b.y);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
}

// A nose strip, peeled by `peel` (0 flat on the nose, 1 nearly off): its right end lifts and curls.
void strip(cairo_t* cr, Box b, C c, double lw, double peel) {
    const double lift = peel * b.h * 0.8;
    const double split = b.x + b.w * (1 - 0.55 * peel);
    candy(cr, [&] {
        cairo_move_to(cr, b.x + b.h * 0.3, b.y + b.h * 0.3);
        cairo_line_to(cr, split, b.y + b.h * 0.3);
        cairo_curve_to(cr, split + (b.x + b.w - split) * 0.5, b.y + b.h * 0.3 - lift * 0.4, b.x + b.w, b.y + b.h * 0.3 - lift,
                       b.x + b.w, b.y + b.h * 0.3 - lift);
        cairo_line_to(cr, b.x + b.w, b.y + b.h * 0.75 - lift);
        cairo_curve_to(cr, b.x + b.w, b.y + b.h * 0.75 - lift, split + (b.x + b.w - split) * 0.5, b.y + b.h * 0.75 - lift * 0.4,
                       split, b.y + b.h * 0.75);
        cairo_line_to(cr, b.x + b.h * 0.3, b.y + b.h * 0.75);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
    // The underside of the lifted end shows lighter.
    if (peel > 0.05)
        fillWith(cr, [&] { ell(cr, b.x + b.w - b.w * 0.06, b.y + b.h * 0.52 - lift, b.w * 0.05, b.h * 0.22); }, lighter(c, 0.6));
}

void steamer(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0.1, 0.4, 0.8, 0.6), b.w * 0.2, c, {lw, 0, true});
    candyRound(cr, b.part(0.35, 0.22, 0.3, 0.22), b.w * 0.08, c, {lw, 0, false});
    for (int i = 0; i < 3; ++i) {
        const double x = b.x + b.w * (0.35 + 0.15 * i);
        strokeWith(cr, [&] { cairo_move_to(cr, x, b.y + b.h * 0.2); cairo_curve_to(cr, x - b.w * 0.08, b.y + b.h * 0.12, x + b.w * 0.08, b.y + b.h * 0.08, x, b.y); },
                   alpha(kWhite, 0.9), lw * 1.5);
    }
}

void puff(cairo_t* cr, Box b, C c, double lw) {
    candyEll(cr, b.part(0, 0.2, 1, 0.8), c, {lw, 0, true});
    candyRound(cr, b.part(0.3, 0, 0.4, 0.3), b.w * 0.1, hex(0xff7fb0), {lw, 0, false});
}

void sprayCan(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0.15, 0.25, 0.7, 0.75), b.w * 0.2, c, {lw, 0, true});
    candyRound(cr, b.part(0.28, 0.08, 0.44, 0.2), b.w * 0.08, hex(0xf2f2f8), {lw, 0, false});
    candyRound(cr, b.part(0.15, 0.5, 0.7, 0.2), b.w * 0.05, alpha(kWhite, 0.8), {lw * 0.5, 0, false});
}

void eraser(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0, 0, 1, 0.55), b.w * 0.2, hex(0xff9ec4), {lw, 0, true});
    candyRound(cr, b.part(0, 0.5, 1, 0.5), b.w * 0.2, c, {lw, 0, true});
}

void opener(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0.25, 0.3, 0.5, 0.7), b.w * 0.2, c, {lw, 0, true});
    Look look{lw, 0, true, true};
    const Box head = b.part(0, 0, 1, 0.34);
    candy(cr, [&] { ell(cr, head); ell(cr, head.inset(head.w * 0.28, head.h * 0.3)); }, hex(0xc0c8d8), head, look);
}

void jug(cairo_t* cr, Box b, C c, double lw) {
    strokeWith(cr, [&] { cairo_arc(cr, b.x + b.w * 0.8, b.y + b.h * 0.48, b.w * 0.16, -kPi / 2, kPi / 2); }, outlineOf(c), b.w * 0.08);
    candy(cr, [&] {
        cairo_move_to(cr, b.x, b.y + b.h * 0.12);
        cairo_line_to(cr, b.x + b.w * 0.78, b.y + b.h * 0.12);
        cairo_line_to(cr, b.x + b.w * 0.72, b.y + b.h);
        cairo_line_to(cr, b.x + b.w * 0.12, b.y + b.h);
        cairo_line_to(cr, b.x + b.w * 0.08, b.y + b.h * 0.25);
        cairo_close_path(cr);
    }, c, b, {lw, 0, true});
    candy(cr, [&] { poly(cr, {{b.x + b.w * 0.1, b.y + b.h * 0.5}, {b.x + b.w * 0.7, b.y + b.h * 0.5}, {b.x + b.w * 0.68, b.y + b.h * 0.95}, {b.x + b.w * 0.15, b.y + b.h * 0.95}}); },
          hex(0x6fcaff, 0.8), b, {0, 0, false});
}

void tray(cairo_t* cr, Box b, C c, double lw, int cubes, C cube) {
    candyRound(cr, b, b.m() * 0.18, c, {lw, 0, true});
    const int cols = 3, rows = 2;
    for (int i = 0; i < std::min(cubes, cols * rows); ++i) {
        const Box cell = b.inset(b.w * 0.08, b.h * 0.12).part((i % cols) / 3.0, (i / cols) / 2.0, 1 / 3.0, 0.5).inset(b.m() * 0.04);
        candyRound(cr, cell, cell.m() * 0.25, cube, {lw * 0.6, 0, true});
    }
}

void toothbrush(cairo_t* cr, Box b, C c, double lw, bool wide) {
    if (wide) {
        candyRound(cr, b.part(0, 0.35, 0.85, 0.3), b.h * 0.15, c, {lw, 0, true});
        candyRound(cr, b.part(0.78, 0.05, 0.22, 0.45), b.h * 0.1, kWhite, {lw, 0, false});
    } else {
        candyRound(cr, b.part(0.25, 0.15, 0.5, 0.85), b.w * 0.25, c, {lw, 0, true});
        candyRound(cr, b.part(0.05, 0, 0.9, 0.18), b.w * 0.2, kWhite, {lw, 0, false});
    }
}

void clockIcon(cairo_t* cr, Box b, C c, double lw) {
    const double r = b.m() * 0.42;
    candyEll(cr, Box{b.cx() - r, b.cy() - r * 0.9, 2 * r, 2 * r}, c, {lw, 0, true});
    candyEll(cr, Box{b.cx() - r * 0.75, b.cy() - r * 0.65, 1.5 * r, 1.5 * r}, hex(0xfff8e0), {lw * 0.6, 0, false});
    for (int s = -1; s <= 1; s += 2)
        candyEll(cr, Box{b.cx() + s * r * 0.75 - r * 0.3, b.cy() - r * 1.15, r * 0.6, r * 0.45}, c, {lw, 0, true});
}

void butterfly(cairo_t* cr, Box b, C c, double lw, bool open) {
    const double spread = open ? 1.0 : 0.35;
    for (int s = -1; s <= 1; s += 2) {
        const double wx = b.cx() + s * b.w * 0.25 * spread;
        candyEll(cr, Box{wx - b.w * 0.25 * spread, b.y, b.w * 0.5 * spread, b.h * 0.6}, c, {lw, 0, true});
        candyEll(cr, Box{wx - b.w * 0.18 * spread, b.y + b.h * 0.5, b.w * 0.36 * spread, b.h * 0.45}, turned(c, 30), {lw, 0, true});
    }
    candyRound(cr, Box{b.cx() - b.w * 0.05, b.y + b.h * 0.1, b.w * 0.1, b.h * 0.8}, b.w * 0.05, kInk, {0, 0, false});
}

void tree(cairo_t* cr, Box b, C c, double lw) {
    candyRound(cr, b.part(0.4, 0.6, 0.2, 0.4), b.w * 0.05, hex(0xb07a4a), {lw, 0, false});
    candyEll(cr, b.part(0.05, 0.2, 0.9, 0.5), c, {lw, 0, true});
    candyEll(cr, b.part(0.18, 0, 0.64, 0.45), lighter(c, 0.1), {lw, 0, true});
}

// ---- the girl ---------------------------------------------------------------------------------

struct Face {
    double x = 0, y = 0, r = 0;  // centre (cairo space) and radius
    bool eyes = true;            // drawn on the figure (no eye picture lies on it)
    bool mouth = true;
    std::vector<P> eyeAt;        // where the eyes are, when known
    double eyeR = 0;
    double eyeAspect = 1.18;     // height over width
    bool hair = true;            // her own hair (no hair picture lies on her)
    bool dress = true;           // a dress of her own (dress-up puts one on her)
};

// Big eyes with a shine and lashes.
void bigEye(cairo_t* cr, double cx, double cy, double rx, double ry, C iris, double lw, bool lashes = true) {
    candy(cr, [&] { ell(cr, cx, cy, rx, ry); }, kWhite, Box{cx - rx, cy - ry, 2 * rx, 2 * ry}, {lw, 0, false, false, 0.35});
    const double ir = std::min(rx * 0.72, ry * 0.85);
    const Box ib{cx - ir, cy - ir + ry * 0.08, 2 * ir, 2 * ir};
    cairo_save(cr);
    ell(cr, cx, cy, rx, ry);
    cairo_clip(cr);
    candyEll(cr, ib, iris, {lw * 0.5, 0, false});
    fillWith(cr, [&] { ell(cr, ib.cx(), ib.cy(), ir * 0.5, ir * 0.5); }, kInk);
    fillWith(cr, [&] { ell(cr, ib.cx() - ir * 0.35, ib.cy() - ir * 0.4, ir * 0.3, ir * 0.3); }, kWhite);
    fillWith(cr, [&] { ell(cr, ib.cx() + ir * 0.35, ib.cy() + ir * 0.3, ir * 0.13, ir * 0.13); }, kWhite);
    cairo_restore(cr);
    if (lashes) {
        strokeWith(cr, [&] { cairo_save(cr); cairo_translate(cr, cx, cy); cairo_scale(cr, rx, ry); cairo_arc(cr, 0, 0, 1, kPi * 1.05, kPi * 1.95); cairo_restore(cr); }, kInk, lw * 1.6);
        for (int s = -1; s <= 1; s += 2)
            line(cr, cx + s * rx * 0.62, cy - ry * 0.8, cx + s * rx * 0.85, cy - ry * 1.15, kInk, lw * 1.2);
    }
}

void drawGirl(cairo_t* cr, Box canvas, const Face& f, C dress, double lw, double pose, int exercise, bool lying) {
    const double r = f.r, hx = f.x, hy = f.y;
    const C skin = kSkin, hairC = hex(0x9a5535);
    const double W = canvas.w, H = canvas.h;
    const double neckTop = hy + r * 0.8, shoulders = hy + r * 1.15;
    const double bodyH = std::max(r * 0.5, H - shoulders);
    const double hem = shoulders + (bodyH > r * 4.5 ? bodyH * 0.62 : std::min(bodyH * 0.55, r * 2.4));
    const double half = std::min(W / 2 - lw, r * 1.2);
    const double shW = std::min(half, r * 0.75);
    // Legs, under the dress.
    if (!lying && H - hem > r * 0.3) {
        for (int s = -1; s <= 1; s += 2) {
            const double swing = exercise == 1 ? std::sin(pose * kPi / 2) * s * r * 0.45 : 0;
            const double spread = exercise == 2 ? (0.3 + 0.4 * std::fabs(std::sin(pose * kPi / 2))) * r * s : r * 0.3 * s;
            const double x0 = hx + r * 0.3 * s, x1 = std::clamp(hx + spread + swing, lw * 4, W - lw * 4);
            const double y1 = H - r * 0.22 - lw;
            candy(cr, [&] { capsule(cr, x0, hem - r * 0.1, x1, y1, r * 0.14); }, skin, Box{x0, hem, 1, y1 - hem}, {lw, 0, false});
            candyRound(cr, Box{x1 - r * 0.26, y1 - r * 0.02, r * 0.52, r * 0.22}, r * 0.1, hex(0xff5fa8), {lw, 0, true});
        }
    }
    // Arms.
    for (int s = -1; s <= 1; s += 2) {
        double ang = 0.28;  // from hanging straight down, outwards
        if (exercise == 1) ang = 0.5 + 0.5 * std::sin(pose * kPi / 2) * s;
        if (exercise == 2) ang = 0.4 + 2.2 * std::fabs(std::sin(pose * kPi / 4));
        if (exercise == 3) ang = 1.45;
        const double len = std::min(r * 1.7, std::max(r * 0.6, H - shoulders - r * 0.2));
        const double x0 = hx + s * shW * 0.85, y0 = shoulders + r * 0.15;
        const double x1 = std::clamp(x0 + s * std::sin(ang) * len, r * 0.2 + lw, W - r * 0.2 - lw);
        const double y1 = std::clamp(y0 + std::cos(ang) * len, r * 0.2 + lw, H - r * 0.2 - lw);
        candy(cr, [&] { capsule(cr, x0, y0, x1, y1, r * 0.13); }, skin, Box{std::min(x0, x1), y0, 1, 1}, {lw, 0, false});
        candyEll(cr, Box{x1 - r * 0.17, y1 - r * 0.17, r * 0.34, r * 0.34}, skin, {lw, 0, false});
    }
    // The dress: shoulders to hem.
    const double hemHalf = std::min(half, r * 1.15);
    candy(cr, [&] {
        cairo_move_to(cr, hx - shW, shoulders + r * 0.1);
        cairo_curve_to(cr, hx - shW, shoulders - r * 0.05, hx - shW * 0.6, shoulders - r * 0.12, hx - shW * 0.4, shoulders - r * 0.12);
        cairo_line_to(cr, hx + shW * 0.4, shoulders - r * 0.12);
        cairo_curve_to(cr, hx + shW * 0.6, shoulders - r * 0.12, hx + shW, shoulders - r * 0.05, hx + shW, shoulders + r * 0.1);
        cairo_line_to(cr, hx + shW * 0.7, shoulders + (hem - shoulders) * 0.4);
        cairo_curve_to(cr, hx + hemHalf * 0.9, hem - r * 0.3, hx + hemHalf, hem - r * 0.1, hx + hemHalf, hem);
        cairo_curve_to(cr, hx + hemHalf * 0.5, hem + r * 0.12, hx - hemHalf * 0.5, hem + r * 0.12, hx - hemHalf, hem);
        cairo_curve_to(cr, hx - hemHalf, hem - r * 0.1, hx - hemHalf * 0.9, hem - r * 0.3, hx - shW * 0.7, shoulders + (hem - shoulders) * 0.4);
        cairo_close_path(cr);
    }, f.dress ? dress : hex(0xfff4fa), Box{hx - hemHalf, shoulders, 2 * hemHalf, hem - shoulders}, {lw, 0, true});
    // A bow at the waist.
    const double waist = shoulders + (hem - shoulders) * 0.4;
    for (int s = -1; s <= 1; s += 2)
        candyEll(cr, Box{hx + s * r * 0.18 - r * 0.14, waist - r * 0.1, r * 0.28, r * 0.2}, hex(0xffffff), {lw * 0.7, 0, false});
    // Neck and head.
    candyRound(cr, Box{hx - r * 0.2, neckTop - r * 0.1, r * 0.4, shoulders - neckTop + r * 0.05}, r * 0.15, darker(skin, 0.96), {lw, 0, false});
    for (int s = -1; s <= 1; s += 2)
        candyEll(cr, Box{hx + s * r * 0.95 - r * 0.16, hy - r * 0.05, r * 0.32, r * 0.38}, skin, {lw, 0, false});
    candy(cr, [&] {
        cairo_move_to(cr, hx - r, hy - r * 0.1);
        cairo_curve_to(cr, hx - r, hy - r * 1.1, hx + r, hy - r * 1.1, hx + r, hy - r * 0.1);
        cairo_curve_to(cr, hx + r, hy + r * 0.55, hx + r * 0.5, hy + r * 0.95, hx, hy + r * 0.95);
        cairo_curve_to(cr, hx - r * 0.5, hy + r * 0.95, hx - r, hy + r * 0.55, hx - r, hy - r * 0.1);
        cairo_close_path(cr);
    }, skin, Box{hx - r, hy - r, 2 * r, 2 * r}, {lw, 0, true});
    if (f.hair) {
        candy(cr, [&] {
            cairo_move_to(cr, hx - r * 1.08, hy + r * 0.1);
            cairo_curve_to(cr, hx - r * 1.2, hy - r * 1.35, hx + r * 1.2, hy - r * 1.35, hx + r * 1.08, hy + r * 0.1);
            cairo_curve_to(cr, hx + r * 0.9, hy - r * 0.3, hx + r * 0.5, hy - r * 0.55, hx + r * 0.1, hy - r * 0.45);
            cairo_curve_to(cr, hx - r * 0.2, hy - r * 0.65, hx - r * 0.8, hy - r * 0.5, hx - r * 1.08, hy + r * 0.1);
            cairo_close_path(cr);
        }, hairC, Box{hx - r, hy - r * 1.2, 2 * r, r * 1.3}, {lw, 0, true});
        candyEll(cr, Box{hx + r * 0.55, hy - r * 1.05, r * 0.3, r * 0.2}, hex(0xff6fa8), {lw, 0, true});
    }
    // Cheeks and nose.
    for (int s = -1; s <= 1; s += 2) fillWith(cr, [&] { ell(cr, hx + s * r * 0.55, hy + r * 0.35, r * 0.18, r * 0.1); }, kBlush);
    strokeWith(cr, [&] { cairo_move_to(cr, hx - r * 0.06, hy + r * 0.28); cairo_curve_to(cr, hx, hy + r * 0.33, hx + r * 0.04, hy + r * 0.32, hx + r * 0.07, hy + r * 0.27); },
               darker(skin, 0.7), std::max(1.0, lw * 0.8));
    if (f.eyes) {
        const double er = f.eyeR > 0 ? f.eyeR : r * 0.24;
        std::vector<P> at = f.eyeAt;
        if (at.empty()) at = {{hx - r * 0.4, hy + r * 0.02}, {hx + r * 0.4, hy + r * 0.02}};
        for (const P& e : at) bigEye(cr, e.x, e.y, er, er * f.eyeAspect, hex(0x7a4fd0), lw);
        for (const P& e : at)
            strokeWith(cr, [&] { cairo_move_to(cr, e.x - er * 0.8, e.y - er * f.eyeAspect * 1.4); cairo_curve_to(cr, e.x - er * 0.3, e.y - er * f.eyeAspect * 1.65, e.x + er * 0.3, e.y - er * f.eyeAspect * 1.65, e.x + er * 0.8, e.y - er * f.eyeAspect * 1.4); },
                       hairC, std::max(1.5, lw * 1.2));
    }
    if (f.mouth) lips(cr, Box{hx - r * 0.2, hy + r * 0.5, r * 0.4, r * 0.2}, hex(0xff5f86), std::max(1.0, lw * 0.7), false);
}

// ---- rooms --------------------------------------------------------------------------------------

struct Room {
    C wall, wall2, floor, trim;
    double floorAt;  // fraction of the height from the top where the floor starts
};

void window(cairo_t* cr, Box b, double lw) {
    candyRound(cr, b, b.m() * 0.12, hex(0xffffff), {lw, 0, false});
    cairo_save(cr);
    rrect(cr, b.inset(b.m() * 0.06), b.m() * 0.08);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.82, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.95, 1.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 2; ++i) {
        const double cx = b.x + b.w * (0.3 + 0.4 * i), cy = b.y + b.h * (0.3 + 0.15 * i), s = b.w * 0.12;
        fillWith(cr, [&] { ell(cr, cx, cy, s, s * 0.6); ell(cr, cx + s * 0.8, cy + s * 0.1, s * 0.8, s * 0.5); ell(cr, cx - s * 0.8, cy + s * 0.15, s * 0.7, s * 0.45); }, alpha(kWhite, 0.95));
    }
    cairo_restore(cr);
    line(cr, b.cx(), b.y + 4, b.cx(), b.y + b.h - 4, hex(0xffffff), lw * 2);
    line(cr, b.x + 4, b.cy(), b.x + b.w - 4, b.cy(), hex(0xffffff), lw * 2);
}

void drawRoom(cairo_t* cr, const Picture& pic, C fill, double W, double H) {
    const std::string key = lower(pic.caption + " " + pic.name);
    const double lw = 4;
    Room room{lighter(fill, 0.35), lighter(fill, 0.15), hex(0xf3d9b8), hex(0xffffff), 0.72};
    enum Kind { Outdoor, Bathroom, Bedroom, Gym, Spa, Salon, Kitchen, Dressing, MakeupRoom, Popup } kind = Outdoor;
    if (has(key, "bathroom") || has(key, "teeth")) kind = Bathroom, room = {hex(0xd7f0ff), hex(0xc3e7fb), hex(0xa9d8f0), kWhite, 0.7};
    else if (has(key, "bedroom") || has(key, "sleep")) kind = Bedroom, room = {hex(0xe9ddff), hex(0xdccbff), hex(0xd9b48f), kWhite, 0.74};
    else if (has(key, "gym")) kind = Gym, room = {hex(0xdff6e6), hex(0xcaeed6), hex(0xf0c890), kWhite, 0.7};
    else if (has(key, "juicebg")) kind = Popup, room = {hex(0xfff0d6), hex(0xffe5c0), hex(0xffd7a6), kWhite, 0.8};
    else if (has(key, "spa")) kind = Spa, room = {hex(0xffe6ef), hex(0xffd6e4), hex(0xf6d6b8), kWhite, 0.72};
    else if (has(key, "salon") || has(key, "hv_bg")) kind = Salon, room = {hex(0xfff0f6), hex(0xffe0ee), hex(0xe6c3a0), kWhite, 0.72};
    else if (has(key, "soda")) kind = Kitchen, room = {hex(0xfff6dc), hex(0xffeec2), hex(0xf1d2a8), kWhite, 0.78};
    else if (has(key, "dressup")) kind = Dressing, room = {hex(0xdcecff), hex(0xcfe3fb), hex(0xd6e0f5), kWhite, 0.8};
    else if (has(key, "make-up") || has(key, "makeup")) kind = MakeupRoom, room = {hex(0xffe9f7), hex(0xffd9f0), hex(0xf5d0e2), kWhite, 0.76};

    if (kind == Outdoor) {
        // Sky, sun, clouds and two soft hills.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
        const C top = lighter(candyOf(fill), 0.1), low = lighter(fill, 0.7);
        cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(g, 1, low.r, low.g, low.b);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        const std::uint32_t h = hashOf(pic.name);
        for (int i = 0; i < 4; ++i) {
            const double cx = W * (0.12 + 0.27 * i + pick(h, i, 8) * 0.01), cy = H * (0.08 + 0.07 * pick(h, i + 8, 4)), s = W * 0.07;
            fillWith(cr, [&] { ell(cr, cx, cy, s, s * 0.55); ell(cr, cx + s * 0.8, cy + s * 0.15, s * 0.7, s * 0.45); ell(cr, cx - s * 0.8, cy + s * 0.18, s * 0.65, s * 0.42); }, alpha(kWhite, 0.85));
        }
        if (has(key, "loading")) {
            // A rainbow over the hills while the next scene loads.
            const std::uint32_t bands[] = {0xff6f91, 0xffa64d, 0xffe066, 0x7ddc6a, 0x5fb8ff, 0xa57be0};
            for (int i = 0; i < 6; ++i)
                strokeWith(cr, [&] { cairo_arc(cr, W / 2, H * 0.72, W * (0.42 - 0.035 * i), kPi, 2 * kPi); }, hex(bands[i]), W * 0.036);
            for (int i = 0; i < 7; ++i) sparkle(cr, W * (0.12 + 0.13 * i), H * (0.2 + 0.06 * (i % 3)), 14 + 4 * (i % 2), hex(0xffffff));
        }
        if (H >= 600) {
            candy(cr, [&] { cairo_move_to(cr, 0, H * 0.78); cairo_curve_to(cr, W * 0.3, H * 0.66, W * 0.6, H * 0.74, W, H * 0.7); cairo_line_to(cr, W, H); cairo_line_to(cr, 0, H); cairo_close_path(cr); },
                  hex(0xa8e6a0), Box{0, H * 0.66, W, H * 0.34}, {0, 0, false});
            candy(cr, [&] { cairo_move_to(cr, 0, H * 0.86); cairo_curve_to(cr, W * 0.4, H * 0.8, W * 0.7, H * 0.9, W, H * 0.84); cairo_line_to(cr, W, H); cairo_line_to(cr, 0, H); cairo_close_path(cr); },
                  hex(0x86d98a), Box{0, H * 0.8, W, H * 0.2}, {0, 0, false});
            for (int i = 0; i < 9; ++i) {
                const double x = W * (0.06 + 0.11 * i), y = H * (0.9 + 0.03 * (i % 3));
                fillWith(cr, [&] { flower(cr, Box{x - 9, y - 9, 18, 18}); }, i % 2 ? hex(0xff8fc0) : hex(0xfff07a));
            }
        }
        return;
    }
    const double floorY = H * room.floorAt;
    // The wall: a gradient with a soft pattern.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, floorY);
    cairo_pattern_add_color_stop_rgb(g, 0, room.wall.r, room.wall.g, room.wall.b);
    cairo_pattern_add_color_stop_rgb(g, 1, room.wall2.r, room.wall2.g, room.wall2.b);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, W, floorY);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (kind == Bathroom || kind == Kitchen || kind == Spa) {
        const double t = kind == Spa ? 96 : 64;
        for (double y = floorY * 0.45; y < floorY; y += t) line(cr, 0, y, W, y, alpha(kWhite, 0.6), 2);
        for (double x = 0; x < W; x += t) line(cr, x, floorY * 0.45, x, floorY, alpha(kWhite, 0.6), 2);
    } else if (kind == Bedroom || kind == Dressing || kind == MakeupRoom || kind == Salon) {
        for (double x = 24; x < W; x += 64) fillWith(cr, [&] { rrect(cr, Box{x, 0, 26, floorY}, 0); }, alpha(kWhite, 0.28));
    } else if (kind == Gym) {
        fillWith(cr, [&] { rrect(cr, Box{0, floorY * 0.55, W, floorY * 0.08}, 0); }, alpha(hex(0x7ddc9a), 0.5));
    }
    // A window or a mirror, a shelf, a plant.
    if (kind == Bedroom || kind == Gym || kind == Kitchen)
        window(cr, Box{W * (kind == Kitchen ? 0.52 : 0.06), H * 0.1, W * 0.32, H * 0.24}, lw);
    if (kind == Salon || kind == MakeupRoom || kind == Dressing) {
        const Box mirror{W * 0.62, H * 0.08, W * 0.3, H * 0.3};
        candyEll(cr, mirror, hex(0xffd36b), {lw, 6, true});
        candyEll(cr, mirror.inset(mirror.w * 0.08), hex(0xd8f2ff), {lw * 0.6, 0, true});
    }
    if (kind == Spa) {
        for (int i = 0; i < 2; ++i) {
            const double x = W * (0.08 + 0.8 * i), y = floorY;
            candyRound(cr, Box{x - 30, y - 70, 60, 70}, 14, hex(0xff9a6b), {lw, 8, true});
            for (int k = -1; k <= 1; ++k)
                candy(cr, [&] { leaf(cr, Box{x - 20 + k * 24, y - 150 - std::abs(k) * -20.0, 40, 90}); }, hex(0x6fd08a), Box{x - 40, y - 150, 80, 90}, {lw, 0, true});
        }
        for (int i = 0; i < 5; ++i) sparkle(cr, W * (0.3 + 0.1 * i), H * (0.1 + 0.03 * (i % 2)), 12, hex(0xffffff));
    }
    if (kind == Bathroom) {
        const Box mirror{W * 0.3, H * 0.06, W * 0.4, H * 0.26};
        candyRound(cr, mirror, 40, hex(0xffffff), {lw, 6, false});
        candyRound(cr, mirror.inset(14), 30, hex(0xe3f6ff), {lw * 0.5, 0, true});
    }
    if (kind == Kitchen) {
        for (int i = 0; i < 3; ++i)
            candyRound(cr, Box{W * (0.06 + i * 0.13), H * 0.3, W * 0.1, H * 0.08}, 10, i == 1 ? hex(0xffb36b) : hex(0x8fd6ff), {lw, 6, true});
        candyRound(cr, Box{W * 0.02, H * 0.39, W * 0.44, 16}, 6, hex(0xd9a36b), {lw, 6, false});
    }
    if (kind == Dressing) {
        const Box ward{W * 0.05, H * 0.2, W * 0.22, floorY - H * 0.2};
        candyRound(cr, ward, 20, hex(0xf6e3ff), {lw, 8, true});
        line(cr, ward.cx(), ward.y + 10, ward.cx(), ward.y + ward.h - 10, outlineOf(hex(0xf6e3ff)), 3);
    }
    // The floor and its skirting board.
    cairo_pattern_t* fg = cairo_pattern_create_linear(0, floorY, 0, H);
    cairo_pattern_add_color_stop_rgb(fg, 0, room.floor.r, room.floor.g, room.floor.b);
    const C fl = darker(room.floor, 0.9);
    cairo_pattern_add_color_stop_rgb(fg, 1, fl.r, fl.g, fl.b);
    cairo_set_source(cr, fg);
    cairo_rectangle(cr, 0, floorY, W, H - floorY);
    cairo_fill(cr);
    cairo_pattern_destroy(fg);
    if (kind == Bedroom || kind == Gym || kind == Salon)
        for (double x = 40; x < W; x += 110) line(cr, x, floorY + 12, x - 30, H, alpha(darker(room.floor, 0.8), 0.5), 2);
    fillWith(cr, [&] { cairo_rectangle(cr, 0, floorY - 10, W, 16); }, room.trim);
    line(cr, 0, floorY + 6, W, floorY + 6, alpha(darker(room.wall2, 0.7), 0.6), 2);
    if (kind == Bedroom) {
        candyRound(cr, Box{W * 0.66, floorY - H * 0.02, W * 0.3, H * 0.06}, 20, hex(0xff9ec4), {lw, 0, true});
        for (int i = 0; i < 3; ++i) sparkle(cr, W * (0.5 + 0.12 * i), H * (0.12 + 0.05 * (i % 2)), 14, hex(0xfff3a0));
    }
    if (kind == Popup) {
        for (int i = 0; i < 6; ++i) sparkle(cr, W * (0.1 + 0.16 * i), H * (0.08 + 0.04 * (i % 2)), 16, hex(0xffffff));
    }
}

// ---- what a picture is -------------------------------------------------------------------------

C iconColour(const std::string& key, C fallback) {
    if (has(key, "hair")) return hex(0xa0582f);
    if (has(key, "dress")) return hex(0xff6fb5);
    if (has(key, "shoe")) return hex(0xff4f8b);
    if (has(key, "tiara")) return hex(0x9fd8ff);
    if (has(key, "earring")) return hex(0xc77dff);
    if (has(key, "necklace")) return hex(0xff6fa8);
    return fallback;
}

// Draws the item a key names into the box; false when nothing is known by that name.
bool item(cairo_t* cr, const std::string& key, Box b, C c, double lw, const Picture& pic) {
    const bool wide = b.w > b.h * 1.3;
    if (has(key, "comb")) return comb(cr, b, c, lw, !wide && b.h > b.w), true;
    if (has(key, "soap")) return soap(cr, b, c, lw), true;
    if (has(key, "shower")) return showerHead(cr, b, c, lw), true;
    if (has(key, "towel")) return towel(cr, b, c, lw), true;
    if (has(key, "tweezers")) return tweezers(cr, b, c, lw, has(key, "shut")), true;
    if (has(key, "pimple tool")) {
        candyRound(cr, b.part(0.4, 0.25, 0.2, 0.75), b.w * 0.1, c, {lw, 0, true});
        strokeWith(cr, [&] { ell(cr, b.cx(), b.y + b.h * 0.14, b.w * 0.16, b.h * 0.12); }, hex(0xc0c8d8), lw * 2);
        return true;
    }
    if (has(key, "dark circle")) return tube(cr, b, hex(0xffc2d9), lw, wide), true;
    if (has(key, "mask")) return brush(cr, b, c, lw, wide, hex(0x8fe0a8)), true;
    if (has(key, "patch")) return patch(cr, b, hex(0xffd0e6), lw), true;
    if (has(key, "nose strip")) return strip(cr, b, hex(0xfff1c1), lw, 0), true;
    if (has(key, "steamer")) return steamer(cr, b, c, lw), true;
    if (has(key, "powder") || has(key, "puff")) return puff(cr, b, hex(0xffe0ec), lw), true;
    if (has(key, "spray")) return sprayCan(cr, b, c, lw), true;
    if (has(key, "eraser")) return eraser(cr, b, c, lw), true;
    if (has(key, "remover")) return bottleIcon(cr, b, hex(0xb8e6ff), lw), true;
    if (has(key, "opener")) return opener(cr, b, c, lw), true;
    if (has(key, "jug")) return jug(cr, b, hex(0xe6f7ff, 0.9), lw), true;
    if (has(key, "brush") && has(key, "paste")) return toothbrush(cr, b, c, lw, wide), true;
    if (has(key, "brush stand") || has(key, "paste stand") || has(key, "basket")) {
        candyRound(cr, b.part(0.05, 0.25, 0.9, 0.75), b.m() * 0.2, c, {lw, 0, true});
        return true;
    }
    if (has(key, "brush")) return toothbrush(cr, b, c, lw, wide), true;
    if (has(key, "tube")) return tube(cr, b, c, lw, wide), true;
    if (has(key, "alarm clock") || has(key, "ringing")) return clockIcon(cr, b, c, lw), true;
    if (has(key, "treadmill")) {
        candyRound(cr, b.part(0, 0.3, 1, 0.7), b.h * 0.3, c, {lw, 0, true});
        for (int i = 0; i < 2; ++i) candyEll(cr, Box{b.x + b.w * (0.05 + 0.8 * i), b.y + b.h * 0.45, b.h * 0.45, b.h * 0.45}, hex(0x6b6b80), {lw, 0, false});
        return true;
    }
    if (has(key, "belt")) {
        candyRound(cr, b, b.h * 0.4, hex(0x5a5a6e), {lw, 0, false});
        const int frame = pic.frame;
        for (double x = b.x + (frame % 2) * 20; x < b.x + b.w; x += 40) line(cr, x, b.y + b.h * 0.25, x, b.y + b.h * 0.75, hex(0x8a8aa0), lw * 1.5);
        return true;
    }
    if (has(key, "handrail")) {
        candy(cr, [&] { arch(cr, b, archBandOf(b.w) * 0.6); }, c, b, {lw, 0, true});
        return true;
    }
    if (has(key, "bottle")) return bottleIcon(cr, b, c, lw), true;
    if (has(key, "juice")) return glassIcon(cr, b.inset(b.w * 0.12, 0), c, lw, 0.75), true;
    if (has(key, "glass")) return glassIcon(cr, b, c, lw, 0.7), true;
    if (has(key, "tray")) return tray(cr, b, hex(0xbfe9ff), lw, 6, hex(0xe9f8ff)), true;
    if (has(key, "dress")) return dressIcon(cr, b, c, lw), true;
    if (has(key, "tiara") || has(key, "crown")) return tiaraIcon(cr, b, c, lw), true;
    if (has(key, "shoe")) return shoe(cr, b, c, lw), true;
    if (has(key, "earring")) return earringIcon(cr, b, c, lw), true;
    if (has(key, "necklace")) return necklaceIcon(cr, b, c, lw), true;
    if (has(key, "lashes")) return lashesIcon(cr, b.inset(b.w * 0.1, b.h * 0.25), kInk, lw), true;
    if (has(key, "eyes")) return eyeIcon(cr, b.inset(0, b.h * 0.2), c, lw), true;
    if (has(key, "lips")) return lips(cr, b.inset(0, b.h * 0.2), c, lw, false), true;
    if (has(key, "blush") || has(key, "shadow")) return palette(cr, b, c, lw), true;
    if (has(key, "hair")) return hairIcon(cr, b, c, lw), true;
    return false;
}

// The cold drink's decorations: fruit slices, glass bands, straws and toppers (kind 1..4 of the
// panel), drawn into the box; false for the stickers (kinds 5 and 6), which keep their shapes.
bool decoration(cairo_t* cr, int kind, const std::string& what, Box b, C c, double lw) {
    c = candyOf(c);
    if (kind == 1) {  // a fruit slice: rind, flesh and segments
        const Box d{b.x, b.y, b.w, std::min(b.h, b.w / 2) * 2};
        cairo_save(cr);
        cairo_rectangle(cr, b.x - lw, b.y - lw, b.w + 2 * lw, d.h / 2 + lw);
        cairo_clip(cr);
        const Box full{d.x, d.y + (b.h - d.h / 2), d.w, d.h};
        candyEll(cr, full, c, {lw, 0, false});
        candyEll(cr, full.inset(full.w * 0.07), lighter(c, 0.45), {lw * 0.4, 0, true});
        for (int i = 1; i < 6; ++i) {
            const double a = kPi + i * kPi / 6;
            line(cr, full.cx(), full.cy(), full.cx() + full.w * 0.43 * std::cos(a), full.cy() + full.h * 0.43 * std::sin(a), alpha(kWhite, 0.8), lw * 0.8);
        }
        cairo_restore(cr);
        return true;
    }
    if (kind == 2) {  // a band round the glass with its pattern
        candyRound(cr, b, b.h * 0.25, c, {lw, 0, true});
        cairo_save(cr);
        rrect(cr, b.inset(lw), b.h * 0.22);
        cairo_clip(cr);
        const C ink = alpha(kWhite, 0.85);
        if (has(what, "stripes") || has(what, "checks")) {
            for (double x = b.x - b.h; x < b.x + b.w; x += b.h * 0.5) line(cr, x, b.y + b.h, x + b.h, b.y, ink, b.h * 0.14);
            if (has(what, "checks")) for (double x = b.x; x < b.x + b.w + b.h; x += b.h * 0.5) line(cr, x, b.y + b.h, x - b.h, b.y, ink, b.h * 0.14);
        } else if (has(what, "waves") || has(what, "zigzag")) {
            for (int row = 0; row < 2; ++row)
                strokeWith(cr, [&] {
                    const double y = b.y + b.h * (0.35 + 0.3 * row);
                    cairo_move_to(cr, b.x, y);
                    for (double x = b.x; x <= b.x + b.w; x += b.h * 0.25)
                        cairo_line_to(cr, x, y + (has(what, "zigzag") ? ((static_cast<int>((x - b.x) / (b.h * 0.25)) % 2) ? 1 : -1) * b.h * 0.08 : std::sin((x - b.x) / b.h * 8) * b.h * 0.08));
                }, ink, b.h * 0.07);
        } else {
            int i = 0;
            for (double x = b.x + b.h * 0.35; x < b.x + b.w; x += b.h * 0.55, ++i) {
                const double y = b.y + b.h * (i % 2 ? 0.35 : 0.65), r = b.h * 0.14;
                if (has(what, "hearts")) fillWith(cr, [&] { heart(cr, Box{x - r, y - r, 2 * r, 2 * r}); }, ink);
                else if (has(what, "stars") || has(what, "sparkles")) sparkle(cr, x, y, r * 1.2, ink);
                else if (has(what, "flowers")) fillWith(cr, [&] { flower(cr, Box{x - r, y - r, 2 * r, 2 * r}); }, ink);
                else fillWith(cr, [&] { ell(cr, x, y, r * 0.8, r * 0.8); }, ink);
            }
        }
        cairo_restore(cr);
        return true;
    }
    if (kind == 3) {  // a straw with white stripes, bent near its top when bendy
        const double w = std::min(b.w * 0.7, b.h * 0.2);
        const Box s{b.cx() - w / 2, b.y, w, b.h};
        candyRound(cr, s, w / 2, c, {lw, 0, true});
        cairo_save(cr);
        rrect(cr, s.inset(lw * 0.5), w / 2);
        cairo_clip(cr);
        for (double y = s.y - w; y < s.y + s.h; y += w * 1.4) line(cr, s.x - w, y + w * 1.2, s.x + 2 * w, y, alpha(kWhite, 0.8), w * 0.35);
        cairo_restore(cr);
        if (has(what, "bendy") || has(what, "twisty") || has(what, "spiral"))
            for (int i = 1; i <= 3; ++i) line(cr, s.x + lw, s.y + s.h * 0.12 + i * w * 0.3, s.x + s.w - lw, s.y + s.h * 0.12 + i * w * 0.3, outlineOf(c), lw);
        return true;
    }
    if (kind == 4 && has(what, "umbrella")) {  // a cocktail umbrella
        line(cr, b.cx(), b.y + b.h * 0.3, b.cx() + b.w * 0.08, b.y + b.h, hex(0xc08a4a), lw * 1.5);
        candy(cr, [&] { cairo_move_to(cr, b.x, b.y + b.h * 0.5); cairo_curve_to(cr, b.x + b.w * 0.1, b.y - b.h * 0.1, b.x + b.w * 0.9, b.y - b.h * 0.1, b.x + b.w, b.y + b.h * 0.5); cairo_close_path(cr); },
              c, b.part(0, 0, 1, 0.5), {lw, 0, true});
        for (int i = 1; i < 4; ++i) line(cr, b.cx(), b.y + b.h * 0.08, b.x + b.w * i / 4, b.y + b.h * 0.5, outlineOf(c), lw * 0.7);
        return true;
    }
    return false;
}

// A button's icon, by what the button does.
void buttonIcon(cairo_t* cr, const std::string& key, Box b, double lw, const Picture& pic) {
    const C w = kWhite;
    if (has(key, "home")) return house(cr, b, w, lw);
    if (has(key, "next") || has(key, "sv_next")) return arrowRight(cr, b, w, lw);
    if (has(key, "setting")) return gearIcon(cr, b, w, lw);
    if (has(key, "sound on")) return speaker(cr, b, w, lw, true);
    if (has(key, "sound off")) return speaker(cr, b, w, lw, false);
    if (has(key, "replay")) return replay(cr, b, w, lw, true);
    if (has(key, "play")) return play(cr, b.inset(b.w * 0.08), w, lw);
    if (has(key, "rate")) return starIcon(cr, b, hex(0xffe14d), lw);
    if (has(key, "share")) return shareIcon(cr, b, w, lw);
    if (has(key, "replay")) return replay(cr, b, w, lw, true);
    if (has(key, "turn +")) return replay(cr, b, w, lw, true);
    if (has(key, "turn -")) return replay(cr, b, w, lw, false);
    if (has(key, "close") || has(key, "quit")) return cross(cr, b.inset(b.w * 0.12), w, lw);
    if (has(key, "stay")) return tick(cr, b, w, lw);
    if (has(key, "later")) return clockIcon(cr, b, w, lw);
    if (has(key, "photo")) return camera(cr, b, w, lw);
    if (has(key, "bigger")) return plusMinus(cr, b, w, lw, true);
    if (has(key, "smaller")) return plusMinus(cr, b, w, lw, false);
    if (has(key, "privacy")) return lockIcon(cr, b, w, lw);
    if (has(key, "more games")) return gridIcon(cr, b, lw);
    if (has(key, "run")) {  // fast forward: two chevrons
        for (int i = 0; i < 2; ++i)
            candy(cr, [&] { polyFit(cr, {{1, 0}, {-1, 1}, {-1, -1}}, Box{b.x - b.w * 0.35 + b.w * 0.75 * i, b.y, b.w * 0.8, b.h}); },
                  w, b, {lw, 0, false});
        return;
    }
    if (has(key, "gas")) return bubblesIcon(cr, b, w, lw);
    if (has(key, "cold")) return snowflake(cr, b, w, lw);
    if (item(cr, key, b, iconColour(key, w), lw, pic)) return;
    starIcon(cr, b, w, lw);
}

// The girl's face, where the scene puts her eyes, lips and hair.
struct KnownFace {
    const char* name;
    double x, y, r;  // picture space, y up
    bool eyes, mouth, hair, dress;
};
const KnownFace kFaces[] = {
    {"mainscreen_char.png", 276, 1030, 88, false, true, false, true},
    {"teethview_char.png", 254, 420, 205, false, false, false, true},
    {"sleepview_char.png", 216, 470, 105, false, true, true, true},
    {"dressup_bodychar.png", 162, 800, 92, false, false, false, false},
    {"makeup_char.png", 296, 715, 195, false, false, false, true},
    {"spa_char.png", 195, 590, 185, true, true, false, true},
    {"Hdv_Character.png", 240, 505, 160, true, true, false, true},
    {"hv_character.png", 242, 720, 165, true, true, false, true},
};

Face faceOf(const Picture& pic) {
    const double W = pic.width, H = pic.height;
    Face f;
    for (const auto& k : kFaces)
        if (pic.name == k.name) {
            f = Face{};
            f.x = k.x, f.y = H - k.y, f.r = k.r, f.eyes = k.eyes, f.mouth = k.mouth, f.hair = k.hair, f.dress = k.dress;
            if (pic.name == "spa_char.png") f.eyeAt = {{100, H - 615}, {300, H - 615}}, f.eyeR = 56, f.eyeAspect = 0.42;
            return f;
        }
    if (pic.holes.size() >= 2) {
        const auto& a = pic.holes[0];
        const auto& b = pic.holes[1];
        f.r = std::fabs(b.x - a.x) * 1.25;
        f.x = (a.x + b.x) / 2;
        f.y = H - (a.y + b.y) / 2 - f.r * 0.1;
        f.eyes = false;
        f.mouth = false;
        f.hair = false;
        return f;
    }
    f.r = std::min(W * 0.3, H * 0.14);
    f.x = W / 2;
    f.y = f.r * 1.1;
    return f;
}

bool isGirl(const Picture& pic, const std::string& key) {
    return pic.family == "character" && pic.height >= 400 &&
           (has(key, "girl") || has(key, "standing") || has(key, "run") || has(key, "ex") || has(key, "bodychar") || has(key, "_char"));
}

void drawHair(cairo_t* cr, const Picture& pic, Box b, C c, double lw, const std::string& key) {
    // How untidy: "loose" hair is the first step, "hair N" the Nth; later steps are neater.
    double mess = 0;
    if (has(key, "loose") || has(key, "dirty")) mess = 1;
    else if (has(key, "hair ") && (has(key, "hdv_") || has(key, "hv_hair"))) {
        const auto at = key.find("hair ");
        const int n = std::atoi(key.c_str() + at + 5);
        mess = std::clamp(1.0 - (n - 1) / 5.0, 0.0, 1.0);
    }
    const C hc = c;
    if (pic.shape == "arch") {
        const double t = archBandOf(b.w);
        const std::uint32_t h = hashOf(pic.name);
        // Stray locks stick out of an untidy head of hair.
        if (mess > 0)
            for (int i = 0; i < 4 + static_cast<int>(mess * 10); ++i) {
                const double u = 0.04 + 0.92 * pick(h, i, 16) / 15.0;
                const double x = b.x + b.w * u;
                const double y = b.y + t * 0.4 + std::fabs(u - 0.5) * b.h * 0.5;
                const double len = b.m() * (0.05 + 0.16 * mess);
                strokeWith(cr, [&] { cairo_move_to(cr, x, y + len * 0.4); cairo_curve_to(cr, x - len * 0.4, y, x + len * 0.5, y - len * 0.5, x + (u - 0.5) * len * 2, y - len); },
                           darker(candyOf(hc), 0.75), lw * 1.6);
            }
        // A fringe fills the arch's top down to above the eyes, with a scalloped edge.
        const double depth = std::min(b.h * 0.42, b.w * 0.25);
        if (depth > t * 1.2) {
            const double x0 = b.x + t * 0.5, x1 = b.x + b.w - t * 0.5, bottom = b.y + depth;
            const auto fringe = [&] {
                cairo_new_sub_path(cr);
                cairo_move_to(cr, x0, b.y + t);
                cairo_line_to(cr, x0, bottom + depth * 0.12);
                const int n = 4;
                for (int i = 0; i < n; ++i) {
                    const double xa = x0 + (x1 - x0) * i / n, xb = x0 + (x1 - x0) * (i + 1) / n;
                    const double sway = mess * depth * 0.12 * ((i % 2) ? 1 : -1);
                    cairo_curve_to(cr, xa + (xb - xa) * 0.3, bottom - depth * 0.25 + sway, xa + (xb - xa) * 0.7, bottom - depth * 0.25 - sway,
                                   xb, bottom + (i == n - 1 ? depth * 0.12 : 0));
                }
                cairo_line_to(cr, x1, b.y + t);
                cairo_close_path(cr);
            };
            cairo_save(cr);
            rrect(cr, b, std::min(b.w / 2, b.h) * 0.85);
            cairo_clip(cr);
            candy(cr, fringe, hc, Box{b.x, b.y, b.w, depth}, {lw, 0, false});
            cairo_restore(cr);
        }
        candy(cr, [&] { arch(cr, b, t); }, hc, b, {lw, 0, true});
        // Strands: smooth curves, or wavy when untidy.
        const C s = darker(candyOf(hc), 0.78);
        for (int i = 1; i < 6; ++i) {
            const double x = b.x + b.w * i / 6.0;
            const double side = x < b.cx() ? -1 : 1;
            strokeWith(cr, [&] {
                cairo_move_to(cr, x, b.y + t * 0.3);
                cairo_curve_to(cr, x + side * t * (0.3 + mess), b.y + t * 0.8, x - side * t * mess * 0.6, b.y + t * 1.1, x + side * t * 0.2, b.y + t * 1.05);
            }, alpha(s, 0.7), std::max(1.0, lw * 0.8));
        }
        // A shine band.
        strokeWith(cr, [&] { cairo_arc(cr, b.cx(), b.y + b.h * 0.7, b.w * 0.38, kPi * 1.25, kPi * 1.45); }, alpha(kWhite, 0.45 - 0.25 * mess), lw * 2.5);
        if (mess < 0.01 && has(key, "hair") && !has(key, "dirty")) {
            const double r = b.m() * 0.07;
            candyEll(cr, Box{b.x + b.w * 0.72, b.y + t * 0.2, r * 2, r * 1.4}, hex(0xff6fa8), {lw, 0, true});
        }
        return;
    }
    if (pic.shape == "rect") {  // a brow
        candyRound(cr, b, b.m() * 0.5, c, {std::max(0.8, lw * 0.5), 0, false});
        return;
    }
    // Locks, buns, strands and tied hair.
    if (has(key, "strand") || has(key, "lock") || has(key, "sleppingview_charhair")) {
        candy(cr, [&] {
            cairo_move_to(cr, b.cx() - b.w * 0.35, b.y);
            cairo_curve_to(cr, b.x - b.w * 0.1, b.y + b.h * 0.4, b.x + b.w * 0.9, b.y + b.h * 0.6, b.cx(), b.y + b.h);
            cairo_curve_to(cr, b.x + b.w * 1.1, b.y + b.h * 0.6, b.x + b.w * 0.3, b.y + b.h * 0.35, b.cx() + b.w * 0.35, b.y);
            cairo_close_path(cr);
        }, c, b, {lw, 0, true});
        return;
    }
    if (has(key, "tied") || has(key, "crown")) {
        candyEll(cr, b.inset(b.w * 0.05, b.h * 0.05), c, {lw, 0, true});
        const double n = has(key, "crown") ? 3 : 4;
        for (int i = 1; i < n; ++i)
            strokeWith(cr, [&] { cairo_arc(cr, b.cx(), b.cy() + b.h * 0.5, b.h * (0.25 + 0.2 * i), kPi * 1.2, kPi * 1.8); }, darker(candyOf(c), 0.78), lw);
        if (has(key, "tied"))
            candyEll(cr, Box{b.cx() - b.w * 0.1, b.y + b.h * 0.4, b.w * 0.2, b.h * 0.15}, hex(0xff6fa8), {lw, 0, true});
        return;
    }
    candyEll(cr, b, c, {lw, 0, true});
    for (int i = 1; i < 4; ++i)
        strokeWith(cr, [&] { cairo_move_to(cr, b.x + b.w * i / 4, b.y + b.h * 0.1); cairo_curve_to(cr, b.x + b.w * (i / 4.0 - 0.1), b.y + b.h * 0.5, b.x + b.w * (i / 4.0 + 0.1), b.y + b.h * 0.7, b.x + b.w * i / 4, b.y + b.h * 0.92); },
                   darker(candyOf(c), 0.78), lw);
}

// Hair looks to choose from come in hair colours; the steps of a styling keep one colour.
C hairColour(const Picture& pic, C fill, C family) {
    static const std::uint32_t palette[] = {0x8a4b2d, 0xe8b04a, 0x4a3436, 0xc0562e, 0xff7fb8,
                                            0xa57be0, 0x5a8cf0, 0x3fbf9a, 0xf2d59a, 0xd8343c};
    if (pic.name.rfind("Hdv_", 0) == 0 || pic.name.rfind("hv_", 0) == 0 || pic.name.rfind("HDV_", 0) == 0) return family;
    if (pic.frame > 0) return hex(palette[(pic.frame - 1) % 10]);
    return fill;
}

// Lipsticks and blushes to choose from come in their own shades rather than round the colour wheel.
C lipColour(const Picture& pic, C fill) {
    static const std::uint32_t shades[] = {0xff4f7b, 0xe8365d, 0xff7fa8, 0xc2185b, 0xff8a65,
                                           0xb24dd1, 0xff5fa2, 0xd84315, 0xec407a, 0x9c27b0, 0xf06292};
    return pic.frame > 0 ? hex(shades[(pic.frame - 1) % 11]) : fill;
}
C blushColour(const Picture& pic, C fill) {
    static const std::uint32_t shades[] = {0xff8fb1, 0xffa07a, 0xff7f9f, 0xf48fb1, 0xffab91,
                                           0xf06292, 0xff9e80, 0xe57373, 0xff80ab, 0xffb3c6};
    return pic.frame > 0 ? hex(shades[(pic.frame - 1) % 10]) : fill;
}

int trailingNumber(const std::string& s) {
    int n = 0, mul = 1;
    bool any = false;
    std::size_t i = s.size();
    while (i > 0 && !std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) n += (s[i - 1] - '0') * mul, mul *= 10, --i, any = true;
    return any ? n : 0;
}

void drawPicture(cairo_t* cr, const Picture& pic, C fill, C family) {
    const double W = pic.width, H = pic.height;
    // What the picture is, by its caption and its file name ("dressup" in a name says nothing of a dress).
    std::string named = lower(pic.name);
    for (std::size_t at; (at = named.find("dressup")) != std::string::npos;) named.replace(at, 7, "dup");
    const std::string key = pic.caption == "-" ? named : lower(pic.caption) + " " + named;
    const Box full{0, 0, W, H};
    const double lw = outlineWidth(std::min(W, H));
    const Box in = full.inset(lw / 2 + 0.5);

    if (pic.reason.rfind("full-screen", 0) == 0 && pic.family != "splash") return drawRoom(cr, pic, fill, W, H);
    if (pic.family == "strip" || pic.family == "dim") {
        if (pic.shape == "ellipse") {  // a soft shadow under a glass
            cairo_pattern_t* g = cairo_pattern_create_radial(W / 2, H / 2, 0, W / 2, H / 2, W / 2);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.2, 0.1, 0.25, 0.35);
            cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.1, 0.25, 0);
            cairo_save(cr);
            cairo_scale(cr, 1, H / W);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(g);
            return;
        }
        set(cr, fill);
        cairo_paint(cr);
        return;
    }
    if (pic.family == "screen") {  // map strips and the like: a band of grass or sky
        const bool below = has(key, "below") || has(key, "down");
        candyRound(cr, full, 0, below ? hex(0x9ee39a) : hex(0xbfe6ff), {0, 0, false});
        return;
    }
    const Box shadowed{in.x, in.y, in.w - lw, in.h - lw * 1.6};
    const double sh = lw * 1.6;

    if (pic.family == "splash") {
        candyRound(cr, shadowed, W * 0.08, fill, {lw * 1.5, sh, true});
        for (int i = 0; i < 10; ++i) {
            const double x = W * (0.1 + 0.09 * i), y = H * (0.58 + 0.06 * ((i * 7) % 4));
            if (i % 2) heart(cr, Box{x - 16, y - 14, 32, 28}), set(cr, alpha(kWhite, 0.75)), cairo_fill(cr);
            else sparkle(cr, x, y, 16, alpha(kWhite, 0.9));
        }
        Face f{W / 2, H * 0.52, W * 0.1, true, true, {}, 0};
        candyEll(cr, Box{W / 2 - W * 0.16, H * 0.52 - W * 0.17, W * 0.32, W * 0.3}, hex(0xa0582f), {lw, 0, true});
        cairo_save(cr);
        drawGirl(cr, Box{0, 0, W, H * 0.82}, f, hex(0xff6fb5), lw, 0, 0, true);
        cairo_restore(cr);
        return;
    }
    if (pic.family == "button") {
        // A round or rounded-square candy button with a white icon.
        const std::string& s = pic.shape;
        const C base = fill;
        Box face = shadowed;
        if (s == "ellipse" || s == "gear" || s == "star" || s == "arrowright") {
            const double d = std::min(face.w, face.h);
            face = Box{face.cx() - d / 2, face.cy() - d / 2, d, d};
            candyEll(cr, face, base, {lw, sh, true});
        } else {
            candyRound(cr, face, face.m() * 0.3, base, {lw, sh, true});
        }
        const double pad = face.m() * 0.24;
        Box ib = face.inset(pad);
        if (ib.w > ib.h * 1.2) ib = Box{ib.cx() - ib.h / 2, ib.y, ib.h, ib.h};
        if (ib.h > ib.w * 1.2) ib = Box{ib.x, ib.cy() - ib.w / 2, ib.w, ib.w};
        const bool worded = pic.words;
        // A button shows what its caption says it does (its file name may say otherwise: "Setting_next").
        if (!worded) buttonIcon(cr, pic.caption == "-" ? key : lower(pic.caption), ib, std::max(1.0, lw * 0.8), pic);
        // Button pairs that swap on one sprite (on and off) show which by their glow.
        if (pic.frame > 0 && (has(key, "_on") || has(key, "btn_on")))
            sparkle(cr, face.x + face.w * 0.8, face.y + face.h * 0.2, face.m() * 0.12, hex(0xfff3a0));
        return;
    }
    if (pic.family == "popup") {
        const Box p = shadowed;
        candyRound(cr, p, p.m() * 0.12, fill, {lw * 1.4, sh, false});
        candyRound(cr, p.inset(p.m() * 0.05), p.m() * 0.09, lighter(fill, 0.5), {lw * 0.6, 0, false});
        if (pic.words) candyRound(cr, Box{p.x + p.w * 0.1, p.y + p.h * 0.05, p.w * 0.8, p.h * 0.2}, p.h * 0.08, hex(0xff6fa8), {lw, 0, true});
        for (int i = 0; i < 4; ++i) sparkle(cr, p.x + p.w * (i % 2 ? 0.92 : 0.08), p.y + p.h * (i < 2 ? 0.1 : 0.9), p.m() * 0.03, hex(0xffd23f));
        return;
    }
    if (pic.family == "panel" || pic.family == "stand") {
        if (!pic.holes.empty()) {  // a frame round a photo
            candyRound(cr, in, in.m() * 0.08, fill, {lw, 0, false});
            return;
        }
        if (pic.family == "stand" && item(cr, key, shadowed, fill, lw, pic)) return;
        candyRound(cr, shadowed, std::min(in.m() * 0.2, 40.0), lighter(fill, 0.25), {lw, sh, true});
        candyRound(cr, shadowed.inset(std::min(in.m() * 0.06, 14.0)), std::min(in.m() * 0.16, 32.0), lighter(fill, 0.7), {lw * 0.5, 0, false});
        return;
    }
    if (pic.family == "title") {
        // A ribbon banner.
        const Box r = shadowed.inset(W * 0.06, 0);
        for (int s = -1; s <= 1; s += 2) {
            const double x = s < 0 ? in.x : in.x + in.w - W * 0.12;
            candy(cr, [&] { poly(cr, {{x, r.y + r.h * 0.25}, {x + W * 0.12, r.y + r.h * 0.25}, {x + W * 0.12, r.y + r.h}, {x, r.y + r.h}, {x + W * 0.05 * (s < 0 ? 1 : 1), r.y + r.h * 0.62}}); },
                  darker(fill, 0.82), Box{x, r.y, W * 0.12, r.h}, {lw, sh * 0.5, false});
        }
        candyRound(cr, r.inset(0, r.h * 0.05), r.h * 0.35, fill, {lw, sh, true});
        return;
    }
    if (pic.family == "loading") {
        // A bar with a track that fills frame by frame.
        const Box bar = shadowed;
        candyRound(cr, bar, bar.h / 2, fill, {lw, sh, true});
        const int step = ((pic.frame - 1) % 4) + 1;
        const Box track = Box{bar.x + bar.w * 0.08, bar.y + bar.h * 0.64, bar.w * 0.84, bar.h * 0.22};
        candyRound(cr, track, track.h / 2, darker(fill, 0.6), {0, 0, false});
        candyRound(cr, Box{track.x, track.y, track.w * step / 4.0, track.h}, track.h / 2, hex(0xffd23f), {lw * 0.5, 0, true});
        return;
    }
    if (pic.family == "marker") {
        const Box m = Box{shadowed.cx() - shadowed.m() / 2, shadowed.cy() - shadowed.m() / 2, shadowed.m(), shadowed.m()};
        candyEll(cr, m, fill, {lw, sh, true});
        candyEll(cr, m.inset(m.w * 0.12), lighter(fill, 0.35), {lw * 0.5, 0, false});
        return;
    }
    if (pic.family == "levelpic") {
        // A picture card of the level, its name on a ribbon at the bottom.
        candyRound(cr, shadowed, shadowed.m() * 0.16, kWhite, {lw, sh, false});
        const Box art = shadowed.inset(shadowed.m() * 0.07);
        candyRound(cr, art, art.m() * 0.14, lighter(fill, 0.45), {lw * 0.5, 0, false});
        const Box ic = Box{art.cx() - art.h * 0.32, art.y + art.h * 0.06, art.h * 0.64, art.h * 0.55};
        const std::string what = has(key, "bedtime") ? "alarm clock" : has(key, "spa") ? "towel" : has(key, "make-up") ? "lips"
                               : has(key, "gym") ? "shoe" : has(key, "hair") || has(key, "style") ? "hair" : has(key, "cold") ? "glass"
                               : has(key, "dress") ? "dress" : "tiara";
        item(cr, what, ic, candyOf(turned(fill, 20)), lw, pic);
        if (pic.words) candyRound(cr, Box{art.x, art.y + art.h * 0.66, art.w, art.h * 0.3}, art.h * 0.1, fill, {lw * 0.6, 0, true});
        return;
    }
    if (has(key, "soda_deco_usetool_")) {
        const int kind = std::atoi(named.c_str() + named.find("usetool_") + 8);
        if (decoration(cr, kind, key, in, fill, lw)) return;
    }
    if (has(key, "bottol_soda")) {
        // The soda in the bottle: only inside the front's window (its ellipse, 3 to the left, as the
        // fill sits 3 to the right of the front), so no edge of it shows past the bottle.
        const double cx = W / 2 - 3, cy = H - 190, rx = 55 - 1.5, ry = 170 - 1.5;
        cairo_save(cr);
        ell(cr, cx, cy, rx, ry);
        cairo_clip(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
        const C top = lighter(candyOf(fill), 0.25), low = darker(candyOf(fill), 0.85);
        cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(g, 1, low.r, low.g, low.b);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        for (int i = 0; i < 10; ++i) {
            const double x = cx + rx * 0.6 * std::sin(i * 2.3), y = cy - ry * 0.8 + i * ry * 0.17, r = 3 + (i % 3) * 2;
            strokeWith(cr, [&] { ell(cr, x, y, r, r); }, alpha(kWhite, 0.6), 1.5);
        }
        cairo_restore(cr);
        return;
    }
    if (has(key, "frost")) {
        // Frost: an icy white sheet with snowflakes, seen through the shut door's window.
        candyRound(cr, in, in.m() * 0.2, hex(0xeef9ff, 0.92), {lw, 0, true});
        for (int i = 0; i < 5; ++i) {
            const double x = in.x + in.w * (0.2 + 0.15 * i), y = in.y + in.h * (0.3 + 0.2 * (i % 3));
            snowflake(cr, Box{x - 16, y - 16, 32, 32}, hex(0xffffff), 1.2);
        }
        return;
    }
    if (isGirl(pic, key)) {
        Face f = faceOf(pic);
        int exercise = 0;
        double pose = pic.frame;
        if (has(key, "gymgirlanim2_")) exercise = 2, pose = pic.frame - 1;
        else if (has(key, "gymgirlanim3_")) exercise = 3, pose = pic.frame - 6;
        else if (has(key, "gymgirlanim")) exercise = pic.frame > 1 ? 1 : 0, pose = pic.frame - 2 + 1;
        if (exercise == 3) f.y += (std::fabs(std::sin(pose * kPi / 4))) * f.r * 0.3;
        drawGirl(cr, full, f, candyOf(turned(hex(0xff6fb5), (hashOf(pic.name) % 5) * 12.0)), lw, pose, exercise, has(key, "sleep"));
        return;
    }
    if (pic.family == "character") {
        if (has(key, "closed") || has(key, "eyeclose")) {
            // Closed lids: skin ovals with a lash line curving down.
            auto [l, r] = pairBoxes(in, W);
            for (const Box& e : {l, r}) {
                candyEll(cr, e, kSkin, {lw * 0.5, 0, false});
                strokeWith(cr, [&] { cairo_save(cr); cairo_translate(cr, e.cx(), e.cy() - e.h * 0.1); cairo_scale(cr, e.w * 0.42, e.h * 0.35); cairo_arc(cr, 0, 0, 1, 0.15, kPi - 0.15); cairo_restore(cr); },
                           kInk, std::max(1.5, e.h * 0.12));
            }
            return;
        }
        if (has(key, "hand")) {
            candyRound(cr, in.part(0.15, 0, 0.7, 0.85), in.w * 0.3, kSkin, {lw, 0, false});
            candyEll(cr, in.part(0.05, 0.7, 0.9, 0.3), kSkin, {lw, 0, false});
            return;
        }
    }
    if (pic.family == "eyes" || pic.family == "eyewhite") {
        if (pic.shape == "rect") {  // a clock hand
            candyRound(cr, in, in.h / 2, kInk, {0, 0, false});
            return;
        }
        if (pic.shape == "none" && !pic.dots.empty()) {
            // Irises with a pupil and a shine, in the look's colour.
            const C iris = pic.frame > 0 ? candyOf(turned(hex(0x8a5cf0), pic.frame * 36.0)) : hex(0x6a3fc0);
            for (const auto& d : pic.dots) {
                const double x = d.x, y = H - d.y, r = d.r;
                candyEll(cr, Box{x - r, y - r, 2 * r, 2 * r}, d.colour ? col(*d.colour) : iris, {std::max(0.8, r * 0.1), 0, false});
                fillWith(cr, [&] { ell(cr, x, y, r * 0.48, r * 0.48); }, kInk);
                fillWith(cr, [&] { ell(cr, x - r * 0.35, y - r * 0.38, r * 0.28, r * 0.28); }, kWhite);
                fillWith(cr, [&] { ell(cr, x + r * 0.3, y + r * 0.3, r * 0.12, r * 0.12); }, kWhite);
            }
            return;
        }
        if (pic.family == "eyewhite") {
            auto [l, r] = pairBoxes(in, W);
            for (const Box& e : {l, r}) candy(cr, [&] { ell(cr, e); }, kWhite, e, {lw * 0.5, 0, false, false, 0.8});
            return;
        }
        if (pic.shape == "pair-ellipse") {
            auto [l, r] = pairBoxes(in, W);
            for (const Box& e : {l, r}) bigEye(cr, e.cx(), e.cy(), e.w / 2 - lw, e.h / 2 - lw * 0.5, hex(0x7a4fd0), std::max(1.0, lw * 0.7), true);
            return;
        }
        if (pic.shape == "pair-arc" || pic.shape == "pair-cup") {
            const bool up = pic.shape == "pair-arc";
            auto [l0, r0] = pairBoxes(in, W);
            // The lashes hug the eye under them, a little narrower than their half of the picture.
            const Box l = l0.inset(l0.w * 0.1, 0), r = r0.inset(r0.w * 0.1, 0);
            const double t = std::max(1.5, in.h * 0.16);
            for (const Box& e : {l, r}) {
                // Shut eyes: lids of skin over the eyes, the lashes along their lower edge.
                if (!up && has(key, "close")) candyEll(cr, Box{e.x, e.y - e.h * 0.1, e.w, e.h}, kSkin, {lw * 0.4, 0, false});
                strokeWith(cr, [&] {
                    cairo_save(cr);
                    cairo_translate(cr, e.cx(), up ? e.y + e.h : e.y);
                    cairo_scale(cr, e.w / 2 - t, e.h - t);
                    if (up) cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
                    else cairo_arc(cr, 0, 0, 1, 0, kPi);
                    cairo_restore(cr);
                }, kInk, t);
                for (int i = 0; i < 5; ++i) {
                    const double a = (up ? kPi : 0) + (i + 0.5) * kPi / 5;
                    const double x = e.cx() + (e.w / 2 - t) * std::cos(a), y = (up ? e.y + e.h : e.y) + (e.h - t) * std::sin(a);
                    const double dx = (x - e.cx()) / (e.w / 2) * e.w * 0.08;
                    line(cr, x, y, x + dx, y + (up ? -1 : 1) * e.h * 0.2, kInk, t * 0.6);
                }
            }
            return;
        }
        if (item(cr, key, in, fill, lw, pic)) return;
    }
    if (pic.family == "hair" && has(key, "panel") == false) return drawHair(cr, pic, in, hairColour(pic, fill, family), lw, key);
    if (pic.family == "mouth" || pic.family == "lipstick") {
        if (has(key, "pimple") || (W <= 30 && H <= 30)) {
            candyEll(cr, in, hex(0xff6b6b), {lw * 0.5, 0, false});
            fillWith(cr, [&] { ell(cr, in.cx() - in.w * 0.1, in.cy() - in.h * 0.12, in.w * 0.18, in.h * 0.18); }, alpha(kWhite, 0.9));
            return;
        }
        if (!has(key, "panel")) return lips(cr, in, lipColour(pic, fill), lw, has(key, "open"));
    }
    if ((pic.family == "paste" || pic.family == "blush") && pic.shape == "pair-ellipse") {
        auto [l, r] = pairBoxes(in, W);
        // Soft, fading to nothing at the edge.
        const C b = blushColour(pic, fill);
        for (const Box& e : {l, r}) {
            cairo_save(cr);
            cairo_translate(cr, e.cx(), e.cy());
            cairo_scale(cr, e.w / 2, e.h / 2);
            cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
            cairo_pattern_add_color_stop_rgba(g, 0, b.r, b.g, b.b, 0.6);
            cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_restore(cr);
        }
        return;
    }
    if (pic.family == "jewel" && pic.shape == "pair-arc") {  // eyeshadow: soft colour over the lids
        auto [l, r] = pairBoxes(in, W);
        for (const Box& e : {l, r}) fillWith(cr, [&] { band(cr, e, e.h * 0.6, true); }, alpha(candyOf(fill), 0.6));
        return;
    }
    if (pic.family == "jewel" || pic.family == "metal") {
        if (pic.shape == "none") {
            for (const auto& d : pic.dots) {
                const double x = d.x, y = H - d.y, r = d.r;
                if (r > 30) {  // hair jewels: a flower clip
                    candy(cr, [&] { flower(cr, Box{x - r, y - r, 2 * r, 2 * r}); }, candyOf(fill), Box{x - r, y - r, 2 * r, 2 * r}, {std::max(1.0, r * 0.08), 0, true});
                    candyEll(cr, Box{x - r * 0.3, y - r * 0.3, r * 0.6, r * 0.6}, hex(0xffe14d), {std::max(1.0, r * 0.06), 0, true});
                } else {
                    gem(cr, Box{x - r, y - r, 2 * r, 2 * r}, candyOf(fill), std::max(0.8, r * 0.12));
                }
            }
            return;
        }
        if (pic.shape == "cup") {  // a necklace
            const Box b = in;
            strokeWith(cr, [&] { cairo_save(cr); cairo_translate(cr, b.cx(), b.y); cairo_scale(cr, b.w / 2 - lw, b.h * 0.8); cairo_arc(cr, 0, 0, 1, 0.05, kPi - 0.05); cairo_restore(cr); },
                       hex(0xe8b43a), std::max(1.2, lw * 0.8));
            for (int i = 0; i < 9; ++i) {
                const double a = 0.2 + i * (kPi - 0.4) / 8;
                const double x = b.cx() + (b.w / 2 - lw) * std::cos(a), y = b.y + b.h * 0.8 * std::sin(a);
                const double r = b.h * (i == 4 ? 0.16 : 0.08);
                candyEll(cr, Box{x - r, y - r, 2 * r, 2 * r}, i == 4 ? fill : kWhite, {std::max(0.8, lw * 0.5), 0, true});
            }
            return;
        }
        if (pic.shape == "star") return tiaraIcon(cr, in, candyOf(fill), lw);
        if (pic.shape == "drop" && pic.name == "mainscreen_charearing.png") {
            // It hangs just under her eyes: a little nose there, with a shine.
            const Box n{in.cx() - in.w * 0.22, in.y + in.h * 0.35, in.w * 0.44, in.h * 0.3};
            fillWith(cr, [&] { ell(cr, n); }, hex(0xf5b89a, 0.8));
            fillWith(cr, [&] { ell(cr, n.cx() - n.w * 0.15, n.cy() - n.h * 0.15, n.w * 0.18, n.h * 0.18); }, alpha(kWhite, 0.8));
            return;
        }
        if (pic.shape == "drop") return earringIcon(cr, in, fill, lw);
    }
    if (pic.family == "creature" && has(key, "butterfly"))
        return butterfly(cr, in, fill, lw, pic.shape == "pair-ellipse");
    if (pic.family == "creature" && has(key, "shoes") && !has(key, "_panel_")) {
        auto [l, r] = pairBoxes(in, W);
        shoe(cr, l, fill, lw);
        cairo_save(cr);
        cairo_translate(cr, W, 0);
        cairo_scale(cr, -1, 1);
        shoe(cr, l, fill, lw);
        cairo_restore(cr);
        (void)r;
        return;
    }
    if (pic.family == "fabric" && pic.shape == "triangle") return dressIcon(cr, in, fill, lw);
    if (pic.family == "fabric" && !has(key, "_panel_")) {
        // A blanket or a cape: soft cloth with stitches.
        candyRound(cr, in, in.m() * 0.2, fill, {lw, 0, true});
        const double inset = std::min(in.m() * 0.08, 20.0);
        rrect(cr, in.inset(inset), in.m() * 0.15);
        const double dash[] = {lw * 3, lw * 2};
        cairo_set_dash(cr, dash, 2, 0);
        set(cr, alpha(kWhite, 0.7));
        cairo_set_line_width(cr, lw * 0.8);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    if (pic.family == "dirt") {
        // Smudges: soft, without an outline.
        const std::uint32_t h = hashOf(pic.name);
        if (pic.shape == "arch") {
            cairo_save(cr);
            arch(cr, in, archBandOf(W));
            cairo_clip(cr);
        }
        for (int i = 0; i < 9; ++i) {
            const double x = in.x + in.w * (0.15 + 0.7 * pick(h, i, 8) / 7.0), y = in.y + in.h * (0.15 + 0.7 * pick(h, i + 16, 8) / 7.0);
            const double r = in.m() * (pic.shape == "arch" ? 0.08 : 0.22);
            fillWith(cr, [&] { ell(cr, x, y, r, r * 0.8); }, alpha(fill, 0.45));
        }
        if (pic.shape == "arch") cairo_restore(cr);
        if (pic.shape != "arch") fillWith(cr, [&] { ell(cr, in); }, alpha(fill, 0.3));
        return;
    }
    if (pic.family == "hint") {
        if (pic.shape == "arrow" || pic.shape == "arrowright") {
            candy(cr, [&] { shapePath(cr, pic.shape, in); }, fill, in, {lw, 0, true});
            return;
        }
        if (pic.shape == "ring") {
            candy(cr, [&] { shapePath(cr, "ring", in); }, fill, in, {lw, 0, true, true});
            return;
        }
        if (has(key, "hand")) {
            // A pointing hand.
            candyRound(cr, in.part(0.38, 0, 0.24, 0.6), in.w * 0.12, kSkin, {lw, 0, false});
            candyRound(cr, in.part(0.15, 0.4, 0.72, 0.6), in.w * 0.25, kSkin, {lw, 0, true});
            return;
        }
        if (has(key, "tick")) return tick(cr, in.inset(in.w * 0.1), hex(0x5fd35f), lw);
        if (pic.shape == "glyph") {
            candy(cr, [&] { polyFit(cr, {{-1, 0}, {1, 1}, {1, -1}}, in.inset(in.w * 0.2, in.h * 0.1)); }, fill, in, {lw, 0, false});
            return;
        }
        if (pic.shape == "star") return starIcon(cr, in, fill, lw);
    }
    if (pic.family == "clock" && (has(key, "alarm") || has(key, "ringing"))) {
        const double tilt = pic.frame == 1 ? -0.12 : pic.frame == 2 ? 0.12 : 0;
        cairo_save(cr);
        cairo_translate(cr, W / 2, H / 2);
        cairo_rotate(cr, tilt);
        cairo_translate(cr, -W / 2, -H / 2);
        clockIcon(cr, in.inset(in.w * (tilt != 0 ? 0.06 : 0)), fill, lw);
        cairo_restore(cr);
        if (tilt != 0)
            for (int s = -1; s <= 1; s += 2) line(cr, W / 2 + s * W * 0.44, H * 0.1, W / 2 + s * W * 0.49, H * 0.02, outlineOf(fill), lw);
        return;
    }
    if (pic.family == "dial") {
        candy(cr, [&] { shapePath(cr, "ring", in); }, fill, in, {lw, 0, true, true});
        for (int i = 0; i < 12; ++i) {
            const double a = i * kPi / 6, r0 = in.w * 0.36, r1 = in.w * 0.42;
            line(cr, in.cx() + r0 * std::cos(a), in.cy() + r0 * std::sin(a), in.cx() + r1 * std::cos(a), in.cy() + r1 * std::sin(a), kInk, lw * 0.6);
        }
        return;
    }
    if (pic.family == "water" && (pic.shape == "drop")) {
        candy(cr, [&] { drop(cr, in); }, alpha(fill, 0.9), in, {lw, 0, true});
        return;
    }
    if (pic.family == "decor" && pic.shape == "triangle") return tree(cr, in, fill, lw);
    if (pic.family == "spa-slot" || has(key, "_panel_") || has(key, "paneltool")) {
        // A slot or a card: a rounded frame with the item in it.
        candyRound(cr, shadowed, shadowed.m() * 0.2, kWhite, {lw, sh, false});
        candyRound(cr, shadowed.inset(shadowed.m() * 0.07), shadowed.m() * 0.16, lighter(fill, 0.55), {lw * 0.5, 0, false});
        const Box ib = shadowed.inset(shadowed.m() * 0.16);
        Box sq = ib.h > ib.w * 1.2 ? Box{ib.x, ib.cy() - ib.w * 0.6, ib.w, ib.w * 1.2} : ib;
        const C ic = pic.family == "spa-slot" ? hex(0x3fbfa0) : pic.family == "hair" ? hairColour(pic, fill, family)
                   : pic.family == "lipstick" ? lipColour(pic, fill) : pic.family == "blush" ? blushColour(pic, fill) : candyOf(fill);
        const int decoKind = has(key, "soda_deco_paneltool_") ? std::atoi(named.c_str() + named.find("paneltool_") + 10) : 0;
        if (decoKind > 0 && decoration(cr, decoKind, key, decoKind == 3 ? sq : sq.inset(0, sq.h * 0.2), candyOf(fill), std::max(1.0, lw * 0.8))) return;
        if (!item(cr, key, sq, ic, std::max(1.0, lw * 0.8), pic)) {
            // Decorations and their choices: the shape in the look's colour.
            Box d = sq.inset(sq.m() * 0.1);
            if (pic.shape == "round" || pic.shape == "rect") d = Box{d.cx() - d.m() / 2, d.cy() - d.m() / 2, d.m(), d.m()};
            candy(cr, [&] { shapePath(cr, pic.shape == "round" ? "ellipse" : pic.shape, d); }, ic, d, {lw, 0, true});
        }
        return;
    }
    if (pic.family == "tool" || pic.family == "ceramic" || pic.family == "spa-patch" || pic.family == "spa-mask" ||
        pic.family == "furniture" || pic.family == "machine" || pic.family == "paste" || pic.family == "water" ||
        pic.family == "stand" || pic.family == "clock") {
        if (has(key, "peel")) return strip(cr, in, family, lw, std::clamp(trailingNumber(pic.caption) / 5.0, 0.0, 1.0));
        if (pic.family == "spa-mask" && has(key, "face mask")) {
            candyEll(cr, in, alpha(fill, 0.85), {lw, 0, true});
            for (int s = -1; s <= 1; s += 2) fillWith(cr, [&] { ell(cr, in.cx() + s * in.w * 0.22, in.cy() - in.h * 0.05, in.w * 0.13, in.h * 0.07); }, alpha(kWhite, 0.0));
            return;
        }
        if (pic.family == "paste" && pic.shape == "round" && has(key, "paste") && H < 30) {
            candyRound(cr, in, in.h / 2, kWhite, {lw, 0, false});
            line(cr, in.x + in.w * 0.2, in.cy(), in.x + in.w * 0.8, in.cy(), fill, in.h * 0.3);
            return;
        }
        if (pic.family == "furniture") {
            if (has(key, "bed")) {
                candyRound(cr, shadowed.part(0, 0, 0.14, 1), 20, fill, {lw, sh, true});
                candyRound(cr, shadowed.part(0, 0.45, 1, 0.55), 30, fill, {lw, sh, true});
                candyRound(cr, shadowed.part(0.12, 0.3, 0.3, 0.25), 30, kWhite, {lw, 0, true});
                return;
            }
            if (has(key, "chair")) {
                candyRound(cr, shadowed.part(0.1, 0, 0.8, 0.8), shadowed.w * 0.2, hex(0xff9ec4), {lw, sh, true});
                candyRound(cr, shadowed.part(0, 0.7, 1, 0.3), shadowed.w * 0.1, hex(0xff7fb0), {lw, sh, true});
                return;
            }
            if (has(key, "counter") || has(key, "table")) {
                candyRound(cr, shadowed.part(0, 0, 1, 0.18), 16, lighter(fill, 0.2), {lw, sh, true});
                candyRound(cr, shadowed.part(0.02, 0.15, 0.96, 0.85), 10, fill, {lw, 0, false});
                for (int i = 1; i < 4; ++i) {
                    const Box door = shadowed.part(0.02 + 0.24 * (i - 1) + 0.02, 0.25, 0.2, 0.65);
                    candyRound(cr, door, 10, lighter(fill, 0.15), {lw * 0.6, 0, false});
                    candyRound(cr, Box{door.cx() - 12, door.y + 12, 24, 8}, 4, hex(0xffffff), {lw * 0.4, 0, false});
                }
                return;
            }
        }
        if (pic.family == "machine" && has(key, "treadmill")) return (void)item(cr, key, shadowed, fill, lw, pic);
        const double shadow = (pic.family == "furniture" || pic.family == "ceramic" || pic.family == "stand") ? sh : 0;
        if (item(cr, key, shadow > 0 ? shadowed : in, fill, lw, pic)) return;
        if (pic.family == "ceramic" && has(key, "washbasin")) {
            candy(cr, [&] { cairo_move_to(cr, in.x, in.y); cairo_line_to(cr, in.x + in.w, in.y); cairo_curve_to(cr, in.x + in.w, in.y + in.h * 1.1, in.x, in.y + in.h * 1.1, in.x, in.y); cairo_close_path(cr); }, fill, in, {lw, 0, true});
            return;
        }
    }
    if (pic.family == "spa-juice" && pic.shape == "rect") {
        // The juice inside the glass, shown from the bottom up as it fills: liquid with bubbles.
        candy(cr, [&] { rrect(cr, in, in.w * 0.12); }, fill, in, {0, 0, true});
        for (int i = 0; i < 6; ++i)
            strokeWith(cr, [&] { ell(cr, in.x + in.w * (0.25 + 0.1 * (i % 5)), in.y + in.h * (0.2 + 0.12 * i), 3 + i % 3, 3 + i % 3); }, alpha(kWhite, 0.6), 1.5);
        return;
    }
    if (has(key, "flavourbottl")) {
        // A flavour bottle whose cap (at 215 of 360 up) closes its mouth; the syrup shows in it.
        const Box body{in.x + in.w * 0.04, H - 215 - 4, in.w * 0.92, 215.0 + 4 - lw};
        bottleIcon(cr, body, fill, lw);
        return;
    }
    if (has(key, "blank_bottol")) {
        // The soda bottle, clear glass, its mouth at the stream point near its top.
        bottleIcon(cr, in.inset(in.w * 0.02, 0), alpha(hex(0xd8f3ff), 0.9), lw);
        return;
    }
    if (has(key, "soda_glass_1") || has(key, "soda_glass_2")) {
        glassIcon(cr, in, fill, lw, 0);
        return;
    }
    if (has(key, "soda_glass_flavour")) {
        candy(cr, [&] { poly(cr, {{in.x, in.y}, {in.x + in.w, in.y}, {in.x + in.w * 0.88, in.y + in.h}, {in.x + in.w * 0.12, in.y + in.h}}); },
              alpha(fill, 0.85), in, {0, 0, true});
        return;
    }
    if (pic.family != "jewel" && pic.family != "eyes" && item(cr, key, in, fill, lw, pic)) return;
    // Everything else: the list's shape in the candy look.
    const std::string& s = pic.shape;
    if (s == "none" || s == "glyph") {
        for (const auto& d : pic.dots) {
            const double x = d.x, y = H - d.y, r = d.r;
            candyEll(cr, Box{x - r, y - r, 2 * r, 2 * r}, d.colour ? col(*d.colour) : fill, {std::max(0.8, r * 0.12), 0, true});
        }
        return;
    }
    if (s.rfind("pair-", 0) == 0) {
        auto [l, r] = pairBoxes(in, W);
        const std::string base = s.substr(5);
        for (const Box& e : {l, r}) candy(cr, [&] { shapePath(cr, base, e); }, fill, e, {lw, 0, true, base == "arc" || base == "cup"});
        return;
    }
    const bool hollow = s == "ring";
    candy(cr, [&] { shapePath(cr, s, in); }, fill, in, {lw, 0, true, hollow});
}

}  // namespace

Related relatedParts(const Picture& pic, const PictureManifest& manifest) {
    Related out;
    for (const auto& c : manifest.children)
        if (c.parent == pic.name)
            if (const Picture* child = manifest.find(c.child)) {
                const auto [x, y] = c.atCentre ? std::pair{pic.width / 2.0 + c.x, pic.height / 2.0 + c.y} : std::pair{c.x, c.y};
                out.parts.push_back({child, {x, y}});
            }
    for (const auto& o : manifest.overlays)
        if (o.base == pic.name)
            if (const Picture* top = manifest.find(o.top))
                out.parts.push_back({top, {o.topX - o.baseX + pic.width / 2.0, o.topY - o.baseY + pic.height / 2.0}});
    return out;
}

void drawStyled(Canvas& canvas, const Picture& pic, Colour fill, Colour family, const Related& related) {
    (void)related;
    if (pic.flat) {
        drawShape(canvas, pic, fill);
        return;
    }
    const int w = canvas.width, h = canvas.height;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    drawPicture(cr, pic, col(fill), col(family));
    // See-through windows (eyes seen through a face, a photo through its frame), with a soft rim.
    for (const auto& hole : pic.holes) {
        const double cx = hole.x, cy = h - hole.y, rx = hole.w / 2, ry = hole.h / 2;
        const double lw = outlineWidth(std::min(hole.w, hole.h)) * 0.8;
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        if (pic.family == "panel") rrect(cr, Box{cx - rx, cy - ry, 2 * rx, 2 * ry}, std::min(rx, ry) * 0.1);
        else ell(cr, cx, cy, rx, ry);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        if (pic.family == "panel") rrect(cr, Box{cx - rx, cy - ry, 2 * rx, 2 * ry}, std::min(rx, ry) * 0.1);
        else ell(cr, cx, cy, rx, ry);
        set(cr, outlineOf(pic.family == "character" ? kSkin : col(fill)));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint8_t* out = canvas.at(x, y);
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const auto un = [a](unsigned v) { return static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a)); };
            out[0] = un((p >> 16) & 255);
            out[1] = un((p >> 8) & 255);
            out[2] = un(p & 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
}

WordsPlace wordsPlace(const Picture& pic, Colour fill) {
    const double W = pic.width, H = pic.height;
    WordsPlace p;
    p.ink = Colour{255, 255, 255, 255};
    const C o = outlineOf(col(fill));
    p.rim = Colour{static_cast<std::uint8_t>(o.r * 255), static_cast<std::uint8_t>(o.g * 255), static_cast<std::uint8_t>(o.b * 255), 255};
    if (pic.family == "popup") {
        const C pink = outlineOf(hex(0xff6fa8));
        p.rim = Colour{static_cast<std::uint8_t>(pink.r * 255), static_cast<std::uint8_t>(pink.g * 255), static_cast<std::uint8_t>(pink.b * 255), 255};
        const double lw = outlineWidth(std::min(W, H));
        const double pw = W - lw * 2, ph = H - lw * 2.6;
        return {W / 2 - lw / 2, lw + ph * 0.05 + ph * 0.1, pw * 0.74, ph * 0.16, p.ink, p.rim};
    }
    if (pic.family == "levelpic") return {W / 2, H * 0.78, W * 0.8, H * 0.2, p.ink, p.rim};
    if (pic.family == "loading") return {W / 2, H * 0.38, W * 0.8, H * 0.5, p.ink, p.rim};
    if (pic.family == "splash") return {W / 2, H * 0.2, W * 0.8, H * 0.14, p.ink, p.rim};
    if (pic.family == "marker") return {W / 2, H / 2, W * 0.6, H * 0.6, p.ink, p.rim};
    return {W / 2, H / 2 - H * 0.03, W * 0.72, H * 0.6, p.ink, p.rim};
}

}  // namespace velvetora::assets
