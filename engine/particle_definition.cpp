#include "engine/particle_definition.h"
#include "engine/log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>
#include <pugixml.hpp>

#include "engine/files.h"
#include "engine/image_decoder.h"
#include "engine/numbers.h"
#include "engine/texture.h"

namespace eng {

namespace {

using FloatField = float& (*)(ParticleDefinition&);

// Pairs a key of the file with a way to reach its float. An accessor function is used because a
// pointer to member cannot name a nested field such as startColor.r. Two spellings may share one
// field, and if a file holds both, the one later in the file wins.
struct FloatKey {
    const char* name;
    // Returns a reference into the definition passed in, so parseDict assigns straight through it.
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    FloatField field;
};

// Every plain number of the format, with the alternative spellings found in the wild.
const FloatKey kFloatKeys[] = {
    {"duration", [](ParticleDefinition& d) -> float& { return d.duration; }},
    {"particleLifespan", [](ParticleDefinition& d) -> float& { return d.lifespan; }},
    {"particleLifespanVariance", [](ParticleDefinition& d) -> float& { return d.lifespanVar; }},
    {"speed", [](ParticleDefinition& d) -> float& { return d.speed; }},
    {"speedVariance", [](ParticleDefinition& d) -> float& { return d.speedVar; }},
    {"angle", [](ParticleDefinition& d) -> float& { return d.angle; }},
    {"angleVariance", [](ParticleDefinition& d) -> float& { return d.angleVar; }},
    {"gravityx", [](ParticleDefinition& d) -> float& { return d.gravity.x; }},
    {"gravityy", [](ParticleDefinition& d) -> float& { return d.gravity.y; }},
    {"radialAcceleration", [](ParticleDefinition& d) -> float& { return d.radialAccel; }},
    {"radialAccelVariance", [](ParticleDefinition& d) -> float& { return d.radialAccelVar; }},
    {"radialAccelerationVariance", [](ParticleDefinition& d) -> float& { return d.radialAccelVar; }},
    {"tangentialAcceleration", [](ParticleDefinition& d) -> float& { return d.tangentialAccel; }},
    {"tangentialAccelVariance", [](ParticleDefinition& d) -> float& { return d.tangentialAccelVar; }},
    {"tangentialAccelerationVariance", [](ParticleDefinition& d) -> float& { return d.tangentialAccelVar; }},
    {"startParticleSize", [](ParticleDefinition& d) -> float& { return d.startSize; }},
    {"startParticleSizeVariance", [](ParticleDefinition& d) -> float& { return d.startSizeVar; }},
    {"finishParticleSize", [](ParticleDefinition& d) -> float& { return d.finishSize; }},
    {"finishParticleSizeVariance", [](ParticleDefinition& d) -> float& { return d.finishSizeVar; }},
    {"startColorRed", [](ParticleDefinition& d) -> float& { return d.startColor.r; }},
    {"startColorGreen", [](ParticleDefinition& d) -> float& { return d.startColor.g; }},
    {"startColorBlue", [](ParticleDefinition& d) -> float& { return d.startColor.b; }},
    {"startColorAlpha", [](ParticleDefinition& d) -> float& { return d.startColor.a; }},
    {"startColorVarianceRed", [](ParticleDefinition& d) -> float& { return d.startColorVar.r; }},
    {"startColorVarianceGreen", [](ParticleDefinition& d) -> float& { return d.startColorVar.g; }},
    {"startColorVarianceBlue", [](ParticleDefinition& d) -> float& { return d.startColorVar.b; }},
    {"startColorVarianceAlpha", [](ParticleDefinition& d) -> float& { return d.startColorVar.a; }},
    {"startColorRedVariance", [](ParticleDefinition& d) -> float& { return d.startColorVar.r; }},
    {"startColorGreenVariance", [](ParticleDefinition& d) -> float& { return d.startColorVar.g; }},
    {"startColorBlueVariance", [](ParticleDefinition& d) -> float& { return d.startColorVar.b; }},
    {"startColorAlphaVariance", [](ParticleDefinition& d) -> float& { return d.startColorVar.a; }},
    {"finishColorRed", [](ParticleDefinition& d) -> float& { return d.finishColor.r; }},
    {"finishColorGreen", [](ParticleDefinition& d) -> float& { return d.finishColor.g; }},
    {"finishColorBlue", [](ParticleDefinition& d) -> float& { return d.finishColor.b; }},
    {"finishColorAlpha", [](ParticleDefinition& d) -> float& { return d.finishColor.a; }},
    {"finishColorVarianceRed", [](ParticleDefinition& d) -> float& { return d.finishColorVar.r; }},
    {"finishColorVarianceGreen", [](ParticleDefinition& d) -> float& { return d.finishColorVar.g; }},
    {"finishColorVarianceBlue", [](ParticleDefinition& d) -> float& { return d.finishColorVar.b; }},
    {"finishColorVarianceAlpha", [](ParticleDefinition& d) -> float& { return d.finishColorVar.a; }},
    {"finishColorRedVariance", [](ParticleDefinition& d) -> float& { return d.finishColorVar.r; }},
    {"finishColorGreenVariance", [](ParticleDefinition& d) -> float& { return d.finishColorVar.g; }},
    {"finishColorBlueVariance", [](ParticleDefinition& d) -> float& { return d.finishColorVar.b; }},
    {"finishColorAlphaVariance", [](ParticleDefinition& d) -> float& { return d.finishColorVar.a; }},
    {"sourcePositionx", [](ParticleDefinition& d) -> float& { return d.sourcePosition.x; }},
    {"sourcePositiony", [](ParticleDefinition& d) -> float& { return d.sourcePosition.y; }},
    {"sourcePositionVariancex", [](ParticleDefinition& d) -> float& { return d.sourcePositionVar.x; }},
    {"sourcePositionVariancey", [](ParticleDefinition& d) -> float& { return d.sourcePositionVar.y; }},
    {"maxRadius", [](ParticleDefinition& d) -> float& { return d.maxRadius; }},
    {"maxRadiusVariance", [](ParticleDefinition& d) -> float& { return d.maxRadiusVar; }},
    {"minRadius", [](ParticleDefinition& d) -> float& { return d.minRadius; }},
    {"minRadiusVariance", [](ParticleDefinition& d) -> float& { return d.minRadiusVar; }},
    {"rotatePerSecond", [](ParticleDefinition& d) -> float& { return d.rotatePerSecond; }},
    {"rotatePerSecondVariance", [](ParticleDefinition& d) -> float& { return d.rotatePerSecondVar; }},
    {"rotationStart", [](ParticleDefinition& d) -> float& { return d.rotationStart; }},
    {"rotationStartVariance", [](ParticleDefinition& d) -> float& { return d.rotationStartVar; }},
    {"rotationEnd", [](ParticleDefinition& d) -> float& { return d.rotationEnd; }},
    {"rotationEndVariance", [](ParticleDefinition& d) -> float& { return d.rotationEndVar; }},
};

// The order red, green, blue, alpha has to match the indices of finishGiven in parseDict, and the
// spellings have to match those in kFloatKeys, since both are compared with the same key name.
const char* const kFinishColorKeys[4] = {"finishColorRed", "finishColorGreen", "finishColorBlue",
                                         "finishColorAlpha"};

// The GL blend factors a definition may name.
bool isGlBlendFactor(long long v) { return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0308); }

// The result is a view into the caller's characters, so it must not outlive them. For "  12 " the
// first kept index is 2 and the last is 3, giving a length of 3 - 2 + 1 = 2.
std::string_view trimmed(std::string_view s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    // Blank or empty input has to leave here, because substr throws when its start lies past the
    // end.
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// A `<real>` or `<integer>` value as a finite double; false with a reason otherwise.
bool readNumber(const pugi::xml_node& value, const char* key, double& out, std::string& error) {
    const std::string_view tag = value.name();
    if (tag != "real" && tag != "integer") {
        error = std::string("\"") + key + "\" should be a number, found <" + value.name() + ">";
        return false;
    }
    std::string_view text = trimmed(value.child_value());
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    bool parsed = false;
    if (tag == "integer") {
        long long v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        parsed = ec == std::errc() && end == text.data() + text.size() && !text.empty();
        out = static_cast<double>(v);
    } else {
        parsed = parseDecimal(text, out);
    }
    if (!parsed) {
        error = std::string("\"") + key + "\" is not a number: \"" + std::string(text) + "\"";
        return false;
    }
    if (!std::isfinite(out) || std::fabs(out) > 3.0e38) {
        error = std::string("\"") + key + "\" is not a finite number";
        return false;
    }
    return true;
}

// A whole number in [lo, hi].
bool readWhole(const pugi::xml_node& value, const char* key, long long lo, long long hi, long long& out,
               std::string& error) {
    // Reading as a double lets a whole value come from either element type: a real of 1.0 passes
    // as 1, while 250.5 is refused by the floor test.
    double v = 0;
    if (!readNumber(value, key, v, error)) return false;
    if (v != std::floor(v)) {
        error = std::string("\"") + key + "\" should be a whole number";
        return false;
    }
    if (v < static_cast<double>(lo) || v > static_cast<double>(hi)) {
        // Written as the double it is: beyond long long's range a conversion would be undefined.
        char shown[32];
        // With 17 significant digits a double takes at most 24 characters, sign and exponent
        // included, so the buffer is large enough.
        std::snprintf(shown, sizeof shown, "%.17g", v);
        error = std::string("\"") + key + "\" is out of range (" + std::to_string(lo) + " .. " +
                std::to_string(hi) + "): " + shown;
        return false;
    }
    // The value is whole and inside [lo, hi] by now, so the conversion drops nothing.
    out = static_cast<long long>(v);
    return true;
}

// Copies the text as it stands, surrounding whitespace included; a caller that needs it stripped
// does so itself, as parseDict does for the image data. An empty string element is accepted and
// gives an empty string.
bool readString(const pugi::xml_node& value, const char* key, std::string& out, std::string& error) {
    if (std::string_view(value.name()) != "string") {
        error = std::string("\"") + key + "\" should be a string, found <" + value.name() + ">";
        return false;
    }
    out = value.child_value();
    return true;
}

// Fills d from alternating key and value elements, overwriting only what the file names, so d must
// already hold the defaults. On failure d keeps whatever was read up to that point, and
// parseParticleDefinition is the one that wipes it. A repeated key takes its last value.
bool parseDict(const pugi::xml_node& dict, ParticleDefinition& d, std::string& error) {
    // Remembers which finish channels the file set, because a channel's value alone cannot tell an
    // explicit number from a default.
    bool finishGiven[4] = {false, false, false, false};
    for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling()) {
        // Skips comments and stray text between the elements; the search for the value below does
        // the same.
        if (k.type() != pugi::node_element) continue;
        if (std::string_view(k.name()) != "key") {
            error = std::string("expected <key> in the dict, found <") + k.name() + ">";
            return false;
        }
        const std::string name = std::string(trimmed(k.child_value()));
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        // Meeting another key here means the value was left out. Accepting it would pair every
        // following key with the wrong element.
        if (!v || std::string_view(v.name()) == "key") {
            error = "key \"" + name + "\" has no value";
            return false;
        }
        k = v;  // the loop goes on after the value

        if (name == "maxParticles") {
            long long n = 0;
            if (!readWhole(v, "maxParticles", 0, ParticleDefinition::kMaxParticlesLimit, n, error)) return false;
            d.maxParticles = static_cast<int>(n);
        } else if (name == "emitterType") {
            long long n = 0;
            // Mode is 0 for gravity or 1 for radius, and any other number fails the whole
            // definition instead of falling back to one of them.
            if (!readWhole(v, "emitterType", 0, 1, n, error)) return false;
            d.mode = n == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
        } else if (name == "blendFuncSource" || name == "blendFuncDestination") {
            long long n = 0;
            if (!readWhole(v, name.c_str(), 0, 0xFFFF, n, error)) return false;
            // The range check above only bounds the number; this one picks out the accepted
            // factors. 770 (0x0302) passes, while 5 is in range but refused.
            if (!isGlBlendFactor(n)) {
                error = "\"" + name + "\" is not a GL blend factor: " + std::to_string(n);
                return false;
            }
            (name == "blendFuncSource" ? d.blendSource : d.blendDestination) = static_cast<unsigned>(n);
        } else if (name == "textureFileName") {
            if (!readString(v, "textureFileName", d.textureFileName, error)) return false;
        } else if (name == "textureImageData") {
            std::string data;
            if (!readString(v, "textureImageData", data, error)) return false;
            // Trimmed here because the text of a long data string is often set on lines of its
            // own, and the loader tests this field for emptiness to decide whether there is a
            // picture at all.
            d.textureImageData = std::string(trimmed(data));
        } else {
            // A linear search that stops at the first match. A name found nowhere falls out of the
            // loop without an error, and its value has already been stepped over.
            for (const FloatKey& fk : kFloatKeys) {
                if (name != fk.name) continue;
                double x = 0;
                if (!readNumber(v, fk.name, x, error)) return false;
                fk.field(d) = static_cast<float>(x);
                // Keys other than the four finish channels match nothing here and leave the flags
                // alone.
                for (int c = 0; c < 4; ++c)
                    if (name == kFinishColorKeys[c]) finishGiven[c] = true;
                break;
            }
            // Any other key is the designer's own business (names, flags, comments).
        }
    }
    // Checked after the loop so that it sees the final value. Zero is allowed, and emissionRate
    // handles it.
    if (d.lifespan < 0.f) {
        error = "\"particleLifespan\" is negative";
        return false;
    }
    // A finish channel that was not given takes the start value, so that channel does not change
    // over a particle's life. This waits until the whole dict is read, because the start colour
    // may come after the finish colour in the file. The variances are not carried over.
    if (!finishGiven[0]) d.finishColor.r = d.startColor.r;
    if (!finishGiven[1]) d.finishColor.g = d.startColor.g;
    if (!finishGiven[2]) d.finishColor.b = d.startColor.b;
    if (!finishGiven[3]) d.finishColor.a = d.startColor.a;
    // Provisional: loadParticleDefinition replaces this with a resolved name, while a caller that
    // only parses text keeps the name as written in the file.
    d.textureName = d.textureFileName;
    return true;
}

// The picture next to the definition first, then through the search path.
std::string resolveTexture(const std::string& file, const std::string& fullPath, const std::string& tex) {
    // An empty name stays empty, which the loader takes as no picture file named. An absolute path
    // is returned as it is, without checking that it exists.
    if (tex.empty()) return {};
    if (tex.front() == '/') return tex;
    // When the path has no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the prefix
    // is empty and the sibling is just the texture name.
    const std::string sibling = fullPath.substr(0, fullPath.find_last_of('/') + 1) + tex;
    if (files().isFileExist(sibling)) {
        // Keep the cache name relative to the assets when that finds the same file.
        const size_t slash = file.find_last_of("/\\");
        // For "fx/fire.plist" found at "/assets/fx/fire.plist" with the picture "spark.png", the
        // sibling is "/assets/fx/spark.png" and the relative name "fx/spark.png". The relative one
        // is used only if the search path leads it back to that very sibling; otherwise the full
        // path is kept, so that another file of the same name is not picked up.
        const std::string relative = slash == std::string::npos ? tex : file.substr(0, slash + 1) + tex;
        return files().fullPathForFilename(relative) == sibling ? relative : sibling;
    }
    return tex;
}

// One line per file and kind of message, however many emitters use the file.
void sayOnce(const std::string& file, const std::string& what) {
    static std::set<std::pair<std::string, std::string>> said;
    if (said.emplace(file, what).second)
        logFormat(LogLevel::Warn, "engine: particle definition \"%s\": %s", file.c_str(), what.c_str());
}

// The picture carried in the definition, decoded once into the texture cache; its cache name.
std::string embeddedTexture(const std::string& file, const std::string& base64) {
    // The name is built from the definition's file name, so emitters using the same file share one
    // texture.
    const std::string name = file + "#textureImageData";
    if (textureCache().find(name)) return name;
    std::vector<std::uint8_t> bytes, unzipped;
    DecodedImage image;
    std::string error;
    bool ok = decodeBase64(base64, bytes, error);
    // Compression is optional: after base64 the bytes may be gzip data or already the image file
    // itself. Each later step runs only if the one before it succeeded, so error holds the first
    // failure.
    if (ok && looksLikeGzip(bytes)) {
        ok = gunzip(bytes, unzipped, error);
        bytes.swap(unzipped);
    }
    if (ok) ok = decodeImage(bytes, image, error);
    if (ok) {
        textureCache().put(name, makeTexture(name, std::move(image)));
    } else {
        sayOnce(file, "embedded textureImageData cannot be used: " + error);
        // An empty texture is stored under the name after a failure, so later calls find it in the
        // cache and do not decode the bad data again. The caller gets a usable name either way.
        auto empty = std::make_shared<Texture>();
        empty->name = name;
        textureCache().put(name, empty);
    }
    return name;
}

}  // namespace

// Spreads the particles evenly over one lifespan: 100 particles living 2 seconds give 50 per
// second. A zero lifespan gives infinity, even with no particles, so callers must be ready for a
// rate that is not finite.
float ParticleDefinition::emissionRate() const {
    return lifespan > 0.f ? static_cast<float>(maxParticles) / lifespan : std::numeric_limits<float>::infinity();
}

bool parseParticleDefinition(std::string_view text, ParticleDefinition& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of out survives and keys absent
    // from the text keep their default values.
    out = ParticleDefinition{};
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    bool ok = false;
    if (!res) {
        error = std::string("not XML (") + res.description() + " at byte " + std::to_string(res.offset) + ")";
    } else if (!doc.child("plist")) {
        error = "no <plist> element";
    } else if (!doc.child("plist").child("dict")) {
        error = "no <dict> in <plist>";
    } else {
        ok = parseDict(doc.child("plist").child("dict"), out, error);
    }
    if (!ok) {
        // parseDict may have failed halfway, so its partial values are thrown away. Setting
        // maxParticles to 0 leaves a definition that allows no particles, even if the caller
        // ignores the result.
        out = ParticleDefinition{};
        out.maxParticles = 0;
    }
    return ok;
}

bool loadParticleDefinition(const std::string& file, ParticleDefinition& out) {
    std::string error;
    bool ok = false;
    const std::string fullPath = files().fullPathForFilename(file);
    if (fullPath.empty()) {
        error = "file not found";
    } else {
        const std::vector<std::uint8_t> bytes = files().readFile(file);
        if (bytes.empty()) {
            error = "empty or unreadable file";
        } else {
            ok = parseParticleDefinition(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, error);
        }
    }
    if (!ok) {
        // Needed for the missing and empty file cases, where the parser never ran and out still
        // holds what the caller passed in.
        out = ParticleDefinition{};
        out.maxParticles = 0;
        sayOnce(file, error);
        return false;
    }
    // Uses textureFileName, the name as written, so the raw value stays available next to the
    // resolved one.
    out.textureName = resolveTexture(file, fullPath, out.textureFileName);
    // A picture file that exists wins over embedded data. The embedded picture is used when no
    // file is named or the named one cannot be found. With neither available the resolved name is
    // kept and the load still succeeds, so true does not promise that a texture can be drawn.
    const bool named = !out.textureName.empty() && files().isFileExist(out.textureName);
    if (!named && !out.textureImageData.empty()) out.textureName = embeddedTexture(file, out.textureImageData);
    return true;
}

}  // namespace eng
