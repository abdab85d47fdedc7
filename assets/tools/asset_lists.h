// Readers for the asset source lists (pictures.txt, particles.txt, sounds.txt) and the writer of
// particle-definition plists. Plain C++, no SDL: the generator and the asset tests share it.
//
// All three lists are line based: '#' starts a comment line, blank lines are skipped, and a row is
// fields separated by '|' with the blanks around each field trimmed. The first field names the
// kind of row. assets/README.md describes every kind of row.
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/numbers.h"

namespace velvetora::assets {

// ---------------------------------------------------------------------------------------------
// Small text helpers

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // Blank input ends as an empty view. The result points into the caller's text and must not
    // outlive it. The casts above matter because isspace is undefined for negative values, which
    // plain char can give for bytes from 0x80 up.
    return s;
}

// Returns at least one field, so callers may read element 0 without a check. Empty pieces are
// kept: "a| b|" gives "a", "b" and "", which lets the row readers tell a missing field from an
// empty one by the count.
inline std::vector<std::string> splitFields(std::string_view line, char sep = '|') {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(sep, start);
        const std::string_view piece =
            line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        fields.emplace_back(trim(piece));
        // The test comes after the piece is stored, so the text behind the last separator is not
        // lost.
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

// Cuts at runs of blanks and knows no quoting, so a key=value setting cannot hold a blank inside
// its value. Blank text gives an empty vector.
inline std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        // Trailing blanks leave i and j both at the end; the test keeps that from adding an empty
        // word.
        if (j > i) words.emplace_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

inline std::optional<double> parseNumber(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    double value = 0.0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') ++first;
    if (!eng::parseDecimal(std::string_view(first, static_cast<size_t>(last - first)), value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads through double, so "4.0" and "1e3" count as the whole numbers 4 and 1000, while "2.5" is
// refused. The limit of 1e9 is tested before the cast, because casting a double that does not fit
// into int is undefined.
inline std::optional<int> parseInt(std::string_view s) {
    const auto v = parseNumber(s);
    if (!v || *v != std::floor(*v) || std::fabs(*v) > 1e9) return std::nullopt;
    return static_cast<int>(*v);
}

// "x,y" -> two numbers.
inline std::optional<std::pair<double, double>> parsePair(std::string_view s) {
    // An empty piece still counts as a part, so "3," passes the size test and fails at
    // parseNumber, while "3,4,5" fails the size test.
    const auto parts = splitFields(s, ',');
    if (parts.size() != 2) return std::nullopt;
    const auto a = parseNumber(parts[0]);
    const auto b = parseNumber(parts[1]);
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

// A list of comma separated numbers of exactly n entries.
inline std::optional<std::vector<double>> parseNumbers(std::string_view s, std::size_t n) {
    const auto parts = splitFields(s, ',');
    if (parts.size() != n) return std::nullopt;
    std::vector<double> out;
    // One bad entry rejects the whole list, so a caller that gets a vector may index it up to n -
    // 1.
    for (const auto& p : parts) {
        const auto v = parseNumber(p);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Eight bits per channel, opaque black by default. The defaulted comparison covers alpha as well.
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Colour&) const = default;
};

// "#rrggbb" or "#rrggbbaa".
inline std::optional<Colour> parseColour(std::string_view s) {
    s = trim(s);
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Alpha is preset to 255, so the six-digit form gives an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // i walks over the digit pairs behind the '#': 0, 2, 4 for seven characters and also 6 for
    // nine. "#ff8000" gives 255, 128, 0 with alpha 255.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, value, 16);
        // The end test refuses a pair with only one good digit, such as "1g", where from_chars
        // succeeds but stops early.
        if (ec != std::errc() || ptr != s.data() + 3 + i) return std::nullopt;
        bytes[i / 2] = static_cast<std::uint8_t>(value);
    }
    return Colour{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// An asset file name as the scenes use it: relative, '/' separated, no "..", no control bytes.
inline bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    for (const char c : name) {
        // The cast to unsigned char lets bytes from 0x80 up pass, so UTF-8 names are accepted; a
        // signed char would make them look like control bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '|' || c == ';' || c == '[' ||
            c == ']')
            return false;
    }
    std::size_t start = 0;
    // Tests whole segments between slashes: "a/../b" and "a//b" are refused, while "a..b" passes
    // because the dots are only part of a segment.
    while (start <= name.size()) {
        const std::size_t at = name.find('/', start);
        const std::string_view seg =
            name.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return true;
}

inline bool endsWith(std::string_view s, std::string_view suffix) {
    // The length test must come first, as the subtraction would wrap around for a text shorter
    // than the suffix. The comparison is case sensitive, so "A.PNG" does not end with ".png".
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// nullopt means the file could not be opened; an empty file gives an empty string instead. Binary
// mode keeps carriage returns, which forEachRow removes.
inline std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Calls fn(lineNumber, fields) for every row (not comment, not blank) of a list.
template <typename Fn>
void forEachRow(std::string_view text, Fn&& fn) {
    // Counts every line from 1, comments and blanks included, so the numbers in messages match
    // those of a text editor.
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line needs no newline to be read.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view t = trim(line);
        // '#' starts a comment only as the first character after trimming. Further along a row it
        // is kept, since colours are written with it.
        if (t.empty() || t.front() == '#') continue;
        // A return inside fn ends only that row and reading goes on, which is how the readers
        // below skip a bad row. The fields are a temporary, so fn must copy what it wants to keep.
        fn(lineNumber, splitFields(t));
    }
}

// Collects problems with their line numbers; a list with any problem is not used.
struct Problems {
    // Put before each message, giving texts of the form "name:12: what"; the caller sets it before
    // parsing.
    std::string listName;
    std::vector<std::string> messages;
    // Adding a problem stops nothing by itself, so one pass can report the faults of many rows.
    void add(int line, const std::string& what) {
        messages.push_back(listName + ":" + std::to_string(line) + ": " + what);
    }
    bool empty() const { return messages.empty(); }
};

// ---------------------------------------------------------------------------------------------
// Pictures (pictures.txt)

inline const std::vector<std::string>& knownShapes() {
    // Built once on first use, so the returned reference stays valid. A word listed here is
    // accepted by parsePictureManifest as a shape; other words make it drop the row.
    static const std::vector<std::string> shapes = {
        "rect", "round", "ellipse", "ring", "arch", "arc", "cup", "star", "gear", "diamond",
        "triangle", "arrow", "arrowright", "heart", "drop", "leaf", "flower", "glow", "bubble",
        "glyph", "none", "pair-ellipse", "pair-arc", "pair-cup"};
    return shapes;
}

// Comes from hole=x,y,w,h in the extras of a picture; the parser lets only a width and height
// above zero through.
struct Ellipse {
    double x = 0, y = 0, w = 0, h = 0;  // centre and size, picture pixels, origin bottom-left
};

// Comes from dot=x,y,r or dot=x,y,r,colour. Without the fourth part colour stays empty, which is
// different from an explicit black.
struct Dot {
    double x = 0, y = 0, r = 0;  // centre and radius, picture pixels, origin bottom-left
    std::optional<Colour> colour;  // default: the outline shade of the picture's family
};

// A named colour that pictures refer to by name, so several pictures can share it.
struct Family {
    std::string name;
    Colour colour;
    int line = 0;
};

struct Picture {
    std::string name;     // exactly as the scenes name it
    int width = 0;
    int height = 0;
    std::string family;
    std::string shape;
    std::string caption;  // "-" for none
    std::string reason;   // the layout fact the size was chosen from
    int frame = 0;        // frames of one animation get different shades
    int grid = 0;         // grid spacing in pixels drawn over the fill, 0 for none
    bool flat = false;    // no outline, no shading (particle textures)
    bool words = false;   // the caption is text the game shows (a popup's title, a level's name)
    std::vector<Ellipse> holes;
    std::vector<Dot> dots;
    int line = 0;
};

// A child picture placed by a scene at a point of its parent picture's own space.
struct ChildPlacement {
    std::string parent;
    std::string child;
    bool atCentre = false;     // the scene puts it at the centre of the parent's content...
    double x = 0, y = 0;       // ...plus this offset; otherwise this point (origin bottom-left)
    // Required by the parser, like the reason of a picture: a row without one is reported and
    // dropped.
    std::string reason;
    int line = 0;
};

// Two pictures placed by a scene in one space at one scale, the first meant to lie on the second
// (a button on its popup).
struct Overlay {
    std::string top;
    double topX = 0, topY = 0;
    std::string base;
    double baseX = 0, baseY = 0;
    std::string reason;
    int line = 0;
};

// The rows that passed their own checks, in list order. References between them are names that may
// still be unresolved if the Problems filled alongside is not empty.
struct PictureManifest {
    std::vector<Family> families;
    std::vector<Picture> pictures;
    std::vector<ChildPlacement> children;
    std::vector<Overlay> overlays;

    // Searches from the front and gives null when the name is unknown. The pointer aims into the
    // vector, so adding pictures can invalidate it.
    const Picture* find(std::string_view name) const {
        for (const auto& p : pictures)
            if (p.name == name) return &p;
        return nullptr;
    }
    // Also used during parsing to spot a family listed twice, so it must work on a half-filled
    // manifest.
    const Family* family(std::string_view name) const {
        for (const auto& f : families)
            if (f.name == name) return &f;
        return nullptr;
    }
};

// "WxH" with both in 1..4096.
inline std::optional<std::pair<int, int>> parseSize(std::string_view s) {
    // Splits at the first 'x'. "64x32x8" leaves "32x8" as the height, which parseInt refuses; "64
    // x 32" passes because parseInt trims.
    const std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = parseInt(s.substr(0, x));
    const auto h = parseInt(s.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096) return std::nullopt;
    return std::make_pair(*w, *h);
}

// "centre", "centre+dx,dy" or "x,y".
inline bool parsePlacement(std::string_view s, ChildPlacement& out) {
    s = trim(s);
    if (s == "centre") {
        out.atCentre = true;
        out.x = out.y = 0;
        return true;
    }
    // The plus belongs to the prefix, so a negative offset follows it: "centre+-10,4" gives -10
    // and 4. "centre-10,4" does not match and fails below as a plain pair.
    if (s.substr(0, 7) == "centre+") {
        const auto p = parsePair(s.substr(7));
        if (!p) return false;
        out.atCentre = true;
        out.x = p->first;
        out.y = p->second;
        return true;
    }
    // A false return from here or from the branch above happens before out is touched.
    const auto p = parsePair(s);
    if (!p) return false;
    out.atCentre = false;
    out.x = p->first;
    out.y = p->second;
    return true;
}

inline bool parsePictureExtras(std::string_view text, Picture& pic, std::string& error) {
    for (const auto& word : splitWords(text)) {
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
        if (key == "flat" && eq == std::string::npos) {
            pic.flat = true;
        } else if (key == "words" && eq == std::string::npos) {
            pic.words = true;
        } else if (key == "frame") {
            const auto v = parseInt(value);
            if (!v || *v < 0 || *v > 99) return error = "bad frame '" + value + "'", false;
            pic.frame = *v;
        } else if (key == "grid") {
            const auto v = parseInt(value);
            if (!v || *v < 4) return error = "bad grid '" + value + "'", false;
            pic.grid = *v;
        } else if (key == "hole") {
            const auto v = parseNumbers(value, 4);
            if (!v || (*v)[2] <= 0 || (*v)[3] <= 0) return error = "bad hole '" + value + "'", false;
            pic.holes.push_back({(*v)[0], (*v)[1], (*v)[2], (*v)[3]});
        } else if (key == "dot") {
            const auto parts = splitFields(value, ',');
            Dot dot;
            if (parts.size() == 4) {
                dot.colour = parseColour(parts[3]);
                if (!dot.colour) return error = "bad dot colour '" + value + "'", false;
            }
            if (parts.size() != 3 && parts.size() != 4)
                return error = "bad dot '" + value + "'", false;
            const auto x = parseNumber(parts[0]);
            const auto y = parseNumber(parts[1]);
            const auto r = parseNumber(parts[2]);
            if (!x || !y || !r || *r <= 0) return error = "bad dot '" + value + "'", false;
            dot.x = *x;
            dot.y = *y;
            dot.r = *r;
            pic.dots.push_back(dot);
        } else {
            return error = "unknown extra '" + word + "'", false;
        }
    }
    return true;
}

// Reads the list in two steps: each row is checked by itself as it comes, then the names that rows
// use for each other are looked up. A bad row is reported and left out, and reading goes on. The
// manifest is returned even then, so the caller must look at problems before using it.
inline PictureManifest parsePictureManifest(std::string_view text, Problems& problems) {
    PictureManifest m;
    std::set<std::string> seen;
    forEachRow(text, [&](int line, const std::vector<std::string>& f) {
        const std::string& kind = f[0];
        if (kind == "family") {
            if (f.size() != 3) return problems.add(line, "family rows have 3 fields");
            const auto c = parseColour(f[2]);
            if (f[1].empty() || !c) return problems.add(line, "bad family '" + f[1] + "'");
            // The first row of that name stays in the manifest.
            if (m.family(f[1])) return problems.add(line, "family '" + f[1] + "' listed twice");
            m.families.push_back({f[1], *c, line});
        } else if (kind == "pic") {
            if (f.size() != 7 && f.size() != 8) return problems.add(line, "pic rows have 7 or 8 fields");
            Picture p;
            p.line = line;
            p.name = f[1];
            if (!isSafeAssetName(p.name) || !endsWith(p.name, ".png"))
                return problems.add(line, "bad picture name '" + p.name + "'");
            // The name is noted before the rest of the row is checked, so a second row with the
            // same name is reported even if the first is dropped for another fault.
            if (!seen.insert(p.name).second)
                return problems.add(line, "picture '" + p.name + "' listed twice");
            const auto size = parseSize(f[2]);
            if (!size) return problems.add(line, "bad size '" + f[2] + "' (want WxH)");
            p.width = size->first;
            p.height = size->second;
            p.family = f[3];
            p.shape = f[4];
            const auto& shapes = knownShapes();
            if (std::find(shapes.begin(), shapes.end(), p.shape) == shapes.end())
                return problems.add(line, "unknown shape '" + p.shape + "'");
            p.caption = f[5];
            // An empty caption is treated as forgotten; leaving it out on purpose takes an
            // explicit "-".
            if (p.caption.empty()) return problems.add(line, "empty caption (use - for none)");
            p.reason = f[6];
            if (p.reason.empty()) return problems.add(line, "no layout fact for '" + p.name + "'");
            if (f.size() == 8) {
                std::string error;
                // p is a local copy until it is added below, so a half-applied set of extras does
                // not reach the manifest.
                if (!parsePictureExtras(f[7], p, error)) return problems.add(line, error);
            }
            // A picture dropped above is missing here, so child and over rows that name it are
            // reported as well.
            m.pictures.push_back(std::move(p));
        } else if (kind == "child") {
            if (f.size() != 5) return problems.add(line, "child rows have 5 fields");
            ChildPlacement c;
            c.line = line;
            c.parent = f[1];
            c.child = f[2];
            if (!parsePlacement(f[3], c)) return problems.add(line, "bad position '" + f[3] + "'");
            c.reason = f[4];
            if (c.reason.empty()) return problems.add(line, "no layout fact for the placement");
            m.children.push_back(std::move(c));
        } else if (kind == "over") {
            if (f.size() != 6) return problems.add(line, "over rows have 6 fields");
            Overlay o;
            o.line = line;
            // The fields run top, position of top, base, position of base, reason, which is why
            // the names are at 1 and 3 and the pairs at 2 and 4.
            o.top = f[1];
            o.base = f[3];
            const auto a = parsePair(f[2]);
            const auto b = parsePair(f[4]);
            if (!a || !b) return problems.add(line, "bad position in over row");
            o.topX = a->first;
            o.topY = a->second;
            o.baseX = b->first;
            o.baseY = b->second;
            o.reason = f[5];
            if (o.reason.empty()) return problems.add(line, "no layout fact for the overlay");
            m.overlays.push_back(std::move(o));
        } else {
            problems.add(line, "unknown row kind '" + kind + "'");
        }
    });
    // References are checked once everything is read, so rows may come in any order.
    for (const auto& p : m.pictures)
        if (!m.family(p.family)) problems.add(p.line, "unknown family '" + p.family + "'");
    // Parent and child are tested separately, so one row can give two messages.
    for (const auto& c : m.children) {
        if (!m.find(c.parent)) problems.add(c.line, "unknown parent '" + c.parent + "'");
        if (!m.find(c.child)) problems.add(c.line, "unknown child '" + c.child + "'");
    }
    for (const auto& o : m.overlays) {
        if (!m.find(o.top)) problems.add(o.line, "unknown picture '" + o.top + "'");
        if (!m.find(o.base)) problems.add(o.line, "unknown picture '" + o.base + "'");
    }
    return m;
}

// Where a child placement puts the child's anchor, in the parent's space.
inline std::pair<double, double> placementPoint(const ChildPlacement& c, const Picture& parent) {
    // Dividing by 2.0 keeps half pixels: a parent 65 wide has its centre at 32.5. With a parent of
    // 100x60, "centre+10,-4" gives 60, 26. The caller must pass the picture that c.parent names,
    // as this is not checked.
    if (c.atCentre) return {parent.width / 2.0 + c.x, parent.height / 2.0 + c.y};
    return {c.x, c.y};
}

// ---------------------------------------------------------------------------------------------
// Particle definitions (particles.txt)

struct Ranged {
    // A number and the spread around it. parseRanged lets no negative variance through, while the
    // value itself may be negative.
    double value = 0;
    double variance = 0;
};

// One effect row, with defaults for the settings it leaves out. tex, max, dur and life have no
// usable default here and are demanded by parseParticleList.
struct ParticleEffect {
    std::string name;     // the .plist file name
    std::string texture;  // textureFileName, relative to the asset folder
    int maxParticles = 0;
    double duration = -1;
    int emitterType = 0;  // 0 gravity, 1 radius
    Ranged lifespan, speed, angle, radialAccel, tangentialAccel;
    double gravityX = 0, gravityY = 0;
    Ranged startSize, finishSize;
    // The defaults go from opaque white to white with alpha 0, so an effect without a color
    // setting changes only in alpha.
    Colour startColour{255, 255, 255, 255}, startColourVar{0, 0, 0, 0};
    Colour finishColour{255, 255, 255, 0}, finishColourVar{0, 0, 0, 0};
    double sourceX = 0, sourceY = 0, sourceVarX = 0, sourceVarY = 0;
    Ranged maxRadius, minRadius, rotatePerSecond, rotationStart, rotationEnd;
    // The same pair that blend=alpha sets.
    int blendSource = 770, blendDestination = 771;
    int line = 0;
};

// "v" or "v~var".
inline std::optional<Ranged> parseRanged(std::string_view s) {
    // Without '~' t is npos, so the whole text is the value and the variance stays 0. "90~15"
    // gives 90 with variance 15.
    const std::size_t t = s.find('~');
    const auto v = parseNumber(s.substr(0, t));
    if (!v) return std::nullopt;
    Ranged r{*v, 0};
    if (t != std::string_view::npos) {
        const auto var = parseNumber(s.substr(t + 1));
        if (!var || *var < 0) return std::nullopt;
        r.variance = *var;
    }
    return r;
}

// "a>b" where each side is a ranged value.
inline std::optional<std::pair<Ranged, Ranged>> parseRangedPair(std::string_view s) {
    const std::size_t gt = s.find('>');
    if (gt == std::string_view::npos) return std::nullopt;
    // Each side may carry its own variance: "8~2>1" gives 8 with variance 2, then 1 with variance
    // 0. A second '>' would be left in the right part and refused there as no number.
    const auto a = parseRanged(s.substr(0, gt));
    const auto b = parseRanged(s.substr(gt + 1));
    if (!a || !b) return std::nullopt;
    return std::make_pair(*a, *b);
}

// "#rrggbbaa[~#rrggbbaa]".
inline bool parseColourRange(std::string_view s, Colour& value, Colour& variance) {
    const std::size_t t = s.find('~');
    const auto v = parseColour(s.substr(0, t));
    if (!v) return false;
    value = *v;
    // Cleared explicitly, because parseColour and a default Colour both give alpha 255. For the
    // same reason a variance written with six digits has alpha 255; no spread in alpha takes eight
    // digits ending in 00.
    variance = Colour{0, 0, 0, 0};
    if (t != std::string_view::npos) {
        const auto var = parseColour(s.substr(t + 1));
        if (!var) return false;
        variance = *var;
    }
    return true;
}

// Applies one key=value pair. Keys with a form of their own are handled first and return; what is
// left is read as a single ranged number. False means an unknown key or a bad value, and e may
// then be partly changed, so the caller drops the effect.
inline bool applyParticleSetting(ParticleEffect& e, const std::string& key, const std::string& value,
                                 std::set<std::string>& given) {
    // Noted before the value is checked. The caller must therefore look for duplicates before this
    // call, as afterwards the key is present even for its first use.
    given.insert(key);
    if (key == "tex") {
        if (!isSafeAssetName(value) || !endsWith(value, ".png")) return false;
        e.texture = value;
        return true;
    }
    if (key == "max") {
        const auto v = parseInt(value);
        if (!v || *v < 1 || *v > 5000) return false;
        e.maxParticles = *v;
        return true;
    }
    if (key == "dur") {
        const auto v = parseNumber(value);
        // -1 is the one value accepted that is not above zero.
        if (!v || (*v <= 0 && *v != -1)) return false;
        e.duration = *v;
        return true;
    }
    if (key == "mode") {
        if (value == "gravity") e.emitterType = 0;
        else if (value == "radius") e.emitterType = 1;
        else return false;
        return true;
    }
    if (key == "blend") {
        // The two modes differ only in the destination factor; the source is set to the same
        // number for both.
        if (value == "add") e.blendDestination = 1;
        else if (value == "alpha") e.blendDestination = 771;
        else return false;
        e.blendSource = 770;
        return true;
    }
    if (key == "color") {
        const std::size_t gt = value.find('>');
        if (gt == std::string::npos) return false;
        // The finish side is read only if the start side was good. Both are required, so a
        // constant colour has to be written on both sides of the '>'.
        return parseColourRange(std::string_view(value).substr(0, gt), e.startColour, e.startColourVar) &&
               parseColourRange(std::string_view(value).substr(gt + 1), e.finishColour, e.finishColourVar);
    }
    // The three keys share the form "x,y"; only area is limited, because it is a spread and must
    // not be negative.
    if (key == "gravity" || key == "pos" || key == "area") {
        const auto p = parsePair(value);
        if (!p) return false;
        if (key == "gravity") e.gravityX = p->first, e.gravityY = p->second;
        if (key == "pos") e.sourceX = p->first, e.sourceY = p->second;
        if (key == "area") {
            if (p->first < 0 || p->second < 0) return false;
            e.sourceVarX = p->first, e.sourceVarY = p->second;
        }
        return true;
    }
    if (key == "size" || key == "radius" || key == "rotation") {
        const auto p = parseRangedPair(value);
        if (!p) return false;
        if (key == "size") {
            // Only the values need testing, as parseRanged has already refused negative variances.
            if (p->first.value < 0 || p->second.value < 0) return false;
            e.startSize = p->first, e.finishSize = p->second;
        }
        // The larger radius is expected first: "radius=40>10" gives maxRadius 40 and minRadius 10.
        // The order of the two is not checked.
        if (key == "radius") e.maxRadius = p->first, e.minRadius = p->second;
        if (key == "rotation") e.rotationStart = p->first, e.rotationEnd = p->second;
        return true;
    }
    // An unknown key also gets this far. It returns false here if its value is no number, or at
    // the last else below, so the caller reports it in both cases.
    const auto r = parseRanged(value);
    if (!r) return false;
    if (key == "life") {
        if (r->value <= 0) return false;
        e.lifespan = *r;
    } else if (key == "speed") e.speed = *r;
    else if (key == "angle") e.angle = *r;
    else if (key == "radial") e.radialAccel = *r;
    else if (key == "tangential") e.tangentialAccel = *r;
    else if (key == "spin") e.rotatePerSecond = *r;
    else return given.erase(key), false;
    return true;
}

// Returns only the effects whose rows passed every check, in list order; what was wrong with the
// others is in problems.
inline std::vector<ParticleEffect> parseParticleList(std::string_view text, Problems& problems) {
    std::vector<ParticleEffect> effects;
    std::set<std::string> seen;
    forEachRow(text, [&](int line, const std::vector<std::string>& f) {
        if (f[0] != "effect") return problems.add(line, "unknown row kind '" + f[0] + "'");
        if (f.size() != 3) return problems.add(line, "effect rows have 3 fields");
        ParticleEffect e;
        e.line = line;
        e.name = f[1];
        if (!isSafeAssetName(e.name) || !endsWith(e.name, ".plist"))
            return problems.add(line, "bad effect name '" + e.name + "'");
        if (!seen.insert(e.name).second) return problems.add(line, "effect '" + e.name + "' listed twice");
        // Fresh for each row, as it holds the settings of this effect alone.
        std::set<std::string> given;
        for (const auto& word : splitWords(f[2])) {
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos) return problems.add(line, "setting '" + word + "' has no value");
            const std::string key = word.substr(0, eq);
            // Has to come before applyParticleSetting, which enters the key itself.
            if (given.count(key)) return problems.add(line, "setting '" + key + "' given twice");
            if (!applyParticleSetting(e, key, word.substr(eq + 1), given))
                return problems.add(line, "bad setting '" + word + "'");
        }
        // Checked after the words are read, so settings may come in any order. Only the first
        // missing one is reported.
        for (const char* needed : {"tex", "max", "dur", "life"})
            if (!given.count(needed))
                return problems.add(line, std::string("effect needs '") + needed + "='");
        effects.push_back(std::move(e));
    });
    return effects;
}

// The plist text of an effect, keys in alphabetical order as particle designers write them.
inline std::string particlePlist(const ParticleEffect& e) {
    // The map sorts the keys, so the order of the assignments below does not affect the output.
    std::map<std::string, std::string> entries;  // key -> already formatted value element
    auto real = [](double v) {
        char buf[64];
        // Six significant digits: a channel of 128 is written as 0.501961. The longest result of
        // this format is far shorter than the buffer.
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return std::string("<real>") + buf + "</real>";
    };
    auto integer = [](int v) { return "<integer>" + std::to_string(v) + "</integer>"; };
    // Both names are passed in full because the second cannot be derived from the first:
    // radialAcceleration goes with radialAccelVariance.
    auto ranged = [&](const std::string& key, const std::string& varKey, const Ranged& r) {
        entries[key] = real(r.value);
        entries[varKey] = real(r.variance);
    };
    auto colour = [&](const std::string& prefix, const Colour& c) {
        // Dividing by 255.0 maps 0..255 to 0..1; with an integer divisor all but 255 would become
        // 0.
        entries[prefix + "Red"] = real(c.r / 255.0);
        entries[prefix + "Green"] = real(c.g / 255.0);
        entries[prefix + "Blue"] = real(c.b / 255.0);
        entries[prefix + "Alpha"] = real(c.a / 255.0);
    };
    entries["maxParticles"] = integer(e.maxParticles);
    entries["duration"] = real(e.duration);
    // Settings of both modes are written below whichever one is chosen, so the set of keys is the
    // same for each effect.
    entries["emitterType"] = integer(e.emitterType);
    ranged("particleLifespan", "particleLifespanVariance", e.lifespan);
    ranged("speed", "speedVariance", e.speed);
    ranged("angle", "angleVariance", e.angle);
    ranged("radialAcceleration", "radialAccelVariance", e.radialAccel);
    ranged("tangentialAcceleration", "tangentialAccelVariance", e.tangentialAccel);
    entries["gravityx"] = real(e.gravityX);
    entries["gravityy"] = real(e.gravityY);
    ranged("startParticleSize", "startParticleSizeVariance", e.startSize);
    ranged("finishParticleSize", "finishParticleSizeVariance", e.finishSize);
    colour("startColor", e.startColour);
    colour("startColorVariance", e.startColourVar);
    colour("finishColor", e.finishColour);
    colour("finishColorVariance", e.finishColourVar);
    entries["sourcePositionx"] = real(e.sourceX);
    entries["sourcePositiony"] = real(e.sourceY);
    entries["sourcePositionVariancex"] = real(e.sourceVarX);
    entries["sourcePositionVariancey"] = real(e.sourceVarY);
    ranged("maxRadius", "maxRadiusVariance", e.maxRadius);
    ranged("minRadius", "minRadiusVariance", e.minRadius);
    ranged("rotatePerSecond", "rotatePerSecondVariance", e.rotatePerSecond);
    ranged("rotationStart", "rotationStartVariance", e.rotationStart);
    ranged("rotationEnd", "rotationEndVariance", e.rotationEnd);
    entries["blendFuncSource"] = integer(e.blendSource);
    entries["blendFuncDestination"] = integer(e.blendDestination);
    entries["textureFileName"] = "<string>" + e.texture + "</string>";

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Each value already carries its own element tags, so numbers and the texture name need no
    // separate treatment here.
    for (const auto& [key, value] : entries) out += "\t<key>" + key + "</key>\n\t" + value + "\n";
    out += "</dict>\n</plist>\n";
    return out;
}

// ---------------------------------------------------------------------------------------------
// Sounds (sounds.txt). make_sounds.sh does the work; this reader lists what it makes.

struct Sound {
    std::string name;  // the .mp3 file name
    std::string kind;  // fx, voice or tune
    // One entry for fx and voice, three for tune, of which the first is the beat length. They stay
    // text as written in the list.
    std::vector<std::string> fields;  // the fields after the name
    int line = 0;
};

inline std::vector<Sound> parseSoundList(std::string_view text, Problems& problems) {
    std::vector<Sound> sounds;
    std::set<std::string> seen;
    forEachRow(text, [&](int line, const std::vector<std::string>& f) {
        const std::string& kind = f[0];
        // The field count includes the kind and the name, so 3 leaves one further field and 5
        // leaves three. 0 marks an unknown kind.
        const std::size_t want = kind == "fx" || kind == "voice" ? 3 : kind == "tune" ? 5 : 0;
        if (want == 0) return problems.add(line, "unknown row kind '" + kind + "'");
        if (f.size() != want)
            return problems.add(line, kind + " rows have " + std::to_string(want) + " fields");
        if (!isSafeAssetName(f[1]) || !endsWith(f[1], ".mp3"))
            return problems.add(line, "bad sound name '" + f[1] + "'");
        if (!seen.insert(f[1]).second) return problems.add(line, "sound '" + f[1] + "' listed twice");
        // Starts behind the kind and the name, which have been checked above.
        for (std::size_t i = 2; i < f.size(); ++i)
            if (f[i].empty()) return problems.add(line, "empty field in " + kind + " row");
        // The number is only tested here, not stored; f[2] exists because tune rows have passed
        // the test for five fields.
        if (kind == "tune" && !parseNumber(f[2]))
            return problems.add(line, "bad beat length '" + f[2] + "'");
        // The count test above guarantees at least three fields, so begin() + 2 stays within the
        // row.
        sounds.push_back({f[1], kind, std::vector<std::string>(f.begin() + 2, f.end()), line});
    });
    return sounds;
}

}  // namespace velvetora::assets
